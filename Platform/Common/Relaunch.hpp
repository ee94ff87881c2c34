#pragma once
// Starts the application again once this run has ended: a detached shell in a session of its
// own waits until the process with `pid` is gone, polling every 0.2 s, and then executes the
// program with the start options. Only the process number is written into the script; the
// program and its options reach the shell as arguments. When the shell started, the run is asked
// to quit the ordinary way; when it could not start, nothing changes.

#include <functional>

#include <QString>
#include <QStringList>

#include "Entities/Common/Logger.hpp"

namespace tarnivox {

class Relaunch {
 public:
  // `executable` becomes the shell's $0, `options` its further arguments (never links).
  Relaunch(QString executable, QStringList options, qint64 pid);

  // The shell's script for `pid`.
  static QString script(qint64 pid);

  // Starts the shell and, when it started, calls `onQuit`. Whether the shell started.
  bool operator()() const;

  // Asks the application to quit (set by the delegate); nothing while unset.
  std::function<void()> onQuit;

 private:
  QString executable_;
  QStringList options_;
  qint64 pid_;
  Logger logger_{"App"};
};

}  // namespace tarnivox

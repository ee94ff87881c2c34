#pragma once
// Keeps the live desk following its desk file: when the file changes, the desk takes the new
// description (a display added or removed is a hot-plug with its reconfiguration notices).
// An unreadable file is logged and leaves the desk as it was.

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class DeskWatcher : public QObject {
  Q_OBJECT
 public:
  DeskWatcher(DeskState& desk, QString path, QObject* parent = nullptr);

  // Reads the file now; false when it could not be read (the desk is left as it was).
  bool reload();

 signals:
  void reloaded();

 private:
  void watch();

  DeskState& desk_;
  QString path_;
  QFileSystemWatcher watcher_;
};

}  // namespace tarnivox

#pragma once
// The application's programs run by the end-to-end tests: a run of a program to its end (tvx),
// and a wait for a line in the log of one that keeps running (Tarnivox).

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tarnivox::testing {

struct ProgramResult {
  int status = -1;  // -1: did not start or end within the bound
  QString out, err;
};

inline ProgramResult runProgram(const QString& program, const QStringList& arguments,
                                const QProcessEnvironment& environment, int timeoutMs = 60'000) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForFinished(timeoutMs)) return {};
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

// Reads the process's standard error into `log` until it holds `text`; false when the process
// ended or the bound ran out first.
inline bool waitForLog(QProcess& process, QString& log, const QString& text, int timeoutMs = 60'000) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    process.waitForReadyRead(50);
    log += QString::fromUtf8(process.readAllStandardError());
    if (log.contains(text)) return true;
    if (process.state() == QProcess::NotRunning) return false;
  }
  return false;
}

}  // namespace tarnivox::testing

/*
 * Waits by processing Qt events in short slices instead of blocking, so that servers living on the
 * calling thread can answer while a test waits. runProcess builds on pumpUntil to run a child
 * program that may itself be a client of such a server.
 */
#include "Support/EventLoop.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>

namespace tarnivox::testing {

bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // Asked once more because the last slice may have fulfilled the condition just as the deadline
  // passed.
  return done();
}

void pumpFor(int ms) {
  const QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

ProcessResult runProcess(const QString& program, const QStringList& arguments, const QByteArray& input,
                         int timeoutMs) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForStarted(5'000)) return {};
  process.write(input);
  // Sends end of file, without which a program that reads its input to the end would not finish.
  process.closeWriteChannel();
  // QProcess::waitForFinished would block this thread's event loop, and a child talking to a
  // server on it would get no answer.
  const bool finished = pumpUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
  if (!finished) {
    process.kill();
    process.waitForFinished(2'000);
    return {};
  }
  ProcessResult result;
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.output = process.readAllStandardOutput();
  result.errors = process.readAllStandardError();
  return result;
}

bool hasProgram(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

}  // namespace tarnivox::testing

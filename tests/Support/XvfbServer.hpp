#pragma once
// An X server of the test's own (Xvfb), on a display number it picks itself, and `xdotool`
// against it. `isRunning()` is false when Xvfb is not installed or did not start.

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

#include <functional>
#include <string>

#include <QCoreApplication>

namespace tarnivox::testing {

class XvfbServer {
 public:
  XvfbServer() {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) return;
    server_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    QDeadlineTimer deadline(5000);
    QByteArray number;
    while (!number.contains('\n') && !deadline.hasExpired() && server_.state() != QProcess::NotRunning) {
      server_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
      number += server_.readAllStandardOutput();
    }
    if (number.contains('\n')) display_ = ":" + number.trimmed().toStdString();
  }
  ~XvfbServer() {
    server_.terminate();
    server_.waitForFinished(5000);
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool isRunning() const { return !display_.empty(); }
  const std::string& display() const { return display_; }

  // Runs `xdotool` with these arguments against this server; false when it failed.
  bool xdotool(const QStringList& arguments) const {
    QProcess tool;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display_));
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", arguments);
    return tool.waitForFinished(5000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  }
  static bool hasXdotool() { return !QStandardPaths::findExecutable("xdotool").isEmpty(); }

  // Runs the event loop until `done` holds, at most 5 s of real time.
  static bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }

 private:
  QProcess server_;
  std::string display_;
};

}  // namespace tarnivox::testing

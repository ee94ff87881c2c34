#pragma once
// An Xorg server of the test's own with the dummy video driver: sixteen outputs (DUMMY0 to
// DUMMY15, only DUMMY0 connected at first) whose modes, positions, mirroring and per-CRTC gamma
// RandR changes as on real hardware, without a GPU. It runs on a display number it picks itself,
// with its configuration, log and an empty configuration folder in a temporary folder, and reads
// no input devices. `isRunning()` is false when Xorg or the driver is missing or did not start
// (the tests that need it then skip, saying why).

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <string>

namespace tarnivox::testing {

class XorgDummyServer {
 public:
  XorgDummyServer() {
    if (QStandardPaths::findExecutable("Xorg").isEmpty() || !QFile::exists(driverPath())) {
      why_ = "Xorg with the dummy video driver is not installed (scripts/setup.sh installs it)";
      return;
    }
    if (!folder_.isValid() || !QDir(folder_.path()).mkdir("conf.d")) {
      why_ = "no temporary folder for Xorg";
      return;
    }
    QFile config(folder_.filePath("dummy.conf"));
    if (!config.open(QIODevice::WriteOnly)) return;
    config.write(R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 8192 4096
  EndSubSection
EndSection
)");
    config.close();
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start("Xorg", {"-displayfd", "1", "-config", config.fileName(), "-configdir", folder_.filePath("conf.d"),
                           "-logfile", folder_.filePath("Xorg.log"), "-noreset", "-nolisten", "tcp", "-novtswitch",
                           "-sharevts"});
    // Xorg takes about a second on a quiet machine; a slow one gets far longer.
    QDeadlineTimer deadline(60000);
    QByteArray number;
    while (!number.contains('\n') && !deadline.hasExpired() && server_.state() != QProcess::NotRunning) {
      server_.waitForReadyRead(int(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 1000))));
      number += server_.readAllStandardOutput();
    }
    if (number.contains('\n')) {
      display_ = ":" + number.trimmed().toStdString();
    } else {
      QFile log(folder_.filePath("Xorg.log"));
      why_ = "Xorg did not start";
      if (log.open(QIODevice::ReadOnly)) why_ += ": " + log.readAll().right(600).toStdString();
    }
  }
  ~XorgDummyServer() {
    server_.terminate();
    if (!server_.waitForFinished(10000)) {
      server_.kill();
      server_.waitForFinished(10000);
    }
  }
  XorgDummyServer(const XorgDummyServer&) = delete;
  XorgDummyServer& operator=(const XorgDummyServer&) = delete;

  bool isRunning() const { return !display_.empty(); }
  // Why it is not running, for the skip message.
  const std::string& whyNotRunning() const { return why_; }
  const std::string& display() const { return display_; }

  // Runs `xrandr` with these arguments against this server; its standard output, or nothing when
  // it failed.
  std::optional<QString> xrandr(const QStringList& arguments) const {
    QProcess tool;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display_));
    tool.setProcessEnvironment(environment);
    tool.start("xrandr", arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
      return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
  }

  // Makes a 60 Hz mode named "<width>x<height>" known to the server (reduced blanking timings);
  // true when it is known, also when it was before.
  bool defineMode(int width, int height) const {
    const QString name = QString("%1x%2").arg(width).arg(height);
    const int hTotal = width + 160, vTotal = height + 30;
    const double clock = hTotal * double(vTotal) * 60 / 1e6;
    const QStringList arguments{"--newmode",
                                name,
                                QString::number(clock, 'f', 3),
                                QString::number(width),
                                QString::number(width + 48),
                                QString::number(width + 80),
                                QString::number(hTotal),
                                QString::number(height),
                                QString::number(height + 3),
                                QString::number(height + 8),
                                QString::number(vTotal),
                                "+hsync",
                                "-vsync"};
    if (xrandr(arguments)) return true;
    // A known mode is listed as "  1280x720 (0x53c) 64.800MHz …".
    const auto verbose = xrandr({"--verbose"});
    return verbose && verbose->contains(" " + name + " (0x");
  }

  // Connects and enables an output (DUMMY1 …) at a mode of that size, at the given position:
  // the dummy driver calls an output connected once it has a mode.
  bool enableOutput(const QString& output, int width, int height, int x, int y) const {
    const QString mode = QString("%1x%2").arg(width).arg(height);
    return defineMode(width, height) && xrandr({"--addmode", output, mode}) &&
           xrandr({"--output", output, "--mode", mode, "--pos", QString("%1x%2").arg(x).arg(y)});
  }

 private:
  static QString driverPath() { return "/usr/lib/xorg/modules/drivers/dummy_drv.so"; }

  QTemporaryDir folder_;
  QProcess server_;
  std::string display_;
  std::string why_;
};

}  // namespace tarnivox::testing

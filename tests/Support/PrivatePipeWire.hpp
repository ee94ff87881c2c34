#pragma once
// A PipeWire daemon of the test's own, with WirePlumber as its session manager (which links a
// consumer's stream to the node it names), in a given runtime folder and on a given session bus:
// those of a headless Mutter (HeadlessMutter), whose screen casts then run over it. The socket is
// "pipewire-0" in that folder. `installed()` is false when pipewire or wireplumber is missing
// (tests then skip); `isRunning()` says whether the daemon took connections in time.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarnivox::testing {

class PrivatePipeWire {
 public:
  PrivatePipeWire(const QString& runtimeDir, const QString& busAddress) : runtimeDir_(runtimeDir) {
    for (const char* tool : {"pipewire", "wireplumber"})
      if (QStandardPaths::findExecutable(tool).isEmpty()) {
        why_ = std::string(tool) + " is not installed (scripts/setup.sh installs it)";
        installed_ = false;
        return;
      }
    auto environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY"})
      environment.remove(name);
    environment.insert("XDG_RUNTIME_DIR", runtimeDir);
    environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
    // WirePlumber keeps what it learnt under the state folder: a fresh one every run. It leaves
    // the machine's sound cards, cameras and Bluetooth to the user's own session.
    environment.insert("XDG_STATE_HOME", state_.path());
    environment.insert("XDG_CONFIG_HOME", state_.path());
    environment.insert("HOME", state_.path());
    writeConfig("wireplumber/main.lua.d/51-tests.lua",
                "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n");
    writeConfig("wireplumber/bluetooth.lua.d/51-tests.lua", "bluez_monitor.enabled = false\n");
    for (QProcess* process : {&daemon_, &sessionManager_}) {
      process->setProcessEnvironment(environment);
      process->setStandardOutputFile(QProcess::nullDevice());
      process->setStandardErrorFile(state_.filePath(process == &daemon_ ? "pipewire.log" : "wireplumber.log"));
    }
    daemon_.start("pipewire", {});
    QDeadlineTimer deadline(60000);
    while (!accepts() && !deadline.hasExpired() && daemon_.state() != QProcess::NotRunning) QThread::msleep(50);
    if (!accepts()) {
      why_ = "pipewire did not take connections at " + socketPath().toStdString();
      return;
    }
    sessionManager_.start("wireplumber", {});
    running_ = sessionManager_.waitForStarted(60000);
    if (!running_) why_ = "wireplumber did not start";
  }
  ~PrivatePipeWire() {
    // The session manager first, then the daemon it is a client of.
    for (QProcess* process : {&sessionManager_, &daemon_}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->terminate();
      if (!process->waitForFinished(20000)) {
        process->kill();
        process->waitForFinished(10000);
      }
    }
  }
  PrivatePipeWire(const PrivatePipeWire&) = delete;
  PrivatePipeWire& operator=(const PrivatePipeWire&) = delete;

  bool installed() const { return installed_; }
  bool isRunning() const { return running_; }
  const std::string& whyNotRunning() const { return why_; }
  QString socketPath() const { return QDir(runtimeDir_).filePath("pipewire-0"); }

 private:
  void writeConfig(const QString& name, const QByteArray& text) const {
    const QString path = QDir(state_.path()).filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text);
  }
  bool accepts() const {
    const QByteArray path = socketPath().toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof(address.sun_path)) return false;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
  }

  QString runtimeDir_;
  QTemporaryDir state_;
  QProcess daemon_;
  QProcess sessionManager_;
  bool installed_ = true;
  bool running_ = false;
  std::string why_;
};

}  // namespace tarnivox::testing

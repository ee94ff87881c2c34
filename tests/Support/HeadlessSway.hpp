#pragma once
// A sway of the test's own: wlroots' headless backend with two outputs (HEADLESS-1, HEADLESS-2),
// drawing with pixman, no input devices, on a Wayland socket and an IPC socket in a 0700 runtime
// folder of its own, with the configuration the test gives. sway refuses to run as root: when the
// test runs as root it is started as nobody (setpriv, uid and gid 65534, no groups), who owns the
// runtime folder; root's clients still reach its sockets. It runs in a process group of its own,
// which the fixture ends. The backgrounds are the fixture's own: one swaybg per output
// (`background`), so that changing one damages that output alone (sway's own would start one
// swaybg for every output again). `isRunning()` is false when sway, swaymsg, swaybg or setpriv is
// missing (`isInstalled()`; the tests then skip, saying why) or sway did not start (they fail).
//
// Expectations are read back with `swaymsg` (`outputs()`), the compositor's own view. One per test
// suite.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnivox::testing {

class HeadlessSway {
 public:
  // One output as `swaymsg -t get_outputs` shows it.
  struct Output {
    QString name;
    bool active = false;
    int x = 0, y = 0;            // its place in the layout
    int width = 0, height = 0;   // its current mode, in pixels
  };

  // `configuration`: the text of sway's configuration file.
  explicit HeadlessSway(const QString& configuration) {
    for (const char* program : {"sway", "swaymsg", "swaybg", "setpriv"})
      if (QStandardPaths::findExecutable(program).isEmpty()) {
        why_ = std::string(program) + " is not installed";
        return;
      }
    installed_ = true;
    const bool root = ::geteuid() == 0;
    // nobody must reach the configuration and the files it names.
    ::chmod(QFile::encodeName(folder_.path()).constData(), 0755);
    QDir(folder_.path()).mkpath("run");
    const auto runtime = QFile::encodeName(folder_.filePath("run"));
    ::chmod(runtime.constData(), 0700);
    if (root && ::chown(runtime.constData(), nobody, nobody) != 0) {
      why_ = "the runtime folder could not be given to nobody";
      return;
    }
    QFile config(folder_.filePath("config"));
    if (!config.open(QIODevice::WriteOnly) || config.write(configuration.toUtf8() + "\nswaybg_command -\n") < 0) {
      why_ = "the configuration could not be written";
      return;
    }
    config.close();
    QProcessEnvironment environment;
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    environment.insert("HOME", folder_.path());
    environment.insert("XDG_RUNTIME_DIR", folder_.filePath("run"));
    environment.insert("WLR_BACKENDS", "headless");
    environment.insert("WLR_HEADLESS_OUTPUTS", "2");
    environment.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    environment.insert("WLR_RENDERER", "pixman");
    sway_.setProcessEnvironment(environment);
    sway_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sway_.setStandardOutputFile(QProcess::nullDevice());
    sway_.setChildProcessModifier([] { ::setpgid(0, 0); });
    QStringList arguments{"sway", "-c", folder_.filePath("config")};
    if (root)
      sway_.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + arguments);
    else
      sway_.start(arguments.takeFirst(), arguments);
    if (!sway_.waitForStarted(10'000)) {
      why_ = "sway did not start";
      return;
    }
    group_ = sway_.processId();
    // Ready once both sockets are there and the IPC lists the two outputs.
    QDeadlineTimer deadline(30'000);
    while (!deadline.hasExpired() && sway_.state() == QProcess::Running) {
      QDir run(folder_.filePath("run"));
      const auto ipc = run.entryList({"sway-ipc.*.sock"}, QDir::System);
      const auto wayland = run.entryList({"wayland-*"}, QDir::System);
      if (!ipc.isEmpty() && !wayland.isEmpty()) {
        ipc_ = run.filePath(ipc.first());
        socket_ = run.filePath(wayland.first());
        if (const auto listed = outputs(); listed && listed->size() == 2) {
          running_ = true;
          return;
        }
      }
      QThread::msleep(20);
    }
    why_ = "sway did not come up with two outputs";
  }

  ~HeadlessSway() {
    for (auto& [output, process] : backgrounds_) {
      process->terminate();
      process->waitForFinished(5000);
    }
    if (group_ > 0) ::kill(-static_cast<pid_t>(group_), SIGTERM);
    if (!sway_.waitForFinished(10'000) && group_ > 0) {
      ::kill(-static_cast<pid_t>(group_), SIGKILL);
      sway_.waitForFinished(5000);
    }
  }
  HeadlessSway(const HeadlessSway&) = delete;
  HeadlessSway& operator=(const HeadlessSway&) = delete;

  bool isRunning() const { return running_; }
  bool isInstalled() const { return installed_; }
  const std::string& whyNotRunning() const { return why_; }
  // The Wayland socket's absolute path: what a client connects to.
  const QString& socket() const { return socket_; }
  // A file in the fixture's folder, which sway (as nobody) can read.
  QString path(const QString& name) const { return folder_.filePath(name); }

  // `swaymsg` with these arguments; its standard output, or nothing when it failed.
  std::optional<QByteArray> swaymsg(const QStringList& arguments) const {
    QProcess tool;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SWAYSOCK", ipc_);
    tool.setProcessEnvironment(environment);
    tool.start("swaymsg", arguments);
    if (!tool.waitForFinished(10'000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
      return std::nullopt;
    return tool.readAllStandardOutput();
  }

  // Shows swaybg with `arguments` ("-c", "#rrggbb", or "-i", <file>, "-m", "stretch") on `output`
  // in place of what it showed there; whether swaybg started.
  bool background(const QString& output, const QStringList& arguments) {
    if (auto shown = backgrounds_.find(output); shown != backgrounds_.end()) {
      shown->second->terminate();
      shown->second->waitForFinished(5000);
      backgrounds_.erase(shown);
    }
    auto process = std::make_unique<QProcess>();
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WAYLAND_DISPLAY", socket_);
    environment.insert("XDG_RUNTIME_DIR", folder_.filePath("run"));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start("swaybg", QStringList{"-o", output} + arguments);
    if (!process->waitForStarted(10'000)) return false;
    backgrounds_[output] = std::move(process);
    return true;
  }

  // The outputs as sway lists them; nothing when it could not be asked.
  std::optional<std::vector<Output>> outputs() const {
    const auto listing = swaymsg({"-r", "-t", "get_outputs"});
    if (!listing) return std::nullopt;
    const auto document = QJsonDocument::fromJson(*listing);
    if (!document.isArray()) return std::nullopt;
    std::vector<Output> found;
    for (const auto& entry : document.array()) {
      const auto object = entry.toObject();
      Output output;
      output.name = object["name"].toString();
      output.active = object["active"].toBool();
      output.x = object["rect"].toObject()["x"].toInt();
      output.y = object["rect"].toObject()["y"].toInt();
      output.width = object["current_mode"].toObject()["width"].toInt();
      output.height = object["current_mode"].toObject()["height"].toInt();
      found.push_back(output);
    }
    return found;
  }
  std::optional<Output> output(const QString& name) const {
    if (const auto listed = outputs())
      for (const auto& output : *listed)
        if (output.name == name) return output;
    return std::nullopt;
  }

 private:
  static constexpr uid_t nobody = 65534;
  QTemporaryDir folder_;
  QProcess sway_;
  qint64 group_ = 0;
  QString socket_;
  QString ipc_;
  std::map<QString, std::unique_ptr<QProcess>> backgrounds_;
  bool installed_ = false;
  bool running_ = false;
  std::string why_;
};

}  // namespace tarnivox::testing

#pragma once
// A headless Mutter of the test's own: GNOME's compositor without a GPU or a screen, with virtual
// monitors of the given sizes, on a session bus of its own (dbus-run-session) with a fresh HOME,
// XDG_CONFIG_HOME and a 0700 XDG_RUNTIME_DIR in a temporary folder, under a Wayland display name
// of its own. It answers org.gnome.Mutter.DisplayConfig as a GNOME session does, so the display
// configuration it reports and the changes it accepts or refuses are the compositor's own.
//
// With `xwayland` it also starts Xwayland and `x11Display()` names it (the compositor then runs a
// child of ours that prints the X display it was given, and lives as long as the compositor). `isRunning()` is false when mutter (or dbus-run-session, gdbus) is missing or it did not
// start: tests skip only when `installed()` is false, and fail, saying why, otherwise.
//
// `readBack()` reads the compositor's own state with gdbus and a small reader of its own, so that
// tests read every effect back from the compositor rather than through the code under test.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tarnivox::testing {

// What `gdbus call` answered: its output, or the error it printed.
struct GdbusAnswer {
  bool ok = false;
  QString output;
  QString error;
};

// One monitor as GetCurrentState reports it, read from gdbus's text.
struct MutterMonitorReading {
  QString connector;
  QString vendor;
  QString product;
  QString serial;
  QStringList modeIds;
  QString currentModeId;  // empty when the monitor is off
  QString preferredModeId;
};

// One logical monitor as GetCurrentState reports it.
struct MutterLogicalReading {
  int x = 0;
  int y = 0;
  double scale = 1;
  unsigned transform = 0;
  bool primary = false;
  QStringList connectors;
};

struct MutterStateReading {
  unsigned serial = 0;
  std::vector<MutterMonitorReading> monitors;
  std::vector<MutterLogicalReading> logicalMonitors;

  const MutterLogicalReading* logicalHolding(const QString& connector) const {
    for (const auto& logical : logicalMonitors)
      if (logical.connectors.contains(connector)) return &logical;
    return nullptr;
  }
  const MutterMonitorReading* monitor(const QString& connector) const {
    for (const auto& monitor : monitors)
      if (monitor.connector == connector) return &monitor;
    return nullptr;
  }
};

struct HeadlessMutterOptions {
  std::vector<QSize> monitors{{1920, 1080}, {1920, 1080}, {1280, 1024}};
  bool xwayland = false;
};

// The method calls a match rule picks out on a bus while the watch lives, whoever makes them,
// watched with dbus-monitor.
class BusCallWatch {
 public:
  BusCallWatch(const QString& busAddress, const QString& rule) {
    monitor_.start("dbus-monitor", {"--address", busAddress, rule});
    // It says when it watches.
    started_ = monitor_.waitForStarted(10000) && monitor_.waitForReadyRead(60000);
  }
  ~BusCallWatch() {
    monitor_.terminate();
    if (!monitor_.waitForFinished(10000)) {
      monitor_.kill();
      monitor_.waitForFinished(10000);
    }
  }
  BusCallWatch(const BusCallWatch&) = delete;
  BusCallWatch& operator=(const BusCallWatch&) = delete;

  bool isWatching() const { return started_; }
  // What dbus-monitor printed so far.
  const QString& text() {
    text_ += QString::fromUtf8(monitor_.readAllStandardOutput());
    return text_;
  }
  // The members of the calls seen so far, in order.
  QStringList members() {
    static const QRegularExpression member(R"(^method call .* member=(\S+)$)", QRegularExpression::MultilineOption);
    QStringList seen;
    for (auto it = member.globalMatch(text()); it.hasNext();) seen << it.next().captured(1);
    return seen;
  }
  // Waits, within a generous bound, until `count` calls were printed.
  void awaitCalls(qsizetype count) {
    const QDeadlineTimer deadline(60000);
    while (members().size() < count && !deadline.hasExpired()) monitor_.waitForReadyRead(100);
  }

 private:
  QProcess monitor_;
  bool started_ = false;
  QString text_;
};

// Every ApplyMonitorsConfig sent on a bus while it lives: the method of each (0 verify, 1
// temporary, 2 persistent), in order.
class ApplyMonitorsConfigWatch {
 public:
  explicit ApplyMonitorsConfigWatch(const QString& busAddress)
      : watch_(busAddress, "type='method_call',member='ApplyMonitorsConfig'") {}

  bool isWatching() const { return watch_.isWatching(); }
  // The methods seen once `count` calls were seen, or all seen within a generous bound.
  QList<unsigned> methods(qsizetype count) {
    watch_.awaitCalls(count);
    // The call's serial, then its method.
    static const QRegularExpression call(R"(member=ApplyMonitorsConfig\n\s*uint32 \d+\n\s*uint32 (\d+)\n)");
    QList<unsigned> seen;
    for (auto it = call.globalMatch(watch_.text()); it.hasNext();) seen << it.next().captured(1).toUInt();
    return seen;
  }
  const QString& text() { return watch_.text(); }

 private:
  BusCallWatch watch_;
};

class HeadlessMutter {
 public:
  explicit HeadlessMutter(HeadlessMutterOptions options = {}) : options_(std::move(options)) {
    for (const char* tool : {"mutter", "dbus-run-session", "gdbus"})
      if (QStandardPaths::findExecutable(tool).isEmpty()) {
        why_ = std::string(tool) + " is not installed (scripts/setup.sh installs it)";
        installed_ = false;
        return;
      }
    if (options_.xwayland && QStandardPaths::findExecutable("Xwayland").isEmpty()) {
      why_ = "Xwayland is not installed (scripts/setup.sh installs it)";
      installed_ = false;
      return;
    }
    start();
  }
  ~HeadlessMutter() { stop(); }
  HeadlessMutter(const HeadlessMutter&) = delete;
  HeadlessMutter& operator=(const HeadlessMutter&) = delete;

  // False only when a program it needs is missing (the test then skips).
  bool installed() const { return installed_; }
  bool isRunning() const { return ready_; }
  const std::string& whyNotRunning() const { return why_; }

  const QString& busAddress() const { return busAddress_; }
  const QString& waylandDisplay() const { return waylandDisplay_; }
  const QString& x11Display() const { return x11Display_; }  // empty without XWayland
  const QString& xauthority() const { return xauthority_; }  // XWayland's authority file
  QString runtimeDir() const { return folder_.filePath("runtime"); }
  QString home() const { return folder_.filePath("home"); }
  // The configuration Mutter keeps across sessions (what persistent changes write), in its own
  // XDG_CONFIG_HOME; empty when it has written none.
  QString monitorsFile() const { return folder_.filePath("config/monitors.xml"); }
  QString monitorsXml() const {
    QFile file(monitorsFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  // The rotation ("left", "right", "upside_down") monitors.xml keeps for the logical monitor that
  // holds `connector`, in any configuration it holds; empty when it keeps none.
  static QString keptRotation(const QString& xml, const QString& connector) {
    for (const QString& logical : xml.split("<logicalmonitor>").mid(1)) {
      if (!logical.contains("<connector>" + connector + "</connector>")) continue;
      static const QRegularExpression rotation("<rotation>([a-z_]+)</rotation>");
      if (const auto match = rotation.match(logical.section("</logicalmonitor>", 0, 0)); match.hasMatch())
        return match.captured(1);
    }
    return {};
  }
  qint64 mutterPid() const { return mutterPid_; }

  // The environment of a client of this session: its bus, its Wayland display (and XWayland's X
  // display), a Wayland session type and its runtime folder.
  QProcessEnvironment clientEnvironment() const {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
    environment.insert("WAYLAND_DISPLAY", waylandDisplay_);
    environment.insert("XDG_SESSION_TYPE", "wayland");
    environment.insert("XDG_CURRENT_DESKTOP", "GNOME");
    environment.insert("XDG_RUNTIME_DIR", runtimeDir());
    if (x11Display_.isEmpty()) {
      environment.remove("DISPLAY");
    } else {
      environment.insert("DISPLAY", x11Display_);
      environment.insert("XAUTHORITY", xauthority_);
    }
    return environment;
  }

  // Runs `gdbus <arguments>` on this session's bus.
  GdbusAnswer gdbus(const QStringList& arguments) const {
    QProcess tool;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
    tool.setProcessEnvironment(environment);
    tool.start("gdbus", arguments);
    GdbusAnswer answer;
    if (!tool.waitForFinished(60000)) {
      tool.kill();
      tool.waitForFinished(10000);
      answer.error = "gdbus did not answer";
      return answer;
    }
    answer.output = QString::fromUtf8(tool.readAllStandardOutput());
    answer.error = QString::fromUtf8(tool.readAllStandardError());
    answer.ok = tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    return answer;
  }

  // Calls a method of org.gnome.Mutter.DisplayConfig with gdbus (arguments in GVariant text).
  GdbusAnswer callDisplayConfig(const QString& method, const QStringList& arguments = {}) const {
    QStringList call{"call",          "--session", "--dest", "org.gnome.Mutter.DisplayConfig", "--object-path",
                     "/org/gnome/Mutter/DisplayConfig", "--method", "org.gnome.Mutter.DisplayConfig." + method};
    return gdbus(call + arguments);
  }

  // The compositor's display configuration now, read with gdbus; nothing when it did not answer.
  std::optional<MutterStateReading> readBack() const {
    const auto answer = callDisplayConfig("GetCurrentState");
    if (!answer.ok) return std::nullopt;
    return readState(answer.output);
  }

  // Puts the monitors back as they were at the start: side by side from the left in the given
  // order, each at its only mode, scale 1, not rotated, the first one the main one. True when the
  // compositor took it.
  bool restoreStartLayout() const {
    const auto state = readBack();
    if (!state) return false;
    QStringList logical;
    int x = 0;
    for (std::size_t index = 0; index < options_.monitors.size(); ++index) {
      const QSize size = options_.monitors[index];
      logical << QString("(%1, 0, 1.0, 0, %2, [('Meta-%3', '%4x%5@60.000', @a{sv} {})])")
                     .arg(x)
                     .arg(index == 0 ? "true" : "false")
                     .arg(index)
                     .arg(size.width())
                     .arg(size.height());
      x += size.width();
    }
    return applyConfig(state->serial, 1, "[" + logical.join(", ") + "]").ok;
  }

  // ApplyMonitorsConfig with gdbus: `logicalMonitors` in GVariant text, method 0 verify, 1
  // temporary, 2 persistent.
  GdbusAnswer applyConfig(unsigned serial, unsigned method, const QString& logicalMonitors) const {
    return callDisplayConfig("ApplyMonitorsConfig",
                             {QString::number(serial), QString::number(method), logicalMonitors, "@a{sv} {}"});
  }

  // Reads gdbus's text of GetCurrentState's answer: "(uint32 <serial>, [<monitors>], [<logical
  // monitors>], {<properties>})".
  static std::optional<MutterStateReading> readState(const QString& text) {
    static const QRegularExpression serialPattern(R"(^\(uint32 (\d+), \[)");
    const auto serialMatch = serialPattern.match(text);
    if (!serialMatch.hasMatch()) return std::nullopt;
    MutterStateReading state;
    state.serial = serialMatch.captured(1).toUInt();
    // The logical monitors begin where the monitors' list ends: "], [(<x>, <y>, <scale>, ".
    static const QRegularExpression boundary(R"(\)\], \[\(-?\d+, -?\d+, [\d.]+, )");
    const auto boundaryMatch = boundary.match(text);
    const QString monitorsText = boundaryMatch.hasMatch() ? text.left(boundaryMatch.capturedStart()) : text;
    const QString logicalText = boundaryMatch.hasMatch() ? text.mid(boundaryMatch.capturedStart()) : QString();
    static const QRegularExpression monitorPattern(
        R"(\(\('([^']*)', '([^']*)', '([^']*)', '([^']*)'\), \[((?:\('[^']*', [^\[]*\[[^\]]*\], \{[^}]*\}\)(?:, )?)*)\])");
    static const QRegularExpression modePattern(R"(\('([^']+)', \d+, \d+, [\d.]+, [\d.]+, \[[^\]]*\], \{([^}]*)\}\))");
    for (auto it = monitorPattern.globalMatch(monitorsText); it.hasNext();) {
      const auto match = it.next();
      MutterMonitorReading monitor{match.captured(1), match.captured(2), match.captured(3), match.captured(4), {}, {},
                                   {}};
      for (auto modes = modePattern.globalMatch(match.captured(5)); modes.hasNext();) {
        const auto mode = modes.next();
        monitor.modeIds << mode.captured(1);
        if (mode.captured(2).contains("'is-current': <true>")) monitor.currentModeId = mode.captured(1);
        if (mode.captured(2).contains("'is-preferred': <true>")) monitor.preferredModeId = mode.captured(1);
      }
      state.monitors.push_back(monitor);
    }
    static const QRegularExpression logicalPattern(
        R"(\((-?\d+), (-?\d+), ([\d.]+), (?:uint32 )?(\d+), (true|false), \[((?:\('[^']*', '[^']*', '[^']*', '[^']*'\)(?:, )?)*)\])");
    static const QRegularExpression connectorPattern(R"(\('([^']*)', '[^']*', '[^']*', '[^']*'\))");
    for (auto it = logicalPattern.globalMatch(logicalText); it.hasNext();) {
      const auto match = it.next();
      MutterLogicalReading logical;
      logical.x = match.captured(1).toInt();
      logical.y = match.captured(2).toInt();
      logical.scale = match.captured(3).toDouble();
      logical.transform = match.captured(4).toUInt();
      logical.primary = match.captured(5) == "true";
      for (auto connectors = connectorPattern.globalMatch(match.captured(6)); connectors.hasNext();)
        logical.connectors << connectors.next().captured(1);
      state.logicalMonitors.push_back(logical);
    }
    return state;
  }

 private:
  void start() {
    if (!folder_.isValid() || !QDir(folder_.path()).mkpath("home") || !QDir(folder_.path()).mkpath("config") ||
        !QDir(folder_.path()).mkpath("runtime") ||
        !QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
      why_ = "no temporary folder for mutter";
      return;
    }
    static int counter = 0;
    waylandDisplay_ = QString("tvx-mutter-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    QStringList mutter{"mutter", "--headless", "--wayland", "--wayland-display=" + waylandDisplay_};
    if (!options_.xwayland) mutter << "--no-x11";
    for (const QSize size : options_.monitors)
      mutter << "--virtual-monitor" << QString("%1x%2").arg(size.width()).arg(size.height());
    if (options_.xwayland)
      // The compositor starts its command once Xwayland is ready, with DISPLAY naming it, and
      // ends when the command does: the command lives as long as the compositor.
      mutter << "--" << "sh" << "-c" << R"(echo "xauthority $XAUTHORITY"; echo "x11 $DISPLAY"; while kill -0 $PPID 2>/dev/null; do sleep 1; done)";
    QStringList quoted;
    for (const QString& word : mutter) quoted << "'" + QString(word).replace("'", R"('\'')") + "'";
    const QString script = R"(echo "bus $DBUS_SESSION_BUS_ADDRESS"; echo "pid $$"; exec )" + quoted.join(' ');

    auto environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_SESSION_TYPE",
                             "XDG_CURRENT_DESKTOP", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
      environment.remove(name);
    environment.insert("HOME", home());
    environment.insert("XDG_CONFIG_HOME", folder_.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", runtimeDir());
    environment.insert("GSETTINGS_BACKEND", "memory");
    process_.setProcessEnvironment(environment);
    process_.setStandardErrorFile(folder_.filePath("mutter.log"));
    process_.start("dbus-run-session", {"--", "sh", "-c", script});

    // Headless Mutter answers in about three seconds on a quiet machine; a slow one gets longer.
    QDeadlineTimer deadline(120000);
    QByteArray printed;
    const auto wanted = [this] { return !busAddress_.isEmpty() && mutterPid_ > 0 && (!options_.xwayland || !x11Display_.isEmpty()); };
    while (!wanted() && !deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
      process_.waitForReadyRead(200);
      printed += process_.readAllStandardOutput();
      for (const QByteArray& line : printed.split('\n')) {
        if (line.startsWith("bus ")) busAddress_ = QString::fromUtf8(line.mid(4)).trimmed();
        if (line.startsWith("pid ")) mutterPid_ = line.mid(4).trimmed().toLongLong();
        if (line.startsWith("xauthority ")) xauthority_ = QString::fromUtf8(line.mid(11)).trimmed();
        if (line.startsWith("x11 ") && printed.contains(line + '\n')) x11Display_ = QString::fromUtf8(line.mid(4)).trimmed();
      }
    }
    while (wanted() && !deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
      if (callDisplayConfig("GetCurrentState").ok) {
        ready_ = true;
        return;
      }
      QThread::msleep(100);
    }
    why_ = "mutter did not start";
    QFile log(folder_.filePath("mutter.log"));
    if (log.open(QIODevice::ReadOnly)) why_ += ": " + log.readAll().right(1500).toStdString();
  }

  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    // Mutter itself ends; dbus-run-session then stops its bus and ends too.
    if (mutterPid_ > 0) ::kill(pid_t(mutterPid_), SIGTERM);
    if (!process_.waitForFinished(20000)) {
      if (mutterPid_ > 0) ::kill(pid_t(mutterPid_), SIGKILL);
      if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(10000);
      }
    }
  }

  HeadlessMutterOptions options_;
  QTemporaryDir folder_;
  QProcess process_;
  bool installed_ = true;
  bool ready_ = false;
  QString busAddress_;
  QString waylandDisplay_;
  QString x11Display_;
  QString xauthority_;
  qint64 mutterPid_ = 0;
  std::string why_;
};

}  // namespace tarnivox::testing

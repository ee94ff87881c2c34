/*
 * Starts a private KWin and talks to it only through outside tools and sockets. The constructor
 * checks the programs, prepares a temporary folder and environment, launches KWin through a shell
 * inside dbus-run-session, and polls until the socket answers and two outputs are listed. The
 * queries then run kscreen-doctor or gdbus with an environment pointing at that KWin, and parse()
 * turns the listing into Output values. The destructor uses the pid the shell wrote to stop KWin
 * before the temporary folder goes.
 */
#include "Support/HeadlessKWin.hpp"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <cstring>

namespace tarnivox::testing {

namespace {

// Whether a client can connect to the Unix socket at `path`.
bool answers(const QString& path) {
  const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const auto bytes = path.toLocal8Bit();
  // Equality is refused too, to keep room for the terminating zero, which the zeroed struct
  // supplies: where sun_path holds 108 bytes, a path of 107 fits and one of 108 does not.
  if (bytes.size() >= qsizetype(sizeof(address.sun_path))) {
    ::close(descriptor);
    return false;
  }
  std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
  const bool connected = ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(descriptor);
  return connected;
}

// The X display a process listens on: the number of a socket "/tmp/.X11-unix/X<n>" (or its
// abstract twin) among its descriptors, from the kernel's table of Unix sockets.
QString listenedX11Display(qint64 pid) {
  // Two steps: the links in /proc/<pid>/fd read like "socket:[12345]" and give the inodes the
  // process holds, then the kernel's table maps these inodes to socket paths. The table alone
  // would also show X displays of other processes.
  QSet<QString> inodes;
  QDir descriptors(QString("/proc/%1/fd").arg(pid));
  for (const auto& name : descriptors.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
    char target[128] = {};
    const auto length = ::readlink(descriptors.filePath(name).toLocal8Bit().constData(), target, sizeof target - 1);
    static const QRegularExpression socket(R"(^socket:\[(\d+)\]$)");
    // readlink adds no terminating zero, so its length is used; a failure gives -1, which becomes
    // an empty string that does not match.
    if (const auto m = socket.match(QString::fromLatin1(target, length > 0 ? length : 0)); m.hasMatch())
      inodes << m.captured(1);
  }
  QFile table(QString("/proc/%1/net/unix").arg(pid));
  if (!table.open(QIODevice::ReadOnly)) return {};
  static const QRegularExpression x11(R"(/tmp/\.X11-unix/X(\d+)$)");
  for (const auto& line : QString::fromUtf8(table.readAll()).split('\n')) {
    const auto fields = line.split(' ', Qt::SkipEmptyParts);
    // Field 6 is the inode and field 7 the path. Sockets without a path have only seven fields and
    // are skipped. The pattern is not anchored at its start, so the abstract form, shown with a
    // leading "@", matches as well.
    if (fields.size() < 8 || !inodes.contains(fields[6])) continue;
    if (const auto m = x11.match(fields[7]); m.hasMatch()) return ":" + m.captured(1);
  }
  return {};
}

}  // namespace

HeadlessKWin::HeadlessKWin(Options options) {
  const QString kwin = QStandardPaths::findExecutable("kwin_wayland");
  const QString session = QStandardPaths::findExecutable("dbus-run-session");
  if (kwin.isEmpty() || session.isEmpty()) {
    why_ = "kwin_wayland or dbus-run-session is not installed (scripts/setup.sh installs them)";
    return;
  }
  if (QStandardPaths::findExecutable("kscreen-doctor").isEmpty()) {
    why_ = "kscreen-doctor is not installed (scripts/setup.sh installs libkf5screen-bin)";
    return;
  }
  // Divides skipping from failing: the returns above leave isInstalled() false, while from here on
  // a problem leaves it true with isRunning() false.
  installed_ = true;
  if (!folder_.isValid() || !QDir(folder_.path()).mkpath("bin") || !QDir(folder_.path()).mkpath("home/.config") ||
      !QDir(folder_.path()).mkpath("run")) {
    why_ = "no temporary folder for KWin";
    return;
  }
  QFile::setPermissions(folder_.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The copy carries no file capability; the name stays `kwin_wayland`.
  const QString copy = folder_.filePath("bin/kwin_wayland");
  if (!QFile::copy(kwin, copy) ||
      !QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
    why_ = "could not copy kwin_wayland";
    return;
  }
  static std::atomic<int> made{0};
  // The process id and a counter keep names apart, across test processes and within one:
  // "tarnivox-kwin-4711-0", then "tarnivox-kwin-4711-1".
  socketName_ = QString("tarnivox-kwin-%1-%2").arg(QCoreApplication::applicationPid()).arg(made++);
  auto environment = QProcessEnvironment::systemEnvironment();
  // Drops what ties a program to the surrounding session. With the XDG folders unset, programs
  // fall back to defaults under HOME, which is set to the fresh home below.
  for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS",
                           "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_SESSION_TYPE"})
    environment.remove(name);
  environment.insert("HOME", folder_.filePath("home"));
  environment.insert("XDG_RUNTIME_DIR", folder_.filePath("run"));
  environment.insert("KWIN_COMPOSE", "Q");
  session_.setProcessEnvironment(environment);
  session_.setProcessChannelMode(QProcess::MergedChannels);
  session_.setStandardOutputFile(folder_.filePath("kwin.log"));
  // The shell writes KWin's own pid before it becomes KWin, so that the fixture stops KWin itself.
  QStringList arguments{"--",
                        "/bin/sh",
                        "-c",
                        "echo $$ > \"$0\"; echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$0.bus\"; exec \"$@\"",
                        folder_.filePath("kwin.pid"),
                        copy,
                        "--virtual",
                        "--socket",
                        socketName_,
                        "--width",
                        "1920",
                        "--height",
                        "1080",
                        "--output-count",
                        "2"};
  // May simply be appended: the shell takes the pid file's path as $0 and everything after it as
  // "$@", the command line it execs.
  if (options.xwayland) arguments << "--xwayland";
  session_.start(session, arguments);
  if (!session_.waitForStarted(30'000)) {
    why_ = "dbus-run-session did not start";
    return;
  }
  // About two seconds on a quiet machine; a slow one gets far longer.
  const QDeadlineTimer deadline(90'000);
  bool listed = false;
  // Also ends when the session process exits, so a KWin that dies at once does not cost the whole
  // deadline.
  while (!deadline.hasExpired() && session_.state() != QProcess::NotRunning) {
    if (options.xwayland && x11Display_.isEmpty()) {
      QFile pid(folder_.filePath("kwin.pid"));
      // Early on the file may be absent or still empty; an empty one reads as pid 0, for which no
      // display is found, and the next round tries again.
      if (pid.open(QIODevice::ReadOnly)) x11Display_ = listenedX11Display(pid.readAll().trimmed().toLongLong());
    }
    // The cheap connection test comes first, since outputs() starts a process and may wait up to
    // 30 seconds for it.
    if (answers(socket()) && (!options.xwayland || !x11Display_.isEmpty())) {
      const auto shown = outputs();
      if (shown && shown->size() == 2) {
        listed = true;
        break;
      }
    }
    // Serves as the pause between rounds, but returns early if the session ends.
    session_.waitForFinished(100);
  }
  // Read even when startup failed, because the destructor needs the pid to stop a KWin that runs
  // but never became ready.
  QFile pid(folder_.filePath("kwin.pid"));
  if (pid.open(QIODevice::ReadOnly)) kwinPid_ = pid.readAll().trimmed().toLongLong();
  QFile bus(folder_.filePath("kwin.pid.bus"));
  if (bus.open(QIODevice::ReadOnly)) busAddress_ = QString::fromUtf8(bus.readAll().trimmed());
  // KWin writes XWayland's authority into its runtime folder.
  if (const auto authorities = QDir(folder_.filePath("run")).entryList({"xauth_*"}, QDir::Files);
      !authorities.isEmpty())
    xauthority_ = folder_.filePath("run/" + authorities.first());
  if (!listed) {
    QFile log(folder_.filePath("kwin.log"));
    why_ = "kwin_wayland did not start";
    if (log.open(QIODevice::ReadOnly)) why_ += ": " + log.readAll().right(800).toStdString();
    return;
  }
  running_ = true;
}

HeadlessKWin::~HeadlessKWin() {
  // Covers the constructor's early returns, where nothing was started or the process has already
  // ended.
  if (session_.state() == QProcess::NotRunning) return;
  // KWin first; the session bus ends with it.
  if (kwinPid_ > 0) ::kill(pid_t(kwinPid_), SIGTERM);
  if (!session_.waitForFinished(20'000)) {
    // session_.kill() reaches only dbus-run-session, so KWin is killed by its own pid. Waiting
    // here matters because folder_, which holds KWin's files, is removed once this body is done.
    if (kwinPid_ > 0) ::kill(pid_t(kwinPid_), SIGKILL);
    session_.kill();
    session_.waitForFinished(10'000);
  }
}

QString HeadlessKWin::socket() const { return folder_.filePath("run/" + socketName_); }

QString HeadlessKWin::runtimeDir() const { return folder_.filePath("run"); }

QString HeadlessKWin::applicationsDir() const { return folder_.filePath("home/.local/share/applications"); }

QProcessEnvironment HeadlessKWin::x11ClientEnvironment() const {
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", x11Display_);
  // Without an authority file the inherited variable must go too, or the client would use the one
  // of the surrounding session.
  if (xauthority_.isEmpty())
    environment.remove("XAUTHORITY");
  else
    environment.insert("XAUTHORITY", xauthority_);
  return environment;
}

QProcessEnvironment HeadlessKWin::clientEnvironment(QProcessEnvironment base) const {
  base.insert("WAYLAND_DISPLAY", socket());
  base.insert("QT_QPA_PLATFORM", "wayland");
  base.insert("XDG_SESSION_TYPE", "wayland");
  // A runtime folder already in `base` is kept: socket() is an absolute path, so a Wayland client
  // finds KWin without looking in XDG_RUNTIME_DIR.
  if (!base.contains("XDG_RUNTIME_DIR")) base.insert("XDG_RUNTIME_DIR", folder_.filePath("run"));
  return base;
}

std::optional<unsigned> HeadlessKWin::colourTemperature() const {
  QProcess tool;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
  tool.setProcessEnvironment(environment);
  tool.start("gdbus", {"call", "--session", "--dest", "org.kde.KWin", "--object-path", "/ColorCorrect", "--method",
                       "org.freedesktop.DBus.Properties.Get", "org.kde.kwin.ColorCorrect", "currentTemperature"});
  if (!tool.waitForFinished(30'000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
    return std::nullopt;
  // gdbus prints the value with its type, as in "(<uint32 6500>,)", which gives 6500.
  static const QRegularExpression value(R"(uint32 (\d+))");
  const auto found = value.match(QString::fromUtf8(tool.readAllStandardOutput()));
  if (!found.hasMatch()) return std::nullopt;
  return found.captured(1).toUInt();
}

std::optional<QString> HeadlessKWin::kscreenDoctor(const QStringList& arguments) const {
  QProcess tool;
  auto environment = clientEnvironment();
  // libkscreen's own backend in the tool's process, not a service on some session bus.
  environment.remove("DBUS_SESSION_BUS_ADDRESS");
  environment.insert("KSCREEN_BACKEND_INPROCESS", "1");
  environment.insert("HOME", folder_.filePath("home"));
  // Set explicitly because clientEnvironment() keeps a runtime folder inherited from the
  // surrounding session.
  environment.insert("XDG_RUNTIME_DIR", folder_.filePath("run"));
  tool.setProcessEnvironment(environment);
  tool.start("kscreen-doctor", arguments);
  if (!tool.waitForFinished(30'000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
    return std::nullopt;
  auto text = QString::fromUtf8(tool.readAllStandardOutput());
  // The colour codes must go before parsing: in "\x1b[01;32mOutput:" the line would not begin with
  // "Output:", as parse() requires.
  static const QRegularExpression colours("\x1b\\[[0-9;]*m");
  return text.remove(colours);
}

std::optional<std::vector<HeadlessKWin::Output>> HeadlessKWin::outputs() const {
  const auto listing = kscreenDoctor({"-o"});
  if (!listing) return std::nullopt;
  return parse(*listing);
}

std::optional<HeadlessKWin::Output> HeadlessKWin::output(const QString& name) const {
  const auto all = outputs();
  // Empty both when the tool failed and when no output has this name; outputs() tells the two
  // apart.
  if (!all) return std::nullopt;
  for (const auto& output : *all)
    if (output.name == name) return output;
  return std::nullopt;
}

bool HeadlessKWin::reset() const {
  // Two runs, the second only if the first succeeded, so placement is set on outputs that are
  // already on. Virtual-1 starts at x 1920, the width of Virtual-0 at scale 1.
  return kscreenDoctor({"output.Virtual-0.enable", "output.Virtual-1.enable"}) &&
         kscreenDoctor({"output.Virtual-0.position.0,0", "output.Virtual-0.scale.1", "output.Virtual-0.rotation.normal",
                        "output.Virtual-0.priority.1", "output.Virtual-1.position.1920,0", "output.Virtual-1.scale.1",
                        "output.Virtual-1.rotation.normal", "output.Virtual-1.priority.2"});
}

std::vector<HeadlessKWin::Output> HeadlessKWin::parse(const QString& listing) {
  std::vector<Output> out;
  static const QRegularExpression head(R"(^Output:\s+(\d+)\s+(\S+)\s+(enabled|disabled))");
  static const QRegularExpression priority(R"(priority (\d+))");
  static const QRegularExpression modes(R"(Modes:\s+(.*?)\s+Geometry:)");
  static const QRegularExpression geometry(R"(Geometry:\s+(-?\d+),(-?\d+) (\d+)x(\d+))");
  static const QRegularExpression scale(R"(Scale:\s+([\d.]+))");
  static const QRegularExpression rotation(R"(Rotation:\s+(\d+))");
  static const QRegularExpression overscan(R"(Overscan:\s+(\d+))");
  static const QRegularExpression range(R"(RgbRange:\s+(\S+))");
  for (const auto& line : listing.split('\n')) {
    // Expects one output per line and skips lines that do not start with such a head. Only this
    // pattern is anchored, hence the trimming; the others search anywhere in the line, and a field
    // that is not found keeps its default.
    const auto found = head.match(line.trimmed());
    if (!found.hasMatch()) continue;
    Output output;
    output.id = found.captured(1).toInt();
    output.name = found.captured(2);
    output.enabled = found.captured(3) == "enabled";
    if (const auto m = priority.match(line); m.hasMatch()) output.priority = m.captured(1).toInt();
    if (const auto m = modes.match(line); m.hasMatch())
      for (auto mode : m.captured(1).split(' ', Qt::SkipEmptyParts)) {
        // Takes "1:1920x1080@60*!" apart: cutting the id leaves "1920x1080@60*!", the star marks
        // the current mode, and removing both marks leaves "1920x1080@60". The star must be looked
        // for before it is removed.
        mode = mode.section(':', 1);
        const bool current = mode.contains('*');
        mode.remove('*').remove('!');
        output.modes << mode;
        if (current) output.currentMode = mode;
      }
    if (const auto m = geometry.match(line); m.hasMatch()) {
      output.x = m.captured(1).toInt();
      output.y = m.captured(2).toInt();
      output.width = m.captured(3).toInt();
      output.height = m.captured(4).toInt();
    }
    if (const auto m = scale.match(line); m.hasMatch()) output.scale = m.captured(1).toDouble();
    if (const auto m = rotation.match(line); m.hasMatch()) output.rotation = m.captured(1).toInt();
    if (const auto m = overscan.match(line); m.hasMatch()) output.overscan = m.captured(1).toInt();
    if (const auto m = range.match(line); m.hasMatch()) output.rgbRange = m.captured(1);
    out.push_back(output);
  }
  return out;
}

}  // namespace tarnivox::testing

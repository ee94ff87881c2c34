/*
 * Drives the application as a user would, on an X display, and reads back what it shows through
 * its accessibility tree, its log, its files and the tvx command. start() brings up the X server,
 * the window manager if asked for, the session bus and then the application; what each step learns
 * goes into environment_, which the programs after it are started with. Elements are read through
 * the nested AT-SPI client, while clicks, keys and wheel turns go out through xdotool. Most steps
 * wait in waitUntil(), which polls a condition and throws OnScreenFailure at its bound, with the
 * last readings and the end of the log. The destructor takes everything down again, the X server
 * last.
 */
#include <cstdlib>

#include "Support/OnScreenApp.hpp"

#include <signal.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "Entities/Common/AppPaths.hpp"
#include "Entities/Preset/PresetFile.hpp"
#include "Support/PrivateBus.hpp"

#ifndef TARNIVOX_APP_PATH
#error "The on-screen tests name the application: define TARNIVOX_APP_PATH"
#endif
#ifndef TARNIVOX_TVX_PATH
#error "The on-screen tests name tvx: define TARNIVOX_TVX_PATH"
#endif
#ifndef TARNIVOX_RENDERS_DIR
#error "The on-screen tests write their shots to TARNIVOX_RENDERS_DIR"
#endif

namespace tarnivox::testing {

namespace {

constexpr char accessibleInterface[] = "org.a11y.atspi.Accessible";
constexpr char propertiesInterface[] = "org.freedesktop.DBus.Properties";
// The children of the registry's root object are the applications on the accessibility bus. A
// search for a process starts there and compares process ids.
constexpr char registryService[] = "org.a11y.atspi.Registry";
constexpr char rootPath[] = "/org/a11y/atspi/accessible/root";

// AT-SPI states (AtspiStateType), bits of the two words GetState answers.
enum State : unsigned {
  busy = 3,
  checked = 4,
  enabled = 8,
  selected = 23,
  // A bit's position, not a mask: it is tested as quint64(1) << 30, which falls in the first of
  // the two words.
  visible = 30,
};

// Each program the harness runs, and the package that brings it.
constexpr std::array<std::pair<const char*, const char*>, 6> tools{{
    {"Xvfb", "xvfb"},
    {"xdotool", "xdotool"},
    {"import", "imagemagick"},
    {"xwininfo", "x11-utils"},
    {"xprop", "x11-utils"},
    {"dbus-daemon", "dbus-daemon"},
}};

// Throws rather than using a gtest assertion, so it also works in functions that return a value
// and inside a waitUntil condition, where it ends the wait at once instead of letting it run to
// the bound.
[[noreturn]] void fail(const QString& message) { throw OnScreenFailure(message.toStdString()); }

QString quoted(const QString& text) { return QStringLiteral("«") + text + QStringLiteral("»"); }

// A file that cannot be opened reads as empty. A poll of a log that does not exist yet therefore
// just does not find its line and tries again.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// With exceptions switched off by the last argument, empty or malformed text gives a discarded
// value, so a caller has to check is_discarded() before trusting the contents.
nlohmann::json parseJSON(const QByteArray& bytes) {
  return nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

// The last lines of a log, for failure messages.
QString tail(const QString& log, int lines = 40) {
  auto all = log.split('\n');
  if (all.size() > lines) all = all.mid(all.size() - lines);
  return all.join('\n');
}

// Resolves the application's folders from the environment its process is given, not from that of
// the test process, so both sides agree on where settings and presets are.
AppPaths appPathsOf(const QProcessEnvironment& environment) {
  // Owns the strings the lookup below hands out pointers to, so it has to live until AppPaths::of
  // has returned.
  std::map<std::string, std::string> values;
  for (const auto& key : environment.keys()) values[key.toStdString()] = environment.value(key).toStdString();
  // Answers like getenv: a null pointer for a variable that is not set, which differs from one set
  // to an empty value.
  return AppPaths::of([&](const char* name) -> const char* {
    const auto found = values.find(name);
    return found == values.end() ? nullptr : found->second.c_str();
  });
}

}  // namespace

// The AT-SPI client: the session bus (to ask where the accessibility bus is) and the
// accessibility bus itself, both over QtDBus with names of this harness's own.
class OnScreenApp::Accessibility {
 public:
  // QtDBus keeps connections by name for the whole process. The object's own address in both names
  // keeps two clients that live at the same time from sharing a connection.
  explicit Accessibility(const QString& sessionAddress)
      : sessionName_(QStringLiteral("onscreen-session-%1").arg(quintptr(this))),
        busName_(QStringLiteral("onscreen-a11y-%1").arg(quintptr(this))),
        session_(QDBusConnection::connectToBus(sessionAddress, sessionName_)),
        bus_(QDBusConnection::connectToBus(QString(), busName_)) {
    if (!session_.isConnected()) fail("cannot connect to the session bus at " + sessionAddress);
    // Activation starts the accessibility bus launcher.
    const auto reply = session_.call(
        QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
    // Without a launcher there is no tree to read, so this fails here with the package to install
    // rather than later in a wait for a window.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
      fail("the session bus has no accessibility bus launcher (org.a11y.Bus, package at-spi2-core): " +
           reply.errorName() + " " + reply.errorMessage());
    }
    address_ = reply.arguments().constFirst().toString();
    // The name has to be given up first: connectToBus answers the connection already registered
    // under a name and would not open one to the new address.
    QDBusConnection::disconnectFromBus(busName_);
    bus_ = QDBusConnection::connectToBus(address_, busName_);
    if (!bus_.isConnected()) fail("cannot connect to the accessibility bus at " + address_);
  }

  // This only takes the names out of QtDBus's register. The connections close once the last
  // QDBusConnection that refers to them is gone, here the two members destroyed after this body.
  ~Accessibility() {
    QDBusConnection::disconnectFromBus(busName_);
    QDBusConnection::disconnectFromBus(sessionName_);
  }

  const QString& address() const { return address_; }

  // Building a message is kept apart from sending it, so that callAll() can be given many at once.
  static QDBusMessage message(const Element& element, const char* interface, const char* method,
                              const QVariantList& arguments = {}) {
    auto message = QDBusMessage::createMethodCall(element.service, element.path, interface, method);
    message.setArguments(arguments);
    return message;
  }

  // A call on the accessibility bus; an error reply when the object is gone.
  QDBusMessage call(const Element& element, const char* interface, const char* method,
                    const QVariantList& arguments = {}) {
    return bus_.call(message(element, interface, method, arguments));
  }

  // The calls all sent before the first reply is awaited, so that a walk over the tree costs one
  // round trip per level rather than one per call.
  std::vector<QDBusMessage> callAll(const std::vector<QDBusMessage>& messages) {
    // Replies come back in the order of the messages, whatever order the services answer in,
    // because the pending calls are awaited in that order. findAll() and find() rely on it to
    // match replies to elements by index.
    std::vector<QDBusPendingCall> pending;
    pending.reserve(messages.size());
    for (const auto& message : messages) pending.push_back(bus_.asyncCall(message));
    std::vector<QDBusMessage> replies;
    replies.reserve(pending.size());
    for (auto& call : pending) {
      call.waitForFinished();
      replies.push_back(call.reply());
    }
    return replies;
  }

  QVariant property(const Element& element, const char* interface, const char* name) {
    return propertyOf(call(element, propertiesInterface, "Get", {QString(interface), QString(name)}));
  }
  static QDBusMessage nameMessage(const Element& element) {
    return message(element, propertiesInterface, "Get", {QString(accessibleInterface), QString("Name")});
  }
  // Get answers its value wrapped in a D-Bus variant, which is unwrapped here. A failed call gives
  // an invalid QVariant, which value() tells apart from a real number.
  static QVariant propertyOf(const QDBusMessage& reply) {
    if (!answered(reply)) return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
  }

  std::vector<Element> children(const Element& element) {
    return childrenOf(call(element, accessibleInterface, "GetChildren"));
  }
  // The reply is an array of pairs, a bus name and an object path. The bus name is taken from each
  // pair and not from the parent, since the registry's children live on the connections of their
  // own applications.
  static std::vector<Element> childrenOf(const QDBusMessage& reply) {
    std::vector<Element> found;
    // An element that has gone simply has no children, so a walk over a changing tree goes on.
    if (!answered(reply)) return found;
    const auto argument = qvariant_cast<QDBusArgument>(reply.arguments().constFirst());
    argument.beginArray();
    while (!argument.atEnd()) {
      Element child;
      QDBusObjectPath path;
      argument.beginStructure();
      argument >> child.service >> path;
      argument.endStructure();
      child.path = path.path();
      found.push_back(child);
    }
    argument.endArray();
    return found;
  }

  // The state bits; 0 when the element is gone.
  quint64 states(const Element& element) { return statesOf(call(element, accessibleInterface, "GetState")); }
  static quint64 statesOf(const QDBusMessage& reply) {
    if (!answered(reply)) return 0;
    const auto words = qdbus_cast<QList<uint>>(reply.arguments().constFirst());
    quint64 bits = 0;
    // The first word holds bits 0 to 31 and the second bits 32 to 63, so state 35 would be bit 3
    // of the second word. The limit of two words keeps the shift below 64, past which it is
    // undefined.
    for (int i = 0; i < words.size() && i < 2; ++i) bits |= quint64(words[i]) << (32 * i);
    return bits;
  }

  QString roleName(const Element& element) { return textOf(call(element, accessibleInterface, "GetRoleName")); }
  static QString textOf(const QDBusMessage& reply) {
    return answered(reply) ? reply.arguments().constFirst().toString() : QString();
  }

  QString name(const Element& element) { return propertyOf(call(nameMessage(element))).toString(); }
  QDBusMessage call(const QDBusMessage& message) { return bus_.call(message); }

  QRect extents(const Element& element) {
    // Coordinate type 0 means relative to the screen. The rectangle can therefore be used for
    // pointer positions as it is, without adding the window's place.
    const auto reply = call(element, "org.a11y.atspi.Component", "GetExtents", {QVariant::fromValue(uint(0))});
    // The null rectangle counts as empty, which click() and scrollIntoView() take as a sign that
    // the element cannot be reached.
    if (!answered(reply)) return {};
    const auto argument = qvariant_cast<QDBusArgument>(reply.arguments().constFirst());
    int x = 0, y = 0, width = 0, height = 0;
    argument.beginStructure();
    argument >> x >> y >> width >> height;
    argument.endStructure();
    return {x, y, width, height};
  }

  // The process behind a bus name on the accessibility bus; 0 when it is gone.
  qint64 processOf(const QString& service) {
    // The question goes to the bus daemon itself, which knows the process of each connection; the
    // application does not have to answer.
    const auto reply = bus_.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                                "org.freedesktop.DBus",
                                                                "GetConnectionUnixProcessID")
                                     << service);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               ? reply.arguments().constFirst().toLongLong()
               : 0;
  }

 private:
  // Both names are declared ahead of the connections because members are initialised in this order
  // and the connections' initialisers use them.
  QString sessionName_;
  QString busName_;
  QDBusConnection session_;
  QDBusConnection bus_;
  QString address_;

  // Says whether constFirst() may be read: an error reply carries a different first argument, and
  // a reply without arguments has none.
  static bool answered(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
  }
};

// Prepares the folders and the environment but starts nothing. start() reads settings, sessionBus,
// xServer and windowManager, so a test sets them between construction and start().
OnScreenApp::OnScreenApp() {
  environment_ = QProcessEnvironment::systemEnvironment();
  environment_.insert("HOME", home_.path());
  environment_.insert("XDG_DATA_HOME", home_.path(".local/share"));
  environment_.insert("XDG_CONFIG_HOME", home_.path(".config"));
  environment_.insert("XDG_STATE_HOME", home_.path(".local/state"));
  environment_.insert("XDG_RUNTIME_DIR", home_.path("run"));
  environment_.insert("QT_QPA_PLATFORM", "xcb");
  environment_.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  // Desk points are X pixels.
  environment_.insert("QT_ENABLE_HIGHDPI_SCALING", "0");
  // The lines the steps wait for are notices, which the terminal leaves out by default.
  environment_.insert("TARNIVOX_LOG_LEVEL", "notice");
  // Taken out because they would carry the developer's own session into the test: another desk,
  // another accessibility bus, a scale that breaks the match of points and pixels, or Wayland
  // beside X. A test that wants TARNIVOX_DESK sets it after construction, and startApplication()
  // then leaves out its own desk.
  for (const char* name : {"TARNIVOX_DESK", "AT_SPI_BUS_ADDRESS", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                           "QT_AUTO_SCREEN_SCALE_FACTOR", "WAYLAND_DISPLAY"}) {
    environment_.remove(name);
  }
  QDir().mkpath(home_.path("run"));
  // The XDG base directory specification wants the runtime folder to be accessible to its owner
  // alone, mode 0700.
  QFile::setPermissions(home_.path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QDir().mkpath(home_.path(".config/io.tarnivox.Tarnivox"));
  QDir().mkpath(home_.path("logs"));
}

// The order matters: clients go before what they are connected to. If the X server or the bus
// ended first, the application could end by itself, and stopApplication() would report that as a
// failure of the test.
OnScreenApp::~OnScreenApp() {
  stopApplication();
  for (auto& program : programs_) {
    program->terminate();
    // Each program gets SIGTERM and the full bound to end before it is killed. The second wait
    // collects a killed process and comes back at once for one that has already finished.
    if (!program->waitForFinished(int(waitBound.count()))) program->kill();
    program->waitForFinished();
  }
  programs_.clear();
  if (windowManager_) {
    windowManager_->terminate();
    if (!windowManager_->waitForFinished(int(waitBound.count()))) windowManager_->kill();
    windowManager_->waitForFinished();
  }
  // The client closes its connections while the bus daemon is still there.
  accessibility_.reset();
  bus_.reset();
  if (server_) {
    server_->terminate();
    if (!server_->waitForFinished(int(waitBound.count()))) server_->kill();
    server_->waitForFinished();
  }
}

void OnScreenApp::writePresets(const std::vector<Preset>& presets, const std::vector<Rule>& rules) const {
  const auto folder = QString::fromStdString(appPathsOf(environment_).data.string());
  QDir().mkpath(folder);
  QFile file(folder + "/presets.json");
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail("cannot write " + file.fileName());
  // The folder comes from environment_, so the file lands where the application started with that
  // environment will look for it.
  file.write(QByteArray::fromStdString(PresetFile::write(presets, rules)));
}

// The steps depend on each other: the window manager needs DISPLAY, the bus is handed the
// environment after DISPLAY is in it, and the application needs both DISPLAY and the bus address.
// The tools are checked before anything starts, so a missing one is reported by its package and
// not as a wait that ran out.
void OnScreenApp::start(const QStringList& arguments) {
  for (const auto& [tool, package] : tools) {
    // A test that brings its own X server does not need Xvfb installed.
    if (!xServer.isEmpty() && QLatin1String(tool) == QLatin1String("Xvfb")) continue;
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
      fail(QStringLiteral("%1 is missing (package %2; scripts/setup.sh installs it)").arg(tool, package));
    }
  }
  if (windowManager && QStandardPaths::findExecutable("openbox").isEmpty()) {
    fail("openbox is missing (package openbox; scripts/setup.sh installs it)");
  }
  if (xServer.isEmpty()) {
    startServer();
  } else {
    display_ = xServer;
    environment_.insert("DISPLAY", display_);
  }
  if (windowManager) startWindowManager();
  startBus();
  startApplication(arguments);
}

void OnScreenApp::startServer() {
  server_ = std::make_unique<QProcess>();
  // Kept in a file because standard output is read for the display number; the text is quoted when
  // the server does not start.
  server_->setStandardErrorFile(home_.path("logs/Xvfb.log"));
  // The server picks a free display and writes its number on descriptor 1 once it accepts clients.
  QStringList arguments{"-displayfd", "1", "-screen", "0",
                        QStringLiteral("%1x%2x24").arg(screenSize.width()).arg(screenSize.height()), "-nolisten", "tcp"};
  if (windowManager) arguments += "-wr";  // a white root
  server_->start("Xvfb", arguments);
  QByteArray number;
  const QDeadlineTimer deadline(waitBound);
  // The number counts only once its newline is there, as it may arrive in pieces: after "9" of
  // "99\n" the loop goes on, where stopping would name display :9 instead of :99. A server that
  // has ended stops the loop without waiting for the deadline.
  while (!number.contains('\n') && !deadline.hasExpired() && server_->state() != QProcess::NotRunning) {
    server_->waitForReadyRead(int(pollInterval.count()));
    number += server_->readAllStandardOutput();
  }
  if (!number.contains('\n')) fail("Xvfb did not start: " + QString::fromUtf8(readFile(home_.path("logs/Xvfb.log"))));
  display_ = ":" + QString::fromLatin1(number.trimmed());
  environment_.insert("DISPLAY", display_);
}

void OnScreenApp::startWindowManager() {
  // Its own settings and no session: nothing of the user's desktop is started. A manager that
  // ends before it manages the screen is started again, a few times at most.
  int starts = 0;
  // Used for the first start and for each restart. Assigning a new QProcess replaces the ended
  // one.
  const auto launch = [&] {
    windowManager_ = std::make_unique<QProcess>();
    windowManager_->setProcessEnvironment(environment_);
    windowManager_->setProcessChannelMode(QProcess::MergedChannels);
    // Appended to, so that the output of an ended start is still in the log when a later one fails
    // too.
    windowManager_->setStandardOutputFile(home_.path("logs/openbox.log"), QIODevice::Append);
    windowManager_->start("openbox", {"--sm-disable"});
    if (!windowManager_->waitForStarted(int(waitBound.count()))) fail("openbox did not start");
    ++starts;
  };
  launch();
  // A window manager names its check window on the root once it manages the screen.
  waitUntil(
      [&] {
        if (windowManager_->state() == QProcess::NotRunning) {
          // The first start and two more are allowed; when the third has ended as well, this
          // throws out of the wait with the log.
          if (starts >= 3) fail("openbox ended: " + QString::fromUtf8(readFile(home_.path("logs/openbox.log"))));
          windowManager_->waitForFinished();
          launch();
        }
        QProcess tool;
        tool.setProcessEnvironment(environment_);
        tool.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
        tool.waitForFinished(int(waitBound.count()));
        const auto answer = QString::fromUtf8(tool.readAllStandardOutput());
        note("root _NET_SUPPORTING_WM_CHECK: " + answer.trimmed());
        // xprop prints the words "window id" only when the property is set; otherwise it says that
        // there is no such property.
        return answer.contains("window id");
      },
      "openbox manages the screen");
}

// Uses the bus a test names in sessionBus, or else starts a private one that bus_ owns. The
// address goes into the environment before the application is started, and the accessibility
// client connects to the same bus.
void OnScreenApp::startBus() {
  // The accessibility bus launcher it activates puts its socket in this home's runtime folder.
  QString address = sessionBus;
  if (address.isEmpty()) {
    bus_ = std::make_unique<PrivateBus>(environment_);
    if (bus_->address().isEmpty()) fail("dbus-daemon --session did not start");
    address = bus_->address();
  }
  environment_.insert("DBUS_SESSION_BUS_ADDRESS", address);
  accessibility_ = std::make_unique<Accessibility>(address);
}

void OnScreenApp::startApplication(const QStringList& arguments) {
  QFile file(QString::fromStdString(appPathsOf(environment_).settingsFile().string()));
  // Null settings mean a first start, for which no file may be there. Anything else, even an empty
  // object, is written out and also makes the start wait for tvx below.
  if (settings.is_null()) {
    file.remove();  // a first start
  } else {
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail("cannot write " + file.fileName());
    file.write(QByteArray::fromStdString(settings.dump()));
    // Closing flushes what QFile has buffered, so the whole file is on disk before the application
    // is started.
    file.close();
  }

  application_ = std::make_unique<QProcess>();
  application_->setProcessEnvironment(environment_);
  application_->setStandardOutputFile(home_.path("logs/Tarnivox.out"));
  application_->setStandardErrorFile(home_.path("logs/Tarnivox.err"));
  // The application runs on the simulated desk, never on the displays of the test's X server,
  // unless the test names a desk of its own or brings an X server whose displays it is to drive.
  QStringList options = arguments;
  // Both ways of writing the option count, "--desk file" and "--desk=file"; an option that merely
  // begins with the same letters, such as "--desktop", does not.
  const bool namesDesk = std::ranges::any_of(arguments, [](const QString& argument) {
    return argument == QLatin1String("--desk") || argument.startsWith(QLatin1String("--desk="));
  });
  if (!namesDesk && !environment_.contains("TARNIVOX_DESK") && xServer.isEmpty()) options << "--desk" << "builtin";
  application_->start(QStringLiteral(TARNIVOX_APP_PATH), options);
  if (!application_->waitForStarted(int(waitBound.count()))) fail("Tarnivox did not start");

  // Evaluated at each poll, so an application that ends while starting fails the test at once and
  // with its log, not after the full bound.
  const auto running = [&] {
    if (application_->state() == QProcess::NotRunning) fail("Tarnivox ended during start-up:\n" + tail(log()));
    return true;
  };
  waitUntil([&] { return running() && log().contains("Tarnivox is ready"); }, "Tarnivox logs that it is ready");
  // A first start has the command line off.
  if (!settings.is_null())
    waitUntil(
        [&] {
          const auto listing = tvx({"list"});
          note(QStringLiteral("tvx list: %1 %2").arg(listing.status).arg(listing.err));
          return running() && listing.status == 0;
        },
        "tvx list answers");
  waitUntil(
      [&] {
        // Being on the bus is enough when the test passes arguments, as these may start the
        // application without its main window. Without arguments the wait goes on until that
        // window is visible.
        if (!running() || !applicationRoot()) return false;
        if (!arguments.isEmpty()) return true;
        const auto shown = windows();
        return std::any_of(shown.begin(), shown.end(), [&](const auto& window) { return name(window) == "Tarnivox"; });
      },
      arguments.isEmpty() ? "AT-SPI shows the window «Tarnivox»" : "the application is on the accessibility bus");
}

bool OnScreenApp::isRunning() const { return application_ && application_->state() != QProcess::NotRunning; }

// Stops the application for as long as the object lives; the destructor lets it go on.
OnScreenApp::Hold::Hold(qint64 pid) : pid_(pid) {
  // The check on the pid is essential: kill() with 0 signals the caller's whole process group,
  // which would stop the test itself.
  if (pid_ > 0) ::kill(static_cast<pid_t>(pid_), SIGSTOP);
}

OnScreenApp::Hold::~Hold() {
  if (pid_ > 0) ::kill(static_cast<pid_t>(pid_), SIGCONT);
}

OnScreenApp::Hold OnScreenApp::hold() const {
  // Returned without a named local or a copy, so no other Hold is destroyed on the way and sends
  // SIGCONT early. When the application is not running, pid 0 makes a Hold that does nothing.
  return Hold(application_ && application_->state() == QProcess::Running ? application_->processId() : 0);
}

void OnScreenApp::stopApplication() {
  if (!application_) return;
  // Moved out first, so that application_ is empty on every way out. A test may stop the
  // application itself, and the destructor's call then finds nothing to do.
  const auto application = std::move(application_);
  if (application->state() == QProcess::NotRunning) {
    // Reported with ADD_FAILURE and not with fail(), because the destructor calls this function
    // and an exception leaving a destructor ends the whole test program.
    ADD_FAILURE() << "Tarnivox ended before the test did:\n" << tail(log()).toStdString();
    return;
  }
  application->terminate();  // SIGTERM
  if (!application->waitForFinished(int(waitBound.count()))) {
    ADD_FAILURE() << "Tarnivox did not quit within " << waitBound.count() << " ms of SIGTERM:\n"
                  << tail(log()).toStdString();
    application->kill();
    application->waitForFinished();
    return;
  }
  // Ending on SIGTERM is not enough: the application has to handle it and quit with status 0.
  // Death by the signal itself counts as a failure.
  if (application->exitStatus() != QProcess::NormalExit || application->exitCode() != 0) {
    ADD_FAILURE() << "Tarnivox quit with status " << application->exitCode() << ":\n" << tail(log()).toStdString();
  }
}

QProcess& OnScreenApp::startProgram(const QString& path, const QStringList& arguments) {
  // The vector holds pointers, so the reference handed out stays good when more programs are added
  // and the vector grows.
  auto& program = *programs_.emplace_back(std::make_unique<QProcess>());
  program.setProcessEnvironment(environment_);
  program.setProcessChannelMode(QProcess::MergedChannels);
  // The size is read after the program was added, so the first one writes program-0.log.
  // programLog() and programWindows() take the same index.
  program.setStandardOutputFile(home_.path(QStringLiteral("logs/program-%1.log").arg(programs_.size() - 1)));
  program.start(path, arguments);
  if (!program.waitForStarted(int(waitBound.count()))) fail(path + " did not start");
  return program;
}

QString OnScreenApp::programLog(std::size_t index) const {
  return QString::fromUtf8(readFile(home_.path(QStringLiteral("logs/program-%1.log").arg(index))));
}

std::vector<OnScreenApp::Element> OnScreenApp::programWindows(std::size_t index) {
  std::vector<Element> shown;
  if (!accessibility_ || index >= programs_.size()) return shown;
  const auto pid = programs_[index]->processId();
  // Looked up afresh at each call, unlike the application's own root, which is kept in root_.
  for (const auto& candidate : accessibility_->children({registryService, rootPath})) {
    if (accessibility_->processOf(candidate.service) != pid) continue;
    for (const auto& window : accessibility_->children(candidate)) {
      if (accessibility_->states(window) & (quint64(1) << State::visible)) shown.push_back(window);
    }
  }
  return shown;
}

// --- Reading ---

std::optional<OnScreenApp::Element> OnScreenApp::applicationRoot() {
  // Found once and then kept, which spares the polls that follow a walk over the registry with one
  // question to the bus for each application.
  if (root_) return root_;
  if (!accessibility_ || !application_) return std::nullopt;
  for (const auto& candidate : accessibility_->children({registryService, rootPath})) {
    // The process id decides, not a name, so another application on the same bus cannot be taken
    // for this one.
    if (accessibility_->processOf(candidate.service) == application_->processId()) return root_ = candidate;
  }
  note("Tarnivox is not registered with the accessibility registry");
  return std::nullopt;
}

std::vector<OnScreenApp::Element> OnScreenApp::windows() {
  std::vector<Element> shown;
  const auto root = applicationRoot();
  if (!root) return shown;
  for (const auto& window : accessibility_->children(*root)) {
    if (accessibility_->states(window) & (quint64(1) << State::visible)) shown.push_back(window);
  }
  return shown;
}

namespace {
// Takes the bit's position: holds(states, State::checked) tests 1 << 4, or 16.
bool holds(quint64 states, unsigned state) { return states & (quint64(1) << state); }
}  // namespace

std::vector<OnScreenApp::Element> OnScreenApp::findAll(const QString& role, const std::optional<Element>& within) {
  // Level by level, each level's calls sent together; what is not visible is left out with
  // everything under it. A node's position (child indices from the start) gives the tree order.
  struct Node {
    Element element;
    std::vector<int> position;
  };
  std::vector<Node> level;
  if (within) {
    // The starting element is itself a candidate: it is among the results when it is visible and
    // has the role.
    level.push_back({*within, {0}});
  } else {
    const auto shown = windows();
    for (std::size_t i = 0; i < shown.size(); ++i) level.push_back({shown[i], {int(i)}});
  }
  std::vector<Node> found;
  while (!level.empty()) {
    std::vector<QDBusMessage> calls;
    for (const auto& node : level) {
      // The order of these three fixes where the replies are found: those for node i are at 3 * i,
      // 3 * i + 1 and 3 * i + 2, so for node 2 at 6, 7 and 8. A fourth method would change all
      // three sums.
      for (const char* method : {"GetState", "GetRoleName", "GetChildren"}) {
        calls.push_back(Accessibility::message(node.element, accessibleInterface, method));
      }
    }
    const auto replies = accessibility_->callAll(calls);
    std::vector<Node> next;
    for (std::size_t i = 0; i < level.size(); ++i) {
      // An element that went away during the walk has no state bits and is passed over here like a
      // hidden one.
      if (!holds(Accessibility::statesOf(replies[3 * i]), State::visible)) continue;
      if (Accessibility::textOf(replies[3 * i + 1]) == role) found.push_back(level[i]);
      const auto below = Accessibility::childrenOf(replies[3 * i + 2]);
      for (std::size_t j = 0; j < below.size(); ++j) {
        // A child's position is its parent's with its own index added: child 1 of the node at {0,
        // 2} is at {0, 2, 1}. Invisible siblings are counted too.
        auto position = level[i].position;
        position.push_back(int(j));
        next.push_back({below[j], std::move(position)});
      }
    }
    level = std::move(next);
  }
  // Vectors compare item by item and a shorter one comes before its extensions, so {0}, {0, 1},
  // {0, 1, 4}, {0, 2} is the order: a parent, then all below it, then its next sibling.
  std::sort(found.begin(), found.end(), [](const Node& a, const Node& b) { return a.position < b.position; });
  std::vector<Element> elements;
  for (auto& node : found) elements.push_back(std::move(node.element));
  return elements;
}

std::optional<OnScreenApp::Element> OnScreenApp::find(const QString& role, const QString& name,
                                                      const std::optional<Element>& within) {
  // The names are asked for only after the search by role, in one batch for the candidates. When
  // several have the same name, the first in tree order is the answer. It does not wait; get()
  // does.
  const auto candidates = findAll(role, within);
  std::vector<QDBusMessage> calls;
  for (const auto& element : candidates) calls.push_back(Accessibility::nameMessage(element));
  const auto names = accessibility_->callAll(calls);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (Accessibility::propertyOf(names[i]).toString() == name) {
      note(QStringLiteral("find(%1, %2): %3").arg(role, quoted(name), candidates[i].path));
      return candidates[i];
    }
  }
  note(QStringLiteral("find(%1, %2): none among %3").arg(role, quoted(name)).arg(candidates.size()));
  return std::nullopt;
}

OnScreenApp::Element OnScreenApp::get(const QString& role, const QString& name, const std::optional<Element>& within) {
  std::optional<Element> found;
  waitUntil([&] { return (found = find(role, name, within)).has_value(); },
            QStringLiteral("a visible %1 %2").arg(role, quoted(name)).toStdString());
  // Holds a value here, because waitUntil() throws when the condition does not come true.
  return *found;
}

QString OnScreenApp::name(const Element& element) { return accessibility_->name(element); }
QString OnScreenApp::roleName(const Element& element) { return accessibility_->roleName(element); }
std::vector<OnScreenApp::Element> OnScreenApp::children(const Element& element) {
  return accessibility_->children(element);
}

// Takes an optional so that the answer of find() can be passed straight in. No element, or one
// that has gone, gives false like an unselected one; the same goes for the three checks below.
bool OnScreenApp::isSelected(const std::optional<Element>& element) {
  const bool answer = element && holds(accessibility_->states(*element), State::selected);
  if (element) note(QStringLiteral("selected(%1): %2").arg(element->path, answer ? "yes" : "no"));
  return answer;
}

bool OnScreenApp::isChecked(const std::optional<Element>& element) {
  const bool answer = element && holds(accessibility_->states(*element), State::checked);
  if (element) note(QStringLiteral("checked(%1): %2").arg(element->path, answer ? "yes" : "no"));
  return answer;
}

bool OnScreenApp::isEnabled(const std::optional<Element>& element) {
  const bool answer = element && holds(accessibility_->states(*element), State::enabled);
  if (element) note(QStringLiteral("enabled(%1): %2").arg(element->path, answer ? "yes" : "no"));
  return answer;
}

bool OnScreenApp::isBusy(const std::optional<Element>& element) {
  // False also when the element is missing, so a wait for the end of work should make sure that
  // the element is there as well.
  const bool answer = element && holds(accessibility_->states(*element), State::busy);
  if (element) note(QStringLiteral("busy(%1): %2").arg(element->path, answer ? "yes" : "no"));
  return answer;
}

QRect OnScreenApp::extents(const Element& element) { return accessibility_->extents(element); }

QPoint OnScreenApp::centre(const Element& element) {
  const auto box = extents(element);
  // Half the size is added to the corner, which for even sizes is one pixel past QRect::center():
  // a box at 0 with width 10 gives 5 here and 4 there.
  return {box.x() + box.width() / 2, box.y() + box.height() / 2};
}

std::optional<double> OnScreenApp::value(const Element& element) {
  const auto current = accessibility_->property(element, "org.a11y.atspi.Value", "CurrentValue");
  note(QStringLiteral("value(%1): %2").arg(element.path, current.isValid() ? current.toString() : "none"));
  // An element without a value, or one that has gone, gives nothing rather than 0, which could be
  // a real reading.
  if (!current.isValid()) return std::nullopt;
  return current.toDouble();
}

OnScreenApp::Run OnScreenApp::tvx(const QStringList& words) {
  QProcess process;
  process.setProcessEnvironment(environment_);
  process.start(QStringLiteral(TARNIVOX_TVX_PATH), words);
  // A run that goes past the bound is killed and gives a default Run, without the output so far.
  if (!process.waitForFinished(int(waitBound.count()))) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  // An exit code means something only after a normal exit, so a crash is reported as -1.
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

nlohmann::json OnScreenApp::settingsFile() const {
  return parseJSON(readFile(QString::fromStdString(appPathsOf(environment_).settingsFile().string())));
}

nlohmann::json OnScreenApp::presetsFile() const {
  return parseJSON(readFile(QString::fromStdString((appPathsOf(environment_).data / "presets.json").string())));
}

// The whole file is read again at each call, so every poll sees what has been written since the
// last one.
QString OnScreenApp::log() const { return QString::fromUtf8(readFile(home_.path("logs/Tarnivox.err"))); }

// --- Acting ---

QString OnScreenApp::runTool(const QString& program, const QStringList& arguments, const QString& what) {
  QProcess tool;
  tool.setProcessEnvironment(environment_);
  tool.start(program, arguments);
  // For commands that must succeed: running past the bound, a crash and any status but 0 all
  // throw. A tool whose other statuses are ordinary answers is run without this helper, as in
  // visibleWindows().
  if (!tool.waitForFinished(int(waitBound.count())) || tool.exitStatus() != QProcess::NormalExit ||
      tool.exitCode() != 0) {
    tool.kill();
    fail(QStringLiteral("%1 %2 failed (%3): %4")
             .arg(program, arguments.join(' '), what, QString::fromUtf8(tool.readAllStandardError())));
  }
  return QString::fromUtf8(tool.readAllStandardOutput());
}

QString OnScreenApp::xdotool(const QStringList& arguments, const QString& what) {
  return runTool("xdotool", arguments, what);
}

void OnScreenApp::pointTo(QPoint point) {
  // The position is asked for once and then remembered in pointer_, which holds true as long as
  // pointer moves go through this function.
  if (!pointer_) {
    // "mousemove --sync" waits for the pointer to move: it must not already be there.
    const auto shell = xdotool({"getmouselocation", "--shell"}, "where the pointer is");
    const QRegularExpression x("X=(\\d+)"), y("Y=(\\d+)");
    pointer_ = QPoint(x.match(shell).captured(1).toInt(), y.match(shell).captured(1).toInt());
  }
  // Besides saving a run of xdotool, this avoids a move to the same place, for which "--sync"
  // would wait in vain.
  if (*pointer_ == point) return;
  xdotool({"mousemove", "--sync", QString::number(point.x()), QString::number(point.y())},
          QStringLiteral("move the pointer to %1, %2").arg(point.x()).arg(point.y()));
  pointer_ = point;
}

void OnScreenApp::click(const Element& element) {
  const auto box = extents(element);
  // An empty rectangle means that the element has gone or is not laid out; its centre would be a
  // click somewhere near the screen's corner.
  if (box.isEmpty()) fail(QStringLiteral("cannot click %1 %2: it has no extents").arg(element.path, quoted(name(element))));
  click(box.center());
}

void OnScreenApp::click(QPoint point) {
  pointTo(point);
  xdotool({"click", "1"}, QStringLiteral("click at %1, %2").arg(point.x()).arg(point.y()));
}

void OnScreenApp::wheel(QPoint point, int steps) {
  // Positive steps turn the wheel down and negative ones up: -3 clicks button 4 three times.
  if (steps == 0) return;
  pointTo(point);
  // X reports the wheel as buttons 4 (up) and 5 (down).
  xdotool({"click", "--repeat", QString::number(std::abs(steps)), steps > 0 ? "5" : "4"},
          QStringLiteral("turn the wheel %1 at %2, %3").arg(steps).arg(point.x()).arg(point.y()));
}

QRect OnScreenApp::scrollIntoView(const Element& element, QPoint point, const QRect& frame) {
  QRect box = extents(element);
  // Goes on until the whole element lies in the frame, one notch at a time. A null rectangle is
  // not contained in any frame, so an element that has gone reaches the check below and does not
  // pass for visible.
  while (!frame.contains(box)) {
    if (box.isEmpty())
      fail(QStringLiteral("cannot scroll to %1 %2: it has no extents").arg(element.path, quoted(name(element))));
    const QRect before = box;
    // With the frame's bottom at 599 and the element's at 640 the page is turned down; when the
    // bottom fits, it is the top that sticks out and the page is turned up.
    wheel(point, box.bottom() > frame.bottom() ? 1 : -1);
    // The next decision needs the new position. Turning again before the page has moved would go
    // by old extents and could scroll past the element.
    waitUntil(
        [&] {
          box = extents(element);
          note(QStringLiteral("extents(%1): %2, %3 %4 × %5")
                   .arg(element.path)
                   .arg(box.x())
                   .arg(box.y())
                   .arg(box.width())
                   .arg(box.height()));
          return box != before;
        },
        QStringLiteral("a notch of the wheel at %1, %2 to move %3 %4 (is the page at its end, or did a control under "
                       "the pointer take the wheel?)")
            .arg(point.x())
            .arg(point.y())
            .arg(element.path, quoted(name(element)))
            .toStdString());
  }
  return box;
}

void OnScreenApp::drag(QPoint from, QPoint to) {
  pointTo(from);
  xdotool({"mousedown", "1"}, "press the button");
  constexpr int steps = 10;
  // Moves in tenths, so that the application sees motion with the button held and not one jump:
  // from 0, 0 to 100, 50 by way of 10, 5 and 20, 10. The tenth step is exactly the target. In a
  // short drag, steps that round to the same pixel are skipped by pointTo().
  for (int step = 1; step <= steps; ++step) pointTo(from + (to - from) * step / steps);
  xdotool({"mouseup", "1"}, "release the button");
}

QStringList OnScreenApp::visibleWindows(const QString& title) {
  if (!application_) return {};
  // Qt names its windows' process (_NET_WM_PID); without a window manager nothing else does.
  // Every condition must hold (xdotool's default is any); it exits 1 when it finds nothing.
  // The application's windows, then those of the programs started beside it.
  std::vector<qint64> pids{application_->processId()};
  for (const auto& program : programs_) pids.push_back(program->processId());
  QStringList ids;
  for (const auto pid : pids) {
    // Not through runTool(), for which the status 1 of an empty search would be a failure.
    QProcess tool;
    tool.setProcessEnvironment(environment_);
    // The title is escaped and anchored at both ends, so it is matched as plain text and as a
    // whole: "Tarnivox" does not find "Tarnivox Settings".
    tool.start("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name",
                           "^" + QRegularExpression::escape(title) + "$"});
    tool.waitForFinished(int(waitBound.count()));
    ids += QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }
  note(QStringLiteral("windows %1: %2").arg(quoted(title), ids.isEmpty() ? "none" : ids.join(' ')));
  return ids;
}

QString OnScreenApp::windowInfo(const QString& id) {
  QProcess tool;
  tool.setProcessEnvironment(environment_);
  tool.start("xwininfo", {"-id", id});
  tool.waitForFinished(int(waitBound.count()));
  return QString::fromUtf8(tool.readAllStandardOutput());
}

QStringList OnScreenApp::managedWindows() {
  // "_NET_CLIENT_LIST(WINDOW): window id # 0x400007, 0x600003"
  const auto list = runTool("xprop", {"-root", "_NET_CLIENT_LIST"}, "read the window manager's client list");
  QStringList ids;
  static const QRegularExpression hex("0x[0-9a-fA-F]+");
  for (auto match = hex.globalMatch(list); match.hasNext();) {
    // xprop writes ids in hexadecimal, xdotool in decimal. Converted here, they can be compared
    // with those of visibleWindows(): 0x400007 becomes 4194311.
    ids += QString::number(match.next().captured().toULongLong(nullptr, 16));
  }
  note(QStringLiteral("managed windows: %1").arg(ids.isEmpty() ? "none" : ids.join(' ')));
  return ids;
}

QString OnScreenApp::windowUnderPointer(QPoint point) {
  // The pointer really is moved there and stays, so the application may show hover effects
  // afterwards.
  pointTo(point);
  const auto shell = xdotool({"getmouselocation", "--shell"}, "the window under the pointer");
  const auto id = QRegularExpression("WINDOW=(\\d+)").match(shell).captured(1);
  note(QStringLiteral("window under %1, %2: %3").arg(point.x()).arg(point.y()).arg(id));
  return id;
}

QImage OnScreenApp::grab(const QRect& area) {
  QProcess import;
  import.setProcessEnvironment(environment_);
  import.start("import", {"-window", "root", "-crop",
                          QStringLiteral("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y()),
                          "png24:-"});
  // The status can be read only once the process has finished, so the wait comes first in the
  // condition.
  if (!import.waitForFinished(int(waitBound.count())) || import.exitCode() != 0) {
    import.kill();
    fail("import of the screen failed: " + QString::fromUtf8(import.readAllStandardError()));
  }
  return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

QRect OnScreenApp::windowFrame(const QString& id) {
  const auto info = windowInfo(id);
  const auto number = [&](const char* label) {
    // The sign is optional because a window may begin left of or above the screen. A label that is
    // missing, as when the window has gone, gives 0.
    return QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(label)).match(info).captured(1).toInt();
  };
  const QRect frame(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
  note(QStringLiteral("window %1 at %2x%3%4%5%6%7")
           .arg(id)
           .arg(frame.width())
           .arg(frame.height())
           .arg(frame.x() < 0 ? "" : "+")
           .arg(frame.x())
           .arg(frame.y() < 0 ? "" : "+")
           .arg(frame.y()));
  return frame;
}

QString OnScreenApp::windowProperty(const QString& id, const QString& property) {
  return runTool("xprop", {"-id", id, property}, "read " + property);
}

QString OnScreenApp::windowID(const QString& title) {
  QString id;
  waitUntil(
      [&] {
        const auto ids = visibleWindows(title);
        // Of several windows with this title the first is taken; the application's own are listed
        // ahead of those of the programs beside it.
        if (!ids.isEmpty()) id = ids.constFirst();
        return !ids.isEmpty();
      },
      QStringLiteral("a visible X window titled %1").arg(quoted(title)).toStdString());
  return id;
}

void OnScreenApp::key(const QString& keys, const QString& window) {
  // Focus is set in the same xdotool run, just before the keys, because without a window manager
  // nothing else gives it to the window. Keys are separated by spaces: "ctrl+a Delete" is two
  // presses, one after the other.
  auto arguments = QStringList{"windowfocus", "--sync", windowID(window), "key", "--clearmodifiers"};
  arguments += keys.split(' ', Qt::SkipEmptyParts);
  xdotool(arguments, "press " + keys);
}

void OnScreenApp::type(const QString& text, const QString& window) {
  // Other characters are typed by remapping a key code, which races the application.
  for (const auto character : text) {
    if (character.unicode() < 0x20 || character.unicode() > 0x7e) fail("only printable ASCII is typed: " + text);
  }
  // The "--" ends xdotool's options, so a text that begins with a dash is typed and not read as an
  // option.
  xdotool({"windowfocus", "--sync", windowID(window), "type", "--", text}, "type " + text);
}

// --- Waiting ---

void OnScreenApp::note(const QString& reading) { readings_ += reading; }

void OnScreenApp::waitUntil(const std::function<bool()>& condition, const std::string& what) {
  const QDeadlineTimer deadline(waitBound);
  while (true) {
    // Cleared before each try, so the failure message shows the readings of the last try alone.
    readings_.clear();
    if (condition()) {
      // A slow step is worth knowing about before it reaches the bound.
      const auto waited = waitBound.count() - deadline.remainingTime();
      // With a bound of 10000 ms and 7000 left, 3000 have been waited; that is over a quarter,
      // 2500, and is printed.
      if (waited > waitBound.count() / 4) std::fprintf(stderr, "slow step (%lld ms): %s\n", qint64(waited), what.c_str());
      return;
    }
    // Checked after the condition, so the condition is tried at least once and once more after the
    // last pause, even when the time runs out during that pause.
    if (deadline.hasExpired()) break;
    // Runs the event loop while it waits. QProcess learns there that a child has ended; a plain
    // sleep would leave state() at running, and conditions that look for a crash would miss it.
    QTest::qWait(int(pollInterval.count()));
  }
  // The three texts are put in by a single call of arg(), so a "%1" inside the log or a reading is
  // not taken for a place to fill.
  fail(QStringLiteral("waited %1 s for: %2\nlast seen:\n  %3\nthe application's log ends:\n%4")
           .arg(waitBound.count() / 1000)
           .arg(QString::fromStdString(what), readings_.join("\n  "), tail(log())));
}

// --- Shots ---

void OnScreenApp::keepShot(const QString& name, const QImage& image) {
  // Shots go to the renders folder and not to the temporary home, so they are still there after
  // the test. One of the same name is overwritten.
  const QString folder = QStringLiteral(TARNIVOX_RENDERS_DIR);
  QDir().mkpath(folder);
  if (!image.save(folder + "/onscreen-" + name + ".png")) fail("cannot keep the shot " + name);
}

void OnScreenApp::shot(const QString& name, const QString& window) {
  const QString folder = QStringLiteral(TARNIVOX_RENDERS_DIR);
  QDir().mkpath(folder);
  // Waits until the window is visible, so a shot can be asked for right after the action that
  // opens it.
  const auto id = windowID(window);
  QProcess import;
  import.setProcessEnvironment(environment_);
  import.start("import", {"-window", id, folder + "/onscreen-" + name + ".png"});
  if (!import.waitForFinished(int(waitBound.count())) || import.exitCode() != 0) {
    import.kill();
    fail("import of the window " + quoted(window) + " failed: " + QString::fromUtf8(import.readAllStandardError()));
  }
}

}  // namespace tarnivox::testing

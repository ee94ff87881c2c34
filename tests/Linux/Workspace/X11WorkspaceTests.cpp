/*
 * Runs the X11 workspace against a private Xvfb server and checks which application events come
 * out when the active window changes. `WindowManagerClient` plays the window manager over its own
 * connection: it creates windows, writes their properties and names the active one on the root
 * window. The workspace under test notices this, an `AppActivationObserver` turns it into events,
 * and `take` or `drain` collects them from the stream for comparison. Real `sleep` processes give
 * the windows process ids that can end during a test. Tests subscribe to the stream before they
 * make the change whose events they expect.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <cstring>
#include <filesystem>

#include <xcb/xcb.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Linux/RandR/XcbReply.hpp"
#include "Linux/Workspace/X11Workspace.hpp"
#include "Linux/Workspace/X11WorkspaceEvents.hpp"
#include "Platform/Presets/AppActivationObserver.hpp"
#include "Support/EventLoop.hpp"
#include "Support/TempDir.hpp"
#include "Support/XvfbServer.hpp"

using namespace std::string_literals;

namespace tarnivox {
namespace {

using testing::pumpUntil;
using testing::TempDir;
using testing::XvfbServer;

constexpr int bound = 60'000;  // milliseconds: only a broken run waits this long

// A client that does what a window manager does with the properties: it makes windows, gives
// them their WM_CLASS and _NET_WM_PID, and names the active one in the root's _NET_ACTIVE_WINDOW.
class WindowManagerClient {
 public:
  // On a failed connection this returns early and `screen_` stays null, so a test must assert
  // `isConnected()` before it calls anything that uses the root window.
  explicit WindowManagerClient(const std::string& display) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) return;
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    active_ = atom("_NET_ACTIVE_WINDOW");
    pid_ = atom("_NET_WM_PID");
  }
  // `xcb_connect` returns an object even when connecting failed, and that object has to be
  // released here too. Copying is deleted because two copies would disconnect the same connection.
  ~WindowManagerClient() { xcb_disconnect(connection_); }
  WindowManagerClient(const WindowManagerClient&) = delete;
  WindowManagerClient& operator=(const WindowManagerClient&) = delete;

  bool isConnected() const { return !xcb_connection_has_error(connection_); }

  // The requests are only queued here. They reach the server at the latest with the next `sync`,
  // which the overload below triggers by setting properties.
  std::uint32_t window() {
    const auto id = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id, screen_->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
    xcb_map_window(connection_, id);
    return id;
  }
  // A window of this WM_CLASS (instance and class) and process.
  std::uint32_t window(const std::string& instance, const std::string& className, std::uint32_t processID) {
    // Class and process id are both stored on the server before the id is returned, so a later
    // `activate` never shows a half-described window.
    const auto id = window();
    set(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, instance + '\0' + className + '\0');
    setProcess(id, processID);
    return id;
  }
  void setProcess(std::uint32_t window, std::uint32_t processID) {
    set(window, pid_, XCB_ATOM_CARDINAL, 32, std::string(reinterpret_cast<const char*>(&processID), 4));
  }
  // Sets a property to these bytes (of 8- or 32-bit items).
  void set(std::uint32_t window, std::uint32_t property, std::uint32_t type, std::uint8_t format,
           const std::string& bytes) {
    // The server wants a count of items, not bytes: eight bytes at format 32 are two items.
    // Replace mode also overwrites the type and format, which lets a test store a malformed
    // property and later put a proper one back.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, property, type, format,
                        static_cast<std::uint32_t>(bytes.size() / (format / 8)), bytes.data());
    sync();
  }
  void remove(std::uint32_t window, std::uint32_t property) {
    xcb_delete_property(connection_, window, property);
    sync();
  }
  // The id is written without checking that such a window exists, which the tests use to name a
  // missing one. `XCB_WINDOW_NONE` means that no window is active.
  void activate(std::uint32_t window) {
    set(screen_->root, active_, XCB_ATOM_WINDOW, 32, std::string(reinterpret_cast<const char*>(&window), 4));
  }
  std::uint32_t root() const { return screen_->root; }
  std::uint32_t activeAtom() const { return active_; }
  std::uint32_t pidAtom() const { return pid_; }
  std::uint32_t atom(const char* name) {
    // The zero argument makes the server create the atom if it is not known yet, so the lookup
    // works on a fresh server where no window manager has run.
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : 0;
  }

 private:
  // Waits for a round trip. The server handles the requests of one connection in order, so once
  // this reply is here every earlier request has been carried out. The reply itself isn't used.
  void sync() {
    XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  xcb_connection_t* connection_ = nullptr;
  // Points into the setup data that belongs to the connection, so it is valid only until the
  // disconnect.
  xcb_screen_t* screen_ = nullptr;
  std::uint32_t active_ = 0;
  std::uint32_t pid_ = 0;
};

// A process of its own for a test window.
struct Sleeper {
  QProcess process;
  Sleeper() {
    process.start("sleep", {"600"});
    process.waitForStarted(bound);
  }
  // Waiting after the kill matters: when the destructor returns, the process has been reaped and
  // its id no longer names a running process. Tests rely on this when they reset a `Sleeper` and
  // expect the process to be gone.
  ~Sleeper() {
    process.kill();
    process.waitForFinished(bound);
  }
  // Must be read while the process runs, because `QProcess` reports 0 once it has ended.
  std::uint32_t pid() const { return static_cast<std::uint32_t>(process.processId()); }
};

struct X11WorkspaceTest : ::testing::Test {
  XvfbServer server;
  TempDir data;
  VirtualClock clock;

  // Skipping here keeps the test body from running without a server. The only desktop entry is
  // written before a workspace is made, so the class `Editor` resolves to its id while other
  // classes, such as `mpv`, keep their own name.
  void SetUp() override {
    if (!server.isRunning()) GTEST_SKIP() << "Xvfb is not installed or did not start";
    const auto applications = std::filesystem::path(data.path().toStdString()) / "applications";
    std::filesystem::create_directories(applications);
    QFile entry(QString::fromStdString((applications / "org.example.Editor.desktop").string()));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\nStartupWMClass=Editor\n");
  }
  // The data folder is passed in explicitly, so applications installed on the machine can't change
  // the expected identities.
  std::unique_ptr<X11Workspace> workspace(bool wayland = false) {
    return std::make_unique<X11Workspace>(clock, server.display(), wayland,
                                          std::vector<std::filesystem::path>{data.path().toStdString()});
  }
};

// What the stream holds now, taken out of it.
std::vector<AutomationEvent> drain(EventStream<AutomationEvent>& stream) {
  // `await_resume` is called directly instead of through `co_await`, which is valid here only
  // because `hasPending` has just said that an event is ready.
  std::vector<AutomationEvent> events;
  while (stream.hasPending()) events.push_back(stream.next().await_resume());
  return events;
}

// The events that arrive until `count` have, at most `bound` of real time.
std::vector<AutomationEvent> take(EventStream<AutomationEvent>& stream, std::size_t count) {
  // On a timeout this returns what has arrived, so the caller's comparison fails and prints the
  // partial list. It can also return more than `count`, since each round takes everything pending;
  // surplus events then show up as a mismatch.
  std::vector<AutomationEvent> events;
  pumpUntil(
      [&] {
        for (auto& event : drain(stream)) events.push_back(std::move(event));
        return events.size() >= count;
      },
      bound);
  return events;
}

TEST_F(X11WorkspaceTest, ActivatingAnotherApplicationsWindowReportsTheSwitchByIdentity) {
  WindowManagerClient manager(server.display());
  ASSERT_TRUE(manager.isConnected());
  Sleeper editorProcess, playerProcess;
  const auto editor = manager.window("editor", "Editor", editorProcess.pid());
  // Shares class and process with the first editor window, so moving between the two is not a
  // change of application.
  const auto editorDialog = manager.window("editor", "Editor", editorProcess.pid());
  const auto player = manager.window("mpv", "mpv", playerProcess.pid());
  manager.activate(editor);  // before the workspace exists: the starting point, not reported

  auto made = workspace();
  ASSERT_TRUE(made->isSupported()) << made->whyUnsupported();
  ASSERT_TRUE(made->frontmostApplication());
  EXPECT_EQ(made->frontmostApplication()->bundleIdentifier, "org.example.Editor.desktop");
  EXPECT_EQ(made->frontmostApplication()->processID, static_cast<std::int32_t>(editorProcess.pid()));
  AppActivationObserver observer(*made, clock);
  auto stream = observer.events();

  // The switch is expected as a pair in fixed order: the application left is deactivated before
  // the new one is activated.
  manager.activate(player);
  EXPECT_EQ(take(stream, 2), (std::vector{AutomationEvent::appDeactivated("org.example.Editor.desktop"),
                                          AutomationEvent::appActivated("mpv")}));
  EXPECT_EQ(made->frontmostApplication()->processID, static_cast<std::int32_t>(playerProcess.pid()));

  manager.activate(editor);
  EXPECT_EQ(take(stream, 2), (std::vector{AutomationEvent::appDeactivated("mpv"),
                                          AutomationEvent::appActivated("org.example.Editor.desktop")}));
  // Another window of the same application: nothing.
  manager.activate(editorDialog);
  // Waits until the workspace has seen the dialog become active. Without this the empty stream
  // below could merely mean that the change had not arrived yet.
  ASSERT_TRUE(pumpUntil([&] { return made->activeWindow() == editorDialog; }, bound));
  QCoreApplication::processEvents();
  EXPECT_TRUE(drain(stream).empty());
  // No active window: the application left is deactivated.
  manager.activate(XCB_WINDOW_NONE);
  EXPECT_EQ(take(stream, 1), std::vector{AutomationEvent::appDeactivated("org.example.Editor.desktop")});
  EXPECT_FALSE(made->frontmostApplication());
}

TEST_F(X11WorkspaceTest, TheFrontmostApplicationsProcessEndingDeactivatesIt) {
  WindowManagerClient manager(server.display());
  ASSERT_TRUE(manager.isConnected());
  Sleeper editorProcess;
  // Held by pointer so that the process can be ended in the middle of the test while its window
  // stays.
  auto playerProcess = std::make_unique<Sleeper>();
  const auto editor = manager.window("editor", "Editor", editorProcess.pid());
  const auto player = manager.window("mpv", "mpv", playerProcess->pid());
  auto made = workspace();
  AppActivationObserver observer(*made, clock);
  auto stream = observer.events();
  manager.activate(player);
  EXPECT_EQ(take(stream, 1), std::vector{AutomationEvent::appActivated("mpv")});

  // The window manager has not moved on yet when the process is gone.
  playerProcess.reset();
  EXPECT_EQ(take(stream, 1), std::vector{AutomationEvent::appDeactivated("mpv")});
  EXPECT_FALSE(made->frontmostApplication());
  // When it does, only the activation of the next application is reported.
  manager.activate(editor);
  // Just one event, because the deactivation of `mpv` was already reported when its process ended
  // and must not come twice.
  EXPECT_EQ(take(stream, 1), std::vector{AutomationEvent::appActivated("org.example.Editor.desktop")});

  // A process that is gone before its window is activated: activated, then deactivated.
  auto shortLived = std::make_unique<Sleeper>();
  // The window gets the id while the process is alive; the process is ended before the window
  // becomes active.
  const auto late = manager.window("late", "Late", shortLived->pid());
  shortLived.reset();
  manager.activate(late);
  EXPECT_EQ(take(stream, 3), (std::vector{AutomationEvent::appDeactivated("org.example.Editor.desktop"),
                                          AutomationEvent::appActivated("Late"),
                                          AutomationEvent::appDeactivated("Late")}));
}

struct HostileCase {
  const char* what;
  // Runs on a new window that already has the class `Hostile` and the id of a live process, so
  // each case spoils only what it touches.
  std::function<void(WindowManagerClient&, std::uint32_t window)> setUp;
  std::optional<std::string> identity;  // nothing: the window's activation is not reported
};

TEST_F(X11WorkspaceTest, HostilePropertiesNeverCrashAndReadAsAbsent) {
  WindowManagerClient manager(server.display());
  ASSERT_TRUE(manager.isConnected());
  Sleeper process;
  // The well-formed window that is active between cases, so that each case starts from the same
  // state.
  const auto base = manager.window("base", "Base", process.pid());
  // The id of a process that has ended.
  const auto ended = [] {
    // The return value is read before `gone` is destroyed, so the caller gets the id of a process
    // that has ended by then.
    Sleeper gone;
    return gone.pid();
  }();
  const auto utf8 = manager.atom("UTF8_STRING");
  const std::vector<HostileCase> cases = {
      {"no WM_CLASS", [](auto& wm, auto w) { wm.remove(w, XCB_ATOM_WM_CLASS); }, std::nullopt},
      {"WM_CLASS of another type",
       [](auto& wm, auto w) { wm.set(w, XCB_ATOM_WM_CLASS, XCB_ATOM_INTEGER, 8, "a\0B\0"s); }, std::nullopt},
      {"WM_CLASS of another format",
       [](auto& wm, auto w) { wm.set(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 32, "abcdEFGH"s); }, std::nullopt},
      {"WM_CLASS empty", [](auto& wm, auto w) { wm.set(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, ""s); },
       std::nullopt},
      {"WM_CLASS as UTF8_STRING",
       [utf8](auto& wm, auto w) { wm.set(w, XCB_ATOM_WM_CLASS, utf8, 8, "\xD0\xBA\0\xD0\x9A\0"s); }, "\u041A"},
      {"WM_CLASS not UTF-8",
       [](auto& wm, auto w) { wm.set(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, "x\0\xFF\xFE\n\0"s); },
       "\u00FF\u00FE"},
      {"WM_CLASS of a megabyte, read up to its limit",
       [](auto& wm, auto w) {
         // There is no zero byte in it, so all of it counts as the instance and the class part is
         // empty. The name is then the instance, cut at the limit.
         wm.set(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, std::string(1 << 20, 'a'));
       },
       std::string(WindowClass::maximumBytes, 'a')},
      {"_NET_WM_PID of another type",
       [](auto& wm, auto w) { wm.set(w, wm.pidAtom(), XCB_ATOM_STRING, 8, "1234"s); }, "Hostile"},
      {"_NET_WM_PID past the largest process id",
       [](auto& wm, auto w) { wm.setProcess(w, 0x3FFFFFFF); }, "Hostile"},
      {"_NET_WM_PID zero", [](auto& wm, auto w) { wm.setProcess(w, 0); }, "Hostile"},
      {"the process of another machine, which is not looked for here",
       [ended](auto& wm, auto w) {
         wm.setProcess(w, ended);
         // This makes the difference from the short-lived process in the test above: there an
         // ended process brings a deactivation right after the activation, here the window belongs
         // to another host and stays active until the base returns.
         wm.set(w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, "elsewhere.invalid"s);
       },
       "Hostile"},
      {"_NET_WM_PID of many items",
       [](auto& wm, auto w) { wm.set(w, wm.pidAtom(), XCB_ATOM_CARDINAL, 32, std::string(4096, '\x01')); },
       "Hostile"},
  };
  auto made = workspace();
  AppActivationObserver observer(*made, clock);
  auto stream = observer.events();
  manager.activate(base);
  // Fatal on failure, because each case below begins by expecting the deactivation of `Base`.
  ASSERT_EQ(take(stream, 1), std::vector{AutomationEvent::appActivated("Base")});
  for (const auto& c : cases) {
    const auto hostile = manager.window("hostile", "Hostile", process.pid());
    c.setUp(manager, hostile);
    manager.activate(hostile);
    // With an identity the case gives two events, `Base` out and the window in. Without one only
    // `Base` leaves, since the window doesn't count as an application.
    std::vector<AutomationEvent> expected{AutomationEvent::appDeactivated("Base")};
    if (c.identity) expected.push_back(AutomationEvent::appActivated(*c.identity));
    EXPECT_EQ(take(stream, expected.size()), expected) << c.what;
    manager.activate(base);
    // Back to the base; the hostile window, when it was an application, left.
    expected = {AutomationEvent::appActivated("Base")};
    // Inserted at the front to keep the order of a switch: deactivation first, then the activation
    // of `Base`.
    if (c.identity) expected.insert(expected.begin(), AutomationEvent::appDeactivated(*c.identity));
    EXPECT_EQ(take(stream, expected.size()), expected) << c.what;
    // An extra event is charged to the case that caused it instead of spoiling the next
    // comparison.
    EXPECT_TRUE(drain(stream).empty()) << c.what;
  }
  // _NET_ACTIVE_WINDOW itself: of another type, of another format, naming a window that does not
  // exist. None of them is an application.
  const std::vector<std::pair<const char*, std::function<void()>>> roots = {
      {"another type",
       [&] { manager.set(manager.root(), manager.activeAtom(), XCB_ATOM_CARDINAL, 32, "\x01\x02\x03\x04"s); }},
      {"another format", [&] { manager.set(manager.root(), manager.activeAtom(), XCB_ATOM_WINDOW, 8, "xy"s); }},
      {"a window that does not exist", [&] { manager.activate(0x7FFFFF0); }},
      {"removed", [&] { manager.remove(manager.root(), manager.activeAtom()); }},
  };
  // Each unusable value has to read as no active window, so `Base` is deactivated. Activating it
  // again restores the property's proper type and format for the next round.
  for (const auto& [what, setUp] : roots) {
    setUp();
    EXPECT_EQ(take(stream, 1), std::vector{AutomationEvent::appDeactivated("Base")}) << what;
    manager.activate(base);
    EXPECT_EQ(take(stream, 1), std::vector{AutomationEvent::appActivated("Base")}) << what;
  }
}

TEST_F(X11WorkspaceTest, AWaylandSessionIsUnsupportedSaidOnce) {
  WindowManagerClient manager(server.display());
  ASSERT_TRUE(manager.isConnected());
  Sleeper process;
  ScopedLogCapture log;
  // The X server is running and reachable, so only the Wayland flag can be the reason for the
  // missing support.
  auto events = std::make_unique<X11WorkspaceEvents>(clock, workspace(/*wayland=*/true));
  EXPECT_FALSE(events->isSupported());
  EXPECT_FALSE(events->workspace().hasScreenSleep());
  auto stream = events->events();
  manager.activate(manager.window("editor", "Editor", process.pid()));
  QCoreApplication::processEvents();
  EXPECT_FALSE(stream.hasPending());
  EXPECT_FALSE(events->workspace().frontmostApplication());
  const auto lines = log.messages("Workspace");
  // Support, screen sleep, the stream and the frontmost application have all been asked for by
  // now, and still a single line was logged.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Wayland"), std::string::npos) << lines[0];
}

TEST_F(X11WorkspaceTest, NoXServerIsUnsupported) {
  ScopedLogCapture log;
  // Counts on no server listening on this display number.
  X11Workspace none(clock, ":64999", false, {});
  EXPECT_FALSE(none.isSupported());
  EXPECT_EQ(log.messages("Workspace").size(), 1u);
}

// The screens' sleep from the server's DPMS power level, where the server has DPMS; where it has
// none (Xvfb and the Xorg dummy driver here), no screen sleep is reported and the log says so once.
TEST_F(X11WorkspaceTest, ScreensAsleepFollowsThePowerLevelOrIsReportedUnavailable) {
  // Stands before the workspace is made, so that messages logged during its construction are
  // captured too.
  ScopedLogCapture log;
  auto made = workspace();
  ASSERT_TRUE(made->isSupported());
  AppActivationObserver observer(*made, clock);
  auto stream = observer.events();
  // xset's output; it says on standard output when the server has no DPMS.
  const auto xset = [&](const QStringList& arguments) {
    QProcess tool;
    auto environment = QProcessEnvironment::systemEnvironment();
    // Points the tool at the test's own server; otherwise `xset` would act on the display of the
    // session running the tests and could switch its screens off.
    environment.insert("DISPLAY", QString::fromStdString(server.display()));
    tool.setProcessEnvironment(environment);
    tool.start("xset", arguments);
    tool.waitForFinished(bound);
    return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
  };
  if (!made->hasScreenSleep()) {
    // Confirms with a separate tool that the extension is missing, so a workspace that wrongly
    // reports no screen sleep fails here instead of passing through this branch.
    EXPECT_TRUE(xset({"q"}).contains("does not have the DPMS Extension"));  // the server indeed has none
    const auto lines = log.messages("Workspace");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("DPMS"), std::string::npos) << lines[0];
    clock.advance(ScreenSleepWatch::interval * 3);
    QCoreApplication::processEvents();
    // Only screen events are ruled out; other events in the stream don't matter here.
    for (const auto& event : drain(stream)) EXPECT_FALSE(event.as<AutomationEvent::Screens>());
    EXPECT_FALSE(made->screensAsleep());
    return;
  }
  xset({"dpms", "force", "off"});
  // The power level is read at intervals of the virtual clock, so a change stays unseen until the
  // clock moves. `xset` has finished by this point, and the reading finds the new level.
  clock.advance(ScreenSleepWatch::interval);
  EXPECT_EQ(take(stream, 1), std::vector{AutomationEvent::screens(true)});
  xset({"dpms", "force", "on"});
  clock.advance(ScreenSleepWatch::interval);
  EXPECT_EQ(take(stream, 1), std::vector{AutomationEvent::screens(false)});
}

}  // namespace
}  // namespace tarnivox

#pragma once
// The real application on a screen of its own, for the end-to-end test of a page: an Xvfb server
// (with no window manager unless one is asked for), a session bus with the accessibility bus it
// activates, and Tarnivox in a private home, read through AT-SPI and driven with xdotool like a
// user would.
//
//   class GeneralPage : public ::testing::Test {
//    protected:
//     testing::OnScreenApp app;
//   };
//   TEST_F(GeneralPage, ...) {
//     app.settings["experimentalEnabled"] = true;      // merged into the seeded settings.json
//     app.start();                                     // ready: logged, `tvx list`, window on AT-SPI
//     app.tvx({"open", "general"});
//     app.waitUntil([&] { return app.isSelected(app.find(Role::listItem, "Основные настройки")); },
//                   "«Основные настройки» selected");
//     app.click(app.get(Role::listItem, "Консоль"));
//     app.shot("general");                             // renders/onscreen-general.png, for review
//   }
//
// Every step that could fail throws `OnScreenFailure`, which ends the test with its message (a
// missing tool, a bus without the accessibility launcher, a wait that ran out). Waits poll every
// 50 ms and give up after 60 s: a bound for a broken run, never a pause.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QPoint>
#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include "Entities/Preset/Preset.hpp"
#include "Entities/Preset/Rule.hpp"
#include "Support/TempDir.hpp"

class QProcess;

namespace tarnivox::testing {

class PrivateBus;

struct OnScreenFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// AT-SPI role names, as `find` compares them. A plain widget (a window's root, a page) is a
// "filler"; a checkable button (PanelSwitch, RowSwitch) a "check box" whose state is `isChecked`.
namespace Role {
inline constexpr char filler[] = "filler";
inline constexpr char frame[] = "frame";
inline constexpr char listItem[] = "list item";
inline constexpr char heading[] = "heading";
inline constexpr char pushButton[] = "push button";
inline constexpr char toggleButton[] = "toggle button";
inline constexpr char checkBox[] = "check box";
inline constexpr char radioButton[] = "radio button";
inline constexpr char slider[] = "slider";
inline constexpr char label[] = "label";
inline constexpr char text[] = "text";
inline constexpr char comboBox[] = "combo box";
inline constexpr char popupMenu[] = "popup menu";
inline constexpr char menuItem[] = "menu item";
inline constexpr char dialog[] = "dialog";
inline constexpr char pageTab[] = "page tab";
inline constexpr char panel[] = "panel";
}  // namespace Role

class OnScreenApp {
 public:
  // One object of the application's accessibility tree: its bus name and object path.
  struct Element {
    QString service;
    QString path;
    friend bool operator==(const Element&, const Element&) = default;
  };

  struct Run {
    int status = -1;  // -1: did not start or did not finish
    QString out, err;
  };

  static constexpr std::chrono::milliseconds waitBound{60'000};
  static constexpr std::chrono::milliseconds pollInterval{50};

  // Lays out the private home; nothing runs until `start`.
  OnScreenApp();
  // Ends the application (SIGTERM, its exit awaited), the programs started, the bus and Xvfb.
  ~OnScreenApp();
  OnScreenApp(const OnScreenApp&) = delete;
  OnScreenApp& operator=(const OnScreenApp&) = delete;

  // --- Before `start` ---
  // Written to settings.json at start, merged over {"commandLineEnabled": true, "welcomeSeen": true};
  // erase a key to leave it out. Null: no settings file at all, as on a first start.
  nlohmann::json settings = {{"commandLineEnabled", true}, {"welcomeSeen", true}};
  // The X screen's size in pixels; the built-in desk's screens lie side by side inside the
  // default one.
  QSize screenSize{5376, 1200};
  // Runs a window manager (openbox) on the screen, as a desktop session has one; the screen's
  // root is then white rather than black, so that anything a window paints black shows.
  bool windowManager = false;
  // An X server of the test's own to run on (its display name, e.g. an Xorg with the dummy
  // driver) instead of an Xvfb started here; the application then runs in the world that
  // server gives, on its real displays, rather than on the simulated desk. Empty: Xvfb.
  QString xServer;
  // The session bus of a desktop session of the test's own (a compositor's, whose display
  // services are on it) for everything started here; the accessibility bus is activated on it.
  // Empty: a session bus started here.
  QString sessionBus;
  // A variable of the environment of everything started here (the system bus, the kernel's files).
  void setEnvironment(const QString& name, const QString& value) { environment_.insert(name, value); }
  // Writes presets.json with the application's own encoder where the application reads it.
  void writePresets(const std::vector<Preset>& presets, const std::vector<Rule>& rules = {}) const;

  // Starts Xvfb, the session bus and the application with `arguments`; returns once the
  // application has logged "Tarnivox is ready", `tvx list` answers (unless on a first start,
  // where the command line is off) and AT-SPI shows its window.
  void start(const QStringList& arguments = {});
  // Ends the application as the session does (SIGTERM) and awaits its exit, which must be
  // clean; the rest keeps running.
  void quit() { stopApplication(); }
  // Whether the application is still running (it has not ended, by a crash or otherwise).
  bool isRunning() const;
  // Starts another program (the widgets host) with the application's environment; it is ended
  // with the rest. Its standard output and error are in `programLog(index)` (the index is the
  // count of programs started before it).
  QProcess& startProgram(const QString& path, const QStringList& arguments = {});
  QString programLog(std::size_t index) const;
  // The visible top-level windows of the program started `index`-th, for `find(…, within)`;
  // empty until it has registered with the accessibility registry.
  std::vector<Element> programWindows(std::size_t index);

  // While a hold lives the application is stopped (SIGSTOP, and SIGCONT when the hold goes): what
  // it has put on the screen stays as it is, whatever its timers would take down meanwhile, so
  // that readings from the X server may take as long as a busy machine makes them. Nothing that
  // needs the application's answer (AT-SPI, `tvx`) is read while it holds.
  class Hold {
   public:
    explicit Hold(qint64 pid);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    qint64 pid_;
  };
  // A hold on the running application (on nothing before `start`).
  [[nodiscard]] Hold hold() const;

  // --- Reading ---
  // The application's top-level windows that AT-SPI shows as visible.
  std::vector<Element> windows();
  // The first visible element with this role and name under a visible window (depth first, in
  // the order of the tree); absent when there is none. `within` narrows the search to one subtree.
  std::optional<Element> find(const QString& role, const QString& name,
                               const std::optional<Element>& within = std::nullopt);
  // `find`, waiting until the element is there.
  Element get(const QString& role, const QString& name, const std::optional<Element>& within = std::nullopt);
  // Every visible element with this role under `within` (or every window), in tree order.
  std::vector<Element> findAll(const QString& role, const std::optional<Element>& within = std::nullopt);

  QString name(const Element& element);
  QString roleName(const Element& element);
  std::vector<Element> children(const Element& element);
  // False for an absent element.
  bool isSelected(const std::optional<Element>& element);
  bool isChecked(const std::optional<Element>& element);
  bool isEnabled(const std::optional<Element>& element);
  // Busy: a change in motion (a stepped explanation between two pages).
  bool isBusy(const std::optional<Element>& element);
  // In screen coordinates; empty when the element is gone.
  QRect extents(const Element& element);
  QPoint centre(const Element& element);
  // The Value interface's current value; absent when the element has none.
  std::optional<double> value(const Element& element);

  // `tvx` with the application's environment.
  Run tvx(const QStringList& words);
  // settings.json and presets.json as they are on disk now (null when missing or unreadable).
  nlohmann::json settingsFile() const;
  nlohmann::json presetsFile() const;
  // What the application has written to its standard error so far.
  QString log() const;

  // --- Acting ---
  void click(const Element& element);
  void click(QPoint point);
  // Press at `from`, ten synchronous moves to `to`, release.
  void drag(QPoint from, QPoint to);
  // Turns the wheel by `steps` notches over `point`: down for positive steps, up for negative.
  void wheel(QPoint point, int steps);
  // Turns the wheel over `point` a notch at a time, towards `element`, until the whole element
  // lies inside `frame`; returns its extents then. Each notch waits until the last one has moved
  // the element, so that no notch is still on its way when this returns: a click at the extents
  // lands on the element. Fails when a notch moves nothing (the page is at its end, or a control
  // under the pointer took the wheel).
  QRect scrollIntoView(const Element& element, QPoint point, const QRect& frame);
  // xdotool key names ("Return", "ctrl+q") sent to the window titled `window` after focusing it.
  void key(const QString& keys, const QString& window = QStringLiteral("Tarnivox"));
  // ASCII text typed into the window titled `window` after focusing it.
  void type(const QString& text, const QString& window = QStringLiteral("Tarnivox"));

  // --- Waiting ---
  // Polls `condition` every 50 ms until it holds; after 60 s fails with `what`, what the
  // condition's readings saw on the last poll, and the end of the application's log.
  void waitUntil(const std::function<bool()>& condition, const std::string& what);

  // --- Shots ---
  // The visible window titled `window` to <build folder>/renders/onscreen-<name>.png, for review.
  void shot(const QString& name, const QString& window = QStringLiteral("Tarnivox"));
  // An image taken otherwise (`grab`) to the same place.
  void keepShot(const QString& name, const QImage& image);

  // --- X windows ---
  // The ids of the visible X windows titled exactly `title` of the application and of the
  // programs started beside it (xdotool search).
  QStringList visibleWindows(const QString& title);
  // Where an X window lies on the screen (xwininfo); empty when it is gone.
  QRect windowFrame(const QString& id);
  // One property of an X window as xprop prints it, e.g. "WM_HINTS".
  QString windowProperty(const QString& id, const QString& property);
  // What xwininfo prints of an X window ("Override Redirect State: yes", "Map State: …").
  QString windowInfo(const QString& id);
  // The ids of the windows the window manager manages (its _NET_CLIENT_LIST), as xdotool
  // prints ids; empty without a window manager.
  QStringList managedWindows();
  // Moves the pointer to `point`, as the user does.
  void movePointer(QPoint point) { pointTo(point); }
  // Moves the pointer to `point` and answers the id of the X window a click there would reach.
  QString windowUnderPointer(QPoint point);
  // What the screen shows in `area` now (every window and the root, as composed).
  QImage grab(const QRect& area);

  const QProcessEnvironment& environment() const { return environment_; }
  QString homePath(const QString& below = {}) const { return home_.path(below); }
  const QString& display() const { return display_; }

 private:
  class Accessibility;

  void startServer();
  void startWindowManager();
  void startBus();
  void startApplication(const QStringList& arguments);
  void stopApplication();
  std::optional<Element> applicationRoot();
  void note(const QString& reading);
  QString xdotool(const QStringList& arguments, const QString& what);
  QString runTool(const QString& tool, const QStringList& arguments, const QString& what);
  QString windowID(const QString& title);
  void pointTo(QPoint point);

  TempDir home_;
  QProcessEnvironment environment_;
  std::unique_ptr<QProcess> server_;
  std::unique_ptr<QProcess> windowManager_;
  QString display_;
  std::unique_ptr<PrivateBus> bus_;
  std::unique_ptr<Accessibility> accessibility_;
  std::unique_ptr<QProcess> application_;
  std::vector<std::unique_ptr<QProcess>> programs_;
  std::optional<Element> root_;
  std::optional<QPoint> pointer_;
  QStringList readings_;  // what the conditions of the current poll read
};

}  // namespace tarnivox::testing

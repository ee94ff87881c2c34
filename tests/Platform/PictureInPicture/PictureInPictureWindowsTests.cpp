/*
 * Tests floating pictures of a display, a window or an application from opening to closing, on a
 * simulated desk and a virtual clock. Most tests open a picture through the fixture, act on it by
 * commands, keys or clicks, then read its state, its panel and the stored settings. Time passes
 * only when a test advances the clock, so delays and fades are checked to the millisecond. Changes
 * that come from the desk need its work finished and Qt's queued events delivered before their
 * effect can be read.
 */
#include "Platform/PictureInPicture/PictureInPictureWindows.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/Capture/DisplayCaptureError.hpp"
#include "Platform/PictureInPicture/CropEditor.hpp"
#include "Platform/PictureInPicture/PictureInPictureContentView.hpp"
#include "Platform/PictureInPicture/PictureInPictureOverlay.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Shared/Controls/CapsuleSlider.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"
#include "Support/RunTask.hpp"
#include "Support/ViewTesting.hpp"
#include "System/Capture/DeskCaptureStream.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

using Kind = PictureInPictureState::Command::Kind;

// Display 7: the captured one; display 8 beside it, 1440 × 900 with a 25-point menu bar, so its
// visible frame is 1440 × 875. Notes (pid 700) has a window on display 8.
constexpr const char* twoDisplays = R"({"displays": [
  {"id": 7, "screenName": "Studio", "main": true, "modes": [{"id": 1, "width": 1920, "height": 1080}]},
  {"id": 8, "origin": [1920, 0], "screenName": "Side", "modes": [{"id": 2, "width": 1440, "height": 900}]}],
  "menuBar": {"height": 25},
  "windows": [
    {"id": 501, "pid": 700, "app": "Notes", "title": "Список", "bundleID": "com.example.notes", "frame": [2000, 100, 400, 300]},
    {"id": 502, "pid": 700, "app": "Notes", "title": "", "frame": [2000, 500, 400, 300]},
    {"id": 503, "pid": 701, "app": "Panel", "title": "Palette", "layer": 3, "frame": [2500, 100, 400, 300]},
    {"id": 504, "pid": 702, "app": "Tiny", "title": "Tiny", "frame": [2500, 500, 119, 300]},
    {"id": 505, "pid": 703, "app": "Far", "title": "Far", "frame": [9000, 9000, 400, 300]}]})";

// With the captured display alone on the desk, there is no target for full screen.
constexpr const char* oneDisplay = R"({"displays": [
  {"id": 7, "screenName": "Studio", "main": true, "modes": [{"id": 1, "width": 1920, "height": 1080}]}]})";

// Builds the whole stack on a desk given as text and records the reports of closed pictures. Tests
// that need other displays derive from it and pass their own text.
struct Fixture : ::testing::Test {
  explicit Fixture(const char* deskText = twoDisplays) : desk(DeskFile::parse(deskText, "/tmp")) {}
  // Members are built in this order and destroyed in reverse: the server needs the desk, the
  // capture needs both, and pictures is built from members above it.
  DeskState desk;
  WindowServer server{desk};
  DeskScreenCapture capture{desk, server, FrameDelivery::byTests};
  VirtualClock clock;
  // Ties animations to the virtual clock, so a fade moves on exactly as far as a test advances the
  // time.
  testing::ScopedAnimationClock animations{clock};
  MemorySettingsStore settings;
  testing::RecordingURLOpener opener;
  testing::FakeDisplayRepository repository;
  VideoFilterWindows filters{server, capture};
  PictureInPictureWindows pictures{repository, filters, {server, capture, settings, clock, &opener}};
  std::vector<std::string> events;

  Fixture(Fixture&&) = delete;
  void SetUp() override {
    // This key, not the display number, names what is stored for display 7: its options under
    // "pictureInPicture.settings.1-2-3" and its window frame under "PictureInPicture.1-2-3".
    repository.hardwareKeys[7] = "1-2-3";
    // All three callbacks write into one list, so a test can check both that a report came and
    // that no other did.
    pictures.onClosed = [this](DisplayID d, std::optional<std::string> text) {
      events.push_back("closed " + std::to_string(d) + (text ? " " + *text : ""));
    };
    pictures.onWindowClosed = [this](std::uint32_t w) { events.push_back("window closed " + std::to_string(w)); };
    pictures.onAppClosed = [this](const CaptureApp& a) { events.push_back("app closed " + a.name); };
  }
  // Runs before the members are destroyed, so events still queued are delivered while the desk and
  // the windows exist.
  ~Fixture() override { QCoreApplication::processEvents(); }

  // Opens the picture and waits for it. The reference is good only until that picture closes. It
  // throws where a test would assert, because a fatal assertion can't be used in a function that
  // returns a value.
  PictureInPictureWindow& shown(DisplayID display) {
    testing::runTask(pictures.show(display, "Studio", std::nullopt));
    auto* window = pictures.displayPicture(display);
    if (window == nullptr) throw std::runtime_error("no picture");
    return *window;
  }
  void moveWindow(std::uint32_t id, Rect frame) {
    desk.modify([&](Desk& live, auto&) {
      for (auto& w : live.capture.windows)
        if (w.id == id) w.frame = frame;
    });
  }
};

struct OneDisplay : Fixture {
  OneDisplay() : Fixture(oneDisplay) {}
};

TEST_F(Fixture, commandsStoreTheOptionsPerSource) {
  auto& window = shown(7);
  auto& state = window.state();
  // Opacity is held between 0.3 and 1.0: 0.1 is raised to 0.3 and 2 is lowered to 1.0, so a
  // picture can't become too faint to find.
  state.perform(PictureInPictureState::Command::opacity(0.1));
  EXPECT_EQ(state.settings().opacity, 0.3);
  state.perform(PictureInPictureState::Command::opacity(2));
  EXPECT_EQ(state.settings().opacity, 1.0);
  // Without an earlier crop, the selection starts as the whole picture in fractions of its size.
  // Applying it unchanged stores no crop, which is why the stored data below has no "crop" key.
  state.perform(PictureInPictureState::Command::plain(Kind::startCrop));
  EXPECT_TRUE(state.isCropping());
  EXPECT_EQ(state.cropSelection(), Rect(0, 0, 1, 1));
  state.perform(PictureInPictureState::Command::plain(Kind::applyCrop));
  EXPECT_FALSE(state.isCropping());
  EXPECT_FALSE(state.settings().crop);
  state.perform(PictureInPictureState::Command::plain(Kind::rotate));
  state.perform(PictureInPictureState::Command::opacity(0.5));
  const auto stored = settings.jsonData("pictureInPicture.settings.1-2-3");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->at("quarterTurns"), 1);
  EXPECT_EQ(stored->at("opacity"), 0.5);
  EXPECT_FALSE(stored->contains("crop"));
  // The command changes the panel as well as the stored value.
  EXPECT_EQ(window.panel().alphaValue(), 0.5);
  // A selection nearly the whole width but half the height is a crop.
  state.perform(PictureInPictureState::Command::plain(Kind::startCrop));
  // A side of 0.996 counts as nearly full, but the height of 0.5 does not, and one shortened side
  // is enough to make it a crop.
  state.setCropSelection(Rect(0, 0, 0.996, 0.5));
  state.perform(PictureInPictureState::Command::plain(Kind::applyCrop));
  EXPECT_TRUE(state.settings().crop);
  state.perform(PictureInPictureState::Command::plain(Kind::resetCrop));
  EXPECT_FALSE(state.settings().crop);
}

TEST_F(Fixture, storedOptionsAreBroughtIntoRangeAndUnreadableOnesGiveTheDefaults) {
  // Six quarter turns are brought into range as 6 mod 4 = 2. A value of the wrong type gives up
  // the stored options as a whole, so turns and floating both take their defaults.
  const struct {
    Json stored;
    int turns;
    bool floats;
  } cases[] = {
      {Json::parse(R"({"flipsHorizontally": false, "flipsVertically": false, "quarterTurns": 6, "floats": false,
                       "opacity": 1, "passesClicks": false})"), 2, false},
      {Json::parse(R"({"quarterTurns": "one"})"), 0, true},
  };
  for (const auto& c : cases) {
    // Stored before the picture opens, since that is when its options are read; the close at the
    // end of the round makes the next one read them afresh.
    settings.setJsonData("pictureInPicture.settings.1-2-3", c.stored);
    auto& window = shown(7);
    EXPECT_EQ(window.state().settings().quarterTurns, c.turns);
    EXPECT_EQ(window.state().settings().floats, c.floats);
    EXPECT_EQ(window.panel().level(), c.floats ? PictureInPictureWindow::floatingLevel : 0);
    pictures.close(7);
  }
}

TEST_F(Fixture, aNewPictureFitsFortyPercentOfTheOtherScreenAndSnapsToItsEdges) {
  // 40 % of 1440 × 875 is 576 × 350. The width is the tighter limit, 576 / 1920 = 0.3 against 350
  // / 1080 ≈ 0.32, so the picture is scaled by 0.3 to 576 × 324.
  auto& window = shown(7);
  // 1920 × 1080 in 40 % of 1440 × 875.
  EXPECT_EQ(window.contentRect().size, (Size{576, 324}));
  const Rect visible = server.screen(8)->visibleFrame;
  EXPECT_EQ(visible.size, (Size{1440, 875}));
  EXPECT_TRUE(visible.contains(window.contentRect().center()));
  // An edge less than 44 points from the screen's edge is drawn to 12 points from it: 43 becomes
  // 12, while 44 stays where it is.
  const struct {
    double fromLeft;
    double expected;
  } cases[] = {{20, 12}, {43, 12}, {44, 44}};
  for (const auto& c : cases) {
    const Rect start(visible.minX() + c.fromLeft, visible.minY() + 300, 576, 324 + 28);
    window.panel().setFrame(start, false);
    window.panelDidMove();
    // Snapping waits 150 ms after a move, so the panel does not jump while it is still being
    // dragged: at 149 ms it is untouched, one more millisecond moves it.
    clock.advance(std::chrono::milliseconds(149));
    EXPECT_EQ(window.panel().frame().minX(), start.minX());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(window.panel().frame().minX() - visible.minX(), c.expected) << c.fromLeft;
  }
  // The frame is remembered for the next picture of the same display.
  EXPECT_FALSE(settings.stringValue("NSWindow Frame PictureInPicture.1-2-3").empty());
}

TEST_F(Fixture, twoShowsAtOnceOpenOneWindowAndOnlyTheUserCloseReports) {
  // Both calls are made before either is waited for, so the second can meet a picture that is
  // still opening. It must join that one, not add another window or a second filter.
  auto first = pictures.show(7, "Studio", std::nullopt);
  auto second = pictures.show(7, "Studio", std::nullopt);
  testing::runTask(std::move(first));
  testing::runTask(std::move(second));
  EXPECT_EQ(pictures.pictureCount(), 1u);
  EXPECT_TRUE(pictures.isShown(7));
  auto* window = pictures.displayPicture(7);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->stream, nullptr);
  EXPECT_EQ(filters.attachedCount(), 1u);
  window->closePanel();  // the user's close button
  // The picture is gone after closePanel(), so the pointer is cleared to keep it from being used
  // again.
  window = nullptr;
  EXPECT_EQ(events, std::vector<std::string>{"closed 7"});
  EXPECT_FALSE(pictures.isShown(7));

  shown(7);
  // Closing from code reports nothing, and closing what is already closed does nothing: the list
  // still holds just the user's close from above.
  pictures.close(7);
  pictures.close(7);
  EXPECT_EQ(events, std::vector<std::string>{"closed 7"});
}

TEST_F(Fixture, withoutAccessOnlyAnOpenPictureIsRaised) {
  shown(7);
  // Access is taken away while the picture is open. Showing it again needs no new capture and
  // succeeds; after the close the same call has to start one and fails.
  desk.modify([](Desk& live, auto&) { live.capture.access = false; });
  EXPECT_NO_THROW(testing::runTask(pictures.show(7, "Studio", std::nullopt)));
  pictures.close(7);
  try {
    testing::runTask(pictures.show(7, "Studio", std::nullopt));
    FAIL() << "no failure";
  } catch (const DisplayCaptureError& error) {
    EXPECT_EQ(error, DisplayCaptureError::noPermission());
  }
  EXPECT_EQ(pictures.pictureCount(), 0u);
}

TEST_F(Fixture, aStoppedDisplayCaptureKeepsItsWindowWithTheReason) {
  auto& window = shown(7);
  DeskCaptureStream::of(window.stream->captureStream()).fail("The display went to sleep");
  // The failure first passes through the desk and then through Qt's event queue, so both are
  // emptied, in this order, before the state is read.
  desk.waitUntilIdle();
  QCoreApplication::processEvents();
  EXPECT_TRUE(pictures.isShown(7));
  EXPECT_EQ(window.state().failure(), "The display went to sleep");
  // The stream is dropped while the window stays to show the reason; nothing is reported, because
  // the picture has not closed.
  EXPECT_EQ(window.stream, nullptr);
  EXPECT_TRUE(events.empty());
}

TEST_F(Fixture, shareableWindowsLeaveOutOursUntitledOtherLayersAndSmallOnes) {
  shown(7);  // a window of our own is on screen
  std::vector<CaptureWindow> listed;
  // The coroutine reads its captures through the lambda object, which lives until the end of this
  // statement. That is long enough because runTask() returns only once the task is done.
  testing::runTask([&]() -> QCoro::Task<void> { listed = co_await pictures.shareableWindows(); }());
  // Left out are 502 without a title, 503 on layer 3 and 504, which is 119 points wide. Window 505
  // lies on no display and is still listed, with no display number.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], (CaptureWindow{501, "Список", "Notes", DisplayID{8}, 700}));
  EXPECT_EQ(listed[1], (CaptureWindow{505, "Far", "Far", std::nullopt, 703}));

  testing::runTask(pictures.showWindow(listed[0]));
  auto* window = pictures.windowPicture(501);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->panel().windowTitle(), QStringLiteral("Список — Notes"));
  // The key is made from the bundle ID and not from window number 501, so the options outlast this
  // one window.
  EXPECT_EQ(window->settingsKey(), "pictureInPicture.settings.window.com.example.notes");
  // A window picture whose capture ends closes and reports.
  DeskCaptureStream::of(window->stream->captureStream()).fail("The window closed");
  desk.waitUntilIdle();
  QCoreApplication::processEvents();
  EXPECT_EQ(pictures.windowPicture(501), nullptr);
  EXPECT_EQ(events, std::vector<std::string>{"window closed 501"});
}

TEST_F(Fixture, anApplicationPictureFollowsItsWindowsEverySecond) {
  ScopedLogCapture logs;
  const CaptureApp notes{700, "Notes", 8};
  // Window 502 gets a title, since untitled windows are left out, and is taken off screen so that
  // the picture starts with 501 alone.
  desk.modify([](Desk& live, auto&) { live.capture.windows[1].title = "Черновик"; live.capture.windows[1].onScreen = false; });
  testing::runTask(pictures.showApp(notes));
  auto* window = pictures.appPicture(notes);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->displaySize(), (Size{400, 300}));
  ASSERT_NE(window->stream, nullptr);
  EXPECT_EQ(window->stream->captureStream().contentFilter().includedWindows, (std::vector<std::uint32_t>{501}));

  // A second window appears: it joins at the next tick, not before.
  desk.modify([](Desk& live, auto&) { live.capture.windows[1].onScreen = true; });
  clock.advance(std::chrono::milliseconds(999));
  EXPECT_EQ(window->displaySize(), (Size{400, 300}));
  clock.advance(std::chrono::milliseconds(1));
  // The picture now spans both windows: 501 covers y 100 to 400 and 502 covers y 500 to 800, both
  // from x 2000 to 2400, which gives 400 × 700.
  EXPECT_EQ(window->displaySize(), (Size{400, 700}));
  EXPECT_EQ(window->stream->captureStream().contentFilter().includedWindows, (std::vector<std::uint32_t>{501, 502}));

  // Failed fetches are retried each second without a word.
  desk.modify([](Desk& live, auto&) { live.capture.access = false; });
  // Counted beforehand, so the check after three failed ticks sees only what those ticks logged.
  const auto before = logs.messages("PictureInPicture").size();
  clock.advance(std::chrono::seconds(3));
  EXPECT_EQ(logs.messages("PictureInPicture").size(), before);
  EXPECT_NE(pictures.appPicture(notes), nullptr);
  desk.modify([](Desk& live, auto&) { live.capture.access = true; });

  // None left: the picture closes within a second and reports once.
  desk.modify([](Desk& live, auto&) {
    live.capture.windows[0].onScreen = false;
    live.capture.windows[1].onScreen = false;
  });
  clock.advance(std::chrono::seconds(1));
  QCoreApplication::processEvents();
  EXPECT_EQ(pictures.appPicture(notes), nullptr);
  EXPECT_FALSE(pictures.isFollowing(notes));
  EXPECT_EQ(events, std::vector<std::string>{"app closed Notes"});
  const auto messages = logs.messages("PictureInPicture");
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Notes has no windows left on 8; closing its picture"),
            messages.end());
  // Three more ticks would repeat the report if the closed picture were still followed.
  clock.advance(std::chrono::seconds(3));
  EXPECT_EQ(events.size(), 1u);

  // Closed on request: it stops following and reports nothing.
  desk.modify([](Desk& live, auto&) { live.capture.windows[0].onScreen = true; });
  testing::runTask(pictures.showApp(notes));
  EXPECT_TRUE(pictures.isFollowing(notes));
  pictures.closeApp(notes);
  EXPECT_FALSE(pictures.isFollowing(notes));
  clock.advance(std::chrono::seconds(2));
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(Fixture, anApplicationWithoutWindowsOnTheDisplayFails) {
  // The error tells two cases apart: a display that exists but shows no usable window of the
  // application, and display 9, which is not on the desk.
  const struct {
    CaptureApp app;
    DisplayCaptureError error;
  } cases[] = {
      {{701, "Panel", 8}, DisplayCaptureError::noAppWindows(701)},  // another layer
      {{702, "Tiny", 8}, DisplayCaptureError::noAppWindows(702)},   // too narrow
      {{700, "Notes", 7}, DisplayCaptureError::noAppWindows(700)},  // its windows are elsewhere
      {{700, "Notes", 9}, DisplayCaptureError::sourceNotFound(9)},
  };
  for (const auto& c : cases) {
    try {
      testing::runTask(pictures.showApp(c.app));
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << c.app.name;
    } catch (const DisplayCaptureError& error) {
      EXPECT_EQ(error, c.error) << c.app.name;
    }
  }
  EXPECT_EQ(pictures.pictureCount(), 0u);
}

TEST_F(Fixture, lettersActWithoutCommandAndCroppingKeysKeepOrApply) {
  auto& window = shown(7);
  auto& content = window.content();
  QTest::keyClick(&content, Qt::Key_H);
  QTest::keyClick(&content, Qt::Key_V);
  QTest::keyClick(&content, Qt::Key_R);
  EXPECT_TRUE(window.state().settings().flipsHorizontally);
  EXPECT_TRUE(window.state().settings().flipsVertically);
  EXPECT_EQ(window.state().settings().quarterTurns, 1);
  // With Command (Control in Qt's terms) the window leaves them alone.
  EXPECT_FALSE(window.handleKey(KeyPress{Qt::Key_H, Qt::ControlModifier, "h"}));
  EXPECT_TRUE(window.state().settings().flipsHorizontally);

  QTest::keyClick(&content, Qt::Key_C);
  ASSERT_TRUE(window.state().isCropping());
  // The same selection is made twice: Escape ends cropping and discards it, Return ends cropping
  // and stores it.
  window.state().setCropSelection(Rect(0.1, 0.1, 0.5, 0.5));
  QTest::keyClick(&content, Qt::Key_Escape);
  EXPECT_FALSE(window.state().isCropping());
  EXPECT_FALSE(window.state().settings().crop);
  QTest::keyClick(&content, Qt::Key_C);
  window.state().setCropSelection(Rect(0.1, 0.1, 0.5, 0.5));
  QTest::keyClick(&content, Qt::Key_Return);
  EXPECT_FALSE(window.state().isCropping());
  EXPECT_TRUE(window.state().settings().crop);
}

TEST_F(OneDisplay, commandFWithNoOtherDisplayIsHandledAndChangesNothing) {
  auto& window = shown(7);
  const auto before = window.state().settings();
  EXPECT_TRUE(window.state().targets().empty());
  // The key counts as handled even though there is nowhere to go, so it does not travel on and
  // trigger something else.
  EXPECT_TRUE(window.handleKey(KeyPress{Qt::Key_F, Qt::ControlModifier, "f"}));
  EXPECT_FALSE(window.state().isFullScreen());
  EXPECT_EQ(window.state().settings(), before);
  // The strip has no full-screen menu then.
  auto* overlay = static_cast<PictureInPictureOverlay*>(window.content().overlay());
  EXPECT_FALSE(overlay->items().contains(QStringLiteral("Показать на весь экран на…")));
}

TEST_F(Fixture, commandFGoesFullScreenOnTheOtherDisplayAndBack) {
  auto& window = shown(7);
  EXPECT_TRUE(window.handleKey(KeyPress{Qt::Key_F, Qt::ControlModifier, "f"}));
  ASSERT_TRUE(window.state().isFullScreen());
  ASSERT_NE(window.fullScreenWindow(), nullptr);
  // Full screen takes the display's whole frame, menu bar included, not the smaller visible frame
  // a new picture is fitted to.
  EXPECT_EQ(window.fullScreenWindow()->frame(), server.screen(8)->frame);
  EXPECT_FALSE(window.panel().isOnScreen());
  EXPECT_TRUE(window.state().controlsVisible());
  // The controls show on entering full screen and hide by themselves within two seconds.
  clock.advance(std::chrono::seconds(2));
  EXPECT_FALSE(window.state().controlsVisible());
  // The content still takes keys in full screen, although the panel itself is off screen.
  QTest::keyClick(&window.content(), Qt::Key_Escape);
  EXPECT_FALSE(window.state().isFullScreen());
  EXPECT_TRUE(window.panel().isOnScreen());
}

TEST_F(Fixture, aClickOnTheBadgeEndsPassThrough) {
  auto& window = shown(7);
  window.state().perform(PictureInPictureState::Command::plain(Kind::togglePassesClicks));
  EXPECT_TRUE(window.panel().ignoresMouseEvents());
  // A panel that ignores the mouse can't be clicked to undo that, so the badge is a window of its
  // own that still takes clicks.
  auto* badge = window.clicksBadge();
  ASSERT_NE(badge, nullptr);
  const Rect panel = window.panel().frame();
  // The badge is 36 points square and sits 8 points in from the panel's top right corner, so its
  // left edge is 36 + 8 = 44 points from the right.
  EXPECT_EQ(badge->frame(), Rect(panel.maxX() - 44, panel.minY() + 8, 36, 36));
  auto* button = badge->findChild<StripButton*>();
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(14, 14));
  EXPECT_FALSE(window.state().settings().passesClicks);
  EXPECT_FALSE(window.panel().ignoresMouseEvents());
  EXPECT_EQ(window.clicksBadge(), nullptr);
}

TEST_F(Fixture, theStripHoldsNineItemsInAWindowAndSixFullScreen) {
  auto& window = shown(7);
  auto* overlay = static_cast<PictureInPictureOverlay*>(window.content().overlay());
  window.state().setControlsVisible(true);
  // Gives the controls time to finish fading in, so the strip is in its final state when it is
  // read and clicked.
  clock.advance(std::chrono::seconds(1));
  // The separator "|" counts as an item, which makes nine here and six in full screen, where the
  // window options give way to the way back.
  EXPECT_EQ(overlay->items(), (QStringList{"Повернуть (R)", "Отразить по горизонтали (H)", "Отразить по вертикали (V)",
                                           "Кадрировать (C)", "|", "Показать на весь экран на…", "Поверх всех окон",
                                           "Прозрачность", "Пропускать клики"}));
  EXPECT_TRUE(overlay->item("Поверх всех окон")->isOn());
  EXPECT_EQ(overlay->item("Поверх всех окон")->symbol(), QStringLiteral("pin.fill"));
  // A click on the strip sends its command.
  QTest::mouseClick(overlay->item("Повернуть (R)"), Qt::LeftButton, {}, QPoint(14, 14));
  EXPECT_EQ(window.state().settings().quarterTurns, 1);
  EXPECT_TRUE(overlay->item("Повернуть (R)")->isChecked());
  overlay->resize(576, 324);
  testing::renderViews(*overlay, "pip-strip-window");

  // The index counts the displays on offer, not display numbers. The captured display 7 is not
  // among them, so 0 means display 8.
  overlay->chooseFullScreenTarget(0);
  ASSERT_TRUE(window.state().isFullScreen());
  EXPECT_EQ(overlay->items(), (QStringList{"Повернуть (R)", "Отразить по горизонтали (H)", "Отразить по вертикали (V)",
                                           "Кадрировать (C)", "|", "Вернуть в окно (Esc)"}));
  testing::renderViews(*overlay, "pip-strip-full-screen");

  // Hidden controls take no clicks.
  window.state().setControlsVisible(false);
  // The click comes after the fade has ended. The turn count stays at the 1 set by the earlier
  // click.
  clock.advance(std::chrono::seconds(1));
  QTest::mouseClick(overlay->item("Повернуть (R)"), Qt::LeftButton, {}, QPoint(14, 14));
  EXPECT_EQ(window.state().settings().quarterTurns, 1);
}

TEST_F(Fixture, theFailureNoticeOffersNoSettingsToOpen) {
  auto& window = shown(7);
  auto* overlay = static_cast<PictureInPictureOverlay*>(window.content().overlay());
  // Cropping is started first so that the failure has an open editor to remove along with the
  // strip.
  window.state().perform(PictureInPictureState::Command::plain(Kind::startCrop));
  window.state().setFailure("The display went to sleep");
  // isHidden() tells whether this widget itself was hidden, whatever its parents do, so the check
  // does not depend on the overlay being on screen.
  EXPECT_FALSE(overlay->failureNotice()->isHidden());
  EXPECT_TRUE(overlay->strip()->isHidden());
  EXPECT_EQ(overlay->cropEditor(), nullptr);
  overlay->resize(576, 324);
  testing::renderViews(*overlay, "pip-failure");
  // No settings page of this desktop grants screen recording: no button to open one.
  for (auto* open : overlay->failureNotice()->findChildren<QPushButton*>()) EXPECT_TRUE(open->isHidden());
}

TEST_F(Fixture, theCropEditorDrawsMovesAndReadsItsSelection) {
  auto& window = shown(7);
  auto* overlay = static_cast<PictureInPictureOverlay*>(window.content().overlay());
  // The size turns mouse positions into plain fractions: 400 points across and 300 down stand for
  // the whole picture, 0 to 1 each way.
  overlay->resize(400, 300);
  window.state().perform(PictureInPictureState::Command::plain(Kind::startCrop));
  auto* editor = overlay->cropEditor();
  ASSERT_NE(editor, nullptr);
  // The whole picture is selected, so there is nothing to reset, and the readout gives the full
  // size of the source.
  EXPECT_FALSE(editor->resetButton()->isEnabled());
  EXPECT_EQ(editor->readout(), QStringLiteral("1920 × 1080"));
  // A short drag on the picture changes nothing; a longer one draws.
  window.state().setCropSelection(Rect(0.25, 0.25, 0.5, 0.5));
  // The press alone must leave the selection untouched, and so must the one-point move after it;
  // otherwise a plain click would wipe out a selection made with care.
  QTest::mousePress(editor, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseMove(editor, QPoint(21, 20));
  EXPECT_EQ(window.state().cropSelection(), Rect(0.25, 0.25, 0.5, 0.5));
  QTest::mouseMove(editor, QPoint(60, 80));
  QTest::mouseRelease(editor, Qt::LeftButton, {}, QPoint(60, 80));
  // The drag from (20, 20) to (60, 80) gives x = 20 / 400 = 0.05, y = 20 / 300, width = 40 / 400 =
  // 0.1 and height = 60 / 300 = 0.2. Width and height allow a tiny error, as subtracting fractions
  // may round.
  const Rect drawn = window.state().cropSelection();
  EXPECT_DOUBLE_EQ(drawn.minX(), 0.05);
  EXPECT_DOUBLE_EQ(drawn.minY(), 20.0 / 300);
  EXPECT_NEAR(drawn.width(), 0.1, 1e-12);
  EXPECT_NEAR(drawn.height(), 0.2, 1e-12);
  window.state().setCropSelection(Rect(0.25, 0.25, 0.5, 0.5));
  clock.advance(std::chrono::seconds(1));  // the switch from the strip has settled
  testing::renderViews(*overlay, "pip-crop-editor");
  editor->applyButton()->click();
  EXPECT_FALSE(window.state().isCropping());
  EXPECT_TRUE(window.state().settings().crop);
}

TEST_F(Fixture, theBadgeRenders) {
  PassesClicksBadge badge([] {});
  testing::renderViews(badge, "pip-badge");
  EXPECT_EQ(badge.button()->accessibleName(), QStringLiteral("Снова принимать клики"));
}

TEST_F(Fixture, theStripAndTheCropEditorSwitchOnTheSpringAndAtOnceUnderReducedMotion) {
  auto& window = shown(7);
  auto* overlay = static_cast<PictureInPictureOverlay*>(window.content().overlay());
  overlay->resize(400, 300);
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "motion");
    // Set before the command, since the switch between strip and editor begins with it.
    AnimationDriver::shared().setReducedMotion(reduced);
    window.state().perform(PictureInPictureState::Command::plain(Kind::startCrop));
    ASSERT_NE(overlay->cropEditor(), nullptr);
    if (!reduced) {
      // The command has only just run and no time has passed, so the switch is still near its
      // start. It runs from 0 for the strip to 1 for the editor.
      EXPECT_LT(overlay->cropSwitch(), 0.5);
      EXPECT_FALSE(overlay->strip()->isHidden());  // still fading out
      clock.advance(std::chrono::milliseconds(60));
      EXPECT_GT(overlay->cropSwitch(), 0);
      EXPECT_LT(overlay->cropSwitch(), 1);
      clock.advance(std::chrono::seconds(1));
    }
    // Compared with a tolerance because a spring closes in on its target. Under reduced motion the
    // value is there without any time passing.
    EXPECT_NEAR(overlay->cropSwitch(), 1, 1e-3);
    EXPECT_TRUE(overlay->strip()->isHidden());

    // A QPointer turns null when its widget is deleted. It is the way to watch the old editor
    // here, as cropEditor() stops returning it as soon as cropping is cancelled.
    const QPointer<CropEditor> leaving(overlay->cropEditor());
    window.state().perform(PictureInPictureState::Command::plain(Kind::cancelCrop));
    EXPECT_EQ(overlay->cropEditor(), nullptr);  // at once, while it fades out
    EXPECT_FALSE(overlay->strip()->isHidden());
    if (!reduced) {
      EXPECT_TRUE(leaving);
      clock.advance(std::chrono::milliseconds(60));
      EXPECT_GT(overlay->cropSwitch(), 0);
      EXPECT_LT(overlay->cropSwitch(), 1);
      clock.advance(std::chrono::seconds(1));
    }
    EXPECT_NEAR(overlay->cropSwitch(), 0, 1e-3);
    // The editor must be deleted once the switch is over, not just hidden, or each crop would
    // leave one behind.
    EXPECT_FALSE(leaving);
  }
  // The driver is shared by the whole process, so the setting is put back for the tests that
  // follow.
  AnimationDriver::shared().setReducedMotion(false);
}

TEST_F(Fixture, theOpacityPopoverSetsTheOpacityAndClosesWhenTheStripGoes) {
  auto& window = shown(7);
  auto* overlay = static_cast<PictureInPictureOverlay*>(window.content().overlay());
  overlay->resize(576, 324);
  window.state().setControlsVisible(true);
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(overlay->opacityPopover(), nullptr);
  QTest::mouseClick(overlay->item("Прозрачность"), Qt::LeftButton, {}, QPoint(14, 14));
  ASSERT_NE(overlay->opacityPopover(), nullptr);
  auto* slider = overlay->opacityPopover()->findChild<CapsuleSlider*>();
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->accessibleName(), QStringLiteral("Прозрачность"));
  auto* percent = overlay->opacityPopover()->findChild<QLabel*>();
  ASSERT_NE(percent, nullptr);
  EXPECT_EQ(percent->text(), percentText(1.0));
  // Keys move the slider as the user would; each step reaches the picture's settings.
  QTest::keyClick(slider, Qt::Key_Left);
  // One key press moves a tenth of the range from 0.3 to 1.0, which is 0.07: 1.0 becomes 0.93.
  EXPECT_NEAR(window.state().settings().opacity, 0.93, 1e-9);
  // With the first press that makes twelve, though ten reach the lower end; the last two check
  // that the value stops at 0.3.
  for (int i = 0; i < 11; ++i) QTest::keyClick(slider, Qt::Key_Left);
  EXPECT_DOUBLE_EQ(window.state().settings().opacity, 0.3);
  EXPECT_EQ(percent->text(), percentText(0.3));
  testing::renderViews(*overlay, "pip-opacity-popover");
  // A second click closes it; cropping and full screen close it too, and the strip comes back
  // without it.
  QTest::mouseClick(overlay->item("Прозрачность"), Qt::LeftButton, {}, QPoint(14, 14));
  EXPECT_EQ(overlay->opacityPopover(), nullptr);
  QTest::mouseClick(overlay->item("Прозрачность"), Qt::LeftButton, {}, QPoint(14, 14));
  ASSERT_NE(overlay->opacityPopover(), nullptr);
  // The popover belongs to the strip, so it must go when the strip gives way to the editor, and
  // cancelling the crop must not bring it back.
  window.state().perform(PictureInPictureState::Command::plain(Kind::startCrop));
  EXPECT_EQ(overlay->opacityPopover(), nullptr);
  window.state().perform(PictureInPictureState::Command::plain(Kind::cancelCrop));
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(overlay->opacityPopover(), nullptr);
  QTest::mouseClick(overlay->item("Прозрачность"), Qt::LeftButton, {}, QPoint(14, 14));
  ASSERT_NE(overlay->opacityPopover(), nullptr);
  // Done with the popover open again, as full screen takes the opacity item out of the strip and
  // the popover with it.
  overlay->chooseFullScreenTarget(0);
  ASSERT_TRUE(window.state().isFullScreen());
  EXPECT_EQ(overlay->opacityPopover(), nullptr);
}

TEST_F(Fixture, aDisplayLeavingOrChangingUnderFullScreenBringsThePanelBack) {
  const struct {
    const char* what;
    const char* desk;
  } cases[] = {
      {"the display left", R"({"displays": [
        {"id": 7, "screenName": "Studio", "main": true, "modes": [{"id": 1, "width": 1920, "height": 1080}]}],
        "menuBar": {"height": 25}})"},
      {"its frame changed", R"({"displays": [
        {"id": 7, "screenName": "Studio", "main": true, "modes": [{"id": 1, "width": 1920, "height": 1080}]},
        {"id": 8, "origin": [1920, 0], "screenName": "Side", "modes": [{"id": 3, "width": 1280, "height": 800}]}],
        "menuBar": {"height": 25}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before leaves the desk without display 8 or with a smaller one, so each round first
    // restores both displays and lets the change arrive.
    desk.followFile(DeskFile::parse(twoDisplays, "/tmp"));
    desk.waitUntilIdle();
    QCoreApplication::processEvents();
    auto& window = shown(7);
    window.state().perform(PictureInPictureState::Command::fullScreen(8));
    ASSERT_TRUE(window.state().isFullScreen());
    // Fatal checks, because the panel's return below would prove nothing if it had never left the
    // screen.
    ASSERT_FALSE(window.panel().isOnScreen());
    // Either display 8 disappears, or it stays with a frame of 1280 × 800 in place of 1440 × 900.
    // Both end full screen, since the window was laid over the old frame.
    desk.followFile(DeskFile::parse(c.desk, "/tmp"));
    desk.waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.state().isFullScreen());
    EXPECT_EQ(window.fullScreenWindow(), nullptr);
    EXPECT_TRUE(window.panel().isOnScreen());
    pictures.close(7);
    // Lets the closed picture's remaining events run before the next round replaces the desk.
    QCoreApplication::processEvents();
  }
}

TEST_F(Fixture, setCaptureReachesOpenPicturesAndTheNextOnes) {
  auto& first = shown(7);
  ASSERT_TRUE(first.stream);
  // Reads the configuration from the running stream, so the checks see what the capture uses and
  // not just what was asked for.
  const auto configuration = [](PictureInPictureWindow& w) { return w.stream->captureStream().configuration(); };
  pictures.setCapture(30, false);
  // The shortest time between frames is one second divided by the rate in whole nanoseconds:
  // 1,000,000,000 / 30 = 33,333,333.
  EXPECT_EQ(configuration(first).minimumFrameInterval, Duration(std::chrono::nanoseconds(1000000000LL / 30)));
  EXPECT_FALSE(configuration(first).showsCursor);
  // Opened after setCapture(), so it shows that the values are kept for later pictures as well as
  // sent to open ones.
  auto& second = shown(8);
  EXPECT_EQ(configuration(second).minimumFrameInterval, Duration(std::chrono::nanoseconds(1000000000LL / 30)));
  EXPECT_FALSE(configuration(second).showsCursor);
  // No rate: no cap, for every open picture.
  pictures.setCapture(std::nullopt, true);
  for (auto* window : {&first, &second}) {
    EXPECT_EQ(configuration(*window).minimumFrameInterval, Duration::zero());
    EXPECT_TRUE(configuration(*window).showsCursor);
  }
  // A rate below one frame a second sets no cap either.
  pictures.setCapture(0, true);
  // A rate of 0 gives the same zero interval as no rate at all, so it never becomes the divisor of
  // a second.
  EXPECT_EQ(configuration(first).minimumFrameInterval, Duration::zero());
}

}  // namespace
}  // namespace tarnivox

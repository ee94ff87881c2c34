// The application's pages on the real screens of an Xorg of the test's own with the dummy driver
// (DUMMY0 and DUMMY1 side by side), driven like a user would (xdotool on the real windows, found
// through AT-SPI) and read back from the X server with xrandr, never from the application's
// model: the desk page's drag moves a screen, turning off the main screen comes back after its
// countdown unless the user keeps it, a protected screen's mode comes back, and a screen leaving
// and coming back under an open page, or made main from the desk's inspector, leaves the
// application running.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Support/LogindMock.hpp"
#include "Support/OnScreenApp.hpp"
#include "Support/XorgDummyServer.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;
namespace Role = testing::Role;

// What xrandr reads of the X server: the screen's size, where each connected output is shown
// (an output that is connected but off has no frame) and the primary output.
struct DeskDragScreen {
  QSize size;
  std::map<QString, std::optional<QRect>> outputs;
  QString primary;

  std::optional<QRect> frame(const QString& output) const {
    const auto found = outputs.find(output);
    return found == outputs.end() ? std::nullopt : found->second;
  }
  bool isOff(const QString& output) const { return outputs.contains(output) && !frame(output); }
  // Every shown output lies inside the screen, and no two overlap (the dummy driver mirrors
  // nothing here).
  bool isValid() const {
    const QRect screen(QPoint(0, 0), size);
    for (auto a = outputs.begin(); a != outputs.end(); ++a) {
      if (!a->second) continue;
      if (!screen.contains(*a->second)) return false;
      for (auto b = std::next(a); b != outputs.end(); ++b)
        if (b->second && a->second->intersects(*b->second)) return false;
    }
    return true;
  }
};

std::optional<DeskDragScreen> deskDragRead(const testing::XorgDummyServer& xorg, QString& text) {
  const auto listing = xorg.xrandr({});
  text = listing.value_or(QStringLiteral("(xrandr failed)"));
  if (!listing) return std::nullopt;
  DeskDragScreen screen;
  static const QRegularExpression current(R"(current (\d+) x (\d+))");
  static const QRegularExpression output(R"(^(\S+) connected( primary)?(?: (\d+)x(\d+)\+(\d+)\+(\d+))?)");
  for (const auto& line : listing->split('\n')) {
    if (const auto match = current.match(line); line.startsWith("Screen ") && match.hasMatch())
      screen.size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    const auto match = output.match(line);
    if (!match.hasMatch()) continue;
    if (!match.captured(2).isEmpty()) screen.primary = match.captured(1);
    screen.outputs[match.captured(1)] =
        match.captured(3).isEmpty()
            ? std::nullopt
            : std::optional(QRect(match.captured(5).toInt(), match.captured(6).toInt(), match.captured(3).toInt(),
                                  match.captured(4).toInt()));
  }
  return screen;
}

class RealScreenPages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xorg.isRunning()) GTEST_SKIP() << xorg.whyNotRunning();
    if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
    // Screens large enough for the main window and the «Пульт» beside it.
    ASSERT_TRUE(xorg.enableOutput("DUMMY0", 1920, 1080, 0, 0));
    ASSERT_TRUE(xorg.enableOutput("DUMMY1", 1920, 1080, 1920, 0));
    // A probe, so that the server's current state (what the application reads) holds DUMMY1.
    ASSERT_TRUE(xorg.xrandr({}));
    app.xServer = QString::fromStdString(xorg.display());
    // The login manager of the test's own, and a kernel without DRM connectors or backlights.
    app.setEnvironment("DBUS_SYSTEM_BUS_ADDRESS", logind.address());
    app.setEnvironment("TARNIVOX_SYSFS_ROOT", app.homePath("sys"));
    ASSERT_TRUE(QDir().mkpath(app.homePath("sys")));
  }

  // What the X server shows now; the condition's reading goes to the wait's failure message.
  DeskDragScreen screen() {
    QString text;
    const auto read = deskDragRead(xorg, text);
    lastRead = text;
    if (!read) throw testing::OnScreenFailure("xrandr failed against " + xorg.display());
    return *read;
  }

  // Polls the X server until `condition` holds, for up to `bound`: longer than the application's
  // own waits where a countdown runs in real time.
  bool eventually(const std::function<bool(const DeskDragScreen&)>& condition,
                  std::chrono::milliseconds bound = OnScreenApp::waitBound) {
    const QDeadlineTimer deadline(bound);
    while (!deadline.hasExpired()) {
      if (condition(screen())) return true;
      QThread::msleep(50);
    }
    return condition(screen());
  }

  // A button of the application's windows under either role a button may take.
  OnScreenApp::Element button(const QString& name, const std::optional<OnScreenApp::Element>& within = {}) {
    std::optional<OnScreenApp::Element> found;
    app.waitUntil(
        [&] {
          for (const char* role : {Role::pushButton, Role::toggleButton, Role::checkBox})
            if ((found = app.find(role, name, within))) return true;
          return false;
        },
        "the button «" + name.toStdString() + "»");
    return *found;
  }

  testing::XorgDummyServer xorg;
  testing::LogindMock logind;
  QString lastRead;
  // Ends before the servers it runs on.
  OnScreenApp app;
};

// On the desk page, DUMMY1's tile (a smaller screen) dragged beside DUMMY0's moves DUMMY1 there on
// the X server: left of DUMMY0, below it, and back to its right, each time flush and aligned, in
// a valid screen, with DUMMY0 the primary output throughout.
TEST_F(RealScreenPages, DraggingATileOnTheDeskPageMovesTheScreenOnTheXServer) {
  ASSERT_TRUE(xorg.enableOutput("DUMMY1", 1280, 720, 1920, 0));
  ASSERT_TRUE(xorg.xrandr({}));
  app.start();
  const auto before = app.tvx({"list"});
  ASSERT_EQ(before.status, 0) << before.err.toStdString();
  ASSERT_EQ(app.tvx({"open", "desk"}).status, 0);
  app.shot("real-desk-before");

  struct Case {
    const char* name;
    // Where the dragged tile's centre goes, from the still tile's extents and the dragged one's.
    std::function<QPoint(const QRect& still, const QRect& dragged)> target;
    QRect dummy0, dummy1;  // as X then shows them
  };
  const std::vector<Case> cases{
      {"left of DUMMY0, tops aligned",
       [](const QRect& still, const QRect& dragged) {
         return QPoint(still.left() - dragged.width() / 2, still.top() + dragged.height() / 2);
       },
       {1280, 0, 1920, 1080},
       {0, 0, 1280, 720}},
      {"below DUMMY0, left edges aligned",
       [](const QRect& still, const QRect& dragged) {
         return QPoint(still.left() + dragged.width() / 2, still.bottom() + 1 + dragged.height() / 2);
       },
       {0, 0, 1920, 1080},
       {0, 1080, 1280, 720}},
      {"right of DUMMY0, tops aligned",
       [](const QRect& still, const QRect& dragged) {
         return QPoint(still.right() + 1 + dragged.width() / 2, still.top() + dragged.height() / 2);
       },
       {0, 0, 1920, 1080},
       {1920, 0, 1280, 720}},
  };
  for (const auto& drag : cases) {
    SCOPED_TRACE(drag.name);
    // The tiles found anew each time: the map hands its accessible tiles out in the order they
    // stand, and it fits the arrangement into its space anew after every change.
    QRect still, dragged;
    app.waitUntil(
        [&] {
          const auto zero = app.find(Role::pushButton, QStringLiteral("DUMMY0"));
          const auto one = app.find(Role::pushButton, QStringLiteral("DUMMY1"));
          if (!zero || !one) return false;
          still = app.extents(*zero);
          dragged = app.extents(*one);
          return !still.isEmpty() && !dragged.isEmpty();
        },
        "the tiles of DUMMY0 and DUMMY1");
    app.drag(dragged.center(), drag.target(still, dragged));
    EXPECT_TRUE(eventually([&](const DeskDragScreen& shown) {
      return shown.frame("DUMMY0") == drag.dummy0 && shown.frame("DUMMY1") == drag.dummy1;
    })) << lastRead.toStdString() << app.log().toStdString();
    const auto after = screen();
    EXPECT_TRUE(after.isValid()) << lastRead.toStdString();
    EXPECT_EQ(after.primary, "DUMMY0") << lastRead.toStdString();
    EXPECT_EQ(QRect(QPoint(0, 0), after.size), drag.dummy0.united(drag.dummy1)) << lastRead.toStdString();
  }
  // The page follows the server, and the displays keep their names and keys.
  app.waitUntil(
      [&] {
        const auto zero = app.find(Role::pushButton, QStringLiteral("DUMMY0"));
        const auto one = app.find(Role::pushButton, QStringLiteral("DUMMY1"));
        if (!zero || !one) return false;
        const QRect left = app.extents(*zero), right = app.extents(*one);
        // Flush tiles may share their edge's pixel.
        return std::abs(left.top() - right.top()) <= 1 && left.right() <= right.left() &&
               left.center().x() < right.center().x();
      },
      "DUMMY1's tile right of DUMMY0's again, tops aligned");
  EXPECT_EQ(app.tvx({"list"}).out, before.out);
  app.shot("real-desk-after");
}

// `tvx disconnect` of the main screen turns it off on the X server; unless the user keeps it,
// it comes back after the countdown with its mode, place and primary, beside DUMMY1 wherever that
// stands now. Kept from the «Пульт», it stays off past the countdown, until the quit.
TEST_F(RealScreenPages, TurningOffTheMainScreenComesBackAfterTheCountdownUnlessKept) {
  // Turning screens off is among the experimental features.
  app.settings["experimentalEnabled"] = true;
  app.start();
  const auto original = screen();
  ASSERT_EQ(original.frame("DUMMY0"), QRect(0, 0, 1920, 1080)) << lastRead.toStdString();
  ASSERT_EQ(original.primary, "DUMMY0") << lastRead.toStdString();
  const auto countdown = std::chrono::seconds(ConnectionModel::confirmSeconds);
  // A countdown of real seconds, with the application's own slack on top.
  const auto countdownBound = countdown + OnScreenApp::waitBound;
  const auto isOff = [](const DeskDragScreen& shown) {
    return shown.isOff("DUMMY0") && shown.frame("DUMMY1") && shown.primary == "DUMMY1" && shown.isValid();
  };

  // Not kept: back as it was, once the countdown has run out (not before: the timer starts
  // after the command is sent, and the X server is read after it has come back); also when
  // another program (a desktop's display tool) moved DUMMY1 to the origin meanwhile: DUMMY0
  // comes back left of it, not on top of it.
  const std::vector<std::pair<const char*, QStringList>> meanwhile{
      {"nothing else changes", {}},
      {"another program moves DUMMY1 to the origin", {"--output", "DUMMY1", "--pos", "0x0"}},
  };
  for (const auto& [name, change] : meanwhile) {
    SCOPED_TRACE(name);
    QElapsedTimer sent;
    sent.start();
    const auto off = app.tvx({"disconnect", "DUMMY0"});
    ASSERT_EQ(off.status, 0) << off.err.toStdString();
    EXPECT_TRUE(eventually(isOff)) << lastRead.toStdString();
    if (!change.isEmpty()) {
      ASSERT_TRUE(xorg.xrandr(change));
    }
    EXPECT_TRUE(eventually(
        [&](const DeskDragScreen& shown) {
          return shown.frame("DUMMY0") == original.frame("DUMMY0") &&
                 shown.frame("DUMMY1") == original.frame("DUMMY1") && shown.primary == "DUMMY0" &&
                 shown.size == original.size;
        },
        countdownBound))
        << lastRead.toStdString() << app.log().toStdString();
    EXPECT_GE(sent.elapsed(), std::chrono::milliseconds(countdown).count());
  }

  // Kept: it stays off.
  const auto again = app.tvx({"disconnect", "DUMMY0"});
  ASSERT_EQ(again.status, 0) << again.err.toStdString();
  QElapsedTimer since;
  since.start();
  EXPECT_TRUE(eventually(isOff)) << lastRead.toStdString();
  ASSERT_EQ(app.tvx({"open", "pult"}).status, 0);
  std::optional<OnScreenApp::Element> panel;
  app.waitUntil(
      [&] {
        for (const auto& window : app.windows())
          if (app.name(window) == QStringLiteral("Пульт")) panel = window;
        return panel.has_value();
      },
      "the window «Пульт»");
  app.shot("real-pult-countdown", QStringLiteral("Пульт"));
  app.click(button(QStringLiteral("Оставить отключённым"), panel));
  app.waitUntil([&] { return !app.find(Role::pushButton, QStringLiteral("Оставить отключённым"), panel); },
                "the countdown ends when kept");
  // Nothing is left to bring it back: well past the moment the countdown would have, it is
  // still off.
  while (since.elapsed() < std::chrono::milliseconds(countdown).count() + 5'000) QThread::msleep(100);
  EXPECT_TRUE(isOff(screen())) << lastRead.toStdString() << app.log().toStdString();

  // The quit brings back what the run turned off, as it was.
  app.quit();
  EXPECT_TRUE(eventually([&](const DeskDragScreen& shown) {
    return shown.frame("DUMMY0") == original.frame("DUMMY0") && shown.primary == "DUMMY0" && shown.isValid();
  })) << lastRead.toStdString();
}

// Mode protection switched on for DUMMY1 in the desk page's inspector puts DUMMY1's mode back
// when something else changes it on the X server; a mode switch made through Tarnivox becomes the
// protected one instead of being undone.
TEST_F(RealScreenPages, AProtectedScreensModeComesBackAfterAnOutsideChangeAndFollowsTarnivoxsOwnSwitch) {
  ASSERT_TRUE(xorg.defineMode(1280, 720));
  ASSERT_TRUE(xorg.xrandr({"--addmode", "DUMMY1", "1280x720"}));
  ASSERT_TRUE(xorg.xrandr({}));
  app.start();
  ASSERT_EQ(app.tvx({"open", "desk"}).status, 0);
  app.click(button(QStringLiteral("DUMMY1")));
  app.waitUntil([&] { return app.find(Role::label, QStringLiteral("DUMMY1")).has_value(); },
                "the inspector shows DUMMY1");
  const auto protect = app.get(Role::checkBox, QStringLiteral("Разрешение, поворот, цвет"));
  app.click(protect);
  // Asked again each time: the inspector may be built anew (a display change settling) after the
  // click, and the box then is another object.
  app.waitUntil([&] { return app.isChecked(app.find(Role::checkBox, QStringLiteral("Разрешение, поворот, цвет"))); },
                "DUMMY1's mode protected");
  // A change the application itself made (here, the switch) is adopted for the next 3 s: an
  // outside change waits until that is over. Waiting longer only makes the test slower.
  const auto adopted = [] { QThread::msleep(3'000 + 2'000); };
  const auto shows = [](const QSize& mode) {
    return [mode](const DeskDragScreen& shown) {
      const auto frame = shown.frame("DUMMY1");
      return frame && frame->size() == mode && shown.isValid();
    };
  };
  adopted();

  // Another program switches DUMMY1's mode: it comes back.
  ASSERT_TRUE(xorg.xrandr({"--output", "DUMMY1", "--mode", "1024x768"}));
  EXPECT_TRUE(eventually(shows({1920, 1080}))) << lastRead.toStdString() << app.log().toStdString();

  // Switched through Tarnivox, the new mode is the protected one.
  const auto switched = app.tvx({"resolution", "DUMMY1", "1280x720"});
  ASSERT_EQ(switched.status, 0) << switched.err.toStdString();
  EXPECT_TRUE(eventually(shows({1280, 720}))) << lastRead.toStdString();
  adopted();
  ASSERT_TRUE(xorg.xrandr({"--output", "DUMMY1", "--mode", "1024x768"}));
  EXPECT_TRUE(eventually(shows({1280, 720}))) << lastRead.toStdString() << app.log().toStdString();
  EXPECT_TRUE(app.log().contains("Protection: restoring mode 1280×720")) << app.log().toStdString();
}

// A screen leaves the X server and comes back (xrandr, as a cable or another program would)
// while each page that shows the screens is open: its own page, the desk, the presets and the
// rules; then the desk inspector's «Основной экран» makes another screen the main one. The
// application stays up through all of it, and the X server's primary output is the one chosen.
TEST_F(RealScreenPages, AScreenLeavingAndComingBackAndANewMainScreenLeaveEveryPageRunning) {
  ASSERT_TRUE(xorg.enableOutput("DUMMY2", 1920, 1080, 3840, 0));
  ASSERT_TRUE(xorg.xrandr({}));
  app.start();
  // The application's own listing, to know it has followed the X server.
  const auto lists = [&](const char* output) {
    const auto list = app.tvx({"list"});
    return list.status == 0 && list.out.contains(QStringLiteral("%1\t").arg(QLatin1String(output)));
  };
  app.waitUntil([&] { return lists("DUMMY0") && lists("DUMMY1") && lists("DUMMY2"); }, "three screens listed");
  const auto openByTvx = [&](const char* surface) {
    return [this, surface] {
      const auto opened = app.tvx({"open", surface});
      ASSERT_EQ(opened.status, 0) << opened.err.toStdString();
    };
  };
  const struct {
    const char* name;
    std::function<void()> open;
  } pages[] = {
      {"DUMMY1's own page",
       [&] {
         ASSERT_EQ(app.tvx({"open", "general"}).status, 0);
         app.click(app.get(Role::listItem, QStringLiteral("DUMMY1")));
         app.waitUntil([&] { return app.isSelected(app.find(Role::listItem, QStringLiteral("DUMMY1"))); },
                       "DUMMY1's page open");
       }},
      {"the desk", openByTvx("desk")},
      {"the presets", openByTvx("presets")},
      {"the rules", openByTvx("rules")},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    page.open();
    ASSERT_TRUE(xorg.xrandr({"--output", "DUMMY1", "--off"}));
    EXPECT_TRUE(eventually([](const DeskDragScreen& shown) { return shown.isOff("DUMMY1"); })) << lastRead.toStdString();
    app.waitUntil([&] { return !app.isRunning() || !lists("DUMMY1"); }, "DUMMY1 gone from the listing");
    ASSERT_TRUE(app.isRunning()) << app.log().toStdString();
    ASSERT_TRUE(xorg.xrandr({"--output", "DUMMY1", "--auto", "--right-of", "DUMMY2"}));
    EXPECT_TRUE(eventually([](const DeskDragScreen& shown) { return shown.frame("DUMMY1").has_value(); }))
        << lastRead.toStdString();
    app.waitUntil([&] { return !app.isRunning() || lists("DUMMY1"); }, "DUMMY1 listed again");
    ASSERT_TRUE(app.isRunning()) << app.log().toStdString();
    app.shot(QStringLiteral("real-back-%1").arg(&page - pages));
  }

  // The desk: DUMMY1's card, then its inspector's «Основной экран».
  ASSERT_EQ(app.tvx({"open", "desk"}).status, 0);
  ASSERT_EQ(screen().primary, "DUMMY0") << lastRead.toStdString();
  // The map fits the screens anew while the page settles in: a click that landed while a tile
  // moved is made again, on the tile where it stands now.
  QElapsedTimer sinceClick;
  app.waitUntil(
      [&] {
        if (app.find(Role::label, QStringLiteral("DUMMY1"))) return true;
        if (sinceClick.isValid() && sinceClick.elapsed() < 2'000) return false;
        if (const auto tile = app.find(Role::pushButton, QStringLiteral("DUMMY1"))) {
          app.click(*tile);
          sinceClick.start();
        }
        return false;
      },
      "the inspector shows DUMMY1");
  const auto mainSwitch = app.get(Role::checkBox, QStringLiteral("Основной экран"));
  ASSERT_FALSE(app.isChecked(mainSwitch));
  app.click(mainSwitch);
  EXPECT_TRUE(eventually([](const DeskDragScreen& shown) { return shown.primary == "DUMMY1" && shown.isValid(); }))
      << lastRead.toStdString() << app.log().toStdString();
  // The inspector shown anew says so.
  app.waitUntil(
      [&] {
        if (!app.isRunning()) return true;
        const auto shown = app.find(Role::checkBox, QStringLiteral("Основной экран"));
        return shown && app.isChecked(shown);
      },
      "DUMMY1's inspector shows it main");
  ASSERT_TRUE(app.isRunning()) << app.log().toStdString();
  app.shot("real-desk-new-main");
}

// This world has no virtual displays: where the features over them would show, they say why in
// this desktop's words. The tour says where the «Пульт» is on a desktop without a tray and which
// features are unavailable here; the studio page and the virtual screens page each give their
// reason. Screen capture is the X server's own, so a display's filters tab has its filters.
TEST_F(RealScreenPages, WhatThisWorldLacksSaysWhyWhereItWouldShow) {
  const QString noCapture = QStringLiteral("Нужен захват экрана, которого нет в этом сеансе");
  const QString noVirtual =
      QStringLiteral("Нужен виртуальный экран от графической системы, а в этом сеансе его не создать");
  const auto shows = [&](const QString& text) {
    app.waitUntil([&] { return app.find(Role::label, text).has_value(); }, "the text «" + text.toStdString() + "»");
  };
  app.settings["welcomeSeen"] = false;
  app.start();

  // The tour, on a window manager without a system tray.
  const QString tour = QStringLiteral("Знакомство");
  shows(QStringLiteral("«Пульт» открывается сочетанием клавиш"));
  EXPECT_FALSE(app.find(Role::label, QStringLiteral("«Пульт» живёт в системном трее")));
  app.shot("real-tour-panel", tour);
  for (int step = 0; step < 5; ++step) app.key("Right", tour);
  shows(noVirtual);
  // The shot once the page has settled, not in the middle of its change.
  app.waitUntil(
      [&] {
        const auto sheet = app.find(Role::dialog, tour);
        const auto pages = sheet ? app.findAll(Role::panel, sheet) : std::vector<OnScreenApp::Element>{};
        return !pages.empty() && std::none_of(pages.begin(), pages.end(), [&](const auto& p) { return app.isBusy(p); });
      },
      "the tour's page settled");
  app.shot("real-tour-features", tour);
  // The X server's screen capture is had: nothing says it is missing.
  EXPECT_FALSE(app.find(Role::label, noCapture));
  app.key("Escape", tour);

  // The studio's tiles are virtual displays.
  ASSERT_EQ(app.tvx({"open", "studio"}).status, 0);
  shows(noVirtual);
  app.shot("real-studio-unavailable");
  ASSERT_EQ(app.tvx({"open", "virtual"}).status, 0);
  shows(noVirtual);
  app.shot("real-virtual-screens-unsupported");
  app.click(app.get(Role::listItem, QStringLiteral("DUMMY1")));
  app.waitUntil([&] { return app.isSelected(app.find(Role::listItem, QStringLiteral("DUMMY1"))); },
                "«DUMMY1» selected");
  std::optional<OnScreenApp::Element> filtersTab;
  app.waitUntil(
      [&] {
        for (const char* role : {Role::pageTab, Role::pushButton, Role::toggleButton, Role::radioButton})
          if ((filtersTab = app.find(role, QStringLiteral("Фильтры")))) return true;
        return false;
      },
      "the filters tab");
  app.click(*filtersTab);
  // The filters themselves, over the X server's screen capture.
  shows(QStringLiteral("Действуют в «Студии», в «Показать в окне» и на самом экране, если включить это ниже"));
  EXPECT_FALSE(app.find(Role::label, noCapture));
  app.shot("real-filters");
}

}  // namespace
}  // namespace tarnivox

// The application's pages on the real screens of an Xorg of the test's own with the dummy driver
// (DUMMY0 and DUMMY1 side by side, 1920×1080 each), driven like a user would (xdotool on the
// real windows, found through AT-SPI) and read back from the X server with xrandr, never from
// the application's model: the desk page's drag moves a screen, and turning off the main screen
// comes back after its countdown unless the user keeps it.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <map>
#include <optional>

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

// On the desk page, DUMMY1's tile dragged to the left of DUMMY0's puts DUMMY1 left of DUMMY0 on
// the X server: the screen stays valid and DUMMY0 stays the primary output.
TEST_F(RealScreenPages, DraggingATileOnTheDeskPageMovesTheScreenOnTheXServer) {
  app.start();
  const auto before = app.tvx({"list"});
  ASSERT_EQ(before.status, 0) << before.err.toStdString();
  ASSERT_EQ(app.tvx({"open", "desk"}).status, 0);
  const auto dummy0 = button(QStringLiteral("DUMMY0"));
  const auto dummy1 = button(QStringLiteral("DUMMY1"));
  QRect left, right;
  app.waitUntil(
      [&] {
        left = app.extents(dummy0);
        right = app.extents(dummy1);
        return !left.isEmpty() && left.right() < right.left();
      },
      "DUMMY0's tile left of DUMMY1's");
  app.shot("real-desk-before");

  // The dragged tile's centre goes to where it lies flush left of DUMMY0's tile.
  app.drag(right.center(), QPoint(left.left() - right.width() / 2, left.center().y()));
  EXPECT_TRUE(eventually([](const DeskDragScreen& shown) {
    const auto zero = shown.frame("DUMMY0"), one = shown.frame("DUMMY1");
    return zero && one && one->right() < zero->left();
  })) << lastRead.toStdString() << app.log().toStdString();
  const auto after = screen();
  EXPECT_TRUE(after.isValid()) << lastRead.toStdString();
  EXPECT_EQ(after.frame("DUMMY1"), QRect(0, 0, 1920, 1080)) << lastRead.toStdString();
  EXPECT_EQ(after.frame("DUMMY0"), QRect(1920, 0, 1920, 1080)) << lastRead.toStdString();
  EXPECT_EQ(after.primary, "DUMMY0") << lastRead.toStdString();
  EXPECT_EQ(after.size, QSize(3840, 1080)) << lastRead.toStdString();

  // The page follows the server (its tiles found anew: the map hands its accessible tiles out
  // in the order they stand), and the displays keep their names and keys.
  app.waitUntil(
      [&] {
        const auto zero = app.find(Role::pushButton, QStringLiteral("DUMMY0"));
        const auto one = app.find(Role::pushButton, QStringLiteral("DUMMY1"));
        return zero && one && app.extents(*one).right() < app.extents(*zero).left();
      },
      "DUMMY1's tile left of DUMMY0's");
  EXPECT_EQ(app.tvx({"list"}).out, before.out);
  app.shot("real-desk-after");
}

// `tvx disconnect` of the main screen turns it off on the X server; unless the user keeps it,
// it comes back after the countdown with its mode, place and primary. Kept from the «Пульт», it
// stays off past the countdown.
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

  // Not kept: back as it was.
  const auto off = app.tvx({"disconnect", "DUMMY0"});
  ASSERT_EQ(off.status, 0) << off.err.toStdString();
  EXPECT_TRUE(eventually(isOff)) << lastRead.toStdString();
  EXPECT_TRUE(eventually(
      [&](const DeskDragScreen& shown) {
        return shown.frame("DUMMY0") == original.frame("DUMMY0") && shown.frame("DUMMY1") == original.frame("DUMMY1") &&
               shown.primary == "DUMMY0" && shown.size == original.size;
      },
      countdownBound))
      << lastRead.toStdString() << app.log().toStdString();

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
}

}  // namespace
}  // namespace tarnivox

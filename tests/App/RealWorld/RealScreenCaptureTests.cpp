// The application's screen capture on an X server's real displays (Xorg with the dummy driver):
// a display's video filter shown over the display itself, and one display's picture in a window
// on the other, read back from the screen.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <optional>
#include <string>

#include "Entities/Common/Base64.hpp"
#include "Entities/VideoFilter/VideoFilter.hpp"
#include "Linux/Common/OutputIdentity.hpp"
#include "Support/LogindMock.hpp"
#include "Support/OnScreenApp.hpp"
#include "Support/X11ColourWindow.hpp"
#include "Support/XorgDummyServer.hpp"

namespace tarnivox {
namespace {

using testing::ColourWindow;
using testing::OnScreenApp;
namespace Role = testing::Role;

// A 2×2×2 table that turns every colour into its opposite.
constexpr char invertingTable[] = R"(TITLE "invert"
LUT_3D_SIZE 2
1 1 1
0 1 1
1 0 1
0 0 1
1 1 0
0 1 0
1 0 0
0 0 0
)";
constexpr char tableFile[] = "6A1F4F0C-2B8E-4C55-9D43-7A0E2D1B9C11.cube";

class RealScreenCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xorg.isRunning()) GTEST_SKIP() << xorg.whyNotRunning();
    if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
    ASSERT_TRUE(xorg.enableOutput("DUMMY0", 1920, 1080, 0, 0));
    ASSERT_TRUE(xorg.enableOutput("DUMMY1", 1920, 1080, 1920, 0));
    ASSERT_TRUE(xorg.xrandr({}));
    app.xServer = QString::fromStdString(xorg.display());
    app.setEnvironment("DBUS_SYSTEM_BUS_ADDRESS", logind.address());
    app.setEnvironment("TARNIVOX_SYSFS_ROOT", app.homePath("sys"));
    ASSERT_TRUE(QDir().mkpath(app.homePath("sys")));
  }

  // The colour the screen shows at a point, as 0xRRGGBB.
  std::uint32_t shownAt(QPoint point) {
    const auto image = app.grab(QRect(point, QSize(1, 1)));
    return image.isNull() ? 0xffffffffu : (image.pixel(0, 0) & 0xffffffu);
  }

  testing::XorgDummyServer xorg;
  testing::LogindMock logind;
  OnScreenApp app;
};

// DUMMY0's filter, with the inverting table and shown over the display, turns a red window cyan on
// the screen, steadily: our own cover is never in its own picture (else the picture would turn
// back to red and forth). DUMMY1, without a filter, shows its red window as it is.
TEST_F(RealScreenCapture, AFilterShownOverTheDisplayInvertsWhatIsUnderItAndLeavesItsOwnWindowOut) {
  const auto key = hardwareKeyOf(outputIdentityOf("DUMMY0", {}));
  const QString luts = app.homePath(".local/share/io.tarnivox.Tarnivox/luts");
  ASSERT_TRUE(QDir().mkpath(luts));
  QFile table(luts + "/" + tableFile);
  ASSERT_TRUE(table.open(QIODevice::WriteOnly));
  table.write(invertingTable);
  table.close();
  VideoFilter filter;
  filter.lut = LUTReference{tableFile, "invert"};
  const auto stored = nlohmann::json{{key, filter.toJson()}}.dump();
  app.settings["videoFilters"] = {{"$data", base64Encode(std::vector<std::uint8_t>(stored.begin(), stored.end()))}};
  app.settings["videoFilters.covers"] = nlohmann::json::array({key});

  ColourWindow onFiltered(xorg.display(), 1400, 700, 200, 150, 0xff0000);
  ColourWindow onOther(xorg.display(), 1920 + 1400, 700, 200, 150, 0xff0000);
  app.start();
  app.waitUntil([&] { return shownAt(QPoint(1500, 775)) == 0x00ffff; }, "DUMMY0's red window shown cyan");
  // Steady, frame after frame.
  for (int reading = 0; reading < 5; ++reading) EXPECT_EQ(shownAt(QPoint(1500, 775)), 0x00ffffu) << reading;
  EXPECT_EQ(shownAt(QPoint(1920 + 1500, 775)), 0xff0000u) << "DUMMY1 has no filter";
  // A change of the window under the cover shows through it.
  onFiltered.fill(0x0000ff);
  app.waitUntil([&] { return shownAt(QPoint(1500, 775)) == 0xffff00; }, "the window turned blue, shown yellow");
  app.keepShot("real-filter-inverted", app.grab(QRect(0, 0, 1920, 1080)));
}

// DUMMY1's picture in a window: the window stands on DUMMY0 (the other display) and shows
// DUMMY1's test pattern, red on the left half and blue on the right, live.
TEST_F(RealScreenCapture, APictureOfOneDisplayShownOnTheOtherShowsItsPattern) {
  ColourWindow left(xorg.display(), 1920, 0, 960, 1080, 0xff0000);
  ColourWindow right(xorg.display(), 1920 + 960, 0, 960, 1080, 0x0000ff);
  app.start();
  app.click(app.get(Role::listItem, QStringLiteral("DUMMY1")));
  app.waitUntil([&] { return app.isSelected(app.find(Role::listItem, QStringLiteral("DUMMY1"))); },
                "«DUMMY1» selected");
  std::optional<OnScreenApp::Element> show;
  app.waitUntil(
      [&] {
        for (const char* role : {Role::pushButton, Role::toggleButton, Role::checkBox})
          if ((show = app.find(role, QStringLiteral("Показать в окне")))) return true;
        return false;
      },
      "the button «Показать в окне»");
  app.click(*show);
  // The picture's window is centred on DUMMY0, 0.4 of its size: its lower half's left and right.
  app.waitUntil([&] { return shownAt(QPoint(700, 700)) == 0xff0000 && shownAt(QPoint(1250, 700)) == 0x0000ff; },
                "DUMMY1's pattern in the picture on DUMMY0");
  // Live: the pattern's change shows in the picture.
  left.fill(0x00ff00);
  app.waitUntil([&] { return shownAt(QPoint(700, 700)) == 0x00ff00; }, "the pattern's change in the picture");
  app.keepShot("real-picture-of-dummy1", app.grab(QRect(0, 0, 1920, 1080)));
}

}  // namespace
}  // namespace tarnivox

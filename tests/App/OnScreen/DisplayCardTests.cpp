// The control panel's display card on the real application: dragging the monitor's brightness
// slider sets the monitor's level, as the command line reads it.
#include <gtest/gtest.h>

#include <cmath>

#include "Support/OnScreenApp.hpp"

namespace tarnivox {
namespace {

using testing::OnScreenApp;
namespace Role = testing::Role;

class DisplayCardOnScreen : public ::testing::Test {
 protected:
  // The DELL monitor's level as `tvx list` shows it ("60 %"); empty while it has none.
  QString listedLevel() {
    for (const auto& line : app.tvx({"list"}).out.split('\n')) {
      const auto columns = line.split('\t');
      if (columns.size() > 2 && columns[0] == QStringLiteral("DELL U2720Q")) return columns[2];
    }
    return {};
  }
  static QString percent(double level) { return QString::number(std::lround(level * 100)) + " %"; }

  OnScreenApp app;
};

TEST_F(DisplayCardOnScreen, DraggingTheMonitorsSliderSetsItsLevel) {
  app.start();
  ASSERT_EQ(app.tvx({"open", "pult"}).status, 0);
  // The cards in the list's order: the panel, the DELL monitor, the 1080p monitor. The monitor's
  // card has its last shape once the monitor has been read over DDC/CI: its slider is enabled at
  // the level `tvx list` shows (until then it is disabled at 0), and its «Вход» chip is there.
  std::optional<OnScreenApp::Element> found;
  app.waitUntil(
      [&] {
        const auto sliders = app.findAll(Role::slider);
        if (sliders.size() < 3 || !app.isEnabled(sliders[1]) || !app.find(Role::pushButton, "Вход")) return false;
        const auto value = app.value(sliders[1]);
        found = sliders[1];
        return value && listedLevel() == percent(*value);
      },
      "the monitor's slider enabled at the level `tvx list` shows, and its «Вход» chip");
  const auto slider = *found;
  const QRect track = app.extents(slider);
  const auto before = app.value(slider);
  ASSERT_TRUE(before.has_value());
  const int y = track.center().y();
  const QPoint knob(track.left() + int(std::lround(*before * track.width())) - 4, y);
  app.drag(knob, QPoint(track.left() + track.width() / 3, y));
  app.waitUntil(
      [&] {
        const auto level = app.value(slider);
        return level && *level >= 0.25 && *level <= 0.40 && listedLevel() == percent(*level);
      },
      "`tvx list` shows «DELL U2720Q» at the slider's level, between 25 and 40 %");
  app.shot("card");
}

}  // namespace
}  // namespace tarnivox

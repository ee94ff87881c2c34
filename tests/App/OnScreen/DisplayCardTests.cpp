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
  OnScreenApp app;
};

TEST_F(DisplayCardOnScreen, DraggingTheMonitorsSliderSetsItsLevel) {
  app.start();
  ASSERT_EQ(app.tvx({"open", "pult"}).status, 0);
  // The cards in the list's order: the panel, the DELL monitor, the 1080p monitor.
  app.waitUntil([&] { return app.findAll(Role::slider).size() >= 3; }, "three brightness sliders");
  const auto slider = app.findAll(Role::slider)[1];
  const QRect track = app.extents(slider);
  const auto before = app.value(slider);
  ASSERT_TRUE(before.has_value());
  const int y = track.center().y();
  const QPoint knob(track.left() + int(std::lround(*before * track.width())) - 4, y);
  app.drag(knob, QPoint(track.left() + track.width() / 3, y));
  std::optional<double> level;
  app.waitUntil(
      [&] {
        level = app.value(slider);
        if (!level || *level < 0.25 || *level > 0.40) return false;
        const QString expected = QString::number(std::lround(*level * 100)) + " %";
        for (const auto& line : app.tvx({"list"}).out.split('\n'))
          if (line.startsWith("DELL U2720Q\t") && line.contains("\t" + expected + "\t")) return true;
        return false;
      },
      "`tvx list` shows «DELL U2720Q» at the slider's level, between 25 and 40 %");
  app.shot("card");
}

}  // namespace
}  // namespace tarnivox

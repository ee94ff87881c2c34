// The pointer on a titled panel: close button, title bar, resizing corner, minimum and aspect.
#include "Platform/Common/TitledPanelDrag.hpp"

#include <gtest/gtest.h>

namespace tarnivox {
namespace {

using Press = TitledPanelDrag::Press;

// The 16 is the side of the resizing corner: in the 400 × 253 panel (395, 248) is 5 points from
// both edges and resizes, while (383, 236) is 17 points away and does not. The minimum is for the
// content, so the smallest frame is 160 × 118 with the title bar.
const TitledPanelDrag::Shape shape{28, Rect(8, 8, 12, 12), 16, Size{160, 90}};
const Rect panel(100, 100, 400, 253);  // content 400 × 225 under a 28-point title bar

TEST(TitledPanelDrag, APressPicksTheCloseButtonTheTitleBarOrTheCorner) {
  const struct {
    QPointF local;
    Press expected;
  } cases[] = {
      {{14, 14}, Press::close}, {{5, 5}, Press::close},     // 4 points around the button count
      {{200, 10}, Press::move}, {{395, 248}, Press::resize}, {{383, 236}, Press::none},
      {{200, 150}, Press::none},
  };
  for (const auto& c : cases) {
    TitledPanelDrag drag(shape);
    EXPECT_EQ(drag.press(c.local, c.local + QPointF(100, 100), panel), c.expected) << c.local.x() << "," << c.local.y();
    // A press on the close button is recognised but starts no drag.
    EXPECT_EQ(drag.isDragging(), c.expected == Press::move || c.expected == Press::resize);
  }
}

TEST(TitledPanelDrag, MovesAndResizesFromWhereThePressBegan) {
  // The aspect applies to the content without the title bar. At 16:9 a width of 480 gives 270 + 28
  // = 298. At 4:3 the minimum width of 160 gives 120 + 28 = 148. At 3:1 that width would give a
  // height of only 53, below the minimum of 90, so the height decides: 270 wide and 90 + 28 = 118
  // high.
  const struct {
    const char* what;
    QPointF local;
    QPointF delta;
    std::optional<double> aspect;
    std::optional<Rect> expected;
  } cases[] = {
      {"move", {200, 10}, {-30, 45}, std::nullopt, Rect(70, 145, 400, 253)},
      {"resize", {395, 248}, {40, 20}, std::nullopt, Rect(100, 100, 440, 273)},
      {"never below the minimum", {395, 248}, {-390, -240}, std::nullopt, Rect(100, 100, 160, 118)},
      {"aspect kept by the width", {395, 248}, {80, 0}, 16.0 / 9, Rect(100, 100, 480, 298)},
      {"aspect at the minimum width", {395, 248}, {-300, -300}, 4.0 / 3, Rect(100, 100, 160, 148)},
      {"a wide aspect at the minimum height", {395, 248}, {-300, -300}, 3.0, Rect(100, 100, 270, 118)},
      {"a press elsewhere drags nothing", {200, 150}, {10, 10}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    TitledPanelDrag drag(shape);
    const QPointF start = c.local + QPointF(100, 100);
    drag.press(c.local, start, panel);
    EXPECT_EQ(drag.frameAt(start + c.delta, c.aspect), c.expected) << c.what;
    drag.release();
    EXPECT_EQ(drag.frameAt(start + c.delta, c.aspect), std::nullopt) << c.what;
  }
}

}  // namespace
}  // namespace tarnivox

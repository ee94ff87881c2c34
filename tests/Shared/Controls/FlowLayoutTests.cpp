/*
 * Tests a wrapping layout in two steps: first the plain `arrange` function against points worked
 * out by hand, then a real widget whose chips must land where `arrange` puts them. The second step
 * shows only that the layout and the function agree, so the wrapping rule itself rests on the
 * table of the first.
 */
#include "Shared/Controls/FlowLayout.hpp"

#include <limits>
#include <vector>

#include <QWidget>

#include <gtest/gtest.h>

#include "Shared/Controls/PanelChip.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

// With an infinite width no trailing edge is ever passed, so everything stays on one line.
constexpr double open = std::numeric_limits<double>::infinity();

TEST(FlowLayout, ArrangesLeftToRightAndWrapsOnlyPastTheWidth) {
  // `points` are the top left corners in the order of `sizes`, and `size` is the extent of all
  // lines without a gap after the last.
  struct Case {
    const char* name;
    std::vector<QSizeF> sizes;
    double width;
    std::vector<QPointF> points;
    QSizeF size;
  };
  // With a gap of 8, the third child of the first case would end at 96 + 40 = 136, past 100, so it
  // drops to 24 + 8 = 32 and the height is 32 + 30 = 62. At the boundary, 40 + 8 + 52 = 100 stays
  // and 101 wraps. A child wider than the width is still placed, and the size then exceeds the
  // width.
  const Case cases[] = {
      {"three of 40 in 100", {{40, 24}, {40, 20}, {40, 30}}, 100, {{0, 0}, {48, 0}, {0, 32}}, {88, 62}},
      {"open width: one line", {{40, 24}, {40, 20}, {40, 30}}, open, {{0, 0}, {48, 0}, {96, 0}}, {136, 30}},
      {"wider than the width: alone at the left edge", {{150, 24}, {40, 24}}, 100, {{0, 0}, {0, 32}}, {150, 56}},
      {"wider than the width after another", {{40, 24}, {150, 24}, {40, 24}}, 100, {{0, 0}, {0, 32}, {0, 64}},
       {150, 88}},
      {"trailing edge exactly at the width stays", {{40, 24}, {52, 24}}, 100, {{0, 0}, {48, 0}}, {100, 24}},
      {"one point past the width wraps", {{40, 24}, {53, 24}}, 100, {{0, 0}, {0, 32}}, {53, 56}},
      {"lines share their top; the next starts below the tallest", {{30, 10}, {30, 40}, {30, 20}, {30, 5}}, 70,
       {{0, 0}, {38, 0}, {0, 48}, {38, 48}}, {68, 68}},
      {"no children", {}, 100, {}, {0, 0}},
      {"no children, open width", {}, open, {}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto arrangement = FlowLayout::arrange(c.sizes, c.width, 8);
    EXPECT_EQ(arrangement.points, c.points);
    EXPECT_EQ(arrangement.size, c.size);
  }
}

// Chips in a widget with the layout: every chip at the arrangement's point with its ideal
// size, the height for a width what the arrangement takes, hidden chips left out.
TEST(FlowLayout, PlacesChipsAtTwoWidths) {
  VirtualClock clock;
  testing::ScopedAnimationClock animations(clock);
  QWidget panel;
  auto* layout = new FlowLayout(8, &panel);
  // Holds the visible chips only, so that its indexes match those of the arrangement's points.
  std::vector<PanelChip*> chips;
  for (const char* text : {"1920 × 1080", "2560 × 1440", "1680 × 1050", "1440 × 900", "3840 × 2160",
                           "1280 × 800", "Все режимы"}) {
    auto* chip = new PanelChip(text, chips.empty() ? PanelChip::Kind::selected : PanelChip::Kind::plain);
    layout->addWidget(chip);
    chips.push_back(chip);
    if (chips.size() == 2) {
      // Sits between visible chips, where a reserved place or a doubled gap would shift the chips
      // after it.
      auto* hidden = new PanelChip("Скрыт");
      layout->addWidget(hidden);
      hidden->hide();  // takes no place
    }
  }

  std::vector<QSizeF> sizes;
  for (auto* chip : chips) sizes.emplace_back(chip->sizeHint());
  // The ideal size is that of a single unwrapped line.
  EXPECT_EQ(layout->sizeHint(), FlowLayout::arrange(sizes, open, 8).size.toSize());

  for (const int width : {440, 250}) {
    SCOPED_TRACE(width);
    const auto arrangement = FlowLayout::arrange(sizes, width, 8);
    panel.resize(width, layout->heightForWidth(width));
    testing::renderViews(panel, QStringLiteral("flow-layout-%1").arg(width));
    EXPECT_EQ(panel.height(), int(arrangement.size.height()));
    for (std::size_t i = 0; i < chips.size(); ++i) {
      EXPECT_EQ(chips[i]->geometry(), QRect(arrangement.points[i].toPoint(), chips[i]->sizeHint())) << i;
      // QRect::right() names the last column inside the chip, hence width - 1.
      EXPECT_LE(chips[i]->geometry().right(), width - 1) << i;  // nothing cut at the trailing edge
    }
  }
  // Lines of chips 24 high, 8 apart: more of them at the narrow width, and a wrap at both.
  const auto lines = [&](int width) { return (layout->heightForWidth(width) + 8) / (24 + 8); };
  // n lines take 24n + 8(n - 1), so one more gap makes a multiple of 32: three lines are 88 high,
  // and 96 / 32 = 3. A remainder would mean a chip of another height.
  EXPECT_EQ((layout->heightForWidth(250) + 8) % 32, 0);
  EXPECT_GE(lines(440), 2);
  EXPECT_GT(lines(250), lines(440));
}

}  // namespace
}  // namespace tarnivox

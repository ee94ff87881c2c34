#include <QTest>

#include <gtest/gtest.h>

#include "Shared/Controls/LookTile.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

TEST(LookTile, PaintsTheSceneThroughTheTransformAndRunsItsAction) {
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  int transformed = 0;
  int chosen = 0;
  // A transform that swaps red and blue and lifts green past 1 (extended range, not clamped).
  LookTile tile(QStringLiteral("Сумерки"), false,
                [&](LookTile::Color c) {
                  ++transformed;
                  return LookTile::Color{c[2], c[1] * 2, c[0]};
                },
                [&] { ++chosen; });
  tile.resize(160, tile.heightForWidth(160));
  const QImage image = testing::renderViews(tile, "look-tile");
  transformed = 0;
  QImage once(tile.size(), QImage::Format_ARGB32_Premultiplied);
  tile.render(&once);
  EXPECT_EQ(transformed, 7);  // seven colours per redraw
  const QRectF preview = tile.previewRect();
  EXPECT_DOUBLE_EQ(preview.width(), 160);
  EXPECT_DOUBLE_EQ(preview.height(), 100);
  // The top of the sky is (0.13, 0.27, 0.60) swapped: more red than blue.
  const QColor sky = testing::pixelAt(image, 80, 3);
  EXPECT_GT(sky.red(), sky.blue());
  QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(80, 50));
  EXPECT_EQ(chosen, 1);
  EXPECT_FALSE(tile.isSelected());  // selection is the caller's
  tile.setSelected(true);
  testing::renderViews(tile, "look-tile-selected");
  EXPECT_EQ(tile.accessibleName(), "Сумерки");
}

}  // namespace
}  // namespace tarnivox

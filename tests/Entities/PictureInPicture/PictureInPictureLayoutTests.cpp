#include "Entities/PictureInPicture/PictureInPictureLayout.hpp"

#include <gtest/gtest.h>

namespace tarnivox {
namespace {

TEST(PictureInPictureLayout, DefaultSizeFitsTheScreenFraction) {
  EXPECT_EQ(PictureInPictureLayout::defaultContentSize({1920, 1080}, {1440, 900}, 0.4), (Size{576, 324}));
  EXPECT_EQ(PictureInPictureLayout::defaultContentSize({0, 0}, {1440, 900}, 0.4), (Size{576, 360}));
  EXPECT_EQ(PictureInPictureLayout::defaultContentSize({100, -5}, {1440, 900}, 0.4), (Size{576, 360}));
  // Small content grows to fit; halves round away from zero.
  EXPECT_EQ(PictureInPictureLayout::defaultContentSize({3, 1}, {10, 10}, 0.5), (Size{5, 2}));
}

TEST(PictureInPictureLayout, SnapsToInsetEdges) {
  const Rect screen(0, 0, 1440, 900);
  const struct {
    Rect frame;
    std::optional<Rect> expected;
  } cases[] = {
      {Rect(15, 400, 300, 200), Rect(8, 400, 300, 200)},
      {Rect(1125, 685, 300, 200), Rect(1132, 692, 300, 200)},
      {Rect(500, 400, 300, 200), std::nullopt},
      {Rect(8, 8, 300, 200), std::nullopt},
      // Wider than the inset screen: the left edge wins and the width stays.
      {Rect(20, 400, 1430, 200), Rect(8, 400, 1430, 200)},
      // Exactly at the threshold is out of reach.
      {Rect(28, 400, 300, 200), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PictureInPictureLayout::snapped(c.frame, screen, 20, 8), c.expected);
}

TEST(PictureInPictureLayout, ScreenSmallerThanItsMarginsSnapsNothing) {
  EXPECT_FALSE(PictureInPictureLayout::snapped(Rect(0, 0, 5, 5), Rect(0, 0, 10, 10), 20, 8));
}

}  // namespace
}  // namespace tarnivox

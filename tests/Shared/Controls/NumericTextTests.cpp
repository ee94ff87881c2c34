/*
 * Drives a NumericText with a virtual clock, renders it to images and judges the roll by where the
 * ink lies. Each rolling test first measures the text at rest, then sets a new number, moves the
 * clock 50 ms into the roll and compares the ink's centre with that baseline. A smaller y means
 * the text has moved up. Opacity is judged by the total amount of ink instead.
 */
#include "Shared/Controls/NumericText.hpp"

#include <algorithm>
#include <chrono>

#include <gtest/gtest.h>

#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// The vertical centre of the ink, weighted by how dark it is.
double inkCentre(const QImage& image) {
  double weight = 0;
  double sum = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // A pixel's ink is 200 minus its grey, so black counts 200 and a grey of 200 or lighter
      // counts nothing, which keeps a light background out of the mean. The image must hold some
      // ink, as the total divides the sum.
      const double ink = std::max(0, 200 - qGray(image.pixel(x, y)));
      weight += ink;
      sum += ink * y;
    }
  }
  return sum / weight;
}

TEST(NumericText, RollsUpToAGreaterNumberAndDownToASmallerOne) {
  VirtualClock clock;
  testing::ScopedAnimationClock animations(clock);
  NumericText text;
  text.setText("40 %", 0.4);
  text.resize(80, 20);
  const double still = inkCentre(testing::renderWidget(text, 1));
  text.setText("50 %", 0.5);
  EXPECT_EQ(text.text(), "50 %");
  clock.advance(50ms);
  EXPECT_LT(inkCentre(testing::renderWidget(text, 1)), still - 1);  // everything moves up
  clock.advance(1s);
  EXPECT_NEAR(inkCentre(testing::renderWidget(text, 1)), still, 0.5);
  text.setText("9 %", 0.09);
  clock.advance(50ms);
  EXPECT_GT(inkCentre(testing::renderWidget(text, 1)), still + 1);  // and down for a smaller number
  clock.advance(1s);
  testing::renderViews(text, "numeric-text");
}

TEST(NumericText, ACountdownRollsDownwardsEvenWhenTheNumberGrows) {
  VirtualClock clock;
  testing::ScopedAnimationClock animations(clock);
  NumericText text;
  text.setCountsDown(true);
  text.setText("5", 5);
  text.resize(40, 20);
  const double still = inkCentre(testing::renderWidget(text, 1));
  text.setText("4", 4);
  clock.advance(50ms);
  EXPECT_GT(inkCentre(testing::renderWidget(text, 1)), still + 1);
  clock.advance(1s);
  // 15 is greater than 4, yet with the countdown set the ink must again lie more than one pixel
  // below its rest.
  text.setText("15", 15);
  clock.advance(50ms);
  EXPECT_GT(inkCentre(testing::renderWidget(text, 1)), still + 1);
}

// The text fades as a whole: its ink follows the opacity, none at all at 0.
TEST(NumericText, FadesAsAWholeWithItsOpacity) {
  NumericText text;
  text.setText("75 %", 0.75);
  text.resize(80, 20);
  const auto ink = [&] {
    const QImage image = testing::renderWidget(text, 1);
    double total = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) total += std::max(0, 200 - qGray(image.pixel(x, y)));
    return total;
  };
  const double full = ink();
  // Without ink at full opacity the comparisons below would prove nothing.
  ASSERT_GT(full, 0);
  text.setOpacity(0.5);
  const double half = ink();
  EXPECT_LT(half, full);
  EXPECT_GT(half, 0);
  text.setOpacity(-1);  // at most transparent
  EXPECT_EQ(text.opacity(), 0);
  EXPECT_EQ(ink(), 0);
}

}  // namespace
}  // namespace tarnivox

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
  text.setText("15", 15);
  clock.advance(50ms);
  EXPECT_GT(inkCentre(testing::renderWidget(text, 1)), still + 1);
}

}  // namespace
}  // namespace tarnivox

// The rotation service on an X server of the test's own, read back with xrandr.
#include <gtest/gtest.h>

#include "RandRFixture.hpp"

namespace tarnivox {
namespace {

using testing::RandRFixture;

using RandRRotationTest = RandRFixture;

TEST_F(RandRRotationTest, ACrtcWithoutTurnsCannotRotate) {
  ASSERT_TRUE(enable("DUMMY1", 1280, 720, 1024, 0));
  auto world = open();
  ASSERT_TRUE(world.rotation);
  const auto dummy1 = RandRFixture::idOf(world, "DUMMY1");
  const auto screen = world.repository->read();
  // The mask leaves just the rotation bits, so a reflection the driver may offer does not matter.
  // If it offered a turn as well, the refusals below would prove nothing, so the test stops here.
  ASSERT_EQ(screen->crtc(dummy1)->rotations & RandRRotation::rotations, RandRRotation::rotate0)
      << "the dummy driver offers no rotation";
  EXPECT_FALSE(world.rotation->isSupported(dummy1));
  EXPECT_EQ(world.rotation->rotation(dummy1), 0);
  // 90 and 180 are real quarter turns that this CRTC lacks, while 45 has no RandR bit at all; both
  // kinds are refused with the same error type.
  for (const std::int64_t degrees : {90, 45, 180})
    EXPECT_THROW(world.rotation->setRotation(degrees, dummy1), DisplayRotationError) << degrees;
  // A refused turn must leave the output as it was, place and size included.
  EXPECT_EQ(listed("DUMMY1").rotation, "normal");
  EXPECT_EQ(listed("DUMMY1").geometry, Rect(1024, 0, 1280, 720));
}

TEST(RandRRotationAngles, DegreesAndRandRBitsMatch) {
  for (const std::int64_t degrees : DisplayRotation::all)
    EXPECT_EQ(RandRRotation::degrees(*RandRRotation::bit(degrees)), degrees);
  EXPECT_FALSE(RandRRotation::bit(45));
  EXPECT_EQ(RandRRotation::degrees(RandRRotation::rotate270 | 16), 270);  // a reflection stays apart
}

}  // namespace
}  // namespace tarnivox

/*
 * Checks how VideoFilter turns its fields into frame corners, predicates, JSON and colour cube
 * entries, and which table file names LUTReference accepts. The geometry tests set a field or two
 * and compare corners() for a small frame whose origin lies at the bottom left, with y growing
 * upwards. The JSON tests start from the object a neutral filter writes, change a key and read it
 * back, so that the changed key decides the outcome. Reading is also where extreme stored numbers
 * are brought into range, and the cube is then built from the filter that was read.
 */
#include "Entities/VideoFilter/VideoFilter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace tarnivox {
namespace {

// The margin of 1e-9 absorbs floating-point residue, such as the tiny nonzero cosine a double
// gives for 90 degrees. It is absolute, which suits the frame sizes of at most 100 used here.
void expectNear(Point actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

// The corners are compared exactly, not through expectNear: a neutral filter has to hand back the
// frame's own corners without rounding residue. It also fixes the axes, since the top left of a
// 100 by 50 frame is (0, 50).
TEST(VideoFilter, NeutralFilterIsIdentityWithFrameCorners) {
  const VideoFilter filter;
  EXPECT_TRUE(filter.isIdentity());
  EXPECT_FALSE(filter.hasGeometry());
  EXPECT_FALSE(filter.hasGrade());
  EXPECT_FALSE(filter.hasSharpening());
  const auto c = filter.corners(100, 50);
  EXPECT_EQ(c.topLeft, (Point{0, 50}));
  EXPECT_EQ(c.topRight, (Point{100, 50}));
  EXPECT_EQ(c.bottomLeft, (Point{0, 0}));
  EXPECT_EQ(c.bottomRight, (Point{100, 0}));
}

// A row changes one field of a neutral filter and states all four answers. The last rows show that
// isIdentity() is more than the absence of geometry, grade and sharpening: a table or a white
// level alone ends identity while the other three stay false. A changed lutMix without a table has
// nothing to mix and remains an identity.
TEST(VideoFilter, PredicatesUseTheirTolerances) {
  struct Case {
    const char* name;
    // Lambdas without captures convert to this plain function pointer, which lets a row of the
    // table carry the change it makes.
    void (*change)(VideoFilter&);
    bool geometry, grade, sharpening, identity;
  };
  // Pairs of rows sit on both sides of a tolerance: kelvin 6500.9 still counts as neutral and 6501
  // is a grade; sharpness 0.0049 is ignored and 0.005 counts.
  const Case cases[] = {
      {"zoom 1.0004", [](VideoFilter& f) { f.zoom = 1.0004; }, false, false, false, true},
      {"zoom 1.001", [](VideoFilter& f) { f.zoom = 1.001; }, true, false, false, false},
      {"flip", [](VideoFilter& f) { f.flipsVertically = true; }, true, false, false, false},
      {"kelvin 6500.9", [](VideoFilter& f) { f.kelvin = 6500.9; }, false, false, false, true},
      {"kelvin 6501", [](VideoFilter& f) { f.kelvin = 6501; }, false, true, false, false},
      {"gamma 1.0006", [](VideoFilter& f) { f.gamma = 1.0006; }, false, true, false, false},
      {"liftBlue -0.001", [](VideoFilter& f) { f.liftBlue = -0.001; }, false, true, false, false},
      {"sharpness 0.0049", [](VideoFilter& f) { f.sharpness = 0.0049; }, false, false, false, true},
      {"sharpness 0.005", [](VideoFilter& f) { f.sharpness = 0.005; }, false, false, true, false},
      {"lut only", [](VideoFilter& f) { f.lut = LUTReference{"A.cube", "A"}; }, false, false, false, false},
      {"whiteNits only", [](VideoFilter& f) { f.whiteNits = 200; }, false, false, false, false},
      {"lutMix 0 only", [](VideoFilter& f) { f.lutMix = 0; }, false, false, false, true},
  };
  for (const auto& c : cases) {
    // A new filter for every row keeps the changes from adding up.
    VideoFilter filter;
    c.change(filter);
    EXPECT_EQ(filter.hasGeometry(), c.geometry) << c.name;
    EXPECT_EQ(filter.hasGrade(), c.grade) << c.name;
    EXPECT_EQ(filter.hasSharpening(), c.sharpening) << c.name;
    EXPECT_EQ(filter.isIdentity(), c.identity) << c.name;
  }
}

// The corners keep their names and move: what was the top left of the picture now lands at x =
// 100, with y unchanged.
TEST(VideoFilter, HorizontalFlipSwapsLeftAndRight) {
  VideoFilter filter;
  filter.flipsHorizontally = true;
  const auto c = filter.corners(100, 50);
  expectNear(c.topLeft, {100, 50});
  expectNear(c.topRight, {0, 50});
}

// The sign picks the edge, and the amount is shared between its two ends. With keystoneX 0.2 and
// width 100, each top corner moves in by 0.2 × 100 / 2 = 10, while the bottom edge stays. With
// keystoneY -0.4 and height 50, the left edge loses 0.4 × 50 / 2 = 10 at each end and runs from 10
// to 40.
TEST(VideoFilter, KeystoneNarrowsOneEdge) {
  VideoFilter horizontal;
  horizontal.keystoneX = 0.2;
  auto c = horizontal.corners(100, 50);
  expectNear(c.topLeft, {10, 50});
  expectNear(c.topRight, {90, 50});
  expectNear(c.bottomLeft, {0, 0});
  expectNear(c.bottomRight, {100, 0});

  VideoFilter vertical;
  vertical.keystoneY = -0.4;
  c = vertical.corners(100, 50);
  expectNear(c.topLeft, {0, 40});
  expectNear(c.bottomLeft, {0, 10});
  expectNear(c.topRight, {100, 50});
  expectNear(c.bottomRight, {100, 0});
}

// The frame is square, so a quarter turn about its centre (1, 1) puts every corner exactly where
// its clockwise neighbour was: the top left goes to (2, 2). A turn in the other direction would
// send it to (0, 0).
TEST(VideoFilter, RotationTurnsClockwise) {
  VideoFilter filter;
  filter.rotation = 90;
  const auto c = filter.corners(2, 2);
  expectNear(c.topLeft, {2, 2});
  expectNear(c.topRight, {2, 0});
  expectNear(c.bottomRight, {0, 0});
  expectNear(c.bottomLeft, {0, 2});
}

// The offset is a fraction of the frame: 0.5 × 100 moves the centre from x = 50 to x = 100. Zoom 2
// then makes the half side 100, so x runs from 0 to 200 and y from -50 to 150.
TEST(VideoFilter, ZoomScalesAboutTheOffsetCentre) {
  VideoFilter filter;
  filter.zoom = 2;
  filter.offsetX = 0.5;
  const auto c = filter.corners(100, 100);
  expectNear(c.topLeft, {0, 150});
  expectNear(c.bottomRight, {200, -50});
}

// Unset optionals are omitted rather than written as null, which leaves 23 keys. Setting both lut
// and whiteNits brings the count to 25, as the round trip below expects.
TEST(VideoFilter, JsonOfNeutralFilterHasTwentyThreeKeys) {
  const Json j = VideoFilter().toJson();
  EXPECT_EQ(j.size(), 23u);
  EXPECT_FALSE(j.contains("lut"));
  EXPECT_FALSE(j.contains("whiteNits"));
  EXPECT_EQ(j["kelvin"], 6500);
  EXPECT_EQ(j["flipsHorizontally"], false);
}

TEST(VideoFilter, JsonRoundTripKeepsEveryFieldAndOutOfRangeValues) {
  VideoFilter filter;
  filter.zoom = 0.5;
  filter.contrast = 5;
  filter.flipsVertically = true;
  filter.liftGreen = -0.1;
  filter.lut = LUTReference{"E621E1F8-C36C-495A-93FC-0C247A3E6E5F.cube", "Warm"};
  filter.lutMix = 0.3;
  filter.whiteNits = 120;
  const Json j = filter.toJson();
  EXPECT_EQ(j.size(), 25u);
  // Going through text, not just through the Json object, also covers how the numbers are printed
  // and parsed.
  EXPECT_EQ(VideoFilter::fromJson(json::parse(j.dump())), filter);
}

// A missing required key is an error, not a default, and a number does not pass for a boolean. An
// optional key may be absent or null; both read as unset.
TEST(VideoFilter, DecodingNeedsEveryRequiredKey) {
  Json j = VideoFilter().toJson();
  j.erase("gamma");
  EXPECT_THROW(VideoFilter::fromJson(j), DecodingError);

  j = VideoFilter().toJson();
  j["flipsVertically"] = 0;
  EXPECT_THROW(VideoFilter::fromJson(j), DecodingError);

  j = VideoFilter().toJson();
  j["lut"] = nullptr;
  const auto decoded = VideoFilter::fromJson(j);
  EXPECT_FALSE(decoded.lut);
  EXPECT_FALSE(decoded.whiteNits);
}

TEST(VideoFilter, StoredValuesThatWouldMakeTheCubeUndefinedAreNormalisedWhenRead) {
  // Writes one number under one key of a neutral filter and reads the result from text, as a
  // stored filter would be.
  const auto stored = [](const char* key, double value) {
    Json j = VideoFilter().toJson();
    j[key] = value;
    return VideoFilter::fromJson(json::parse(j.dump()));
  };
  // Negative contrast and gamma fall back to the neutral 1 instead of being cut to 0, whereas huge
  // values are cut to 1e6 with their sign kept. A float ends near 3.4e38, so 1e300 could not be
  // held by the cube's float entries.
  const struct {
    const char* key;
    double stored;
    double VideoFilter::*field;
    double read;
  } cases[] = {
      {"contrast", -1, &VideoFilter::contrast, 1},
      {"gamma", -2, &VideoFilter::gamma, 1},
      {"saturation", 1e300, &VideoFilter::saturation, 1e6},
      {"gainRed", 1e300, &VideoFilter::gainRed, 1e6},
      {"liftBlue", -1e300, &VideoFilter::liftBlue, -1e6},
      {"hue", 1e300, &VideoFilter::hue, 1e6},
      // Values a control does not offer but that stay finite are kept.
      {"contrast", 5, &VideoFilter::contrast, 5},
      {"gamma", 0, &VideoFilter::gamma, 0},
      {"saturation", 40, &VideoFilter::saturation, 40},
  };
  for (const auto& c : cases) {
    const VideoFilter filter = stored(c.key, c.stored);
    EXPECT_EQ(filter.*c.field, c.read) << c.key << " " << c.stored;
    const auto bytes = filter.cube(nullptr, 1, 5);
    // The cube arrives as raw bytes. Copying them into a float vector avoids reading through a
    // cast pointer, which would break the aliasing and alignment rules.
    std::vector<float> entries(bytes.size() / sizeof(float));
    std::memcpy(entries.data(), bytes.data(), bytes.size());
    for (const float v : entries) ASSERT_TRUE(std::isfinite(v)) << c.key << " " << c.stored;
  }

  // A negative white level is dropped: the picture is not dimmed, and no gain below 0 reaches
  // the cube.
  Json j = VideoFilter().toJson();
  j["whiteNits"] = -100;
  const VideoFilter dimmed = VideoFilter::fromJson(j);
  EXPECT_FALSE(dimmed.whiteNits);
  EXPECT_EQ(dimmed.whiteGain(200), 1.0f);
  // A valid level dims in proportion: 100 against the 200 passed in gives a gain of 0.5.
  j["whiteNits"] = 100;
  EXPECT_EQ(VideoFilter::fromJson(j).whiteGain(200), 0.5f);
}

// A valid name is an upper-case UUID followed by .cube and nothing else. The whole string has to
// match, so a directory in front of an otherwise good name makes it invalid.
TEST(LUTReference, OnlyImportedFileNamesAreAccepted) {
  const struct {
    const char* file;
    bool valid;
  } cases[] = {
      {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F.cube", true},
      {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f.cube", false},
      {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", false},
      {"../E621E1F8-C36C-495A-93FC-0C247A3E6E5F.cube", false},
      {"x/E621E1F8-C36C-495A-93FC-0C247A3E6E5F.cube", false},
      {"..", false},
      {".", false},
      {".cube", false},
      {"/etc/passwd", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LUTReference::isValidFileName(c.file), c.valid) << c.file;
    const Json j{{"file", c.file}, {"name", "N"}};
    // The predicate and the JSON reader have to agree: a name refused by isValidFileName must not
    // enter through fromJson either.
    if (c.valid) {
      EXPECT_EQ(LUTReference::fromJson(j).file, c.file);
    } else {
      EXPECT_THROW(LUTReference::fromJson(j), DecodingError) << c.file;
    }
  }
  // A good file name is not enough; the display name is required as well.
  EXPECT_THROW(LUTReference::fromJson(Json{{"file", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F.cube"}}), DecodingError);
}

// A bad table reference fails the whole filter. It is not treated like a null lut, which reads as
// no table.
TEST(LUTReference, FilterWithAPathInItsTableIsRefused) {
  Json j = VideoFilter().toJson();
  j["lut"] = Json{{"file", "../../secret.cube"}, {"name", "x"}};
  EXPECT_THROW(VideoFilter::fromJson(j), DecodingError);
}

}  // namespace
}  // namespace tarnivox

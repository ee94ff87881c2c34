#include <gtest/gtest.h>

#include <numeric>

#include "EDIDFixture.hpp"
#include "Entities/Display/EDID.hpp"
#include "Entities/Display/EDIDPatch.hpp"

namespace tarnivox {
namespace {

using ByteList = std::vector<std::uint8_t>;
using Failure = EDIDPatch::Failure;

std::optional<Failure> failureOf(const EDIDPatch& patch, const ByteList& bytes) {
  try {
    patch.apply(bytes);
  } catch (const EDIDPatch::Error& error) {
    return error.failure();
  }
  return std::nullopt;
}

bool checksumsHold(const ByteList& bytes) {
  for (std::size_t b = 0; b < bytes.size(); b += 128)
    if (std::accumulate(bytes.begin() + b, bytes.begin() + b + 128, 0u) % 256 != 0) return false;
  return true;
}

void mendChecksums(ByteList& bytes) {
  for (std::size_t b = 0; b + 128 <= bytes.size(); b += 128) {
    const unsigned sum = std::accumulate(bytes.begin() + b, bytes.begin() + b + 127, 0u);
    bytes[b + 127] = static_cast<std::uint8_t>((256 - sum % 256) % 256);
  }
}

ByteList fixture(const std::string& stem) { return testing::edidFixture(stem).bytes; }

// The 1.4 DisplayPort base block of a real monitor, without its extension: four descriptor
// slots in use (timing, serial, name, range limits), no dummy descriptor.
ByteList fullBaseBlock() {
  auto bytes = fixture("Digital_Dell_DELA057_DCCAB94A5DEE");
  bytes.resize(128);
  bytes[126] = 0;
  mendChecksums(bytes);
  return bytes;
}

// A base block whose slot 72 is a dummy descriptor (tag 0x10), so one timing fits there.
ByteList baseWithDummy() {
  auto bytes = fullBaseBlock();
  std::fill(bytes.begin() + 72, bytes.begin() + 90, 0);
  bytes[72 + 3] = 0x10;
  mendChecksums(bytes);
  return bytes;
}

ByteList slot(const ByteList& bytes, std::size_t offset) { return {bytes.begin() + offset, bytes.begin() + offset + 18}; }

TEST(EDIDPatch, RefusesWhatIsNoEDID) {
  EXPECT_EQ(failureOf(EDIDPatch{}, {}), Failure::invalidEDID);
  auto base = fullBaseBlock();
  auto longer = base;
  longer.push_back(0);
  EXPECT_EQ(failureOf(EDIDPatch{}, longer), Failure::invalidEDID);
  auto broken = base;
  broken[127] ^= 1;
  EXPECT_EQ(failureOf(EDIDPatch{}, broken), Failure::invalidEDID);
  EXPECT_EQ(EDIDPatch{}.apply(base), base);
  EXPECT_TRUE(EDIDPatch{}.isEmpty());
  EXPECT_FALSE(EDIDPatch{.forceRGB = true}.isEmpty());
}

TEST(EDIDPatch, MonitorName) {
  const auto base = fullBaseBlock();  // its name descriptor is slot 90
  const auto thirteen = EDIDPatch{.name = "ABCDEFGHIJKLM"}.apply(base);
  EXPECT_EQ(slot(thirteen, 90), (ByteList{0, 0, 0, 0xFC, 0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M'}));
  const auto shorter = EDIDPatch{.name = "My Dell"}.apply(base);
  EXPECT_EQ(slot(shorter, 90), (ByteList{0, 0, 0, 0xFC, 0, 'M', 'y', ' ', 'D', 'e', 'l', 'l', 0x0A, ' ', ' ', ' ', ' ', ' '}));
  EXPECT_EQ(EDID::parse(shorter)->name, "My Dell");
  EXPECT_TRUE(checksumsHold(shorter));

  // Without a name descriptor the name goes into a dummy descriptor.
  auto dummy = baseWithDummy();
  std::fill(dummy.begin() + 90, dummy.begin() + 108, 0);
  dummy[90 + 3] = 0xFE;
  mendChecksums(dummy);
  EXPECT_EQ(EDID::parse(EDIDPatch{.name = "X"}.apply(dummy))->name, "X");
  EXPECT_EQ(slot(EDIDPatch{.name = "X"}.apply(dummy), 72)[3], 0xFC);

  for (const std::string bad : {"", "ABCDEFGHIJKLMN", "Caf\xC3\xA9", "Tab\tname"})
    EXPECT_EQ(failureOf(EDIDPatch{.name = bad}, base), Failure::badName) << bad;
  auto noNameSlot = base;
  noNameSlot[90 + 3] = 0xFE;
  mendChecksums(noNameSlot);
  EXPECT_EQ(failureOf(EDIDPatch{.name = "X"}, noNameSlot), Failure::noRoom);
}

TEST(EDIDPatch, PhysicalSize) {
  const auto dell = fixture("Digital_Dell_DELA057_DCCAB94A5DEE");
  const auto patched = EDIDPatch{.size = EDIDPatch::Size{70, 40}}.apply(dell);
  EXPECT_EQ(patched[21], 70);
  EXPECT_EQ(patched[22], 40);
  // Every detailed timing, in the base block and in the CTA block, gets 700 × 400 mm.
  const std::size_t timings[] = {54, 128 + 0x1D, 128 + 0x1D + 18, 128 + 0x1D + 36, 128 + 0x1D + 54};
  for (const auto t : timings) {
    EXPECT_EQ(patched[t + 12], 700 & 0xFF) << t;
    EXPECT_EQ(patched[t + 13], 400 & 0xFF) << t;
    EXPECT_EQ(patched[t + 14], (700 >> 8) << 4 | (400 >> 8)) << t;
  }
  EXPECT_TRUE(checksumsHold(patched));
  for (const auto bad : {EDIDPatch::Size{0, 10}, EDIDPatch::Size{10, 256}, EDIDPatch::Size{-1, 10}})
    EXPECT_EQ(failureOf(EDIDPatch{.size = bad}, dell), Failure::badSize);
}

TEST(EDIDPatch, ReducedBlankingTimings) {
  struct Case {
    EDIDPatch::Timing timing;
    std::optional<unsigned> clock;  // 10 kHz units
    unsigned vBlank;
    unsigned vSync;
    std::optional<Failure> failure;
  };
  const Case cases[] = {
      {{1920, 1080, 60}, 13850, 31, 5, {}},
      {{2560, 1440, 60}, 24150, 41, 5, {}},
      {{3840, 2160, 60}, 53325, 62, 5, {}},
      {{1280, 1024, 60}, {}, 0, 7, {}},
      {{640, 480, 60}, {}, 14, 4, {}},
      {{1920, 1200, 60}, {}, 0, 6, {}},
      {{1000, 700, 60}, {}, 0, 10, {}},
      {{3840, 2160, 120}, {}, 0, 0, Failure::clockTooHigh},
      {{5120, 2880, 60}, {}, 0, 0, Failure::badTiming},
      {{319, 480, 60}, {}, 0, 0, Failure::badTiming},
      {{640, 480, 23}, {}, 0, 0, Failure::badTiming},
      {{640, 480, 481}, {}, 0, 0, Failure::badTiming},
  };
  const auto base = baseWithDummy();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.timing.width) + "x" + std::to_string(c.timing.height) + "@" +
                 std::to_string(c.timing.refreshRate));
    const EDIDPatch patch{.extraTimings = {c.timing}};
    if (c.failure) {
      EXPECT_EQ(failureOf(patch, base), c.failure);
      continue;
    }
    const auto d = slot(patch.apply(base), 72);
    if (c.clock) { EXPECT_EQ(d[0] | d[1] << 8, *c.clock); }
    if (c.vBlank) { EXPECT_EQ(d[6] | (d[7] & 0x0F) << 8, c.vBlank); }
    EXPECT_EQ(d[10], 0x30 + c.vSync);
    const auto read = EDID::timing(d);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, c.timing.width);
    EXPECT_EQ(read->height, c.timing.height);
    EXPECT_NEAR(read->refreshRate, static_cast<double>(c.timing.refreshRate), 1.0);  // the clock is rounded down to 0.25 MHz
  }
  const auto d = slot(EDIDPatch{.extraTimings = {{1920, 1080, 60}}}.apply(base), 72);
  // Horizontal: 160 blanking (2080 total), front porch 48, sync 32; image size from 60 × 34 cm.
  EXPECT_EQ(d, (ByteList{0x1A, 0x36, 0x80, 0xA0, 0x70, 0x38, 0x1F, 0x40, 48, 32, 0x35, 0, 0x58, 0x54, 0x21, 0, 0, 0x1A}));
}

TEST(EDIDPatch, ExtraTimingOnAFullBaseBlockAddsACTABlock) {
  const auto base = fullBaseBlock();
  const auto patched = EDIDPatch{.extraTimings = {{1920, 1080, 60}}}.apply(base);
  ASSERT_EQ(patched.size(), 256u);
  EXPECT_EQ(patched[126], 1);
  EXPECT_EQ(ByteList(patched.begin() + 128, patched.begin() + 132), (ByteList{0x02, 0x03, 0x04, 0x00}));
  EXPECT_TRUE(checksumsHold(patched));
  const auto added = EDID::timing(slot(patched, 132));
  ASSERT_TRUE(added);
  EXPECT_EQ(added->width, 1920);
  EXPECT_EQ(ByteList(patched.begin(), patched.begin() + 126), ByteList(base.begin(), base.begin() + 126));
  EXPECT_TRUE(std::all_of(patched.begin() + 150, patched.begin() + 255, [](auto b) { return b == 0; }));

  // A second timing goes into the same CTA block, after the first.
  const auto two = EDIDPatch{.extraTimings = {{1920, 1080, 60}, {1280, 720, 60}}}.apply(base);
  ASSERT_EQ(two.size(), 256u);
  EXPECT_EQ(EDID::timing(slot(two, 150))->width, 1280);
  EXPECT_TRUE(checksumsHold(two));
}

TEST(EDIDPatch, NoRoomBehindANonCTAExtension) {
  const auto panel = fixture("Digital_LG-Display_LGD0719_9E47BEDD6546");  // DisplayID extension
  ASSERT_EQ(panel.size(), 256u);
  auto full = panel;
  for (const std::size_t s : {90, 108}) full[s + 3] = 0xFE;  // no dummy descriptor either
  mendChecksums(full);
  EXPECT_EQ(failureOf(EDIDPatch{.extraTimings = {{1920, 1080, 60}}}, full), Failure::noRoom);
}

TEST(EDIDPatch, CTATimingOffsetInsideTheHeaderIsNoRoom) {
  // A CTA block claiming its timings start at byte 2 has no room a reader would look at.
  auto bytes = fullBaseBlock();
  bytes[126] = 1;
  bytes.resize(256, 0);
  bytes[128] = 0x02, bytes[129] = 0x03, bytes[130] = 0x02;
  mendChecksums(bytes);
  EXPECT_EQ(failureOf(EDIDPatch{.extraTimings = {{1920, 1080, 60}}}, bytes), Failure::noRoom);
  // With no timings and no data blocks (offset 0), the timing goes right after the header.
  bytes[130] = 0x00;
  mendChecksums(bytes);
  const auto patched = EDIDPatch{.extraTimings = {{1920, 1080, 60}}}.apply(bytes);
  EXPECT_EQ(patched[130], 4);
  EXPECT_EQ(EDID::timing(slot(patched, 132))->width, 1920);
}

TEST(EDIDPatch, NativeTiming) {
  const auto dell = fixture("Digital_Dell_DELA057_DCCAB94A5DEE");
  // 1920×1080@60 is the CTA block's first timing (at 128 + 0x1D): the two swap.
  const std::size_t cta = 128 + 0x1D;
  const auto swapped = EDIDPatch{.extraTimings = {{1920, 1080, 60}}, .native = EDIDPatch::Timing{1920, 1080, 60}}.apply(dell);
  EXPECT_EQ(slot(swapped, 54), slot(dell, cta));
  EXPECT_EQ(slot(swapped, cta), slot(dell, 54));
  EXPECT_EQ(swapped[24] & 0x02, 0x02);
  EXPECT_EQ(swapped.size(), dell.size());  // listed again as extra, written once
  EXPECT_EQ(slot(swapped, cta + 72), slot(dell, cta + 72));  // the free slot after the timings stays free
  EXPECT_TRUE(checksumsHold(swapped));

  // A new native timing: the old preferred one moves to a free slot.
  const auto base = baseWithDummy();
  const auto fresh = EDIDPatch{.native = EDIDPatch::Timing{2048, 1152, 60}}.apply(base);
  EXPECT_EQ(EDID::parse(fresh)->preferred->width, 2048);
  EXPECT_EQ(slot(fresh, 72), slot(base, 54));
  EXPECT_EQ(fresh[24] & 0x02, 0x02);

  auto noTiming = base;
  std::fill(noTiming.begin() + 54, noTiming.begin() + 72, 0);
  noTiming[54 + 3] = 0xFE;
  mendChecksums(noTiming);
  EXPECT_EQ(failureOf(EDIDPatch{.native = EDIDPatch::Timing{1920, 1080, 60}}, noTiming), Failure::noRoom);
  EXPECT_EQ(failureOf(EDIDPatch{.native = EDIDPatch::Timing{5120, 2880, 60}}, base), Failure::badTiming);
}

// A 1.3 digital block with a CTA block holding a video block, the two YCbCr 4:2:0 blocks
// (extended tags 14 and 15), a colorimetry block and one detailed timing.
ByteList ycbcrEDID() {
  auto bytes = fixture("Digital_Dell_DELD0DA_2024EED6F17C");
  bytes.resize(128);
  bytes[126] = 1;
  const ByteList dataBlocks = {0x42, 0x10, 0x04,        // video: VIC 16, 4
                               0xE2, 0x0E, 0x61,        // YCbCr 4:2:0 video: VIC 97
                               0xE2, 0x0F, 0x01,        // YCbCr 4:2:0 capability map
                               0xE3, 0x05, 0xC0, 0x00}; // colorimetry
  ByteList cta = {0x02, 0x03, static_cast<std::uint8_t>(4 + dataBlocks.size()), 0xF1};
  cta.insert(cta.end(), dataBlocks.begin(), dataBlocks.end());
  cta.insert(cta.end(), bytes.begin() + 54, bytes.begin() + 72);  // the base block's timing
  cta.resize(128, 0);
  bytes.insert(bytes.end(), cta.begin(), cta.end());
  mendChecksums(bytes);
  return bytes;
}

TEST(EDIDPatch, RGBOnlyOutput) {
  const auto input = ycbcrEDID();
  const auto rgb = EDIDPatch{.forceRGB = true}.apply(input);
  EXPECT_EQ(rgb[24], input[24]);  // a 1.3 block has no colour-encoding bits to clear
  EXPECT_EQ(rgb[131], 0xC1);      // YCbCr 4:4:4 and 4:2:2 withdrawn
  EXPECT_EQ(rgb[130], 4 + 7);     // two 3-byte blocks gone
  EXPECT_EQ(ByteList(rgb.begin() + 132, rgb.begin() + 139), (ByteList{0x42, 0x10, 0x04, 0xE3, 0x05, 0xC0, 0x00}));
  EXPECT_EQ(slot(rgb, 139), slot(input, 54));  // the timing moved 6 bytes towards the start
  EXPECT_TRUE(std::all_of(rgb.begin() + 157, rgb.begin() + 255, [](auto b) { return b == 0; }));
  EXPECT_TRUE(checksumsHold(rgb));
  EXPECT_EQ(EDIDPatch{.forceRGB = true}.apply(rgb), rgb);  // nothing left to withdraw

  // A 1.4 digital block loses its YCbCr encodings in byte 24 too.
  const auto dell = fixture("Digital_Dell_DELA057_DCCAB94A5DEE");
  const auto dellRGB = EDIDPatch{.forceRGB = true}.apply(dell);
  EXPECT_EQ(dellRGB[24], dell[24] & 0xE7);
  EXPECT_EQ(dellRGB[131], dell[131] & 0xCF);
}

TEST(EDIDPatch, AdvertisesYCbCr) {
  EXPECT_TRUE(EDIDPatch::advertisesYCbCr(fixture("Digital_Dell_DELA057_DCCAB94A5DEE")));
  EXPECT_TRUE(EDIDPatch::advertisesYCbCr(ycbcrEDID()));
  EXPECT_FALSE(EDIDPatch::advertisesYCbCr(fixture("Analog_Dell_DELF05E_B72708791E24")));
  EXPECT_FALSE(EDIDPatch::advertisesYCbCr(ByteList(100, 0)));
  EXPECT_FALSE(EDIDPatch::advertisesYCbCr(EDIDPatch{.forceRGB = true}.apply(ycbcrEDID())));

  // An RGB-only EDID whose extension checksum is wrong: RGB-only output would only mend the
  // checksum, which is not a YCbCr capability.
  auto rgbOnly = EDIDPatch{.forceRGB = true}.apply(ycbcrEDID());
  rgbOnly[255] ^= 0x01;
  EXPECT_FALSE(EDIDPatch::advertisesYCbCr(rgbOnly));
}

TEST(EDIDPatch, JSON) {
  const EDIDPatch full{.name = "Desk",
                       .size = EDIDPatch::Size{60, 34},
                       .forceRGB = true,
                       .extraTimings = {{1920, 1080, 60}, {1280, 720, 50}},
                       .native = EDIDPatch::Timing{2560, 1440, 60}};
  EXPECT_EQ(EDIDPatch::fromJson(full.toJson()), full);
  const auto minimal = EDIDPatch{}.toJson();
  EXPECT_EQ(minimal, Json::parse(R"({"forceRGB": false, "extraTimings": []})"));
  EXPECT_EQ(full.toJson()["size"], Json::parse(R"({"widthCM": 60, "heightCM": 34})"));
  EXPECT_EQ(full.toJson()["native"], Json::parse(R"({"width": 2560, "height": 1440, "refreshRate": 60})"));
  EXPECT_THROW(EDIDPatch::fromJson(Json::parse(R"({"extraTimings": []})")), DecodingError);
  EXPECT_THROW(EDIDPatch::fromJson(Json::parse(R"({"forceRGB": true})")), DecodingError);
  EXPECT_THROW(EDIDPatch::fromJson(Json::parse(R"({"forceRGB": true, "extraTimings": [{"width": 1}]})")), DecodingError);
  EXPECT_EQ(EDIDPatch::fromJson(Json::parse(R"({"forceRGB": true, "extraTimings": [], "name": null, "x": 1})")),
            EDIDPatch{.forceRGB = true});
}

}  // namespace
}  // namespace tarnivox

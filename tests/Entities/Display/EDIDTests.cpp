/*
 * Checks how EDID::parse turns raw monitor bytes into fields and how DisplayHardwareInfo merges
 * those fields with values given beside them. One test compares parsed results with the text
 * edid-decode gave for stored dumps; the tests on chosen bytes start from the 128-byte block of
 * baseBlock and change bytes or descriptor slots. A changed block must pass through mendChecksum,
 * directly or by way of putText, before it can parse, because a block whose sum is off is refused.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EDIDFixture.hpp"
#include "Entities/Display/DisplayHardwareInfo.hpp"
#include "Entities/Display/EDID.hpp"

namespace tarnivox {
namespace {

using ByteList = std::vector<std::uint8_t>;

// Sets byte 127 so that all 128 bytes add up to a multiple of 256. If the first 127 sum to 300,
// the remainder is 44 and the byte becomes 212; a remainder of 0 gives 256, which the outer % 256
// turns into 0. The block must hold at least 128 bytes.
void mendChecksum(ByteList& block) {
  unsigned sum = 0;
  for (int i = 0; i < 127; ++i) sum += block[i];
  block[127] = static_cast<std::uint8_t>((256 - sum % 256) % 256);
}

// A minimal valid 1.4 base block: DEL, product 0x1234, serial 0, week 10 of 2020, digital
// DisplayPort, 60×34 cm, a 1920×1080@60 timing in slot 54 and three dummy descriptors.
ByteList baseBlock() {
  ByteList b(128, 0);
  const std::uint8_t header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::copy(std::begin(header), std::end(header), b.begin());
  // The vendor is three five-bit letters with A = 1, high byte first: 0x10AC holds 4, 5 and 12,
  // which is DEL. The product code is low byte first.
  b[8] = 0x10, b[9] = 0xAC, b[10] = 0x34, b[11] = 0x12;
  // The year is an offset from 1990, so 30 means 2020. In 0xA5 the top bit says digital and the
  // low four bits, 5, say DisplayPort.
  b[16] = 10, b[17] = 30, b[18] = 1, b[19] = 4, b[20] = 0xA5, b[21] = 60, b[22] = 34;
  // The clock comes low byte first in steps of 10 kHz: 0x3A02 is 14850, or 148.5 MHz. The high
  // bits of the sizes sit in shared bytes: 0x80 with the 7 of 0x71 gives 0x780 = 1920, and 0x38
  // with the 4 of 0x40 gives 0x438 = 1080.
  const std::uint8_t timing[18] = {0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58, 0x2C, 0x45, 0x00};
  std::copy(std::begin(timing), std::end(timing), b.begin() + 54);
  // The zero clock in a slot's first two bytes marks a descriptor instead of a timing; its tag is
  // at offset 3.
  for (const int slot : {72, 90, 108}) b[slot + 3] = 0x10;
  mendChecksum(b);
  return b;
}

// Text takes the 13 bytes from offset 5, padded with spaces, so it may be at most 13 bytes long. A
// longer one would run into the next slot or, from slot 108, into the bytes after the descriptors.
void putText(ByteList& b, int slot, std::uint8_t tag, const std::string& text) {
  std::fill(b.begin() + slot, b.begin() + slot + 18, 0);
  b[slot + 3] = tag;
  std::fill(b.begin() + slot + 5, b.begin() + slot + 18, 0x20);
  std::copy(text.begin(), text.end(), b.begin() + slot + 5);
  mendChecksum(b);
}

TEST(EDID, MatchesEdidDecodeOnRealMonitors) {
  const auto fixtures = testing::allEDIDFixtures();
  // Without a minimum, an empty fixture list would pass with nothing compared.
  ASSERT_GE(fixtures.size(), 10u);
  for (const auto& f : fixtures) {
    SCOPED_TRACE(f.file);
    const auto edid = EDID::parse(f.bytes);
    ASSERT_TRUE(edid);
    // A string never equals an empty optional, so a line absent from the report fails here instead
    // of being skipped.
    EXPECT_EQ(edid->manufacturerID, testing::reported(f, R"(Manufacturer: (\w+))"));
    EXPECT_EQ(std::to_string(edid->productCode), testing::reported(f, R"(\n\s+Model: (\d+))"));
    // The line break and blanks in the pattern tie it to a line that begins with this label, which
    // keeps out longer labels ending in the same words.
    if (const auto serial = testing::reported(f, R"(\n\s+Serial Number: (\d+))")) {
      EXPECT_EQ(std::to_string(edid->serialNumber), *serial);
    }
    if (const auto week = testing::reported(f, R"(Made in: week (\d+) of)")) {
      // A missing week becomes "-1", which the digits of the pattern can't equal.
      EXPECT_EQ(std::to_string(edid->week.value_or(-1)), *week);
      EXPECT_EQ(std::to_string(edid->year), testing::reported(f, R"(Made in: week \d+ of (\d+))"));
    } else {
      EXPECT_FALSE(edid->week);
      const auto year = testing::reported(f, R"((?:Made in|Model year): (\d+))");
      EXPECT_EQ(std::to_string(edid->year), year);
    }
    EXPECT_EQ(edid->version, testing::reported(f, R"(Version & Revision: (\d\.\d))"));
    const auto width = testing::reported(f, R"(Maximum image size: (\d+) cm)");
    // Both must be present or both absent; stopping here keeps the lines below from dereferencing
    // an empty size.
    ASSERT_EQ(edid->sizeCM.has_value(), width.has_value());
    if (width) {
      EXPECT_EQ(std::to_string(edid->sizeCM->width), *width);
      EXPECT_EQ(std::to_string(edid->sizeCM->height), testing::reported(f, R"(Maximum image size: \d+ cm x (\d+) cm)"));
    }
    // Names keep edid-decode's text less the white space trimmed at both ends; an empty
    // name is no name.
    auto name = testing::reported(f, R"(Display Product Name: '(.*)')");
    if (name) {
      // For a name of spaces only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
      // whole text is erased.
      name->erase(name->find_last_not_of(' ') + 1);
      if (name->empty()) name.reset();
    }
    EXPECT_EQ(edid->name, name);
    auto serialText = testing::reported(f, R"(Display Product Serial Number: '(.*)')");
    if (serialText) {
      serialText->erase(0, serialText->find_first_not_of(' '));
      EXPECT_EQ(edid->serialText, serialText);
    }
    const auto dtd = testing::reported(f, R"(DTD 1:\s+(\d+x\d+i? +[\d.]+) Hz)");
    ASSERT_EQ(edid->preferred.has_value(), dtd.has_value());
    if (dtd) {
      // The match keeps iterators into *dtd, so that string has to outlive it.
      std::smatch m;
      ASSERT_TRUE(std::regex_match(*dtd, m, std::regex(R"((\d+)x(\d+)(i?) +([\d.]+))")));
      EXPECT_EQ(edid->preferred->width, std::stoll(m[1]));
      // The interlace flag is not read: an interlaced timing gives its field's lines, and
      // the field's extra half line is not counted in its rate.
      const bool interlaced = m[3] == "i";
      EXPECT_EQ(edid->preferred->height, std::stoll(m[2]) / (interlaced ? 2 : 1));
      // With 1080i, counting 562 lines a field instead of 562.5 turns 60 Hz into about 60.05,
      // hence the wider tolerance.
      EXPECT_NEAR(edid->preferred->refreshRate, std::stod(m[4]), interlaced ? 0.1 : 1e-5);
    }
    const bool displayPort = f.text.find("DisplayPort interface") != std::string::npos;
    EXPECT_EQ(edid->interface == EDID::Interface::displayPort, displayPort);
    EXPECT_EQ(edid->interface == EDID::Interface::analog, f.text.find("Analog display") != std::string::npos);
  }
}

TEST(EDID, RefusesWhatIsNoBaseBlock) {
  const auto block = baseBlock();
  ASSERT_TRUE(EDID::parse(block));
  EXPECT_FALSE(EDID::parse(ByteList(block.begin(), block.end() - 1)));
  EXPECT_FALSE(EDID::parse(ByteList{}));
  for (const std::size_t i : {0, 3, 8, 20, 60, 126, 127}) {
    auto changed = block;
    // One flipped low bit moves the sum by one, so the checksum can't hold; bytes 0 and 3 break
    // the fixed header as well.
    changed[i] ^= 0x01;
    EXPECT_FALSE(EDID::parse(changed)) << i;
  }
  auto twoBlocks = block;
  twoBlocks.resize(256, 0x5A);  // a second block with a wrong checksum is not looked at
  EXPECT_EQ(EDID::parse(twoBlocks)->productCode, 0x1234);
}

TEST(EDID, HeaderFields) {
  auto b = baseBlock();
  const auto edid = EDID::parse(b);
  EXPECT_EQ(edid->manufacturerID, "DEL");
  EXPECT_EQ(edid->productCode, 0x1234);
  EXPECT_EQ(edid->serialNumber, 0u);
  EXPECT_EQ(edid->week, 10);
  EXPECT_EQ(edid->year, 2020);
  EXPECT_EQ(edid->version, "1.4");
  EXPECT_EQ(edid->interface, EDID::Interface::displayPort);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(edid->sizeCM, (EDID::Size{60, 34}));
  ASSERT_TRUE(edid->preferred);
  EXPECT_EQ(edid->preferred->refreshRate, 60.0);  // 148.5 MHz / (2200 × 1125) exactly

  struct Case {
    std::size_t index;
    std::uint8_t value;
    std::function<void(const EDID&)> check;
  };
  // Week 0 and 255 both mean no week. With the top bit of byte 20 clear the input is analog
  // whatever the low bits say. Vendor byte 0x00 leaves the first letter value at 0, one before A,
  // which reads as "@".
  const Case cases[] = {
      {16, 0, [](const EDID& e) { EXPECT_FALSE(e.week); }},
      {16, 255, [](const EDID& e) { EXPECT_FALSE(e.week); }},
      {16, 54, [](const EDID& e) { EXPECT_EQ(e.week, 54); }},
      {17, 0, [](const EDID& e) { EXPECT_EQ(e.year, 1990); }},
      {19, 3, [](const EDID& e) {
         EXPECT_EQ(e.version, "1.3");
         EXPECT_FALSE(e.interface);  // digital interface kinds only from 1.4 on
       }},
      {20, 0x0F, [](const EDID& e) { EXPECT_EQ(e.interface, EDID::Interface::analog); }},
      {20, 0x80, [](const EDID& e) { EXPECT_FALSE(e.interface); }},
      {20, 0x81, [](const EDID& e) { EXPECT_EQ(e.interface, EDID::Interface::dvi); }},
      {20, 0x83, [](const EDID& e) { EXPECT_EQ(e.interface, EDID::Interface::hdmi); }},
      {20, 0x84, [](const EDID& e) { EXPECT_EQ(e.interface, EDID::Interface::other); }},
      {20, 0x8F, [](const EDID& e) { EXPECT_EQ(e.interface, EDID::Interface::other); }},
      {21, 0, [](const EDID& e) { EXPECT_FALSE(e.sizeCM); }},
      {8, 0x00, [](const EDID& e) { EXPECT_EQ(e.manufacturerID, std::string("@") + "EL"); }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps changes from piling up.
    auto changed = b;
    changed[c.index] = c.value;
    mendChecksum(changed);
    const auto parsed = EDID::parse(changed);
    ASSERT_TRUE(parsed) << c.index;
    c.check(*parsed);
  }
  // Needs two changed bytes, which the table can't express: analog is recognised in 1.3 too,
  // unlike the digital kinds.
  auto old = b;
  old[19] = 3;
  old[20] = 0x0F;
  mendChecksum(old);
  EXPECT_EQ(EDID::parse(old)->interface, EDID::Interface::analog);
}

TEST(EDID, Descriptors) {
  auto b = baseBlock();
  putText(b, 72, 0xFC, "Word\n");
  putText(b, 90, 0xFF, "\tSN 42 \t");
  auto edid = EDID::parse(b);
  EXPECT_EQ(edid->name, "Word");
  EXPECT_EQ(edid->serialText, "SN 42");

  putText(b, 108, 0xFC, "Later");  // a later name replaces an earlier one
  EXPECT_EQ(EDID::parse(b)->name, "Later");
  putText(b, 108, 0xFC, "");  // all spaces: changes nothing
  EXPECT_EQ(EDID::parse(b)->name, "Word");
  // Slot 108 is still blank from above, so now no slot holds a name.
  putText(b, 72, 0xFC, "");
  EXPECT_FALSE(EDID::parse(b)->name);
  // 0xC3 needs a continuation byte and 0x28 is none, so only 0xC3 becomes U+FFFD and the "("
  // stays.
  putText(b, 72, 0xFC, "\xC3\x28" "x");  // invalid UTF-8 is replaced, not refused
  EXPECT_EQ(EDID::parse(b)->name, "\xEF\xBF\xBD(x");

  // The first timing wins, in whichever slot it is.
  auto moved = baseBlock();
  std::swap_ranges(moved.begin() + 54, moved.begin() + 72, moved.begin() + 72);
  mendChecksum(moved);
  const auto fromSecond = EDID::parse(moved);
  ASSERT_TRUE(fromSecond->preferred);
  EXPECT_EQ(fromSecond->preferred->width, 1920);
  EXPECT_EQ(fromSecond->preferred->height, 1080);
}

TEST(EDID, DetailedTiming) {
  const auto block = baseBlock();
  const std::span<const std::uint8_t> slot(block.data() + 54, 18);
  EXPECT_FALSE(EDID::timing(slot.first(17)));
  EXPECT_FALSE(EDID::timing(std::span(block.data() + 72, 18)));  // clock 0: a display descriptor
  // Clock 1 makes this a timing, but its totals are 0 × 0; the rate must come out as 0 and not
  // from a division by zero.
  const ByteList zeroTotals = {0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(EDID::timing(zeroTotals), (EDID::Timing{0, 0, 0.0}));
}

TEST(EDID, VendorNamesAndHex) {
  EXPECT_EQ(EDID::vendorName("DEL"), "Dell");
  EXPECT_EQ(EDID::vendorName("SDC"), "Samsung Display");
  EXPECT_EQ(EDID::vendorName("MSI"), "MSI");
  EXPECT_EQ(EDID::vendorName("del"), std::nullopt);
  EXPECT_EQ(EDID::vendorName("XYZ"), std::nullopt);

  ByteList seventeen(17);
  // Seventeen bytes are one more than a row of 16, and the last is 16 × 15 = 240, or f0.
  for (std::size_t i = 0; i < seventeen.size(); ++i) seventeen[i] = static_cast<std::uint8_t>(i * 15);
  EXPECT_EQ(EDID::hex(seventeen),
            "00 0f 1e 2d 3c 4b 5a 69 78 87 96 a5 b4 c3 d2 e1\n"
            "f0");
  EXPECT_EQ(EDID::hex(ByteList{}), "");
  EXPECT_EQ(EDID::hex(ByteList(16, 0xAB)).find('\n'), std::string::npos);
}

TEST(EDID, EqualityIsOneMonitor) {
  auto a = baseBlock();
  auto b = a;
  b[21] = 50;  // size and timings do not count
  b[54] = 0x03;
  mendChecksum(b);
  EXPECT_EQ(*EDID::parse(a), *EDID::parse(b));
  auto c = a;
  c[12] = 1;  // serial does
  mendChecksum(c);
  EXPECT_NE(*EDID::parse(a), *EDID::parse(c));
}

TEST(DisplayHardwareInfo, EDIDWinsOverTheRegistry) {
  auto b = baseBlock();
  putText(b, 72, 0xFC, "DELL X");
  // The values passed in differ from those in the block, so each result shows which source it came
  // from.
  const DisplayHardwareInfo info(b, "Registry name", "REG", "77", 3, 1999);
  ASSERT_TRUE(info.edid);
  EXPECT_EQ(info.edidBytes, b);
  EXPECT_EQ(info.productName, "DELL X");
  EXPECT_EQ(info.manufacturerID, "DEL");
  EXPECT_FALSE(info.serial);  // serial 0 and no serial text: none, even though one was given
  EXPECT_EQ(info.week, 10);
  EXPECT_EQ(info.year, 2020);

  auto numbered = baseBlock();
  // The serial number is low byte first: 0x3039 is 12345.
  numbered[12] = 0x39, numbered[13] = 0x30;
  numbered[16] = 0;
  mendChecksum(numbered);
  const DisplayHardwareInfo withNumber(numbered, "Registry name", std::nullopt, std::nullopt, 3, std::nullopt);
  EXPECT_EQ(withNumber.serial, "12345");
  EXPECT_EQ(withNumber.productName, "Registry name");
  EXPECT_EQ(withNumber.week, 3);  // no week in the EDID

  // The block now has both a number and a text; the text is preferred over 12345.
  putText(numbered, 90, 0xFF, "ABC");
  EXPECT_EQ(DisplayHardwareInfo(numbered, {}, {}, {}, {}, {}).serial, "ABC");
}

TEST(DisplayHardwareInfo, UnparsableBytesAreNotKept) {
  auto broken = baseBlock();
  broken[127] ^= 1;
  const DisplayHardwareInfo info(broken, "Name", "ABC", "S1", 4, 2001);
  EXPECT_FALSE(info.edid);
  EXPECT_FALSE(info.edidBytes);
  EXPECT_EQ(info.productName, "Name");
  EXPECT_EQ(info.manufacturerID, "ABC");
  EXPECT_EQ(info.serial, "S1");
  EXPECT_EQ(info.week, 4);
  EXPECT_EQ(info.year, 2001);
  EXPECT_FALSE(info.isEmpty());
  // A week alone does not count as information.
  EXPECT_TRUE(DisplayHardwareInfo(std::nullopt, {}, {}, {}, 12, {}).isEmpty());
  EXPECT_TRUE(DisplayHardwareInfo().isEmpty());
}

}  // namespace
}  // namespace tarnivox

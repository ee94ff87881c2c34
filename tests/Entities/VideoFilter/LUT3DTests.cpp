/*
 * Builds colour table texts in memory, has LUT3D parse them, and checks the resulting fields, the
 * sampled colours or the ParseError thrown. The text helpers write rows with red running fastest,
 * and errorOf turns a throw into a value that a table of cases can compare. Sampling is held
 * against plainSample, a slow look-up written out here, bit for bit. Texts past 2 GiB come from
 * LongText, which maps the same small block repeatedly, so its ok() has to be checked before its
 * view is read.
 */
#include "Entities/VideoFilter/LUT3D.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tarnivox {
namespace {

using ParseError = LUT3D::ParseError;

// Rows of the identity table of the given size, in file order, each ending with `newline`.
std::string identityRows(int size, const char* newline = "\n") {
  std::string text;
  // Three numbers of eight characters, two spaces and the line end need at most 30 bytes, so
  // snprintf never cuts a row short.
  char row[96];
  for (int b = 0; b < size; ++b)
    for (int g = 0; g < size; ++g)
      for (int r = 0; r < size; ++r) {
        // A double, so that r / d is not an integer division. The size must be at least 2, since
        // size 1 would divide zero by zero.
        const double d = size - 1;
        std::snprintf(row, sizeof row, "%.6f %.6f %.6f%s", r / d, g / d, b / d, newline);
        text += row;
      }
  return text;
}

// A size 2 text with `head` before the size line and the first `rows` identity rows after it. Keep
// `rows` within 0...8, because only eight rows exist to copy; fewer than eight make a text with
// too few rows.
std::string sizeTwo(const std::string& head, int rows) {
  std::string text = head + "LUT_3D_SIZE 2\n";
  const std::string all = identityRows(2);
  std::size_t pos = 0;
  for (int i = 0; i < rows; ++i) {
    const auto end = all.find('\n', pos);
    // The + 1 takes the line break along, so that each copied row stays a line of its own.
    text += all.substr(pos, end - pos + 1);
    pos = end + 1;
  }
  return text;
}

// Returns the error the text is refused with. If it parses after all, the failure is recorded here
// and missingSize is returned just to let the caller go on, so even a case that expects
// missingSize still fails. Exceptions of other types pass through.
ParseError errorOf(std::string_view text) {
  try {
    LUT3D table(text);
  } catch (const ParseError& error) {
    return error;
  }
  ADD_FAILURE() << "parsed without error: " << text.substr(0, 80);
  return ParseError::missingSize();
}

// badLine carries a line number counted from 1, wrongCount the rows needed (2³ = 8) and then the
// rows found. Some texts fix the order of checks: in the last one DOMAIN_MAX 0 is not above the
// default minimum 0 either, yet the count is what gets reported. The row with a plus sign shows
// that a line starting with "+" is not taken as data, so seven rows are found and not eight.
TEST(LUT3D, ErrorsAreReportedPrecisely) {
  const std::string eight = identityRows(2);
  const struct {
    const char* name;
    std::string text;
    ParseError expected;
  } cases[] = {
      {"empty", "", ParseError::missingSize()},
      {"only comments", "# one\n  # two\n", ParseError::missingSize()},
      {"seven rows", sizeTwo("", 7), ParseError::wrongCount(8, 7)},
      {"size 1", "LUT_3D_SIZE 1\n0 0 0\n", ParseError::unsupportedSize(1)},
      {"size 130", "LUT_3D_SIZE 130\n", ParseError::unsupportedSize(130)},
      {"size -2", "LUT_3D_SIZE -2\n", ParseError::unsupportedSize(-2)},
      {"size 33.0", "TITLE x\nLUT_3D_SIZE 33.0\n", ParseError::badLine(2)},
      {"size with third token", "LUT_3D_SIZE 2 2\n", ParseError::badLine(1)},
      {"size beyond 64 bits", "LUT_3D_SIZE 99999999999999999999\n", ParseError::badLine(1)},
      {"1D table", "LUT_1D_SIZE 2\n", ParseError::notThreeD()},
      {"1D after 3D", "LUT_3D_SIZE 2\n" + eight + "LUT_1D_SIZE 4\n", ParseError::notThreeD()},
      {"two numbers", "LUT_3D_SIZE 2\n0 0\n", ParseError::badLine(2)},
      {"trailing comment", "LUT_3D_SIZE 2\n0 0 0 # black\n", ParseError::badLine(2)},
      {"nan", "LUT_3D_SIZE 2\n0 nan 0\n", ParseError::badLine(2)},
      {"1e50", "LUT_3D_SIZE 2\n0 0 0\n1e50 0 0\n", ParseError::badLine(3)},
      {"empty lines do not count", "\n\nLUT_3D_SIZE 2\n\n\n0 x 0\n", ParseError::badLine(2)},
      {"blank lines count", "   \nLUT_3D_SIZE 2\n\t\n0 x 0\n", ParseError::badLine(4)},
      {"CRLF counts once", "LUT_3D_SIZE 2\r\n0 0 0\r\n0 0\r\n", ParseError::badLine(3)},
      {"domain max not above min", "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 0\n" + sizeTwo("", 8), ParseError::badDomain()},
      {"domain with two values", "DOMAIN_MAX 1 1\n", ParseError::badLine(1)},
      {"lower-case size", "lut_3d_size 2\n" + eight, ParseError::missingSize()},
      {"row with plus sign", sizeTwo("", 7) + "+1 1 1\n", ParseError::wrongCount(8, 7)},
      {"counting beats domain", "DOMAIN_MAX 0 0 0\n" + sizeTwo("", 7), ParseError::wrongCount(8, 7)},
  };
  // The streamed text parses the case a second time, but gtest evaluates it only when the
  // comparison fails.
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.text), c.expected) << c.name << ": " << errorOf(c.text).what();
}

TEST(LUT3D, SmallTableWithDefaults) {
  const LUT3D table(sizeTwo("# made by hand\n", 8));
  EXPECT_EQ(table.size, 2);
  EXPECT_FALSE(table.title);
  EXPECT_EQ(table.domainMin, (RGBColor{0, 0, 0}));
  // The scale is 1 / (max - min) for each channel, so the default domain 0...1 gives 1.
  EXPECT_EQ(table.domainScale, (RGBColor{1, 1, 1}));
  ASSERT_EQ(table.values.size(), 8u);
  // Entry (r, g, b) stands at r + 2g + 4b, so indices 1, 2 and 4 are pure red, green and blue.
  EXPECT_EQ(table.values[1], (RGBColor{1, 0, 0}));
  EXPECT_EQ(table.values[2], (RGBColor{0, 1, 0}));
  EXPECT_EQ(table.values[4], (RGBColor{0, 0, 1}));
}

// Where a keyword is repeated the last one wins: size 2 replaces 3 and the second title replaces
// the first. The unknown LUT_FOO line is passed over, and the early row plus the seven at the end
// make the eight that size 2 needs.
TEST(LUT3D, KeywordsAndNumberForms) {
  const std::string text =
      "TITLE \"First\"\n"
      "0x0p0 +0 .0\n"  // rows may come before the size line, in any float notation
      "LUT_3D_SIZE 3\n"
      "TITLE \t\"Warm film\" \n"
      "LUT_3D_SIZE +2\n"
      "DOMAIN_MIN -1 -1 -1\n"
      "DOMAIN_MAX 1 1 1e-50\n"  // rounds to 0 in single precision, still above -1
      "LUT_FOO whatever\n"
      "1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
  const LUT3D table(text);
  EXPECT_EQ(table.title, "Warm film");
  EXPECT_EQ(table.size, 2);
  EXPECT_EQ(table.domainMin, (RGBColor{-1, -1, -1}));
  // Red and green span -1...1, giving 1 / 2 = 0.5; blue spans -1...0, giving 1.
  EXPECT_EQ(table.domainScale, (RGBColor{0.5f, 0.5f, 1}));
  EXPECT_EQ(table.values.front(), (RGBColor{0, 0, 0}));

  // A TITLE line without text gives an empty title, which differs from the unset one of a table
  // with no TITLE line.
  EXPECT_EQ(LUT3D("TITLE\nLUT_3D_SIZE 2\n" + identityRows(2)).title, "");
}

TEST(LUT3D, UnicodeBreaksAndSpaces) {
  // Next line, line and paragraph separators break lines; a no-break space separates tokens.
  const std::string text = "LUT_3D_SIZE\u00A02\u2028" + identityRows(2, "\u0085");
  // Eight values come out only if U+0085 ends every row; otherwise the rows would run together
  // into one line.
  EXPECT_EQ(LUT3D(text).values.size(), 8u);
  // A line that begins with a numeric character other than a digit is a data row.
  EXPECT_EQ(errorOf("LUT_3D_SIZE 2\u2029\u0663 0 0\n"), ParseError::badLine(2));
}

TEST(LUT3D, RealSizesParse) {
  for (const int size : {17, 33, 65}) {
    const std::string text = "# Created for testing\r\nTITLE \"Identity " + std::to_string(size) +
                             "\"\r\nDOMAIN_MIN 0.0 0.0 0.0\r\nDOMAIN_MAX 1.0 1.0 1.0\r\nLUT_3D_SIZE " +
                             std::to_string(size) + "\r\n\r\n" + identityRows(size, "\r\n");
    const LUT3D table(text);
    EXPECT_EQ(table.size, size);
    EXPECT_EQ(table.values.size(), static_cast<std::size_t>(size * size * size));
    // The largest table here holds 65³ = 274625 colours, so the vector must not keep spare room
    // after parsing.
    EXPECT_EQ(table.values.capacity(), table.values.size());
    const RGBColor probe{0.3f, 0.6f, 0.9f};
    const RGBColor out = table.sample(probe);
    // Lattice steps of 1/16, 1/32 and 1/64 are written exactly with six decimals, so only the
    // single-precision interpolation can cause a difference.
    EXPECT_NEAR(out.red, 0.3f, 1e-5);
    EXPECT_NEAR(out.green, 0.6f, 1e-5);
    EXPECT_NEAR(out.blue, 0.9f, 1e-5);
  }
}

TEST(LUT3D, SamplingFollowsTheDomain) {
  // Entry (r, g, b) holds (r, g, b) in lattice indices.
  std::string text = "LUT_3D_SIZE 3\nDOMAIN_MIN -1 -1 -1\nDOMAIN_MAX 1 1 1\n";
  for (int b = 0; b < 3; ++b)
    for (int g = 0; g < 3; ++g)
      for (int r = 0; r < 3; ++r) text += std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n";
  const LUT3D table(text);
  // 0 lies halfway through -1...1: (0 + 1) * 0.5 = 0.5, times the last index 2 gives lattice index
  // 1.
  EXPECT_EQ(table.sample({0, 0, 0}), (RGBColor{1, 1, 1}));
  // Colours outside the domain are held at its ends: -5 gives index 0 and 7 gives index 2.
  EXPECT_EQ(table.sample({-5, 0, 7}), (RGBColor{0, 1, 2}));
  EXPECT_EQ(table.sample({1, 1, 1}), (RGBColor{2, 2, 2}));
  const RGBColor half = table.sample({-0.5f, 0.5f, 0.25f});
  // Red: (-0.5 + 1) * 0.5 * 2 = 0.5. In the same way 0.5 gives 1.5 and 0.25 gives 1.25, all
  // between two entries.
  EXPECT_FLOAT_EQ(half.red, 0.5f);
  EXPECT_FLOAT_EQ(half.green, 1.5f);
  EXPECT_FLOAT_EQ(half.blue, 1.25f);
}

TEST(LUT3D, NotANumberSamplesTheFirstEntry) {
  const LUT3D table("LUT_3D_SIZE 2\n" + identityRows(2));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each channel is treated on its own: the two that are not a number fall to index 0, while green
  // still reaches the top.
  EXPECT_EQ(table.sample({nan, 1, nan}), (RGBColor{0, 1, 0}));
}

// The trilinear look-up, one channel at a time, as plainly as it can be written.
RGBColor plainSample(const LUT3D& table, RGBColor colour) {
  const int last = table.size - 1;
  const auto position = [&](float v, float low, float scale, int& i0, int& i1, float& f) {
    const float raw = (v - low) * scale;
    // Any comparison with a value that is not a number is false, so such a value lands on 0 here
    // instead of reaching the conversion to int below.
    const float p = raw > 0 ? std::min(raw, 1.0f) : 0.0f;
    const float pos = p * static_cast<float>(last);
    i0 = static_cast<int>(pos);
    // At the top edge i0 is already the last index. Without the limit the next index would leave
    // the table; the repeated entry does no harm, because f is 0 there.
    i1 = std::min(i0 + 1, last);
    f = pos - static_cast<float>(i0);
  };
  int r[2], g[2], b[2];
  float fr, fg, fb;
  position(colour.red, table.domainMin.red, table.domainScale.red, r[0], r[1], fr);
  position(colour.green, table.domainMin.green, table.domainScale.green, g[0], g[1], fg);
  position(colour.blue, table.domainMin.blue, table.domainScale.blue, b[0], b[1], fb);
  const auto at = [&](int i, int j, int k) {
    // Red runs fastest: in a table of size 5, entry (1, 2, 3) is at 1 + 10 + 75 = 86.
    return table.values[static_cast<std::size_t>(r[i] + g[j] * table.size + b[k] * table.size * table.size)];
  };
  const auto lerp = [](RGBColor x, RGBColor y, float t) {
    return RGBColor{x.red + (y.red - x.red) * t, x.green + (y.green - x.green) * t, x.blue + (y.blue - x.blue) * t};
  };
  // Red is blended first, then green, then blue. Another order could round differently, and the
  // test below compares bits.
  return lerp(lerp(lerp(at(0, 0, 0), at(1, 0, 0), fr), lerp(at(0, 1, 0), at(1, 1, 0), fr), fg),
              lerp(lerp(at(0, 0, 1), at(1, 0, 1), fr), lerp(at(0, 1, 1), at(1, 1, 1), fr), fg), fb);
}

// The look-up reads neighbouring entries in blocks; every point, the lattice's edges and the
// last entry of the table included, still gives exactly the plain result.
TEST(LUT3D, SamplingGivesThePlainTrilinearResultToTheLastBit) {
  // Size 2 has a single cell, so every look-up touches the table's edges; size 5 adds inner cells.
  for (const int size : {2, 5}) {
    std::string text = "LUT_3D_SIZE " + std::to_string(size) + "\nDOMAIN_MIN -0.1 0 0.05\nDOMAIN_MAX 1.1 1 0.95\n";
    const double last = size - 1;
    for (int b = 0; b < size; ++b)
      for (int g = 0; g < size; ++g)
        for (int r = 0; r < size; ++r) {
          // Curved values that mix the channels, so that a wrong neighbour or a swapped axis
          // changes the result, which a plain identity table could hide.
          const double x = r / last, y = g / last, z = b / last;
          text += std::to_string(x * x + 0.1 * z) + " " + std::to_string(0.9 * y + 0.07 * x * z) + " " +
                  std::to_string(z * z * z + 0.03 * y) + "\n";
        }
    const LUT3D table(text);
    // The values reach below and above each channel's domain and also name its ends, such as -0.1
    // and 1.1 for red.
    const float steps[] = {-0.2f, -0.1f, 0.0f, 0.013f, 0.25f, 0.5f, 0.77f, 0.95f, 0.999f, 1.0f, 1.1f, 1.7f};
    for (const float r : steps)
      for (const float g : steps)
        for (const float b : steps) {
          const RGBColor expected = plainSample(table, {r, g, b});
          const RGBColor found = table.sample({r, g, b});
          // Comparing bytes is stricter than ==, which would let 0 and -0 pass as equal.
          ASSERT_EQ(std::memcmp(&found, &expected, sizeof found), 0) << size << ": " << r << " " << g << " " << b;
        }
  }
}

TEST(LUT3D, ExcessRowsAreCountedWithoutBeingKept) {
  // More rows than the largest table: still the exact count in the error.
  std::string text = "LUT_3D_SIZE 2\n";
  const std::int64_t rows = std::int64_t{129} * 129 * 129 + 5;
  // Each row "0 0 0\n" takes six bytes, so about 13 MB are set aside at once.
  text.reserve(static_cast<std::size_t>(rows) * 2 * 3);
  for (std::int64_t i = 0; i < rows; ++i) text += "0 0 0\n";
  EXPECT_EQ(errorOf(text), ParseError::wrongCount(8, rows));
}

// A read-only text of more than 2 GiB that costs a few MiB: one block of memory mapped again
// and again, between a head and a tail page of their own.
class LongText {
 public:
  // Head and tail must each fit in one page. A failure at any step leaves ok_ false.
  LongText(const std::string& head, char filler, std::size_t repeats, const std::string& tail) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    size_ = page + repeats * kBlock + tail.size();
    reserved_ = page + repeats * kBlock + page;
    // Claims the whole address range first, without access or memory behind it. MAP_FIXED replaces
    // whatever is mapped at its address, so the later mappings must stay inside a range this
    // object owns.
    void* base = mmap(nullptr, reserved_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) return;
    base_ = static_cast<char*>(base);
    std::string first(page, filler);
    first.replace(0, head.size(), head);
    std::string last(page, '\0');
    last.replace(0, tail.size(), tail);
    ok_ = place(base_, first) && place(base_ + page + repeats * kBlock, last);
    const int block = fileOf(std::string(kBlock, filler));
    // Every mapping shows the same file from offset 0, so the repeats take up addresses but no
    // further memory. If fileOf failed, `block` is -1, mmap fails and ok_ turns false.
    for (std::size_t i = 0; ok_ && i < repeats; ++i)
      ok_ = mmap(base_ + page + i * kBlock, kBlock, PROT_READ, MAP_SHARED | MAP_FIXED, block, 0) != MAP_FAILED;
    // The mappings keep the file's contents alive after the descriptor is closed.
    if (block >= 0) close(block);
  }
  ~LongText() {
    // One call releases the reservation together with everything mapped over it.
    if (base_) munmap(base_, reserved_);
  }
  // Check this before reading view(): parts that were not mapped allow no access, and reading them
  // would crash.
  bool ok() const { return ok_; }
  std::string_view view() const { return {base_, size_}; }

 private:
  // 4 MiB, a multiple of the usual page sizes, as every address given to MAP_FIXED must start a
  // page.
  static constexpr std::size_t kBlock = std::size_t{4} << 20;

  static int fileOf(const std::string& bytes) {
    const int fd = memfd_create("cube-text", MFD_CLOEXEC);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return -1;
    return fd;
  }
  static bool place(char* at, const std::string& bytes) {
    const int fd = fileOf(bytes);
    const bool placed = fd >= 0 && mmap(at, bytes.size(), PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) != MAP_FAILED;
    if (fd >= 0) close(fd);
    return placed;
  }

  char* base_ = nullptr;
  std::size_t size_ = 0;
  // Longer than size_ by the unused rest of the tail page; munmap needs this full length.
  std::size_t reserved_ = 0;
  bool ok_ = false;
};

TEST(LUT3D, TextAndLinesPastTwoGibibytesAreReadWithFullPositions) {
  // One comment line of 2 GiB, then a size line, eight rows and a row with two numbers: the
  // line breaks and rows past the 2 GiB mark are read, and the bad row is named by its number.
  const std::string tail = "\nLUT_3D_SIZE 2\n" + identityRows(2) + "0.5 0.5\n";
  // 512 blocks of 4 MiB are exactly 2 GiB, and the head page takes the text past what a signed
  // 32-bit position can hold.
  const LongText text("# ", 'x', 512, tail);
  ASSERT_TRUE(text.ok());
  ASSERT_GT(text.view().size(), std::size_t{1} << 31);
  EXPECT_EQ(errorOf(std::string_view(text.view())), ParseError::badLine(11));
}

}  // namespace
}  // namespace tarnivox

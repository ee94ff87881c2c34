/*
 * Applies a user's edits to a copy of an EDID and returns the new bytes. The copy passes through
 * the steps in a fixed order: YCbCr removal, name, size, native timing, extra timings and finally
 * checksums. Size comes before the timings because new descriptors take their image size from
 * bytes 21 and 22. The helpers edit the same byte vector in place, and a failure is thrown as an
 * Error, which discards the copy. The JSON functions store and restore the edits themselves.
 */
#include "Entities/Display/EDIDPatch.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "Entities/Display/EDID.hpp"

namespace tarnivox {
namespace {

using ByteList = std::vector<std::uint8_t>;
using Descriptor = std::array<std::uint8_t, 18>;
using Failure = EDIDPatch::Failure;

constexpr std::size_t kBlock = 128;
constexpr std::size_t kDescriptorLength = 18;
constexpr std::array<std::size_t, 4> kBaseSlots = {54, 72, 90, 108};
constexpr std::uint8_t kCTATag = 0x02;
constexpr std::uint8_t kMonitorNameTag = 0xFC;
// Marks a base-block slot that holds nothing, which makes it free for a new name or timing.
constexpr std::uint8_t kDummyTag = 0x10;
constexpr std::size_t kNativeSlot = 54;
constexpr std::size_t kFeatureByte = 24;

[[noreturn]] void fail(Failure failure) { throw EDIDPatch::Error(failure); }

// A zero pixel clock means the slot is not a timing: in the base block it is a display descriptor,
// in a CTA block it ends the timing list.
bool zeroClock(const ByteList& e, std::size_t slot) { return e[slot] == 0 && e[slot + 1] == 0; }

// Offsets of the CTA-861 extension blocks (byte 126's count is not trusted).
std::vector<std::size_t> ctaBlocks(const ByteList& e) {
  std::vector<std::size_t> blocks;
  // The scan starts at the second block, and its bound admits whole blocks only, so callers may
  // index any byte of a returned block.
  for (std::size_t b = kBlock; b + kBlock <= e.size(); b += kBlock)
    if (e[b] == kCTATag) blocks.push_back(b);
  return blocks;
}

// The first base-block display descriptor with this tag.
std::optional<std::size_t> displayDescriptor(std::uint8_t tag, const ByteList& e) {
  for (const auto slot : kBaseSlots)
    if (zeroClock(e, slot) && e[slot + 3] == tag) return slot;
  return std::nullopt;
}

// Offsets of every detailed timing descriptor: the base block's, then each CTA block's.
std::vector<std::size_t> detailedTimings(const ByteList& e) {
  std::vector<std::size_t> slots;
  for (const auto slot : kBaseSlots)
    if (!zeroClock(e, slot)) slots.push_back(slot);
  for (const auto b : ctaBlocks(e)) {
    // Byte 2 of a CTA block is the offset of its first timing. Below 4 it would point into the
    // header. The limit of 127 keeps the checksum byte out, so an offset of 4 leaves room for six
    // timings, at 4, 22, 40, 58, 76 and 94.
    const std::size_t d = e[b + 2];
    if (d < 4) continue;
    for (std::size_t slot = b + d; slot + kDescriptorLength <= b + 127; slot += kDescriptorLength) {
      if (zeroClock(e, slot)) break;
      slots.push_back(slot);
    }
  }
  return slots;
}

// Only for these displays do bits 3 and 4 of the feature byte list colour encodings; elsewhere
// they mean something else and must stay.
bool isDigital14(const ByteList& e) { return (e[20] & 0x80) != 0 && e[18] == 1 && e[19] >= 4; }

void removeYCbCr(ByteList& e) {
  if (isDigital14(e)) e[kFeatureByte] &= 0xE7;  // RGB 4:4:4 only
  for (const auto b : ctaBlocks(e)) {
    e[b + 3] &= 0xCF;  // YCbCr 4:4:4 and 4:2:2 flags
    // Read as signed, an offset of 128 or more turns negative and is skipped along with the small
    // ones. At 4 there are no data blocks to filter, so 5 is the least that matters.
    const auto d = static_cast<std::int8_t>(e[b + 2]);
    if (d < 5) continue;
    const std::size_t end = b + static_cast<std::size_t>(d);
    ByteList kept;
    for (std::size_t p = b + 4; p < end;) {
      // The top three bits are the block's tag and the low five its length without this header
      // byte: 0xE2 is tag 7 with 2 bytes, so the next block starts 3 bytes on. The clamp to the
      // end stops a block with too great a length from running into the timings.
      const std::uint8_t header = e[p];
      const std::size_t length = header & 0x1F;
      const std::size_t next = std::min(p + 1 + length, end);
      // Extended tags 14 and 15: the YCbCr 4:2:0 video and capability-map blocks.
      const bool ycbcr420 = (header >> 5) == 7 && length != 0 && (e[p + 1] & 0xFE) == 0x0E;
      if (!ycbcr420) kept.insert(kept.end(), e.begin() + static_cast<std::ptrdiff_t>(p), e.begin() + static_cast<std::ptrdiff_t>(next));
      p = next;
    }
    // The gap is the number of bytes dropped. With an offset of 20 there are 16 data bytes;
    // dropping a 3-byte block keeps 13, so the timings move up to offset 17 and three zeros fill
    // the end before the checksum.
    const std::ptrdiff_t gap = static_cast<std::ptrdiff_t>(d) - 4 - static_cast<std::ptrdiff_t>(kept.size());
    if (gap <= 0) continue;
    // The new content is assembled apart and then copied back, so no byte is overwritten before it
    // has been read.
    ByteList rewritten = kept;
    rewritten.insert(rewritten.end(), e.begin() + static_cast<std::ptrdiff_t>(end), e.begin() + static_cast<std::ptrdiff_t>(b + 127));
    rewritten.insert(rewritten.end(), static_cast<std::size_t>(gap), 0);
    std::copy(rewritten.begin(), rewritten.end(), e.begin() + static_cast<std::ptrdiff_t>(b + 4));
    e[b + 2] = static_cast<std::uint8_t>(kept.size() + 4);
  }
}

void setName(const std::string& name, ByteList& e) {
  // The descriptor holds 13 characters of printable ASCII. Bytes of other UTF-8 characters fail
  // the range test whether char is signed or not.
  if (name.empty() || name.size() > 13 ||
      std::any_of(name.begin(), name.end(), [](char c) { return c < 0x20 || c > 0x7E; }))
    fail(Failure::badName);
  // An existing name is replaced in place, otherwise an unused slot is taken; a timing is never
  // given up for a name.
  auto slot = displayDescriptor(kMonitorNameTag, e);
  if (!slot) slot = displayDescriptor(kDummyTag, e);
  if (!slot) fail(Failure::noRoom);
  Descriptor d{0x00, 0x00, 0x00, kMonitorNameTag, 0x00};
  std::copy(name.begin(), name.end(), d.begin() + 5);
  // A shorter name ends with a line feed and is padded with spaces: for four characters the line
  // feed is byte 9 and the spaces are bytes 10 to 17.
  if (name.size() < 13) {
    d[5 + name.size()] = 0x0A;
    std::fill(d.begin() + 6 + static_cast<std::ptrdiff_t>(name.size()), d.end(), std::uint8_t{0x20});
  }
  std::copy(d.begin(), d.end(), e.begin() + static_cast<std::ptrdiff_t>(*slot));
}

// Image size in millimetres, packed as a detailed timing holds it in its bytes 12 to 14.
template <class Out>
void packImageSize(std::int64_t widthMM, std::int64_t heightMM, Out out) {
  // Each dimension has 12 bits, the top four sharing byte 14. For 600 by 340 mm the three bytes
  // are 0x58, 0x54 and 0x21.
  out[12] = static_cast<std::uint8_t>(widthMM & 0xFF);
  out[13] = static_cast<std::uint8_t>(heightMM & 0xFF);
  out[14] = static_cast<std::uint8_t>(((widthMM >> 8) & 0x0F) << 4 | ((heightMM >> 8) & 0x0F));
}

void setSize(const EDIDPatch::Size& size, ByteList& e) {
  // Each dimension is stored in one byte, and a zero would read back as no size at all.
  if (size.widthCM < 1 || size.widthCM > 255 || size.heightCM < 1 || size.heightCM > 255) fail(Failure::badSize);
  e[21] = static_cast<std::uint8_t>(size.widthCM);
  e[22] = static_cast<std::uint8_t>(size.heightCM);
  // Every detailed timing carries its own image size, so these must change too or they would
  // contradict the base block.
  for (const auto slot : detailedTimings(e))
    packImageSize(size.widthCM * 10, size.heightCM * 10, e.begin() + static_cast<std::ptrdiff_t>(slot));
}

// VESA CVT reduced blanking (version 1).
Descriptor reducedBlankingDescriptor(const EDIDPatch::Timing& t, std::uint8_t widthCM, std::uint8_t heightCM) {
  // The active size fields have 12 bits, hence 4095. The upper rate limit also keeps the line
  // period positive: a frame at 480 Hz lasts about 2083 µs, well above the 460 µs taken off below.
  if (t.width < 320 || t.width > 4095 || t.height < 200 || t.height > 4095 || t.refreshRate < 24 || t.refreshRate > 480)
    fail(Failure::badTiming);
  const std::int64_t w = t.width;
  const std::int64_t h = t.height;
  // The sync width in lines encodes the aspect ratio, and 10 stands for any other. The products
  // are compared exactly, so 1366 by 768 is not 16:9 (12294 against 12288) and keeps 10.
  std::int64_t vSync = 10;
  if (w * 3 == h * 4) {
    vSync = 4;
  } else if (w * 9 == h * 16) {
    vSync = 5;
  } else if (w * 10 == h * 16) {
    vSync = 6;
  } else if (w * 9 == h * 15 || w * 4 == h * 5) {
    vSync = 7;
  }
  const double rate = static_cast<double>(t.refreshRate);
  // Blanking must last at least 460 µs and hold 3 lines of front porch, the sync and 6 lines of
  // back porch. At 1920 by 1080 and 60 Hz a line takes about 15.006 µs, so blanking is 30 + 1 = 31
  // lines, more than the minimum of 14.
  const double linePeriod = (1'000'000.0 / rate - 460.0) / static_cast<double>(h);
  const std::int64_t vBlank = std::max(static_cast<std::int64_t>(460.0 / linePeriod) + 1, vSync + 9);
  const std::int64_t vTotal = h + vBlank;
  const std::int64_t hTotal = w + 160;
  // The clock is rounded down to a step of 0.25 MHz. The same example has 1111 lines of 2080
  // pixels, so 138.65 MHz becomes 138.5 and is stored as 13850.
  const double mhz = std::floor(rate * static_cast<double>(vTotal * hTotal) / 1'000'000.0 * 4.0) / 4.0;
  const long long clock = std::llround(mhz * 100.0);
  // The field holds 16 bits in units of 10 kHz, so 655.35 MHz is the ceiling; 3840 by 2160 at 120
  // Hz needs 1097.75 MHz and fails here.
  if (clock > 65535) fail(Failure::clockTooHigh);

  Descriptor d{};
  d[0] = static_cast<std::uint8_t>(clock & 0xFF);
  d[1] = static_cast<std::uint8_t>(clock >> 8);
  d[2] = static_cast<std::uint8_t>(w & 0xFF);
  d[3] = 160;  // horizontal blanking
  d[4] = static_cast<std::uint8_t>(((w >> 8) & 0x0F) << 4);
  d[5] = static_cast<std::uint8_t>(h & 0xFF);
  d[6] = static_cast<std::uint8_t>(vBlank & 0xFF);
  d[7] = static_cast<std::uint8_t>(((h >> 8) & 0x0F) << 4 | ((vBlank >> 8) & 0x0F));
  d[8] = 48;  // horizontal front porch
  d[9] = 32;  // horizontal sync width
  d[10] = static_cast<std::uint8_t>(0x30 + vSync);  // front porch 3 lines
  packImageSize(std::int64_t{widthCM} * 10, std::int64_t{heightCM} * 10, d.begin());
  d[17] = 0x1A;  // non-interlaced, digital separate sync, V-, H+
  return d;
}

void writeAt(ByteList& e, std::size_t offset, const Descriptor& d) {
  std::copy(d.begin(), d.end(), e.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Returns a copy, so the descriptor outlives later writes and any reallocation when the vector
// grows.
Descriptor readAt(const ByteList& e, std::size_t offset) {
  Descriptor d;
  std::copy_n(e.begin() + static_cast<std::ptrdiff_t>(offset), kDescriptorLength, d.begin());
  return d;
}

// The first all-zero descriptor slot after a CTA block's timings, if any.
std::optional<std::size_t> freeCTASlot(const ByteList& e, std::size_t b) {
  const std::size_t d = e[b + 2];
  // An offset of 1 to 3 points into the block header: nothing reads descriptors there.
  if (d >= 1 && d <= 3) return std::nullopt;
  // An offset of 0 means the block has neither data blocks nor timings, so the space right after
  // its header is free.
  std::size_t j = d == 0 ? b + 4 : b + d;
  if (j + kDescriptorLength > b + 127) return std::nullopt;
  while (!zeroClock(e, j)) {
    // Checks that the next slot also ends before the checksum byte before stepping to it.
    if (j + 2 * kDescriptorLength > b + 127) return std::nullopt;
    j += kDescriptorLength;
  }
  const auto first = e.begin() + static_cast<std::ptrdiff_t>(j);
  // A zero clock alone is not enough: other non-zero bytes in the slot would be data that must not
  // be overwritten.
  if (!std::all_of(first, first + kDescriptorLength, [](std::uint8_t v) { return v == 0; })) return std::nullopt;
  return j;
}

// Tries the places in order: a free slot in a CTA block, an unused base-block slot, then a new
// extension block.
void addDescriptor(const Descriptor& descriptor, ByteList& e) {
  for (const auto b : ctaBlocks(e)) {
    if (const auto slot = freeCTASlot(e, b)) {
      writeAt(e, *slot, descriptor);
      // Without a timing offset the new descriptor would not be found by readers of the block.
      if (e[b + 2] == 0) e[b + 2] = 4;
      return;
    }
  }
  if (const auto dummy = displayDescriptor(kDummyTag, e)) {
    writeAt(e, *dummy, descriptor);
    return;
  }
  // A block is added just to an EDID that has none beyond the base. Byte 126 counts the
  // extensions, and the new header puts the first timing at offset 4, right behind itself.
  if (e.size() != kBlock) fail(Failure::noRoom);
  e[126] = 1;
  const std::array<std::uint8_t, 4> header = {kCTATag, 0x03, 0x04, 0x00};
  e.insert(e.end(), header.begin(), header.end());
  e.insert(e.end(), descriptor.begin(), descriptor.end());
  e.resize(2 * kBlock, 0);
}

void setNative(const EDIDPatch::Timing& t, ByteList& e) {
  // The first slot must already hold a timing, since that timing is about to be moved elsewhere.
  if (!EDID::timing(std::span(e).subspan(kNativeSlot, kDescriptorLength))) fail(Failure::noRoom);
  bool swapped = false;
  for (const auto slot : detailedTimings(e)) {
    const auto existing = EDID::timing(std::span(e).subspan(slot, kDescriptorLength));
    // The stored rate is rounded before comparing, so a 59.94 Hz timing satisfies a request for 60
    // Hz.
    if (!existing || existing->width != t.width || existing->height != t.height ||
        std::llround(existing->refreshRate) != t.refreshRate)
      continue;
    // Swapping keeps both timings and needs no free slot; if the match is already in the native
    // slot, the swap changes nothing.
    const auto found = readAt(e, slot);
    writeAt(e, slot, readAt(e, kNativeSlot));
    writeAt(e, kNativeSlot, found);
    swapped = true;
    break;
  }
  if (!swapped) {
    const auto descriptor = reducedBlankingDescriptor(t, e[21], e[22]);
    addDescriptor(readAt(e, kNativeSlot), e);  // the former preferred timing stays available
    writeAt(e, kNativeSlot, descriptor);
  }
  e[kFeatureByte] |= 0x02;  // the preferred timing is the native mode
}

void fixChecksums(ByteList& e) {
  for (std::size_t b = 0; b + kBlock <= e.size(); b += kBlock) {
    unsigned sum = 0;
    for (std::size_t i = b; i < b + 127; ++i) sum += e[i];
    // Makes the block's 128 bytes sum to a multiple of 256. A sum of 1000 leaves 232, so the byte
    // is 24; the outer remainder turns 256 into 0 when the sum already fits.
    e[b + 127] = static_cast<std::uint8_t>((256 - sum % 256) % 256);
  }
}

}  // namespace

const char* EDIDPatch::Error::what() const noexcept {
  switch (failure_) {
    case Failure::invalidEDID: return "invalid EDID";
    case Failure::badName: return "bad monitor name";
    case Failure::badSize: return "bad physical size";
    case Failure::badTiming: return "timing out of range";
    case Failure::clockTooHigh: return "pixel clock too high";
    case Failure::noRoom: return "no room for a descriptor";
  }
  return "EDID patch failed";
}

bool EDIDPatch::isEmpty() const { return !name && !size && !forceRGB && extraTimings.empty() && !native; }

std::vector<std::uint8_t> EDIDPatch::apply(std::span<const std::uint8_t> bytes) const {
  // Parsing checks the base block only. Wrong extension checksums are accepted here and
  // recalculated at the end.
  if (bytes.empty() || bytes.size() % kBlock != 0 || !EDID::parse(bytes)) fail(Failure::invalidEDID);
  ByteList e(bytes.begin(), bytes.end());
  // Done first because dropping data blocks can free space at the end of a CTA block for the
  // descriptors added later.
  if (forceRGB) removeYCbCr(e);
  if (name) setName(*name, e);
  if (size) setSize(*size, e);
  if (native) setNative(*native, e);
  for (const auto& timing : extraTimings) {
    // The native timing is already in the EDID, so listing it again would waste a slot.
    if (native && timing == *native) continue;
    addDescriptor(reducedBlankingDescriptor(timing, e[21], e[22]), e);
  }
  fixChecksums(e);
  return e;
}

bool EDIDPatch::advertisesYCbCr(std::span<const std::uint8_t> bytes) {
  ByteList rgbOnly;
  try {
    // Runs the real removal and looks for a difference, so the answer always matches what apply
    // does. Input that apply rejects counts as having no YCbCr.
    rgbOnly = EDIDPatch{.forceRGB = true}.apply(bytes);
  } catch (const Error&) {
    return false;
  }
  // Compared with the input's own checksums mended, so that a wrong checksum alone does not
  // count as something RGB-only output would remove.
  ByteList mended(bytes.begin(), bytes.end());
  fixChecksums(mended);
  return rgbOnly != mended;
}

Json EDIDPatch::Timing::toJson() const { return Json{{"width", width}, {"height", height}, {"refreshRate", refreshRate}}; }

EDIDPatch::Timing EDIDPatch::Timing::fromJson(const Json& json) {
  json::requireObject(json, "EDIDPatch.Timing");
  return Timing{json::required<std::int64_t>(json, "width"), json::required<std::int64_t>(json, "height"),
                json::required<std::int64_t>(json, "refreshRate")};
}

Json EDIDPatch::Size::toJson() const { return Json{{"widthCM", widthCM}, {"heightCM", heightCM}}; }

EDIDPatch::Size EDIDPatch::Size::fromJson(const Json& json) {
  json::requireObject(json, "EDIDPatch.Size");
  return Size{json::required<std::int64_t>(json, "widthCM"), json::required<std::int64_t>(json, "heightCM")};
}

Json EDIDPatch::toJson() const {
  Json out = Json::object();
  json::putOptional(out, "name", name);
  json::putOptional(out, "size", size);
  // This flag and the list are written even when false or empty, because fromJson requires both;
  // the other members may be missing.
  out["forceRGB"] = forceRGB;
  out["extraTimings"] = json::encode(extraTimings);
  json::putOptional(out, "native", native);
  return out;
}

EDIDPatch EDIDPatch::fromJson(const Json& json) {
  json::requireObject(json, "EDIDPatch");
  EDIDPatch patch;
  patch.name = json::optional<std::string>(json, "name");
  patch.size = json::optional<Size>(json, "size");
  patch.forceRGB = json::required<bool>(json, "forceRGB");
  patch.extraTimings = json::required<std::vector<Timing>>(json, "extraTimings");
  patch.native = json::optional<Timing>(json, "native");
  return patch;
}

}  // namespace tarnivox

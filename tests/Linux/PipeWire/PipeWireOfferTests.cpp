// What the PipeWire consumer offers a node, read back from the format object it builds: BGRx
// before BGRA, frames when the picture changes; exactly its size and at most its rate for a
// producer that takes its size from the consumer, any size up to the largest capture side (the
// offer's as the default) and at most the rate, or less, for a producer of its own size.

#include <gtest/gtest.h>

#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/pod/iter.h>

#include <cstdint>
#include <vector>

#include "Linux/PipeWire/PipeWireStreamConsumer.hpp"

namespace tarnivox::testing {
namespace {

struct OfferedValues {
  std::uint32_t choice = SPA_CHOICE_None;
  std::vector<std::uint32_t> words;  // each value's 32-bit words, value after value
};

// The values of a property of the format object: the choice's kind and its values (one for a
// plain value), each `words` words long.
OfferedValues offeredValues(const spa_pod* format, std::uint32_t key, std::uint32_t words) {
  OfferedValues found;
  const auto* prop = spa_pod_find_prop(format, nullptr, key);
  if (prop == nullptr) return found;
  std::uint32_t count = 0;
  const spa_pod* values = spa_pod_get_values(&prop->value, &count, &found.choice);
  const auto* body = static_cast<const std::uint32_t*>(SPA_POD_BODY_CONST(values));
  found.words.assign(body, body + count * words);
  return found;
}

TEST(PipeWireOffer, NamesTheSizeAndRateExactlyOrAsARangeForAProducerOfItsOwnSize) {
  struct Case {
    const char* name;
    PipeWireVideoOffer offer;
    std::uint32_t sizeChoice;
    std::vector<std::uint32_t> sizes;  // width, height of each value
    std::uint32_t rateChoice;
    std::vector<std::uint32_t> rates;  // numerator, denominator of each value
  };
  const Case cases[] = {
      {"a virtual monitor's size and rate", {1280, 720, 60, false}, SPA_CHOICE_None, {1280, 720}, SPA_CHOICE_None,
       {60, 1}},
      {"a fractional rate", {1920, 1080, 59.94, false}, SPA_CHOICE_None, {1920, 1080}, SPA_CHOICE_None, {59940, 1000}},
      {"a recorded monitor", {640, 480, 30, true}, SPA_CHOICE_Range, {640, 480, 1, 1, 16384, 16384}, SPA_CHOICE_Range,
       {30, 1, 1, 1, 30, 1}},
      {"a recorded monitor of a size not known yet", {0, 0, 60, true}, SPA_CHOICE_Range, {1, 1, 1, 1, 16384, 16384},
       SPA_CHOICE_Range, {60, 1, 1, 1, 60, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint8_t buffer[1024];
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, buffer, sizeof(buffer));
    const spa_pod* format = PipeWireStreamConsumer::enumFormat(builder, c.offer);
    ASSERT_NE(format, nullptr);
    ASSERT_TRUE(spa_pod_is_object_id(format, SPA_PARAM_EnumFormat));

    const auto pixels = offeredValues(format, SPA_FORMAT_VIDEO_format, 1);
    EXPECT_EQ(pixels.choice, std::uint32_t(SPA_CHOICE_Enum));
    // The default first, then the alternatives: BGRx preferred.
    EXPECT_EQ(pixels.words, (std::vector<std::uint32_t>{SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                                                        SPA_VIDEO_FORMAT_BGRA}));
    const auto size = offeredValues(format, SPA_FORMAT_VIDEO_size, 2);
    EXPECT_EQ(size.choice, c.sizeChoice);
    EXPECT_EQ(size.words, c.sizes);
    const auto rate = offeredValues(format, SPA_FORMAT_VIDEO_maxFramerate, 2);
    EXPECT_EQ(rate.choice, c.rateChoice);
    EXPECT_EQ(rate.words, c.rates);
    // Frames come when the picture changes.
    EXPECT_EQ(offeredValues(format, SPA_FORMAT_VIDEO_framerate, 2).words, (std::vector<std::uint32_t>{0, 1}));
  }
}

}  // namespace
}  // namespace tarnivox::testing

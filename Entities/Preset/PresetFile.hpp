#pragma once
// The presets file, "presets.json": one JSON object with the arrays "presets" and "rules".
// Reading is lenient: an element that cannot be read costs only itself. Such an element is
// kept as it was and written back in its place, so that a file from a newer version loses
// nothing when this version saves it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Common/Json.hpp"
#include "Entities/Common/KeptElements.hpp"
#include "Entities/Preset/Preset.hpp"
#include "Entities/Preset/Rule.hpp"

namespace tarnivox {

struct PresetFile {
  // An element of "presets" or "rules" that could not be read, with its index in that array.
  using Unreadable = KeptElement;

  // Files nested deeper than this are refused whole; a real one is a few levels deep.
  static constexpr std::size_t maximumDepth = 128;

  std::vector<Preset> presets;  // readable presets, in file order
  std::vector<Rule> rules;      // readable rules, in file order
  // One error per unreadable element: those of "presets" first, then those of "rules".
  std::vector<DecodingError> skipped;
  std::vector<Unreadable> unreadablePresets;
  std::vector<Unreadable> unreadableRules;

  // Throws DecodingError when the text is not JSON, not an object, or "presets" or "rules"
  // is missing, null or not an array.
  static PresetFile read(std::string_view text);

  // The file's text: pretty-printed, keys sorted at every level. Unreadable elements go back
  // to their old index as long as the lists around them allow, the rest at the end.
  static std::string write(const std::vector<Preset>& presets, const std::vector<Rule>& rules,
                           const std::vector<Unreadable>& unreadablePresets = {},
                           const std::vector<Unreadable>& unreadableRules = {});
  // This file's own content written back.
  std::string text() const { return write(presets, rules, unreadablePresets, unreadableRules); }
};

}  // namespace tarnivox

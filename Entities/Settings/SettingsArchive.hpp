#pragma once
// The settings file that the user exports and imports: the application's own defaults and the
// whole presets file in one JSON object. Pure functions; no file and no store is touched here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Entities/Common/AppIdentity.hpp"
#include "Entities/Common/PropertyValue.hpp"

namespace tarnivox {

class SettingsArchive {
  static constexpr auto kFormatText = [] {
    constexpr std::string_view suffix = ".settings";
    std::array<char, AppIdentity::identifier.size() + suffix.size()> text{};
    std::size_t i = 0;
    for (const char c : AppIdentity::identifier) text[i++] = c;
    for (const char c : suffix) text[i++] = c;
    return text;
  }();

 public:
  // The application identifier followed by ".settings".
  static constexpr std::string_view format{kFormatText.data(), kFormatText.size()};
  static constexpr std::int64_t version = 1;
  // Never exported and never imported: switches of this Mac and channels that a file from
  // elsewhere must not turn on.
  static const std::set<std::string, std::less<>>& excludedKeys();

  // Archives larger or deeper than this are refused as unreadable; real ones are far smaller.
  static constexpr std::size_t maximumSize = 32u * 1024u * 1024u;
  static constexpr std::size_t maximumDepth = 128;

  enum class Failure { notOurs, newerVersion, unreadable };

  // Thrown by decode(); carries the reason only, the settings transfer words it for the user.
  class Refusal : public std::runtime_error {
   public:
    explicit Refusal(Failure failure);
    Failure failure() const { return failure_; }

   private:
    Failure failure_;
  };

  struct Contents {
    Contents() = default;
    Contents(PropertyDictionary defaults, std::optional<std::string> presets)
        : defaults(std::move(defaults)), presets(std::move(presets)) {}

    PropertyDictionary defaults;
    // The presets file's JSON text; absent when there is none.
    std::optional<std::string> presets;
    // Filled by decode(): how many imported rules with a command were switched off.
    std::int64_t disabledCommandRules = 0;

    // Elements of the "presets" and "rules" arrays of the presets text, readable or not;
    // 0 when the text or the array is missing or malformed.
    std::int64_t presetCount() const;
    std::int64_t ruleCount() const;

    friend bool operator==(const Contents&, const Contents&) = default;
  };

  // A defaults key that belongs in the archive.
  static bool isOwnKey(std::string_view key);

  // The archive's text, pretty-printed with sorted keys. Throws DecodingError when the presets
  // text is not a JSON object or array, and std::runtime_error when a value cannot be written
  // as JSON (a string that is not UTF-8).
  static std::string encode(const Contents& contents);

  // Reads an archive; throws Refusal when it is not ours, newer, or unreadable (also when its
  // "presets" is not an object with "presets" and "rules" arrays). Every imported rule that
  // carries a command comes back switched off.
  static Contents decode(std::string_view bytes);
};

}  // namespace tarnivox

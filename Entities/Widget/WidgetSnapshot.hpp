#pragma once
// What the widgets show, as the application publishes it for them: the displays with their
// brightness and blackout, the presets, the active preset and whether extra brightness is on.
// The application writes it as "widgets.json" in the folder it shares with the widgets program;
// both programs read it through this type.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Common/Json.hpp"
#include "Entities/Common/Uuid.hpp"

namespace tarnivox {

struct WidgetSnapshot {
  struct Display {
    std::string id;  // hardware key
    std::string name;
    std::optional<double> brightness;  // 0…1, written to hundredths
    bool blackout = false;
    // A level that is not a number never equals itself.
    friend bool operator==(const Display&, const Display&) = default;
  };
  struct Preset {
    Uuid id;
    std::string name;
    friend bool operator==(const Preset&, const Preset&) = default;
  };

  std::vector<Display> displays;
  std::vector<Preset> presets;
  std::optional<Uuid> activePresetID;
  // Extra brightness of the built-in display that can do it; absent when none is online.
  std::optional<bool> extraBrightness;

  friend bool operator==(const WidgetSnapshot&, const WidgetSnapshot&) = default;

  // A level as the snapshot keeps it: to hundredths, halves away from zero; nothing for a level
  // that is not finite.
  static std::optional<double> roundedLevel(double level);

  // The file's text: one compact JSON object, the keys in field order, absent values left out.
  // A brightness that is not finite is left out too, so that what is written always reads back.
  std::string encoded() const;
  // Strict: "displays" and "presets" are required, and in them every field but "brightness".
  // Unknown keys are ignored. Throws DecodingError.
  static WidgetSnapshot decode(std::string_view text);
  static WidgetSnapshot fromJson(const Json& value);

  // Snapshots are small: a file beyond this is refused unread.
  static constexpr std::size_t maxFileSize = 4 * 1024 * 1024;
  static constexpr std::size_t maxDepth = 16;
};

}  // namespace tarnivox

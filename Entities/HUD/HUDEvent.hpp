#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "Entities/Brightness/Brightness.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/HUD/ExtraBrightness.hpp"

namespace tarnivox {

// What the on-screen HUD shows, and on which display.
struct HUDEvent {
  struct BrightnessLevel {
    Brightness level;
    friend bool operator==(const BrightnessLevel&, const BrightnessLevel&) = default;
  };
  struct Resolution {
    DisplayMode mode;
    friend bool operator==(const Resolution&, const Resolution&) = default;
  };
  struct Volume {
    float level = 0;
    bool muted = false;
    friend bool operator==(const Volume&, const Volume&) = default;
  };
  struct Extra {
    ExtraBrightness value;
    friend bool operator==(const Extra&, const Extra&) = default;
  };
  struct Message {
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
  };
  using Payload = std::variant<BrightnessLevel, Resolution, Volume, Extra, Message>;

  DisplayID display = 0;
  Payload payload;

  static HUDEvent brightness(DisplayID display, Brightness level) { return {display, BrightnessLevel{level}}; }
  static HUDEvent resolution(DisplayID display, DisplayMode mode) { return {display, Resolution{mode}}; }
  static HUDEvent volume(DisplayID display, float level, bool muted) { return {display, Volume{level, muted}}; }
  static HUDEvent extraBrightness(DisplayID display, ExtraBrightness value) { return {display, Extra{value}}; }
  static HUDEvent message(DisplayID display, std::string text) { return {display, Message{std::move(text)}}; }

  // How long the event stays on screen: 3 s for a message, 1.5 s for the rest.
  std::chrono::milliseconds duration() const;

  // Resolution events for the displays of `now` whose mode changed since `before`; a display
  // that was not there before is not announced.
  static std::vector<HUDEvent> modeChanges(const std::vector<Display>& before, const std::vector<Display>& now);

  friend bool operator==(const HUDEvent&, const HUDEvent&) = default;
};

// What the HUD shows now. The generation lets an old hide timer leave a newer presentation be.
struct HUDState {
  static constexpr std::chrono::milliseconds displayDuration{1500};

  std::optional<HUDEvent> event;  // kept after hiding
  bool isVisible = false;
  std::int64_t generation = 0;

  // Shows the event; returns the new generation (wrapping, never failing).
  std::int64_t present(HUDEvent shown);
  // Hides the HUD when `presented` is still the current generation.
  void expire(std::int64_t presented);

  friend bool operator==(const HUDState&, const HUDState&) = default;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::HUDEvent> {
  std::size_t operator()(const tarnivox::HUDEvent& event) const noexcept;
};

template <>
struct std::hash<tarnivox::HUDState> {
  std::size_t operator()(const tarnivox::HUDState& state) const noexcept;
};

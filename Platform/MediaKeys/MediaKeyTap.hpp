#pragma once
// On Linux: the desk keyboard's media keys; on an X11 session XMediaKeyTap grabs the XF86 keys instead.
// The brightness and volume keys taken from the system through an event tap of the desk's
// keyboard, before the system acts on them. A handled key-down is swallowed and so is its
// key-up; a key-down no handler takes passes, with its key-up. The tap cannot be made without
// Accessibility; when the system disables it (a slow callback, user input) it is enabled again
// or made anew. Main thread only.
//
// `candidatesUnderCursor` is the one ordered list of displays that brightness keys and
// display-less brightness commands act on: the display under the pointer, the main display and
// the built-in display, each followed by the displays that mirror it.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/HUD/MediaKeySource.hpp"
#include "System/Keyboard/DeskKeyboard.hpp"

namespace tarnivox {

class WindowServer;

class MediaKeyTap : public MediaKeySource {
 public:
  // Media keys are system-defined events of this subtype; `data1` holds the key code in bits
  // 16…31, the key state in bits 8…15 (0x0A down, 0x0B up) and the repeat flag in bit 0.
  static constexpr std::int16_t auxiliaryControlButtons = 8;
  static constexpr std::uint64_t shiftFlag = 0x20000;
  static constexpr std::uint64_t optionFlag = 0x80000;

  explicit MediaKeyTap(DeskKeyboard& keyboard);
  ~MediaKeyTap() override;
  MediaKeyTap(const MediaKeyTap&) = delete;
  MediaKeyTap& operator=(const MediaKeyTap&) = delete;

  bool isTrusted() const override;
  void requestTrust() override;
  // The desk's system draws no brightness or volume window.
  bool showsSystemHUD() const override { return false; }
  bool start(BrightnessHandler handler) override;
  void stop() override;

  // What a tapped event comes to: true to swallow it.
  bool handle(std::uint32_t type, const DeskKeyboard::Event& event);

  static std::vector<DisplayID> candidatesUnderCursor(DeskState& desk, const WindowServer& windows);
  static std::vector<DisplayID> candidatesAt(DeskState& desk, Point point);

 private:
  bool install();
  void uninstall();

  DeskKeyboard& keyboard_;
  Logger logger_{"MediaKeys"};
  std::optional<DeskKeyboard::Ref> tap_;
  BrightnessHandler handler_;
  std::set<std::int64_t> swallowed_;
};

}  // namespace tarnivox

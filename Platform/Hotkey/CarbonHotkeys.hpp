#pragma once
// On Linux: global hotkeys over the simulated desk's keyboard; on an X11 session XHotkeys (key grabs) instead.
// Global hotkeys over the desk's hot-key service. Every registration carries the signature
// 'TVXP' and an id that only grows (wrapping), so an event of an earlier registration or of
// another signature is not ours. Each `registerCombos` replaces everything registered before;
// a combination the system's enabled shortcuts use is refused without a log line, one the
// service refuses with an error line. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Hotkey/HotkeyRegistry.hpp"
#include "System/Keyboard/DeskKeyboard.hpp"

namespace tarnivox {

class CarbonHotkeys : public HotkeyRegistry {
 public:
  static constexpr std::uint32_t signature = 0x54565850;  // 'TVXP'

  explicit CarbonHotkeys(DeskKeyboard& keyboard);
  ~CarbonHotkeys() override;
  CarbonHotkeys(const CarbonHotkeys&) = delete;
  CarbonHotkeys& operator=(const CarbonHotkeys&) = delete;

  std::set<Uuid> registerCombos(const std::map<Uuid, KeyCombo>& combos) override;

  // The id the next registration gets (tests).
  std::uint32_t nextID() const { return nextID_; }
  // The handler's answer to a hot-key-pressed event (the desk calls it).
  std::int32_t handle(std::optional<DeskKeyboard::HotKeyID> id);

 private:
  std::unordered_set<KeyCombo> systemShortcuts() const;

  DeskKeyboard& keyboard_;
  std::map<std::uint32_t, std::pair<Uuid, DeskKeyboard::Ref>> registered_;
  std::uint32_t nextID_ = 1;
  std::optional<DeskKeyboard::Ref> handler_;
  Logger logger_{"Hotkey"};
};

}  // namespace tarnivox

#pragma once
// The shortcut the hotkey tests record, register and press.

#include "Entities/Hotkey/KeyCombo.hpp"

namespace tarnivox::hotkeys_test {

inline const KeyCombo optionCommandD{2, KeyCombo::option | KeyCombo::command};

}  // namespace tarnivox::hotkeys_test

#pragma once

namespace tarnivox {

// What to do with the media-key tap.
enum class KeyTapAction { install, remove, keep };

// `enabled`: the user wants the keys taken over; `trusted`: the tap is allowed;
// `active`: the tap is installed now.
constexpr KeyTapAction nextKeyTapAction(bool enabled, bool trusted, bool active) {
  if (enabled) return trusted && !active ? KeyTapAction::install : KeyTapAction::keep;
  return active ? KeyTapAction::remove : KeyTapAction::keep;
}

}  // namespace tarnivox

#pragma once

namespace tarnivox {

// What to do with the media-key tap.
enum class KeyTapAction { install, remove, keep };

// `enabled`: the user wants the keys taken over; `trusted`: the tap is allowed;
// `active`: the tap is installed now. A tap whose permission was withdrawn is removed, so that
// the request for it shows again.
constexpr KeyTapAction nextKeyTapAction(bool enabled, bool trusted, bool active) {
  if (enabled && trusted) return active ? KeyTapAction::keep : KeyTapAction::install;
  return active ? KeyTapAction::remove : KeyTapAction::keep;
}

}  // namespace tarnivox

#pragma once
// A change of an X screen's configuration as one sequence of RandR steps that keeps the screen
// valid after every step: CRTCs that go off or give up outputs first, then the screen grows to
// hold both the old and the new places, the CRTCs take their new modes and places, the screen
// shrinks to the new places, and the primary output follows. The server is grabbed while a
// sequence of more than one step runs, so no other client sees it half done; a step the server
// refuses ends the sequence, and the steps already made are undone the same way.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Linux/RandR/RandRState.hpp"

namespace tarnivox {

class RandRConnection;

// The statuses a refused change reports: an X error's code (1 to 255), a RandR configuration
// status past 256, or one of these.
namespace RandRStatus {
inline constexpr std::int32_t connectionLost = -1;
inline constexpr std::int32_t unsupported = -2;         // the server cannot make such changes (XWayland)
inline constexpr std::int32_t noFreeCrtc = -3;          // no CRTC left for an output to go on
inline constexpr std::int32_t outsideScreen = -4;       // the places need a screen larger than the server allows
inline constexpr std::int32_t lastDisplay = -5;         // the change would leave no display on
inline constexpr std::int32_t unknownDisplay = -6;      // no such display
inline constexpr std::int32_t noCommonMode = -7;        // displays to mirror share no mode size
inline constexpr std::int32_t configurationBase = 256;  // plus RandR's SetConfig status
}  // namespace RandRStatus

// What one CRTC shows and where.
struct RandRCrtcSetting {
  std::uint32_t mode = 0;  // 0: off
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint16_t rotation = RandRRotation::rotate0;
  std::vector<std::uint32_t> outputs;
  // The mode's size, for the place the CRTC takes.
  std::uint32_t modeWidth = 0;
  std::uint32_t modeHeight = 0;

  bool isOn() const { return mode != 0 && !outputs.empty(); }
  // The size it takes on the screen: a quarter turn swaps the mode's sides.
  std::uint32_t width() const;
  std::uint32_t height() const;
  friend bool operator==(const RandRCrtcSetting&, const RandRCrtcSetting&) = default;
};

// A whole configuration: every CRTC's setting, the primary output and the screen's size.
struct RandRLayout {
  std::map<std::uint32_t, RandRCrtcSetting> crtcs;
  std::uint32_t primary = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  static RandRLayout of(const RandRState& state);
  // The same CRTC setting with the mode's size filled in from the state's modes.
  static RandRCrtcSetting setting(const RandRState& state, std::uint32_t mode, std::int32_t x, std::int32_t y,
                                  std::uint16_t rotation, std::vector<std::uint32_t> outputs);
  friend bool operator==(const RandRLayout&, const RandRLayout&) = default;
};

struct RandRStep {
  enum class Kind { crtc, screenSize, primary };
  Kind kind = Kind::crtc;
  std::uint32_t crtc = 0;
  RandRCrtcSetting setting;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t primary = 0;
  friend bool operator==(const RandRStep&, const RandRStep&) = default;
};

// The steps from one layout to another. The target's screen size is the smallest that holds its
// CRTCs (at least the server's minimum); its places must not be negative. Refuses (with the
// status) places that need a screen past `maxWidth` × `maxHeight`.
struct RandRPlan {
  std::vector<RandRStep> steps;
  std::optional<std::int32_t> refusal;
};
RandRPlan planChange(const RandRLayout& from, const RandRLayout& to, std::uint32_t minWidth, std::uint32_t minHeight,
                     std::uint32_t maxWidth, std::uint32_t maxHeight);

// Runs the steps from the state's layout to `to` with its displays settled into one connected
// desktop (RandRDesktopLayout); nothing when every step was made, otherwise the status of the
// refused step after the steps already made were undone.
std::optional<std::int32_t> applyChange(RandRConnection& connection, const RandRState& state, const RandRLayout& to);
// Runs these steps as they stand (tests drive a refused step through it), undoing on refusal.
std::optional<std::int32_t> runSteps(RandRConnection& connection, const RandRState& state,
                                     const std::vector<RandRStep>& steps);

}  // namespace tarnivox

#pragma once
// The private brightness framework of the simulated desk, reached like a class library opened
// at run time: the framework ("CoreBrightness"), its two client classes ("CBBlueLightClient",
// "CBAdaptationClient") and each of their selectors ("CBBlueLightClient.getStrength:") can be
// missing from the desk.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "System/Desk/DeskState.hpp"

namespace tarnivox {

// The Night Shift client. The status record it fills is 104 bytes: byte 1 the enabled flag,
// then from byte 4 five 32-bit values in host order: the schedule mode (unsigned; 1 sunset to
// sunrise, 2 custom), the start hour and minute and the end hour and minute (signed).
class BlueLightClient {
 public:
  using StatusRecord = std::array<std::uint8_t, 104>;

  bool getBlueLightStatus(StatusRecord* status) const;
  bool getStrength(float* strength) const;
  bool setEnabled(bool enabled);
  bool setStrength(float strength, bool commit);

 private:
  friend class CoreBrightness;
  explicit BlueLightClient(DeskState& desk) : desk_(&desk) {}
  DeskState* desk_;
};

// The True Tone client.
class AdaptationClient {
 public:
  bool supported() const;
  bool available() const;
  bool getEnabled() const;
  bool setEnabled(bool enabled);

 private:
  friend class CoreBrightness;
  explicit AdaptationClient(DeskState& desk) : desk_(&desk) {}
  DeskState* desk_;
};

class CoreBrightness {
 public:
  static constexpr std::string_view frameworkName = "CoreBrightness";
  static constexpr std::string_view blueLightClassName = "CBBlueLightClient";
  static constexpr std::string_view adaptationClassName = "CBAdaptationClient";

  // The framework, or nothing when this desk lacks it.
  static std::optional<CoreBrightness> open(DeskState& desk);
  // Whether a class of that name exists (both clients are kinds of the root object class).
  bool hasClass(std::string_view name) const;
  // Whether instances of the class answer the selector.
  bool instancesRespond(std::string_view className, std::string_view selector) const;
  // New instances made with the plain initialiser.
  BlueLightClient makeBlueLightClient() const { return BlueLightClient(*desk_); }
  AdaptationClient makeAdaptationClient() const { return AdaptationClient(*desk_); }

 private:
  explicit CoreBrightness(DeskState& desk) : desk_(&desk) {}
  DeskState* desk_;
};

}  // namespace tarnivox

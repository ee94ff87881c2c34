/*
 * Converts rule triggers to and from JSON and hashes them. A trigger is written as a case name
 * with a payload object; reading finds the name's position in the table, turns it into a Kind and
 * lets that choose the fields to read. Writing looks the name up by the payload's variant index
 * instead, so the name table, the Kind values and the variant's alternatives must share one order.
 */
#include "Entities/Preset/RuleTrigger.hpp"

#include <array>

#include "Entities/Common/Hash.hpp"

namespace tarnivox {
namespace {

// Case names in the order of RuleTrigger::Kind.
constexpr std::array<std::string_view, 9> kCaseNames = {
    "displayConnected", "displayDisconnected", "displayMode", "appActivated", "schedule",
    "powerSource",      "focus",               "screensSleep", "displaySleep",
};

// Builds only the inner object; `toJson` adds the case name. The field names must match those in
// `readPayload`, or a saved trigger cannot be read back.
Json payloadJson(const RuleTrigger::Payload& payload) {
  return std::visit(
      [](const auto& p) -> Json {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, RuleTrigger::DisplayConnected> ||
                      std::is_same_v<T, RuleTrigger::DisplayDisconnected>) {
          return Json{{"hardwareKey", p.hardwareKey}};
        } else if constexpr (std::is_same_v<T, RuleTrigger::DisplayModeChange>) {
          return Json{{"display", p.display.toJson()}, {"condition", p.condition.toJson()}, {"entered", p.entered}};
        } else if constexpr (std::is_same_v<T, RuleTrigger::AppActivated>) {
          return Json{{"bundleID", p.bundleID}};
        } else if constexpr (std::is_same_v<T, RuleTrigger::Schedule>) {
          return Json{{"hour", p.hour}, {"minute", p.minute}, {"weekdays", json::encode(p.weekdays)}};
        } else if constexpr (std::is_same_v<T, RuleTrigger::PowerSource>) {
          return Json{{"onBattery", p.onBattery}};
        } else if constexpr (std::is_same_v<T, RuleTrigger::Focus>) {
          return Json{{"isOn", p.isOn}};
        } else if constexpr (std::is_same_v<T, RuleTrigger::ScreensSleep>) {
          return Json{{"asleep", p.asleep}};
        } else {
          // Only the display sleep trigger is left for this branch. A new alternative would land
          // here too, and compile if it had `display` and `asleep`.
          return Json{{"display", p.display.toJson()}, {"asleep", p.asleep}};
        }
      },
      payload);
}

// Every field is required. Braced initializers are evaluated left to right, so the first bad field
// is the one reported: a schedule without hour and weekdays fails on "hour".
RuleTrigger::Payload readPayload(RuleTrigger::Kind kind, const Json& p) {
  using K = RuleTrigger::Kind;
  switch (kind) {
    case K::displayConnected: return RuleTrigger::DisplayConnected{json::required<std::string>(p, "hardwareKey")};
    case K::displayDisconnected:
      return RuleTrigger::DisplayDisconnected{json::required<std::string>(p, "hardwareKey")};
    case K::displayMode:
      return RuleTrigger::DisplayModeChange{json::required<DisplayIdentity>(p, "display"),
                                            json::required<ModeCondition>(p, "condition"),
                                            json::required<bool>(p, "entered")};
    case K::appActivated: return RuleTrigger::AppActivated{json::required<std::string>(p, "bundleID")};
    case K::schedule:
      return RuleTrigger::Schedule{json::required<std::int64_t>(p, "hour"), json::required<std::int64_t>(p, "minute"),
                                   json::required<std::set<std::int64_t>>(p, "weekdays")};
    case K::powerSource: return RuleTrigger::PowerSource{json::required<bool>(p, "onBattery")};
    case K::focus: return RuleTrigger::Focus{json::required<bool>(p, "isOn")};
    case K::screensSleep: return RuleTrigger::ScreensSleep{json::required<bool>(p, "asleep")};
    case K::displaySleep:
      return RuleTrigger::DisplaySleep{json::required<DisplayIdentity>(p, "display"),
                                       json::required<bool>(p, "asleep")};
  }
  // Reached only by a kind outside the cases. With no default label, the compiler can warn when a
  // case is missing.
  throw DecodingError("Unknown trigger kind.");
}

}  // namespace

Json RuleTrigger::toJson() const { return json::encodeCase(kCaseNames[payload_.index()], payloadJson(payload_)); }

RuleTrigger RuleTrigger::fromJson(const Json& value) {
  const auto found = json::decodeCase(value, kCaseNames);
  // The position becomes the Kind: "schedule" is fifth, so its index is 4. The loop has no end
  // check and relies on `decodeCase` to return a name from the table.
  std::size_t index = 0;
  while (kCaseNames[index] != found.name) ++index;
  const auto name = std::string(found.name);
  // The object check and the field reads share this block, so an error from either gets the case
  // name in front, such as "schedule", before the inner message.
  try {
    json::requireObject(found.payload, name);
    return readPayload(static_cast<Kind>(index), found.payload);
  } catch (const DecodingError& error) {
    throw DecodingError("\"" + name + "\": " + error.what());
  }
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::RuleTrigger>::operator()(const tarnivox::RuleTrigger& trigger) const noexcept {
  // The index keeps connecting and disconnecting apart, which otherwise hash the same hardware
  // key.
  std::size_t seed = trigger.payload().index();
  std::visit(
      [&seed](const auto& p) {
        using T = std::decay_t<decltype(p)>;
        using RT = tarnivox::RuleTrigger;
        if constexpr (std::is_same_v<T, RT::DisplayConnected> || std::is_same_v<T, RT::DisplayDisconnected>) {
          tarnivox::hashCombineAll(seed, tarnivox::unicode::canonicalForm(p.hardwareKey));
        } else if constexpr (std::is_same_v<T, RT::DisplayModeChange>) {
          tarnivox::hashCombineAll(seed, p.display, p.condition, p.entered);
        } else if constexpr (std::is_same_v<T, RT::AppActivated>) {
          tarnivox::hashCombineAll(seed, tarnivox::unicode::canonicalForm(p.bundleID));
        } else if constexpr (std::is_same_v<T, RT::Schedule>) {
          tarnivox::hashCombineAll(seed, p.hour, p.minute);
          // The weekdays are a set and come in ascending order, so the order in which they were
          // added does not affect the hash.
          for (const auto day : p.weekdays) tarnivox::hashCombineAll(seed, day);
        } else if constexpr (std::is_same_v<T, RT::PowerSource>) {
          tarnivox::hashCombineAll(seed, p.onBattery);
        } else if constexpr (std::is_same_v<T, RT::Focus>) {
          tarnivox::hashCombineAll(seed, p.isOn);
        } else if constexpr (std::is_same_v<T, RT::ScreensSleep>) {
          tarnivox::hashCombineAll(seed, p.asleep);
        } else {
          tarnivox::hashCombineAll(seed, p.display, p.asleep);
        }
      },
      trigger.payload());
  return seed;
}

/*
 * Matches displays and modes against the user's triggers and converts the settings to and from
 * JSON. trigger() goes by display identity alone; whether the mode fits as well is for accepts()
 * to answer. Decoding forgives a single unreadable trigger but not a bad value in the settings
 * around it.
 */
#include "Entities/Studio/StudioAutoStart.hpp"

#include "Entities/Common/Hash.hpp"
#include "Entities/Common/Logger.hpp"

namespace tarnivox {

namespace {
const Logger& log() {
  static const Logger logger{"Studio"};
  return logger;
}
}  // namespace

bool StudioAutoStart::Trigger::accepts(const std::optional<DisplayMode>& mode) const {
  // Needed because matching() finds nothing in an empty list, so a trigger without conditions
  // would otherwise accept no mode.
  if (modes.empty()) return true;
  return matching(mode).has_value();
}

std::optional<ModeCondition> StudioAutoStart::Trigger::matching(const std::optional<DisplayMode>& mode) const {
  if (!mode) return std::nullopt;
  for (const auto& condition : modes)
    if (condition.matches(*mode)) return condition;
  return std::nullopt;
}

Json StudioAutoStart::Trigger::toJson() const {
  // The display's keys are the base object and the modes are added beside them, which is why
  // fromJson() reads the identity from the same object.
  Json out = display.toJson();
  if (!modes.empty()) {
    out["modes"] = json::encode(modes);
    out["mode"] = modes.front().toJson();
  }
  return out;
}

StudioAutoStart::Trigger StudioAutoStart::Trigger::fromJson(const Json& value) {
  Trigger trigger;
  trigger.display = DisplayIdentity::fromJson(value);
  // The list wins when both keys are there; the single condition is read only when no list is
  // found.
  if (const auto list = json::optional<std::vector<ModeCondition>>(value, "modes"))
    trigger.modes = *list;
  else if (const auto single = json::optional<ModeCondition>(value, "mode"))
    trigger.modes = {*single};
  return trigger;
}

std::optional<StudioAutoStart::Trigger> StudioAutoStart::trigger(const DisplayIdentity& identity) const {
  // match() searches a list, so the one identity is wrapped in one; only whether it matches counts
  // here, not the index.
  const std::vector<DisplayIdentity> only{identity};
  for (const auto& candidate : triggers)
    if (candidate.display.match(only)) return candidate;
  return std::nullopt;
}

Json StudioAutoStart::toJson() const {
  Json out{{"isEnabled", isEnabled}, {"triggers", json::encode(triggers)}, {"atLaunch", atLaunch}};
  if (layout) out["layout"] = std::string(layout->rawValue());
  return out;
}

StudioAutoStart StudioAutoStart::fromJson(const Json& value) {
  json::requireObject(value, "StudioAutoStart");
  StudioAutoStart settings;
  settings.isEnabled = json::optional<bool>(value, "isEnabled").value_or(false);
  settings.atLaunch = json::optional<bool>(value, "atLaunch").value_or(true);
  if (const auto text = json::optional<std::string>(value, "layout")) {
    settings.layout = StudioLayout::fromRawValue(*text);
    // An unknown layout must not pass as none, which would mean the current layout.
    if (!settings.layout) throw DecodingError("\"layout\": Cannot initialize from invalid String value " + *text);
  }
  if (const auto list = json::optional<Json>(value, "triggers")) {
    if (!list->is_array()) json::throwTypeMismatch("Array", *list);
    std::size_t skipped = 0;
    settings.triggers = json::decodeEach<Trigger>(*list, &skipped);
    if (skipped > 0) log().error("Skipped {} unreadable studio auto-start triggers", skipped);
  }
  return settings;
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::StudioAutoStart::Trigger>::operator()(
    const tarnivox::StudioAutoStart::Trigger& trigger) const noexcept {
  std::size_t seed = std::hash<tarnivox::DisplayIdentity>{}(trigger.display);
  // Conditions are mixed in one after another in list order, the order in which equality compares
  // them too.
  for (const auto& condition : trigger.modes) tarnivox::hashCombineAll(seed, condition);
  return seed;
}

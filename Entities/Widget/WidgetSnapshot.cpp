/*
 * Converts the widget snapshot to JSON text and back. Writing is lenient, replacing ill-formed
 * text and dropping a brightness that is not finite, while reading checks size, then depth, then
 * each field, and gives up on the first error.
 */
#include "Entities/Widget/WidgetSnapshot.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

namespace tarnivox {

std::optional<double> WidgetSnapshot::roundedLevel(double level) {
  if (!std::isfinite(level)) return std::nullopt;
  // A level of 0.456 becomes 45.6, then 46, then 0.46. encoded() does not round, so a level has to
  // pass through here beforehand.
  return std::round(level * 100.0) / 100.0;
}

std::string WidgetSnapshot::encoded() const {
  using Ordered = nlohmann::ordered_json;
  // The ordered type keeps insertion order, where the library's default object sorts its keys.
  Ordered root = Ordered::object();
  Ordered list = Ordered::array();
  for (const auto& display : displays) {
    Ordered entry = Ordered::object();
    entry["id"] = display.id;
    entry["name"] = display.name;
    // The library would write NaN or infinity as null.
    if (display.brightness && std::isfinite(*display.brightness)) entry["brightness"] = *display.brightness;
    entry["blackout"] = display.blackout;
    list.push_back(std::move(entry));
  }
  root["displays"] = std::move(list);
  Ordered presetList = Ordered::array();
  for (const auto& preset : presets) presetList.push_back(Ordered{{"id", preset.id.string()}, {"name", preset.name}});
  root["presets"] = std::move(presetList);
  if (activePresetID) root["activePresetID"] = activePresetID->string();
  if (extraBrightness) root["extraBrightness"] = *extraBrightness;
  // Names from outside may hold ill-formed UTF-8: written with replacement characters, never thrown.
  return root.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

WidgetSnapshot WidgetSnapshot::decode(std::string_view text) {
  if (text.size() > maxFileSize) throw DecodingError("The snapshot is larger than " + std::to_string(maxFileSize) + " bytes");
  return fromJson(json::parse(text, maxDepth));
}

WidgetSnapshot WidgetSnapshot::fromJson(const Json& value) {
  json::requireObject(value, "WidgetSnapshot");
  WidgetSnapshot out;
  const auto displays = json::required<std::vector<Json>>(value, "displays");
  // One bad entry fails the whole snapshot; the caller never sees a partly filled one.
  for (const auto& entry : displays) {
    json::requireObject(entry, "WidgetSnapshot.Display");
    Display display;
    display.id = json::required<std::string>(entry, "id");
    display.name = json::required<std::string>(entry, "name");
    display.brightness = json::optional<double>(entry, "brightness");
    display.blackout = json::required<bool>(entry, "blackout");
    out.displays.push_back(std::move(display));
  }
  const auto presets = json::required<std::vector<Json>>(value, "presets");
  for (const auto& entry : presets) {
    json::requireObject(entry, "WidgetSnapshot.Preset");
    out.presets.push_back({json::required<Uuid>(entry, "id"), json::required<std::string>(entry, "name")});
  }
  out.activePresetID = json::optional<Uuid>(value, "activePresetID");
  out.extraBrightness = json::optional<bool>(value, "extraBrightness");
  return out;
}

}  // namespace tarnivox

/*
 * Turns the application's defaults and its presets text into one JSON archive and back. Both
 * directions pass each defaults key through the same filter, so an excluded key is dropped even
 * when an archive from elsewhere contains it. Decoding checks size, JSON syntax, format and
 * version in that order before it looks at the content, and reports a file that fails there as a
 * Refusal with the reason. Imported presets are returned as text again, after the rules that carry
 * a command have been switched off in the parsed tree.
 */
#include "Entities/Settings/SettingsArchive.hpp"

#include "Entities/Settings/Experimental.hpp"

namespace tarnivox {
namespace {

// Looks through nested arrays and objects; the recursion stays bounded because decode() has parsed
// the value under maximumDepth.
bool containsNull(const Json& value) {
  if (value.is_null()) return true;
  if (value.is_array() || value.is_object())
    for (const auto& element : value)
      if (containsNull(element)) return true;
  return false;
}

// How many elements the array under `key` of the presets text holds; 0 when there is none.
std::int64_t countOf(const std::optional<std::string>& presets, std::string_view key) {
  if (!presets) return 0;
  try {
    const Json parsed = json::parse(*presets, SettingsArchive::maximumDepth);
    if (!parsed.is_object()) return 0;
    const auto it = parsed.find(key);
    if (it == parsed.end() || !it->is_array()) return 0;
    return static_cast<std::int64_t>(it->size());
  } catch (const DecodingError&) {
    // Text that does not parse counts as holding nothing, so asking for a count does not fail on
    // bad presets.
    return 0;
  }
}

// Looks only at the outer shape: both arrays must be there, though they may be empty, and their
// elements are not checked.
bool isPresetsFile(const Json& value) {
  if (!value.is_object()) return false;
  const auto presets = value.find("presets");
  const auto rules = value.find("rules");
  return presets != value.end() && presets->is_array() && rules != value.end() && rules->is_array();
}

// Imported rules must not run a shell command before the user switches them on again.
std::int64_t switchOffCommands(Json& presets) {
  if (!presets.is_object()) return 0;
  const auto rules = presets.find("rules");
  if (rules == presets.end() || !rules->is_array()) return 0;
  std::int64_t switchedOff = 0;
  for (auto& rule : *rules) {
    if (!rule.is_object()) continue;
    const auto command = rule.find("command");
    // Rules without a command string keep their state, enabled or not.
    if (command == rule.end() || !command->is_string()) continue;
    const auto enabled = rule.find("isEnabled");
    // A rule counts unless its flag was already false; a missing flag counts as well. Of three
    // command rules with the flag true, missing and false, all end up false and the result is 2.
    if (enabled == rule.end() || *enabled != Json(false)) ++switchedOff;
    rule["isEnabled"] = false;
  }
  return switchedOff;
}

// dump() throws on a string that is not UTF-8, and the library's exception leaves here as
// std::runtime_error. An indent of -1 gives compact text on one line.
std::string write(const Json& value, int indent) {
  try {
    return value.dump(indent);
  } catch (const Json::exception& error) {
    throw std::runtime_error(std::string("The settings could not be written as JSON. ") + error.what());
  }
}

const char* describe(SettingsArchive::Failure failure) {
  switch (failure) {
    case SettingsArchive::Failure::notOurs: return "The file is not a settings archive of this application.";
    case SettingsArchive::Failure::newerVersion: return "The settings archive comes from a newer version.";
    case SettingsArchive::Failure::unreadable: return "The settings archive is unreadable.";
  }
  return "";
}

}  // namespace

SettingsArchive::Refusal::Refusal(Failure failure) : std::runtime_error(describe(failure)), failure_(failure) {}

const std::set<std::string, std::less<>>& SettingsArchive::excludedKeys() {
  // Built on the first call and shared afterwards; std::less<> lets isOwnKey() look up a
  // string_view without making a string.
  static const std::set<std::string, std::less<>> keys{
      std::string(Experimental::defaultsKey), "commandLineEnabled",  "softDisconnected",
      "forcedHDR",           "displayOverrideFiles", "httpInterfaceToken",
      // A settings file from elsewhere must not switch on a command channel.
      "httpInterfaceEnabled", "httpInterfacePort", "distributedNotificationsEnabled",
      // The crash-recovery record of an EDID override on this Mac.
      "edidOverridesUnconfirmed"};
  return keys;
}

bool SettingsArchive::isOwnKey(std::string_view key) {
  if (excludedKeys().contains(key)) return false;
  // The match is by prefix and case-sensitive: AppleLanguages stays out, and so would a key of the
  // application's own that began with NS, AK or an underscore.
  for (const std::string_view prefix : {"NS", "com.apple", "Apple", "AK", "_"})
    if (key.starts_with(prefix)) return false;
  return true;
}

std::int64_t SettingsArchive::Contents::presetCount() const { return countOf(presets, "presets"); }
std::int64_t SettingsArchive::Contents::ruleCount() const { return countOf(presets, "rules"); }

std::string SettingsArchive::encode(const Contents& contents) {
  Json defaults = Json::object();
  for (const auto& [key, value] : contents.defaults)
    if (isOwnKey(key)) defaults[key] = toTaggedJson(value);

  Json archive = Json::object();
  archive["format"] = format;
  archive["version"] = version;
  archive["defaults"] = std::move(defaults);
  if (contents.presets) {
    // The presets are embedded as a JSON tree, not as a quoted string, so text that does not parse
    // makes the export throw instead of ending up inside an archive.
    Json presets = json::parse(*contents.presets, maximumDepth);
    if (!presets.is_object() && !presets.is_array())
      throw DecodingError("The presets are neither a JSON object nor an array.");
    archive["presets"] = std::move(presets);
  }
  return write(archive, 2);
}

SettingsArchive::Contents SettingsArchive::decode(std::string_view bytes) {
  // Tested before parsing, so that an oversized input is not parsed at all.
  if (bytes.size() > maximumSize) throw Refusal(Failure::unreadable);
  Json archive;
  try {
    archive = json::parse(bytes, maximumDepth);
  } catch (const DecodingError&) {
    throw Refusal(Failure::unreadable);
  }
  if (!archive.is_object()) throw Refusal(Failure::unreadable);

  const auto formatMember = archive.find("format");
  if (archive.empty() || formatMember == archive.end() || !formatMember->is_string() ||
      formatMember->get_ref<const std::string&>() != format)
    throw Refusal(Failure::notOurs);

  const auto versionMember = archive.find("version");
  // A version that is missing or no integer is treated like a newer one, since its layout is
  // unknown. With version at 1, a stored 1 passes and a stored 2 is refused.
  if (versionMember == archive.end()) throw Refusal(Failure::newerVersion);
  try {
    if (json::decode<std::int64_t>(*versionMember) > version) throw Refusal(Failure::newerVersion);
  } catch (const DecodingError&) {
    throw Refusal(Failure::newerVersion);
  }

  Contents contents;
  if (const auto defaults = archive.find("defaults"); defaults != archive.end() && defaults->is_object()) {
    for (const auto& [key, value] : defaults->items()) {
      // A value that is or holds null has no property-list form and is left behind.
      if (!isOwnKey(key) || containsNull(value)) continue;
      // A value that cannot be converted is left out and the import goes on.
      if (auto unwrapped = fromTaggedJson(value)) contents.defaults.emplace(key, std::move(*unwrapped));
    }
  }

  // A missing or null member leaves contents.presets without a value, and the archive is still
  // accepted.
  if (const auto presets = archive.find("presets"); presets != archive.end() && !presets->is_null()) {
    // Anything but a presets file would replace the user's presets with a file that reads as
    // unreadable, so the whole archive is refused instead.
    if (!isPresetsFile(*presets)) throw Refusal(Failure::unreadable);
    Json imported = std::move(*presets);
    // Has to come before the tree is written out, or the returned text would still hold the
    // commands switched on.
    contents.disabledCommandRules = switchOffCommands(imported);
    contents.presets = write(imported, -1);
  }
  return contents;
}

}  // namespace tarnivox

/*
 * Builds a ColorSyncDesk from a "colorSync" object, reading the profiles first and the devices
 * second. A wrong type for the object or for one of its two lists throws out of fromJson, whereas
 * a DecodingError inside a single element is caught in eachElement and becomes a line in
 * `problems`. The result can therefore be partial, and a caller has to look at `problems` to learn
 * what was dropped.
 */
#include "System/ColorSync/ColorSyncDesk.hpp"

#include <QDir>

#include "Entities/Common/FileURL.hpp"

namespace tarnivox {

namespace {

ColorSyncDesk::Profile parseProfile(const Json& value, const std::string& baseFolder) {
  json::requireObject(value, "profile");
  ColorSyncDesk::Profile profile;
  // Assigned only when the member is present: an unconditional assignment would replace the
  // default "mntr" with nothing for a profile that gives no class.
  if (value.contains("class")) profile.profileClass = json::optional<std::string>(value, "class");
  profile.description = json::optional<std::string>(value, "description");
  const auto path = json::optional<std::string>(value, "path");
  const auto url = json::optional<std::string>(value, "url");
  if (path && url) throw DecodingError("a profile has a \"path\" or a \"url\", not both");
  if (path) {
    const QString given = QString::fromStdString(*path);
    // With base folder "/desk/files", the path "../a.icc" becomes "/desk/files/../a.icc", which
    // cleanPath below reduces to "/desk/a.icc".
    const QString absolute = QDir::isAbsolutePath(given) ? given : QDir(QString::fromStdString(baseFolder)).filePath(given);
    const auto fileURL = FileURL::fromPath(QDir::cleanPath(absolute).toStdString());
    if (!fileURL) throw DecodingError("\"path\" names no file");
    profile.url = fileURL->absoluteString();
  } else {
    // The URL text is kept as given, and stays empty when the profile has neither member.
    profile.url = url;
  }
  return profile;
}

std::pair<DisplayID, ColorSyncDesk::Device> parseDevice(const Json& value) {
  json::requireObject(value, "device");
  const auto display = json::required<DisplayID>(value, "display");
  ColorSyncDesk::Device device;
  if (value.contains("defaultProfileID")) device.defaultProfileID = json::optional<std::string>(value, "defaultProfileID");
  device.customProfiles =
      json::optional<std::map<std::string, std::optional<std::string>>>(value, "customProfiles").value_or(
          std::map<std::string, std::optional<std::string>>{});
  device.unreadable = json::optional<bool>(value, "unreadable").value_or(false);
  device.refuses = json::optional<bool>(value, "refuses").value_or(false);
  return {display, std::move(device)};
}

// A lenient list: a bad element is skipped and described.
template <class Parse>
void eachElement(const Json& object, std::string_view key, std::vector<std::string>& problems, Parse parse) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return;
  if (!it->is_array()) throw DecodingError("\"colorSync\": \"" + std::string(key) + "\" must be an array");
  for (std::size_t index = 0; index < it->size(); ++index) {
    try {
      // Only DecodingError is caught, so any other exception from `parse` ends the whole load.
      parse((*it)[index]);
    } catch (const DecodingError& error) {
      problems.push_back("colorSync " + std::string(key) + "[" + std::to_string(index) + "] skipped: " + error.what());
    }
  }
}

}  // namespace

ColorSyncDesk ColorSyncDesk::fromJson(const Json& value, const std::string& baseFolder,
                                      std::vector<std::string>& problems) {
  json::requireObject(value, "colorSync");
  ColorSyncDesk desk;
  eachElement(value, "profiles", problems,
              [&](const Json& element) { desk.profiles.push_back(parseProfile(element, baseFolder)); });
  eachElement(value, "devices", problems, [&](const Json& element) {
    auto [display, device] = parseDevice(element);
    // emplace keeps the entry already there, so the first description of a display wins. The throw
    // is caught by eachElement, which reports the second one as skipped.
    if (!desk.devices.emplace(display, std::move(device)).second)
      throw DecodingError("display " + std::to_string(display) + " described twice");
  });
  return desk;
}

}  // namespace tarnivox

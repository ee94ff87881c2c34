/*
 * Turns the JSON text of a desk into a Desk value. load() reads a file and passes its text and
 * folder to parse(), and builtIn() sends the embedded text down the same path. A bad element of a
 * list read through eachOf() is dropped and described in the problem list, while a DecodingError
 * that no list or local handler catches ends the whole parse. Relative folders and wallpaper paths
 * are resolved against the base folder, not the working directory.
 */
#include "System/Desk/DeskFile.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>

#include "System/Audio/AudioHardware.hpp"
#include "System/DDC/MonitorDescriptionFile.hpp"

namespace tarnivox {

namespace {

using json::optional;
using json::required;

// Callers spell out T, so a literal fallback such as 0 is converted to the member's type instead
// of deciding it.
template <class T>
T valueOr(const Json& object, std::string_view key, T fallback) {
  return optional<T>(object, key).value_or(fallback);
}

// A member read by its type's own fromJson; the type's defaults when absent or null.
template <class T>
T memberOr(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return T{};
  return T::fromJson(*it);
}

// Keeps "not given" apart from a point at (0, 0) and leaves the default to the caller.
std::optional<Point> pointOf(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  return Point::fromJson(*it);
}

Desk::Mode parseMode(const Json& value) {
  json::requireObject(value, "mode");
  Desk::Mode mode;
  mode.id = required<std::int32_t>(value, "id");
  mode.width = required<std::int64_t>(value, "width");
  mode.height = required<std::int64_t>(value, "height");
  // The pixel size falls back to the size in points, which makes a plain mode. Mode 14 of the
  // built-in desk gives only 3840 × 2160 and gets as many pixels, while mode 11 gives 1920 points
  // and 3840 pixels and so counts as HiDPI. Width and height must therefore be read first.
  mode.pixelWidth = valueOr<std::int64_t>(value, "pixelWidth", mode.width);
  mode.pixelHeight = valueOr<std::int64_t>(value, "pixelHeight", mode.height);
  mode.refreshRate = valueOr<double>(value, "refreshRate", 0);
  mode.usable = valueOr<bool>(value, "usable", true);
  mode.lowResolutionTwin = valueOr<bool>(value, "lowResolutionTwin", false);
  // Checked after the defaults are filled in, so a pixel size given as 0 is caught as well. The
  // throw costs only this mode, because eachOf() catches it.
  if (mode.width <= 0 || mode.height <= 0 || mode.pixelWidth <= 0 || mode.pixelHeight <= 0)
    throw DecodingError("mode " + std::to_string(mode.id) + ": sizes must be positive");
  return mode;
}

Desk::ColorMode parseColorMode(const Json& value) {
  json::requireObject(value, "colour mode");
  // The values are placed by position and all have the same type, so their order must stay that of
  // the fields in ColorMode; a swap would still compile.
  return {required<std::uint32_t>(value, "bitDepth"), required<std::uint32_t>(value, "range"),
          required<std::uint32_t>(value, "eotf"), required<std::uint32_t>(value, "encoding")};
}

Desk::Preset parsePreset(const Json& value) {
  json::requireObject(value, "preset");
  Desk::Preset preset;
  preset.index = required<std::int64_t>(value, "index");
  // A preset may go without a name, as the one with index 5 in the built-in desk does; only the
  // index is required.
  preset.name = optional<std::string>(value, "name");
  preset.valid = valueOr<bool>(value, "valid", true);
  preset.refuses = valueOr<bool>(value, "refuses", false);
  preset.lacks = valueOr<std::set<std::string>>(value, "lacks", {});
  return preset;
}

Desk::RememberedArrangement parseRememberedArrangement(const Json& value) {
  json::requireObject(value, "remembered arrangement");
  Desk::RememberedArrangement remembered;
  remembered.whenVirtualDisplays = json::required<int>(value, "whenVirtualDisplays");
  remembered.display = json::required<DisplayID>(value, "display");
  remembered.mirrorsVirtual = optional<int>(value, "mirrorsVirtual");
  remembered.mode = optional<std::int32_t>(value, "mode");
  // The two flags are equal when both members are given and also when neither is, so this one
  // comparison rejects both cases.
  if (remembered.mirrorsVirtual.has_value() == remembered.mode.has_value())
    throw DecodingError("exactly one of mirrorsVirtual and mode");
  return remembered;
}

// Lenient list: a bad element is skipped and described.
template <class T, class Parse>
std::vector<T> eachOf(const Json& object, std::string_view key, const std::string& owner, Parse parse,
                      std::vector<std::string>& problems) {
  std::vector<T> out;
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return out;
  // This is thrown outside the loop's handler, so a member of the wrong kind is not skipped like a
  // bad element. For a display's own list it costs that display, and for a list at the root it
  // ends the parse.
  if (!it->is_array()) throw DecodingError("\"" + std::string(key) + "\" must be an array");
  for (std::size_t index = 0; index < it->size(); ++index) {
    // Only DecodingError is treated as a bad element; any other exception leaves the function.
    try {
      out.push_back(parse((*it)[index]));
    } catch (const DecodingError& error) {
      // The index is the position in the file, counted from 0, and stays right after earlier
      // elements were skipped. A zero width in the built-in mode 14 would be reported with the
      // prefix "display 2: modes[3] skipped: ".
      problems.push_back(owner + std::string(key) + "[" + std::to_string(index) + "] skipped: " + error.what());
    }
  }
  return out;
}

// A DecodingError that leaves this function drops the whole display, since the caller runs it
// through eachOf(). Bad entries in colorModes, presets and modes are handled one level deeper and
// cost only themselves. Problems noted before such a throw stay in the list.
Desk::Display parseDisplay(const Json& value, const std::string& baseFolder, std::vector<std::string>& problems) {
  json::requireObject(value, "display");
  Desk::Display display;
  display.id = required<DisplayID>(value, "id");
  // Zero is taken: mirrorOf uses it for "mirrors nothing", so a display with that id could never
  // be named as a mirror source.
  if (display.id == 0) throw DecodingError("display id 0 is the null display");
  // Put in front of every message about this display's lists, which otherwise would not say which
  // display they belong to.
  const std::string owner = "display " + std::to_string(display.id) + ": ";
  display.vendor = valueOr<std::uint32_t>(value, "vendor", 0);
  display.model = valueOr<std::uint32_t>(value, "model", 0);
  display.serial = valueOr<std::uint32_t>(value, "serial", 0);
  display.builtIn = valueOr<bool>(value, "builtIn", false);
  display.main = valueOr<bool>(value, "main", false);
  display.origin = pointOf(value, "origin").value_or(Point{});
  if (const auto it = value.find("physicalSize"); it != value.end() && !it->is_null())
    display.physicalSizeMM = Size::fromJson(*it);
  display.rotation = valueOr<std::int32_t>(value, "rotation", 0);
  // Other angles are refused, not normalised, because bounds() swaps width and height for exactly
  // 90 and 270. A value of -90 or 450 would pass there as unturned.
  if (display.rotation != 0 && display.rotation != 90 && display.rotation != 180 && display.rotation != 270)
    throw DecodingError("rotation must be 0, 90, 180 or 270");
  display.mirrorOf = valueOr<DisplayID>(value, "mirrorOf", 0);
  display.asleep = valueOr<bool>(value, "asleep", false);
  display.enabled = valueOr<bool>(value, "enabled", true);
  display.screenName = optional<std::string>(value, "screenName");
  // An absolute path is kept and a relative one is joined to the base folder, then "." and ".."
  // are folded. With the base "/desks", "img/../a.png" becomes "/desks/a.png".
  if (const auto wallpaper = optional<std::string>(value, "wallpaper"))
    display.wallpaper = QDir::cleanPath(QDir(QString::fromStdString(baseFolder)).filePath(QString::fromStdString(*wallpaper)))
                            .toStdString();
  if (const auto it = value.find("notch"); it != value.end() && !it->is_null()) {
    json::requireObject(*it, "notch");
    // Once a notch is given, all three numbers are required, and they go in by position in the
    // order of the fields of Notch.
    display.notch = Desk::Notch{required<double>(*it, "leftAreaWidth"), required<double>(*it, "rightAreaWidth"),
                                required<double>(*it, "safeAreaTop")};
  }
  if (const auto edid = optional<std::string>(value, "edid")) {
    const auto bytes = base64Decode(*edid);
    // Text that cannot be decoded costs the display, whereas a missing member just leaves the
    // bytes empty.
    if (!bytes) throw DecodingError("\"edid\" is not base64");
    display.edid = *bytes;
  }
  if (const auto it = value.find("hdr"); it != value.end() && !it->is_null()) {
    json::requireObject(*it, "hdr");
    display.hdrSupported = valueOr<bool>(*it, "supported", false);
    display.hdrEnabled = valueOr<bool>(*it, "enabled", false);
  }
  display.outputModeNumber = valueOr<std::int32_t>(value, "outputModeNumber", 0);
  display.colorModes = eachOf<Desk::ColorMode>(value, "colorModes", owner, parseColorMode, problems);
  // The default depends on the list read just above: -1 when no colour mode was kept, otherwise 0
  // for the first one. The two statements must stay in this order.
  display.currentColorMode = valueOr<std::int32_t>(value, "currentColorMode", display.colorModes.empty() ? -1 : 0);
  if (const auto it = value.find("underscan"); it != value.end() && !it->is_null()) {
    json::requireObject(*it, "underscan");
    display.underscan = Desk::Underscan{required<float>(*it, "min"), required<float>(*it, "max"),
                                        required<float>(*it, "value")};
  }
  display.presets = eachOf<Desk::Preset>(value, "presets", owner, parsePreset, problems);
  // Follows from the presets that were kept, unless the file says otherwise. Setting it to true
  // without any presets describes a display that has the facility but an empty list.
  display.hasPresets = valueOr<bool>(value, "hasPresets", !display.presets.empty());
  display.activePreset = optional<std::int64_t>(value, "activePreset");
  display.canChangeOrientation = valueOr<bool>(value, "canRotate", false);
  // Holds the ids of the modes that were kept. It serves twice: to spot duplicates in the loop and
  // to check currentMode afterwards.
  std::set<std::int32_t> modeIDs;
  for (auto& mode : eachOf<Desk::Mode>(value, "modes", owner, parseMode, problems)) {
    // insert() reports false in second when the id is already there, so the first mode with an id
    // wins and the file's order is kept.
    if (!modeIDs.insert(mode.id).second) {
      problems.push_back(owner + "mode " + std::to_string(mode.id) + " listed twice; the second is skipped");
      continue;
    }
    display.modes.push_back(mode);
  }
  display.currentMode = optional<std::int32_t>(value, "currentMode");
  // Without a choice in the file the first kept mode is current. A display with no modes at all
  // stays without one, and its bounds() then has zero size.
  if (!display.currentMode && !display.modes.empty()) display.currentMode = display.modes.front().id;
  // The check runs against the kept modes only. If currentMode is 13 and mode 13 was skipped for a
  // bad size, the whole display is dropped, so current() finds a mode whenever an id is set here.
  if (display.currentMode && !modeIDs.contains(*display.currentMode))
    throw DecodingError("current mode " + std::to_string(*display.currentMode) + " is not among its modes");
  if (const auto it = value.find("registry"); it != value.end() && !it->is_null())
    display.registry = MonitorDescriptionFile::parseRegistry(*it);
  // Without this member the display has no DDC/CI monitor, which differs from having one with
  // default values.
  if (const auto it = value.find("ddc"); it != value.end() && !it->is_null())
    display.ddc = MonitorDescriptionFile::parseMonitor(*it);
  display.edr = memberOr<ExtendedRange>(value, "edr");
  if (const auto it = value.find("gamma"); it != value.end() && !it->is_null()) display.gamma = GammaRamp::fromJson(*it);
  // A built-in display gets a default brightness control even when the member is absent or null,
  // since the else branch covers both. Any other display gets one only when the file describes it.
  if (const auto it = value.find("panelBrightness"); it != value.end() && !it->is_null())
    display.panel = PanelBrightness::fromJson(*it);
  else if (display.builtIn)
    display.panel = PanelBrightness{};
  return display;
}

Desk::SidecarDevice parseSidecarDevice(const Json& value) {
  json::requireObject(value, "Sidecar device");
  // Nothing is required here: an empty object is a valid device that has neither name nor
  // identifier, is offered and is not connected.
  Desk::SidecarDevice device;
  device.identifier = optional<std::string>(value, "identifier");
  device.name = optional<std::string>(value, "name");
  device.lacks = valueOr<std::set<std::string>>(value, "lacks", {});
  device.offered = valueOr<bool>(value, "offered", true);
  device.connected = valueOr<bool>(value, "connected", false);
  device.refuses = optional<std::int32_t>(value, "refuses");
  return device;
}

Desk::AudioOutput parseAudioOutput(const Json& value) {
  json::requireObject(value, "audioOutput");
  static constexpr json::StringTable<std::uint32_t, 6> transports{{
      {AudioTransport::builtIn, "builtIn"},
      {AudioTransport::hdmi, "hdmi"},
      {AudioTransport::displayPort, "displayPort"},
      {AudioTransport::usb, "usb"},
      {AudioTransport::bluetooth, "bluetooth"},
      {AudioTransport::airPlay, "airPlay"},
  }};
  Desk::AudioOutput output;
  output.name = optional<std::string>(value, "name");
  // The transport is first read as a required string, so leaving it out is an error, and is then
  // wrapped as JSON again because decodeEnum() is given a JSON value. The name, in contrast, may
  // be missing.
  output.transport = json::decodeEnum(transports, Json(required<std::string>(value, "transport")));
  return output;
}

// With the base "/desks", a missing entry gives "/desks/Overrides" for the fallback "Overrides",
// "../o" gives "/o", and "/x/./y" gives "/x/y" whatever the base is. The path is only worked out;
// no folder is created or looked up.
std::string folderIn(const std::string& base, const std::optional<std::string>& given, const char* fallback) {
  const QString baseFolder = QString::fromStdString(base);
  if (!given) return QDir(baseFolder).filePath(QString::fromLatin1(fallback)).toStdString();
  const QString path = QString::fromStdString(*given);
  if (QDir::isAbsolutePath(path)) return QDir::cleanPath(path).toStdString();
  return QDir::cleanPath(QDir(baseFolder).filePath(path)).toStdString();
}

}  // namespace

Desk DeskFile::parse(std::string_view text, const std::string& baseFolder, std::vector<std::string>* problems) {
  std::vector<std::string> ignored;
  // Lets the rest of the code report without testing for null; with no list from the caller the
  // messages are collected and dropped. A caller's list is only added to, so messages already in
  // it remain.
  auto& found = problems ? *problems : ignored;
  const Json root = json::parse(text);
  json::requireObject(root, "desk");
  Desk desk;
  std::set<DisplayID> ids;
  // The lambda supplies the base folder and the problem list, which eachOf() does not pass to its
  // parser. The whole list is parsed before the loop body runs, so messages about duplicate
  // displays come after those from inside the displays.
  for (auto& display :
       eachOf<Desk::Display>(root, "displays", "", [&](const Json& v) { return parseDisplay(v, baseFolder, found); }, found)) {
    // Ids must be unique because Desk::display() returns the first match; a second display with
    // the same id could not be reached by its id.
    if (!ids.insert(display.id).second) {
      found.push_back("display " + std::to_string(display.id) + " listed twice; the second is skipped");
      continue;
    }
    desk.displays.push_back(std::move(display));
  }
  desk.sidecarDevices = eachOf<Desk::SidecarDevice>(root, "sidecarDevices", "", parseSidecarDevice, found);
  desk.missing = valueOr<std::set<std::string>>(root, "missing", {});
  if (const auto it = root.find("audioOutput"); it != root.end() && !it->is_null()) {
    // Caught here so that a bad entry leaves the desk without a default output device instead of
    // ending the parse.
    try {
      desk.audioOutput = parseAudioOutput(*it);
    } catch (const DecodingError& error) {
      found.push_back(std::string("audioOutput skipped: ") + error.what());
    }
  }
  static constexpr json::StringTable<Desk::AdministratorAnswer, 2> answers{
      {{Desk::AdministratorAnswer::approve, "approve"}, {Desk::AdministratorAnswer::refuse, "refuse"}}};
  // Without this member the administrator approves, as Desk sets by default.
  if (const auto it = root.find("administrator"); it != root.end() && !it->is_null())
    desk.administrator = json::decodeEnum(answers, *it);
  if (const auto it = root.find("virtualDisplays"); it != root.end() && !it->is_null()) {
    json::requireObject(*it, "virtualDisplays");
    desk.refusesVirtualDisplays = valueOr<bool>(*it, "refuseCreation", false);
    desk.refusesVirtualDisplaySettings = valueOr<bool>(*it, "refuseSettings", false);
    desk.virtualHiDPIModes = valueOr<bool>(*it, "hiDPIModes", true);
    // The owner text makes the messages show the nesting, as in "virtualDisplays.remembered[0]
    // skipped: exactly one of mirrorsVirtual and mode".
    desk.rememberedArrangements = eachOf<Desk::RememberedArrangement>(
        *it, "remembered", "virtualDisplays.", parseRememberedArrangement, found);
  }
  // Declared outside the block because both are needed further down even when "overrides" is
  // absent: folderIn() then fills in the default folders, so both roots are set in every parsed
  // desk.
  std::optional<std::string> overridesFolder, systemRoot;
  if (const auto it = root.find("overrides"); it != root.end() && !it->is_null()) {
    json::requireObject(*it, "overrides");
    overridesFolder = optional<std::string>(*it, "root");
    systemRoot = optional<std::string>(*it, "systemRoot");
  }
  // The file uses words where the desk holds a flag: "verbatim" stands for true and "arranged" for
  // false, which is also the value without the member.
  static constexpr json::StringTable<bool, 2> placements{{{false, "arranged"}, {true, "verbatim"}}};
  if (const auto it = root.find("placement"); it != root.end() && !it->is_null())
    desk.verbatimPlacement = json::decodeEnum(placements, *it);
  // Each of these members falls back to its type's defaults. A DecodingError from one of them is
  // not caught here and ends the parse.
  desk.coreBrightness.nightShift = memberOr<CoreBrightnessDesk::NightShift>(root, "nightShift");
  desk.coreBrightness.trueTone = memberOr<CoreBrightnessDesk::TrueTone>(root, "trueTone");
  desk.grayscale = memberOr<GrayscaleDesk>(root, "grayscale");
  desk.power = memberOr<PowerDesk>(root, "power");
  desk.session = memberOr<SessionDesk>(root, "session");
  desk.keyboard = memberOr<KeyboardDesk>(root, "keyboard");
  if (const auto it = root.find("colorSync"); it != root.end() && !it->is_null())
    desk.colorSync = ColorSyncDesk::fromJson(*it, baseFolder, found);
  desk.overridesRoot = folderIn(baseFolder, overridesFolder, "Overrides");
  desk.systemOverridesRoot = folderIn(baseFolder, systemRoot, "SystemOverrides");
  if (const auto it = root.find("menuBar"); it != root.end() && !it->is_null()) desk.menuBar = MenuBar::fromJson(*it);
  desk.lightSensors = eachOf<LightSensorDevice>(root, "lightSensors", "", LightSensorDevice::fromJson, found);
  // Numbered from 1 after bad entries are gone, so the ids have no gaps and follow the file's
  // order. If the second of three sensors is skipped, the other two get 1 and 2.
  for (std::size_t index = 0; index < desk.lightSensors.size(); ++index) desk.lightSensors[index].registryID = index + 1;
  desk.lidClosed = optional<bool>(root, "lidClosed");
  // Gets the root itself and not one member of it, so the capture settings are looked up among the
  // desk's top-level members.
  desk.capture = CaptureDesk::fromJson(root, found);
  return desk;
}

Desk DeskFile::load(const std::string& path, std::vector<std::string>* problems) {
  QFile file(QString::fromStdString(path));
  // An unreadable file raises the same exception type as bad content, so a caller can handle both
  // in one place.
  if (!file.open(QIODevice::ReadOnly)) throw DecodingError("Cannot read the desk file " + path);
  const QByteArray data = file.readAll();
  // The view borrows the bytes of data, which outlives the call to parse(). The file's own folder
  // becomes the base, so a desk file can be moved together with the files it refers to.
  return parse(std::string_view(data.constData(), static_cast<std::size_t>(data.size())),
               QFileInfo(file).absolutePath().toStdString(), problems);
}

// The embedded text names no wallpaper, colour profiles or override folders, so baseFolder here
// decides only where the two default override folders lie.
Desk DeskFile::builtIn(const std::string& baseFolder) { return parse(builtInText(), baseFolder); }

// The view refers to a string literal and stays valid for the whole run of the program.
std::string_view DeskFile::builtInText() {
  // The delimiter "desk" is needed because the text itself contains a closing parenthesis followed
  // by a quote, as in "Display (P3-500 nits)", which would end a plain raw string. The displays
  // stand side by side: the first is 1512 points wide, so the second starts at 1512, and with its
  // 1920 points the third starts at 3432. Changing a currentMode here to one of another width
  // means moving the origins to its right too.
  return R"desk({
  "displays": [
    {
      "id": 1, "vendor": 1552, "model": 41010, "serial": 0,
      "builtIn": true, "main": true, "origin": [0, 0], "physicalSize": [302, 196],
      "screenName": "Built-in Display",
      "notch": {"leftAreaWidth": 655, "rightAreaWidth": 655, "safeAreaTop": 32},
      "hdr": {"supported": true, "enabled": false},
      "edr": {"current": 1, "potential": 16},
      "colorModes": [{"bitDepth": 10, "range": 1, "eotf": 0, "encoding": 0}],
      "presets": [
        {"index": 1, "name": "XDR Display (P3-1600 nits)"},
        {"index": 2, "name": "Display (P3-500 nits)"},
        {"index": 3, "name": "HDR Video (P3-ST 2084)"},
        {"index": 4, "name": "Photography (P3-D65)"},
        {"index": 5}
      ],
      "activePreset": 1,
      "registry": {"port": "disp0", "productName": "Color LCD", "manufacturerID": "APP", "dsc": false},
      "modes": [
        {"id": 1, "width": 1512, "height": 982, "pixelWidth": 3024, "pixelHeight": 1964, "refreshRate": 120},
        {"id": 2, "width": 1512, "height": 982, "pixelWidth": 3024, "pixelHeight": 1964, "refreshRate": 60},
        {"id": 3, "width": 1800, "height": 1169, "pixelWidth": 3600, "pixelHeight": 2338, "refreshRate": 120},
        {"id": 4, "width": 1352, "height": 878, "pixelWidth": 2704, "pixelHeight": 1756, "refreshRate": 120},
        {"id": 5, "width": 1147, "height": 745, "pixelWidth": 2294, "pixelHeight": 1490, "refreshRate": 120},
        {"id": 6, "width": 3024, "height": 1964, "refreshRate": 120},
        {"id": 7, "width": 1512, "height": 982, "refreshRate": 120, "lowResolutionTwin": true},
        {"id": 8, "width": 1512, "height": 945, "pixelWidth": 3024, "pixelHeight": 1890, "refreshRate": 120},
        {"id": 9, "width": 1512, "height": 945, "pixelWidth": 3024, "pixelHeight": 1890, "refreshRate": 60}
      ],
      "currentMode": 1
    },
    {
      "id": 2, "vendor": 4268, "model": 16816, "serial": 1112687436,
      "origin": [1512, 0], "physicalSize": [597, 336],
      "screenName": "DELL U2720Q",
      "edid": "AP///////wAQrLBBTENSQjIdAQOAPCJ47u6Vo1RMmSYPUFSlSwDhwNEA0cCzAKlAgYCBAHFPCOgAMPJwWoCwWIoAVVAhAAAeAAAA/wAxSExGVFMyCiAgICAgAAAA/ABERUxMIFUyNzIwUQogAAAA/QAYSx6MPAAKICAgICAgAU4CAzjxUmFgX15dEB8FFAQTEhEDAgcGASMJfweDAQAAbQMMABAAODwgAGABAgNn2F3EAXiAA+IPAwR0ADDycFqAsFiKAFVQIQAAHlZeAKCgoClQMCA1AFVQIQAAGhFEAKCAACVQMCA2AFVQIQAAGgAAAAAAAAAAAAAAAAAAAAAA6A==",
      "registry": {
        "port": "dispext0", "productName": "DELL U2720Q", "manufacturerID": "DEL", "alphanumericSerial": "1HLFTS2",
        "week": 50, "year": 2019, "downstream": "DP", "portType": "USB-C", "tunneled": true,
        "laneRates": [1620000000, 2700000000, 5400000000, 8100000000], "laneCount": 4, "tiled": false
      },
      "ddc": {
        "vcp": {"02": [1, 2], "04": [0, 1], "05": [0, 1], "06": [0, 1], "08": [0, 1], "10": [60, 100], "12": [75, 100],
                "14": [6, 11], "16": [50, 100], "18": [50, 100], "1A": [50, 100], "52": [0, 255], "60": [15, 18],
                "62": [30, 100], "87": [50, 100], "8D": [2, 2], "B6": [3, 8], "C9": [260, 65535], "D6": [1, 5],
                "DF": [513, 65535]},
        "capabilities": "(prot(monitor)type(LCD)model(U2720Q)cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 06 08 10 12 14(01 04 05 06 08 0B) 16 18 1A 52 60(0F 11 12) 62 87 8D(01 02) B6 C9 D6(01 04 05) DF)mswhql(1)asset_eep(40)mccs_ver(2.1))",
        "unsupportedAnswer": "nullMessage", "wakeMarginMS": 5,
        "busyMS": {"reset": 1000, "input": 2000, "powerOff": 1000, "save": 200}
      },
      "hdr": {"supported": true, "enabled": false},
      "colorModes": [
        {"bitDepth": 10, "range": 1, "eotf": 0, "encoding": 0},
        {"bitDepth": 8, "range": 1, "eotf": 0, "encoding": 0},
        {"bitDepth": 10, "range": 0, "eotf": 0, "encoding": 2},
        {"bitDepth": 10, "range": 0, "eotf": 2, "encoding": 0}
      ],
      "currentColorMode": 0,
      "canRotate": true,
      "modes": [
        {"id": 11, "width": 1920, "height": 1080, "pixelWidth": 3840, "pixelHeight": 2160, "refreshRate": 60},
        {"id": 12, "width": 2560, "height": 1440, "pixelWidth": 5120, "pixelHeight": 2880, "refreshRate": 60},
        {"id": 13, "width": 3008, "height": 1692, "pixelWidth": 6016, "pixelHeight": 3384, "refreshRate": 60},
        {"id": 14, "width": 3840, "height": 2160, "refreshRate": 60},
        {"id": 15, "width": 3840, "height": 2160, "refreshRate": 30},
        {"id": 16, "width": 2560, "height": 1440, "refreshRate": 60},
        {"id": 17, "width": 1920, "height": 1080, "refreshRate": 60, "lowResolutionTwin": true},
        {"id": 18, "width": 1280, "height": 720, "refreshRate": 60},
        {"id": 19, "width": 640, "height": 480, "refreshRate": 60, "usable": false}
      ],
      "currentMode": 11
    },
    {
      "id": 3, "vendor": 7789, "model": 23305, "serial": 16843009,
      "origin": [3432, 0], "physicalSize": [527, 296],
      "screenName": "Office 24",
      "registry": {
        "port": "dispext1", "productName": "Office 24", "manufacturerID": "OFC",
        "week": 30, "year": 2021, "downstream": "HDMI", "portType": "HDMI",
        "laneRates": [3000000000], "laneCount": 4
      },
      "colorModes": [
        {"bitDepth": 8, "range": 1, "eotf": 0, "encoding": 0},
        {"bitDepth": 8, "range": 0, "eotf": 0, "encoding": 1}
      ],
      "currentColorMode": 0,
      "underscan": {"min": 0, "max": 1, "value": 1},
      "canRotate": true,
      "modes": [
        {"id": 21, "width": 1920, "height": 1080, "refreshRate": 60},
        {"id": 22, "width": 1680, "height": 1050, "refreshRate": 60},
        {"id": 23, "width": 1280, "height": 720, "refreshRate": 60},
        {"id": 24, "width": 1920, "height": 1080, "refreshRate": 50}
      ],
      "currentMode": 21
    }
  ],
  "sidecarDevices": [
    {"identifier": "6F1C2B0E-4D51-4B8A-9E27-52F0C3A1D9B4", "name": "iPad"}
  ]
})desk";
}

}  // namespace tarnivox

/*
 * Decides what the preset sheet shows and stores, without touching a widget. It keeps the preset
 * as it came, an edited copy of its displays and a snapshot of the settings now in force; toggles
 * and writes change the edited copy, and saved() joins it with the name. For a display it yields
 * tiles that say whether a setting is in the preset, whether it can be added and from which value.
 * toggle() later acts on those answers, so tiles should be made anew after a change.
 */
#include "Screens/MainWindow/Presets/PresetEditorState.hpp"

#include <algorithm>
#include <set>

#include <QList>

namespace tarnivox {

namespace {

// One optional member of DisplaySettings per field, visited with the same code for all.
template <class Settings, class Visit>
decltype(auto) withField(PresetField field, Settings& settings, Visit&& visit) {
  // Settings may be const or not, so one switch serves both reading and resetting. The visitor has
  // to return the same type for every member, because the return type is deduced from all of these
  // calls together.
  switch (field) {
    case PresetField::mode: return visit(settings.mode);
    case PresetField::brightness: return visit(settings.brightness);
    case PresetField::hiDPI: return visit(settings.hiDPI);
    case PresetField::xdrBoost: return visit(settings.xdrBoost);
    case PresetField::referenceMode: return visit(settings.referenceMode);
    case PresetField::studio: return visit(settings.studio);
    case PresetField::blackout: break;
  }
  return visit(settings.blackout);
}

DisplaySettings only(PresetField field, const DisplaySettings& from) {
  DisplaySettings result;
  copyField(field, from, result);
  return result;
}

// A lasting empty value for references to bind to when a display has no entry.
const DisplaySettings kNothing;

}  // namespace

// Asks whether the field is set, not what it says: a stored false or 0 counts as held.
bool holds(const DisplaySettings& settings, PresetField field) {
  return withField(field, settings, [](const auto& value) { return value.has_value(); });
}

// Emptiness is copied too, so an unset field in the source clears the one in the target.
void copyField(PresetField field, const DisplaySettings& from, DisplaySettings& to) {
  switch (field) {
    case PresetField::mode: to.mode = from.mode; return;
    case PresetField::brightness: to.brightness = from.brightness; return;
    case PresetField::hiDPI: to.hiDPI = from.hiDPI; return;
    case PresetField::xdrBoost: to.xdrBoost = from.xdrBoost; return;
    case PresetField::referenceMode: to.referenceMode = from.referenceMode; return;
    case PresetField::studio: to.studio = from.studio; return;
    case PresetField::blackout: to.blackout = from.blackout; return;
  }
}

void clearField(PresetField field, DisplaySettings& settings) {
  withField(field, settings, [](auto& value) { value.reset(); });
}

QString PresetTile::title() const {
  switch (field) {
    case PresetField::mode: return QStringLiteral("Разрешение");
    case PresetField::brightness: return QStringLiteral("Яркость");
    case PresetField::hiDPI: return QStringLiteral("HiDPI");
    case PresetField::xdrBoost: return QStringLiteral("Экстра-яркость");
    case PresetField::referenceMode: return QStringLiteral("Эталонный режим");
    case PresetField::studio: return QStringLiteral("Студия");
    case PresetField::blackout: break;
  }
  return QStringLiteral("Погасить экран");
}

std::string PresetTile::symbol() const {
  switch (field) {
    case PresetField::mode: return "aspectratio";
    case PresetField::brightness: return "sun.min.fill";
    case PresetField::hiDPI: return "sparkle.magnifyingglass";
    case PresetField::xdrBoost: return "sun.max.fill";
    case PresetField::referenceMode: return "camera.filters";
    case PresetField::studio: return "rectangle.split.2x1";
    case PresetField::blackout: break;
  }
  return "moon.fill";
}

// name and displays are read from original, since the parameter has been moved from by then.
// original must therefore be declared before both in the class.
PresetEditorState::PresetEditorState(Preset preset)
    : original(std::move(preset)), name(QString::fromStdString(original.name)), displays(original.displays) {}

bool PresetEditorState::canSave() const { return !name.trimmed().isEmpty(); }

// Keeps the original id, so the result still stands for the same preset, and drops spaces around
// the name.
Preset PresetEditorState::saved() const { return {original.id, name.trimmed().toStdString(), displays}; }

// Leaving a display out discards its edits, and taking it in again brings back the stored
// settings. With brightness stored as 0.4 and edited to 0.8, switching off and on gives 0.4. A
// display the preset did not have starts with no settings.
void PresetEditorState::toggleInclusion(const std::string& key) {
  if (displays.erase(key) > 0) return;
  const auto stored = original.displays.find(key);
  displays[key] = stored != original.displays.end() ? stored->second : DisplaySettings();
}

// Adds or removes according to the tile as it was built. Adding copies the tile's start value, so
// a tile whose start is empty adds nothing.
void PresetEditorState::toggle(const std::string& key, const PresetTile& tile) {
  const auto entry = displays.find(key);
  if (entry == displays.end()) return;
  if (tile.isIncluded)
    clearField(tile.field, entry->second);
  else
    copyField(tile.field, tile.start, entry->second);
}

// Writes to a display that is not in the preset are ignored, so a late change from a control
// cannot bring it back in.
void PresetEditorState::write(const std::string& key, PresetField field, const DisplaySettings& value) {
  const auto entry = displays.find(key);
  if (entry != displays.end()) copyField(field, value, entry->second);
}

// Points into the edited map, null when the display is left out. The pointer must not be kept
// across toggleInclusion(), which may erase the entry.
const DisplaySettings* PresetEditorState::settings(const std::string& key) const {
  const auto entry = displays.find(key);
  return entry != displays.end() ? &entry->second : nullptr;
}

// Keeps the list's order and the first display for each key: keys A, A, B give two entries. A
// repeated key would otherwise get two sections editing the same settings. leftOut may be an empty
// function, keyOf may not.
std::vector<std::pair<std::string, Display>> PresetEditorState::online(
    const std::vector<Display>& list, const std::function<std::string(DisplayID)>& keyOf,
    const std::function<bool(DisplayID)>& leftOut) {
  std::vector<std::pair<std::string, Display>> result;
  std::set<std::string> seen;
  for (const auto& display : list) {
    if (leftOut && leftOut(display.id())) continue;
    auto key = keyOf(display.id());
    if (seen.insert(key).second) result.emplace_back(std::move(key), display);
  }
  return result;
}

QString PresetEditorState::title(const std::string& key, const std::map<std::string, std::string>* knownNames) {
  if (knownNames)
    if (const auto name = knownNames->find(key); name != knownNames->end()) return QString::fromStdString(name->second);
  return QStringLiteral("Неизвестный экран");
}

std::vector<std::string> PresetEditorState::offlineKeys(const std::vector<std::string>& onlineKeys,
                                                        const std::map<std::string, std::string>* knownNames) const {
  // Both maps are used so that a disconnected display taken out during this edit keeps its section
  // and can be put back.
  std::set<std::string> keys;
  for (const auto& [key, settings] : original.displays) keys.insert(key);
  for (const auto& [key, settings] : displays) keys.insert(key);
  for (const auto& key : onlineKeys) keys.erase(key);
  // The keys come out of the set in sorted order and the sort below is stable, so displays with
  // the same title, such as several unknown ones, keep one order between rebuilds.
  std::vector<std::pair<QString, std::string>> titled;
  // Composed form makes a letter sort alike whether its accent was stored within it or as a
  // separate mark.
  for (const auto& key : keys) titled.emplace_back(title(key, knownNames).normalized(QString::NormalizationForm_C), key);
  // QString compares UTF-16 code units; sorting by code points keeps characters beyond the
  // basic plane after every character inside it.
  std::stable_sort(titled.begin(), titled.end(), [](const auto& a, const auto& b) {
    const auto left = a.first.toUcs4(), right = b.first.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
  });
  std::vector<std::string> result;
  for (auto& [title, key] : titled) result.push_back(std::move(key));
  return result;
}

// A missing display outranks everything else. The count covers fields that are set, whatever their
// value: brightness 0.5 with HiDPI false counts as 2.
QString PresetEditorState::summary(bool hasDisplay, const DisplaySettings* settings) {
  if (!hasDisplay) return QStringLiteral("не подключён");
  if (!settings) return QStringLiteral("Пресет не трогает этот экран");
  int count = 0;
  for (const auto field : {PresetField::mode, PresetField::brightness, PresetField::hiDPI, PresetField::xdrBoost,
                           PresetField::referenceMode, PresetField::studio, PresetField::blackout})
    count += holds(*settings, field) ? 1 : 0;
  return QStringLiteral("Настроек в пресете: %1").arg(count);
}

// Gives 0 for no dimming up to 1 for a blacked-out screen. Brightness 1 or none gives 0, 0.5 gives
// 0.375 and 0 gives 0.75, so the lowest brightness still differs from blackout.
double PresetEditorState::dim(const DisplaySettings* settings) {
  if (!settings) return 0;
  if (settings->blackout == true) return 1;
  const float level = settings->brightness.value_or(1.0f);
  return double(1.0f - level) * 0.75;
}

// The value a setting takes when added: the one in force now, else the one stored in the preset,
// else the fallback. With brightness 0.7 on the display and 0.3 in the preset, the tile starts at
// 0.7; if the snapshot has no brightness, at 0.3.
DisplaySettings PresetEditorState::start(const std::string& key, PresetField field,
                                         const DisplaySettings& fallback) const {
  if (const auto now = current.find(key); now != current.end() && holds(now->second, field))
    return only(field, now->second);
  if (const auto stored = original.displays.find(key); stored != original.displays.end() && holds(stored->second, field))
    return only(field, stored->second);
  return only(field, fallback);
}

PresetTile PresetEditorState::tile(const std::string& key, PresetField field, PresetTile::Control control,
                                   const DisplaySettings& start, bool paired) const {
  const auto* entry = settings(key);
  PresetTile tile{field, control, std::nullopt};
  tile.isIncluded = entry && holds(*entry, field);
  // A setting already in the preset stays switchable even with no start value, otherwise it could
  // not be removed.
  tile.canInclude = tile.isIncluded || holds(start, field);
  tile.paired = paired;
  tile.start = only(field, start);
  return tile;
}

PresetTile PresetEditorState::brightnessTile(const std::string& key) const {
  DisplaySettings fallback;
  // Having a fallback means brightness can be added even when neither the snapshot nor the preset
  // knows a value.
  fallback.brightness = 0.5f;
  return tile(key, PresetField::brightness, PresetTile::Control::brightness,
              start(key, PresetField::brightness, fallback), false);
}

PresetTile PresetEditorState::blackoutTile(const std::string& key) const {
  DisplaySettings fallback;
  fallback.blackout = false;
  return tile(key, PresetField::blackout, PresetTile::Control::blackout, start(key, PresetField::blackout, fallback),
              true);
}

// The preset's own HiDPI choice decides first, and the display's present state only when the
// preset has none. With HiDPI wanted the target is the backing display, which is empty if none
// exists yet; otherwise it is the display itself.
std::optional<Display> PresetEditorState::modeTarget(const std::string& key, const Display& display,
                                                     const PresetDisplayFacts& facts) const {
  const auto* entry = settings(key);
  const bool toBacking = entry && entry->hiDPI ? *entry->hiDPI : facts.hiDPIOn;
  if (!toBacking) return display;
  return facts.backing;
}

PresetTile PresetEditorState::modeTile(const std::string& key, const Display& display,
                                       const PresetDisplayFacts& facts) const {
  const auto target = modeTarget(key, display, facts);
  if (!target) {
    // The empty start means a mode cannot be added here, though one already in the preset is still
    // shown and can be removed.
    auto result = tile(key, PresetField::mode, PresetTile::Control::modeText, {}, false);
    result.note = QStringLiteral("Включите HiDPI на экране, чтобы выбрать");
    return result;
  }
  const auto& groups = target->id() == display.id() ? facts.groups : facts.backingGroups;
  DisplaySettings start;
  const auto& now = target->currentMode();
  // Matches by size and HiDPI only, which is what identifies a group here. A current mode outside
  // the listed groups is not used as the start; the first mode of the first group is taken
  // instead, and with no modes at all the start stays empty.
  const bool currentListed = now && std::any_of(groups.begin(), groups.end(), [&](const ResolutionGroup& group) {
                               return group.width == now->width && group.height == now->height &&
                                      group.isHiDPI == now->isHiDPI();
                             });
  if (currentListed)
    start.mode = SavedMode(*now);
  else if (!groups.empty() && !groups.front().modes.empty())
    start.mode = SavedMode(groups.front().modes.front());
  auto result = tile(key, PresetField::mode, PresetTile::Control::modePicker, start, false);
  result.modeTarget = target;
  result.groups = groups;
  return result;
}

std::vector<PresetTile> PresetEditorState::onlineTiles(const std::string& key, const Display& display,
                                                       const PresetDisplayFacts& facts) const {
  const auto* entry = settings(key);
  const DisplaySettings& set = entry ? *entry : kNothing;
  std::vector<PresetTile> tiles;
  tiles.push_back(modeTile(key, display, facts));
  const auto now = current.find(key);
  // Here and below, a tile appears when the display supports the setting or the preset already
  // holds it. The second condition keeps a stored setting visible and removable on a display that
  // no longer offers it.
  if ((now != current.end() && now->second.brightness) || set.brightness) tiles.push_back(brightnessTile(key));

  if ((facts.hasHiDPIModel && facts.offersHiDPI) || set.hiDPI) {
    DisplaySettings fallback;
    fallback.hiDPI = false;
    tiles.push_back(tile(key, PresetField::hiDPI, PresetTile::Control::onOff, start(key, PresetField::hiDPI, fallback),
                         true));
  }
  if ((facts.hasXDRModel && facts.xdrCapable) || set.xdrBoost) {
    DisplaySettings fallback;
    fallback.xdrBoost = 0.0f;
    tiles.push_back(tile(key, PresetField::xdrBoost, PresetTile::Control::boost,
                         start(key, PresetField::xdrBoost, fallback), true));
  }
  if (facts.referenceModes) {
    DisplaySettings fallback;
    // With an empty list the fallback stays unset, so the tile can be added only if the snapshot
    // or the preset has a mode.
    if (!facts.referenceModes->empty()) fallback.referenceMode = facts.referenceModes->front().index();
    tiles.push_back(tile(key, PresetField::referenceMode, PresetTile::Control::referencePicker,
                         start(key, PresetField::referenceMode, fallback), true));
  } else if (set.referenceMode) {
    // No list to choose from, so the saved mode is shown as text and the start comes straight from
    // the stored preset.
    const auto stored = original.displays.find(key);
    tiles.push_back(tile(key, PresetField::referenceMode, PresetTile::Control::referenceText,
                         stored != original.displays.end() ? stored->second : kNothing, true));
  }
  if (facts.studioTarget || set.studio) {
    DisplaySettings fallback;
    fallback.studio = false;
    tiles.push_back(tile(key, PresetField::studio, PresetTile::Control::onOff,
                         start(key, PresetField::studio, fallback), true));
  }
  tiles.push_back(blackoutTile(key));
  return tiles;
}

// Tests the preset as stored, not as edited, so a tile that was switched off stays in place and
// can be switched on again with its stored value. Brightness and blackout are always offered, as
// their controls need nothing from the display; mode, boost and reference mode are shown as text.
std::vector<PresetTile> PresetEditorState::offlineTiles(const std::string& key) const {
  const auto found = original.displays.find(key);
  const DisplaySettings& stored = found != original.displays.end() ? found->second : kNothing;
  std::vector<PresetTile> tiles;
  if (stored.mode) tiles.push_back(tile(key, PresetField::mode, PresetTile::Control::modeText, stored, false));
  tiles.push_back(brightnessTile(key));
  if (stored.hiDPI) tiles.push_back(tile(key, PresetField::hiDPI, PresetTile::Control::onOff, stored, true));
  if (stored.xdrBoost) tiles.push_back(tile(key, PresetField::xdrBoost, PresetTile::Control::boostText, stored, true));
  if (stored.referenceMode)
    tiles.push_back(tile(key, PresetField::referenceMode, PresetTile::Control::referenceText, stored, true));
  if (stored.studio) tiles.push_back(tile(key, PresetField::studio, PresetTile::Control::onOff, stored, true));
  tiles.push_back(blackoutTile(key));
  return tiles;
}

}  // namespace tarnivox

#pragma once
// What the preset editor edits, as a plain value: the name, each display's settings as edited
// (a key present means the display is in the preset), the displays' present settings read when
// the editor came on screen, and the preset as it arrived. The editor's sections, summaries,
// previews and field tiles are worked out from it here, so their rules hold without widgets.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "Entities/Display/Display.hpp"
#include "Entities/Display/ReferenceMode.hpp"
#include "Entities/Display/ResolutionGroup.hpp"
#include "Entities/Preset/Preset.hpp"

namespace tarnivox {

// The seven settings of one display in a preset, in the order the tiles show them.
enum class PresetField { mode, brightness, hiDPI, xdrBoost, referenceMode, studio, blackout };

// Whether `settings` holds the field; copies one field; clears one field.
bool holds(const DisplaySettings& settings, PresetField field);
void copyField(PresetField field, const DisplaySettings& from, DisplaySettings& to);
void clearField(PresetField field, DisplaySettings& settings);

// What the models around the editor say of one connected display.
struct PresetDisplayFacts {
  std::vector<ResolutionGroup> groups;  // its resolution groups (none without the modes model)
  bool hasHiDPIModel = false;
  bool offersHiDPI = false;
  bool hiDPIOn = false;
  std::optional<Display> backing;  // its HiDPI backing display
  std::vector<ResolutionGroup> backingGroups;
  bool hasXDRModel = false;
  bool xdrCapable = false;
  float xdrFactor = 1;   // the factor "Включить" stores
  float xdrMaximum = 1;  // the slider's upper end
  // The display's reference modes when the model has an entry for it (even an empty one).
  std::optional<std::vector<ReferenceMode>> referenceModes;
  bool studioTarget = false;  // the studio can run on it
};

// One include-or-leave-out tile of a display section.
struct PresetTile {
  enum class Control {
    modePicker,       // the resolution and refresh-rate pickers
    modeText,         // the stored mode as text
    brightness,       // slider and percentage
    onOff,            // "Включить" / "Выключить"
    boost,            // the extra-brightness control
    boostText,        // the stored factor as text
    referencePicker,  // the display's reference modes
    referenceText,    // "Режим N"
    blackout,         // "Погасить" / "Не гасить"
  };

  PresetField field;
  Control control;
  std::optional<QString> note;  // the caption while left out; "не менять" when absent
  bool isIncluded = false;
  bool canInclude = false;
  bool paired = false;      // laid out two per row; else on a row of its own
  DisplaySettings start;    // holds the value the field takes when included (absent: none)
  std::optional<Display> modeTarget;  // the display whose modes the picker offers
  std::vector<ResolutionGroup> groups;  // the target's groups

  QString title() const;
  std::string symbol() const;
};

struct PresetEditorState {
  using SettingsMap = std::map<std::string, DisplaySettings>;

  Preset original;
  QString name;
  SettingsMap displays;
  SettingsMap current;

  explicit PresetEditorState(Preset original);

  // "Сохранить" is offered while the trimmed name is not empty.
  bool canSave() const;
  // The preset to hand to the model: the original's id, the trimmed name, the edited displays.
  Preset saved() const;

  bool isIncluded(const std::string& key) const { return displays.contains(key); }
  // Leaves a display out, or takes it in with what the preset stored for it when the editor
  // opened (else with nothing set).
  void toggleInclusion(const std::string& key);
  // Includes the tile's field with its start value or leaves it out; nothing when the display
  // is not in the preset.
  void toggle(const std::string& key, const PresetTile& tile);
  // Stores `value`'s field into the display's entry; nothing when the display is not in it.
  void write(const std::string& key, PresetField field, const DisplaySettings& value);
  // The display's entry, or null when it is not in the preset.
  const DisplaySettings* settings(const std::string& key) const;

  // The connected displays that get a section, with their keys: in list order, without HiDPI
  // backings and studio tiles, the first display of each key.
  static std::vector<std::pair<std::string, Display>> online(const std::vector<Display>& displays,
                                                             const std::function<std::string(DisplayID)>& keyOf,
                                                             const std::function<bool(DisplayID)>& leftOut);
  // The keys the preset or the edit mentions that are not online, by title (code points after
  // NFC, case-sensitive).
  std::vector<std::string> offlineKeys(const std::vector<std::string>& onlineKeys,
                                       const std::map<std::string, std::string>* knownNames) const;
  static QString title(const std::string& key, const std::map<std::string, std::string>* knownNames);

  static QString summary(bool hasDisplay, const DisplaySettings* settings);
  // How dark the preview's cover is: 1 for blackout, else (1 − brightness) × 0.75; 0 without settings.
  static double dim(const DisplaySettings* settings);

  // The value a field of a connected display starts from: the present settings', then the
  // original preset's, then `fallback`'s.
  DisplaySettings start(const std::string& key, PresetField field, const DisplaySettings& fallback) const;

  std::vector<PresetTile> onlineTiles(const std::string& key, const Display& display,
                                      const PresetDisplayFacts& facts) const;
  std::vector<PresetTile> offlineTiles(const std::string& key) const;
  // The display whose modes the resolution tile offers: the HiDPI backing while HiDPI is, or is
  // to be, on; else the display itself. None when that backing does not exist.
  std::optional<Display> modeTarget(const std::string& key, const Display& display,
                                    const PresetDisplayFacts& facts) const;

 private:
  PresetTile tile(const std::string& key, PresetField field, PresetTile::Control control,
                  const DisplaySettings& start, bool paired) const;
  PresetTile brightnessTile(const std::string& key) const;
  PresetTile blackoutTile(const std::string& key) const;
  PresetTile modeTile(const std::string& key, const Display& display, const PresetDisplayFacts& facts) const;
};

}  // namespace tarnivox

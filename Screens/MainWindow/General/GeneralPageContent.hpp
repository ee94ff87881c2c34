#pragma once
// What the general page shows and writes, worked out from the models and the settings store:
// the version line, the combination that opens the control panel, the menu-bar texts, the HUD
// style over the key model, and the stored interface language. The page widget only draws
// these; tests read them in tables.

#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

#include "Entities/Common/Uuid.hpp"
#include "Entities/HUD/HUDLook.hpp"
#include "Entities/Hotkey/HotkeyBinding.hpp"
#include "Entities/Hotkey/KeyCombo.hpp"

namespace tarnivox {

class MediaKeysModel;
class SettingsStore;

namespace GeneralPageContent {

// The settings the page keeps itself, with their values when absent.
inline constexpr std::string_view welcomeSeenKey = "welcomeSeen";
inline constexpr std::string_view languagesKey = "AppleLanguages";

// "Версия 1.2", with "—" for an empty version.
QString versionLine(std::string_view version);

// The combination of the first binding, in stored order, that opens the control panel, has a
// combination and has no problem; none when no binding qualifies.
std::optional<KeyCombo> controlPanelCombo(const std::vector<HotkeyBinding>& bindings,
                                          const std::map<Uuid, HotkeyProblem>& problems);

// The caption under the tiles while the menu-bar icon is hidden, and the menu-bar column's tooltip.
QString hiddenIconCaption(const std::optional<KeyCombo>& combo);
QString menuBarHelp(const std::optional<KeyCombo>& combo);

// The HUD style as the picker shows it: none (the system's HUD) while the custom key HUD is off,
// else the stored look (the compact one when none or an unreadable one is stored).
std::optional<HUDLook> hudStyle(const MediaKeysModel& keys, const SettingsStore& defaults);
// Switches the custom key HUD on for a look (and stores the look), off for none, leaving the
// stored look as it was.
void setHUDStyle(MediaKeysModel& keys, SettingsStore& defaults, std::optional<HUDLook> style);

// The language picker's entries, (code, name) in order; the names are never translated.
const std::vector<std::pair<QString, QString>>& languages();
// The first code of the list stored under "AppleLanguages" in the application's own store;
// empty for no key, an empty list, or a value of another kind.
QString savedLanguage(const SettingsStore& defaults);
// Stores a list of the one code, or removes the key for the empty code (the system's languages).
void storeLanguage(SettingsStore& defaults, const QString& code);
// The saved language at the first call in the run: the language the application started with.
const QString& launchLanguage(const SettingsStore& defaults);

}  // namespace GeneralPageContent

}  // namespace tarnivox

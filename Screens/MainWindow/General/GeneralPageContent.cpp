/*
 * Works out what the general settings page shows from the models and the stored settings, and
 * writes the HUD and language choices back. The HUD and language functions come in read and write
 * pairs that must agree on the stored form. The combination that controlPanelCombo finds has the
 * form both menu-bar texts take, where none selects the wording without a shortcut.
 */
#include "Screens/MainWindow/General/GeneralPageContent.hpp"

#include "Entities/Command/AppCommand.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Settings/InterfaceLanguages.hpp"
#include "Features/MediaKeys/MediaKeysModel.hpp"

namespace tarnivox::GeneralPageContent {

namespace {

QString label(const KeyCombo& combo) { return QString::fromStdString(combo.label()); }

}  // namespace

QString versionLine(std::string_view version) {
  return QStringLiteral("Версия ") +
         (version.empty() ? QStringLiteral("—") : QString::fromUtf8(version.data(), qsizetype(version.size())));
}

std::optional<KeyCombo> controlPanelCombo(const std::vector<HotkeyBinding>& bindings,
                                          const std::map<Uuid, HotkeyProblem>& problems) {
  const auto opensPanel = AppCommand::open(AppCommand::Surface::pult);
  for (const auto& binding : bindings) {
    // A skipped binding does not end the search: if the first one that opens the panel has a
    // problem and the second has none, the second one's combination is returned.
    if (!binding.combo || problems.contains(binding.id)) continue;
    if (const auto command = binding.command(); command && *command == opensPanel) return binding.combo;
  }
  return std::nullopt;
}

QString hiddenIconCaption(const std::optional<KeyCombo>& combo) {
  if (!combo) return QStringLiteral("Без значка окно открывается из меню приложений");
  return QStringLiteral("Без значка «Пульт» открывается сочетанием ") + label(*combo);
}

QString menuBarHelp(const std::optional<KeyCombo>& combo) {
  if (!combo)
    return QStringLiteral(
        "Без значка окно открывается, если снова открыть приложение из меню приложений. Сочетание для "
        "«Пульта» можно задать в «Горячих клавишах».");
  return QStringLiteral("Без значка «Пульт» открывается сочетанием ") + label(*combo) +
         QStringLiteral(
             ", а окно — если снова открыть приложение из меню приложений. Это работает всегда, даже если "
             "удалить сочетание в «Горячих клавишах».");
}

std::optional<HUDLook> hudStyle(const MediaKeysModel& keys, const SettingsStore& defaults) {
  // The key model decides before the store is read, so a look stored earlier does not show while
  // the custom HUD is off.
  if (!keys.isEnabled()) return std::nullopt;
  return HUDLook::fromRawValue(defaults.stringValue(HUDLook::defaultsKey)).value_or(HUDLook::compact);
}

void setHUDStyle(MediaKeysModel& keys, SettingsStore& defaults, std::optional<HUDLook> style) {
  // The on/off state lives in the key model and the look in the store. With no style just the
  // model changes, so hudStyle finds the earlier look once the keys are enabled again.
  keys.setEnabled(style.has_value());
  if (style) defaults.setValue(HUDLook::defaultsKey, PropertyValue(std::string(style->rawValue())));
}

const std::vector<std::pair<QString, QString>>& languages() {
  // Built at the first call and kept for the run, so the returned reference stays valid.
  static const auto list = [] {
    std::vector<std::pair<QString, QString>> entries;
    for (const auto& [code, name] : interfaceLanguages)
      entries.emplace_back(QString::fromUtf8(code.data(), qsizetype(code.size())),
                           QString::fromUtf8(name.data(), qsizetype(name.size())));
    return entries;
  }();
  return list;
}

QString savedLanguage(const SettingsStore& defaults) {
  const auto stored = defaults.value(languagesKey);
  const auto* list = stored ? stored->get<PropertyArray>() : nullptr;
  // Only a list of strings counts.
  if (!list || list->empty()) return {};
  // One entry of another kind rejects the whole list: "de", "en" gives "de", but "de" followed by
  // a number gives the empty code.
  for (const auto& entry : *list)
    if (!entry.get<std::string>()) return {};
  return QString::fromStdString(*list->front().get<std::string>());
}

void storeLanguage(SettingsStore& defaults, const QString& code) {
  if (code.isEmpty())
    defaults.remove(languagesKey);
  else
    defaults.setValue(languagesKey, PropertyValue(PropertyArray{PropertyValue(code.toStdString())}));
}

const QString& launchLanguage(const SettingsStore& defaults) {
  // The argument counts at the first call alone; later calls return the same value whatever the
  // store holds. That first call must therefore come before storeLanguage changes the language.
  static const QString atLaunch = savedLanguage(defaults);
  return atLaunch;
}

}  // namespace tarnivox::GeneralPageContent

#pragma once
// What the hotkeys page shows, worked out from the models: each binding's title and symbol from
// its command words, the add menu with its submenus, and the problem lines. The page widget only
// draws these; tests read them as they are.

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "Entities/Command/AppCommand.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/Hotkey/HotkeyBinding.hpp"
#include "Screens/MainWindow/MainWindowSidebarContent.hpp"

namespace tarnivox {

class ConnectionModel;
class MonitorControlsModel;

// The models the page reads besides the window's: each optional.
struct HotkeysSources {
  const MainWindowSources& window;
  const MonitorControlsModel* monitorControls = nullptr;
  const ConnectionModel* connection = nullptr;
  bool experimental = false;
};

// One entry of the add menu: a command, or a submenu of entries.
struct HotkeyMenuItem {
  QString title;
  std::string symbol;  // empty for submenu entries
  std::optional<AppCommand> command;
  std::vector<HotkeyMenuItem> entries;

  friend bool operator==(const HotkeyMenuItem&, const HotkeyMenuItem&) = default;
};

namespace HotkeysContent {

// The display's name for a hardware key: an online listed display's, else one turned off in
// software, else the key itself.
QString name(const std::string& hardwareKey, const HotkeysSources& sources);
// The name of an input word on the display with this key: the user's or the standard name for a
// number 0…255 on a listed display, else the word itself.
QString inputName(const std::string& word, const std::string& hardwareKey, const HotkeysSources& sources);

// "Неизвестное действие" for words that form no command.
QString title(const std::optional<AppCommand>& command, const HotkeysSources& sources);
std::string symbol(const std::optional<AppCommand>& command);

std::vector<HotkeyMenuItem> addMenu(const HotkeysSources& sources);

QString problemText(HotkeyProblem problem);

inline const QString emptyTitle = QStringLiteral("Сочетаний нет");
inline const QString emptyText = QStringLiteral("Нажмите «Добавить», выберите действие и запишите сочетание клавиш.");
inline const QString emptyExample = QStringLiteral("Например: Ctrl+Alt+1 — пресет «Работа», Ctrl+Alt+I — вход HDMI на мониторе");
inline const QString caption =
    QStringLiteral("Сочетание без Super, Alt или Ctrl не подойдёт: оно мешало бы печатать. Клавиши F1–F20 можно и без них.");

}  // namespace HotkeysContent

}  // namespace tarnivox

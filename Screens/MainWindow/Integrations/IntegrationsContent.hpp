#pragma once
// What the integrations page shows, worked out from the models: the names links and examples
// give displays, the link rows, and the example commands of `tvx` and of the HTTP interface.
// Names in shell examples are quoted so that pasting an example never runs anything but `tvx`
// or `curl`. The HTTP token never shows: the shown text of an example holds a mask where the
// copied text holds the token.

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "Entities/Command/AppCommand.hpp"
#include "Screens/MainWindow/MainWindowSidebarContent.hpp"

namespace tarnivox {

// An example command: what the row shows, what its copy button copies, and what it does.
struct IntegrationExample {
  std::string shown;
  std::string copied;
  QString meaning;
  friend bool operator==(const IntegrationExample&, const IntegrationExample&) = default;
};

// A link that can be copied or run.
struct IntegrationLink {
  QString title;
  std::string link;  // percent-encoded, as copied
  friend bool operator==(const IntegrationLink&, const IntegrationLink&) = default;
};

namespace IntegrationsContent {

inline constexpr std::string_view tokenMask = "••••••••";

// One name per listed display, in their order: its name, or its hardware key when another
// listed display's name is the same ignoring case (as commands find displays).
std::vector<std::string> displayReferences(const MainWindowSources& sources);

// The link row of a command; nothing for a command without a link.
std::optional<IntegrationLink> link(const AppCommand& command, const QString& title);
std::vector<IntegrationLink> presetLinks(const MainWindowSources& sources);
std::vector<IntegrationLink> brightnessLinks(const MainWindowSources& sources);
std::vector<IntegrationLink> openLinks();

std::vector<IntegrationExample> commandLineExamples(const MainWindowSources& sources);
std::vector<IntegrationExample> httpExamples(const MainWindowSources& sources, std::int64_t port,
                                             const std::string& token);

// A link as a row shows it: percent-decoded, or as it stands when it does not decode to UTF-8.
QString readable(const std::string& link);

// The port typed into the port field: nothing unless it is a whole decimal number that fits.
std::optional<std::int64_t> typedPort(const QString& text);

// The caption of the notifications switch, rich text with the notification names in code style.
QString notificationsCaption();

// The actions the shortcuts section lists: title and symbol.
struct ShortcutAction {
  QString title;
  std::string symbol;
};
const std::vector<ShortcutAction>& shortcutActions();

// Where "Создать быструю команду" goes, and where "Открыть программу быстрых команд" goes: the program
// that takes the scheme.
inline constexpr std::string_view createShortcutLink = "shortcuts://create-shortcut";
inline constexpr std::string_view shortcutsLink = "shortcuts://";
// Shown instead of the two buttons where no program here takes that scheme.
inline constexpr std::string_view shortcutsUnavailable =
    "Быструю команду здесь не собрать: на этом компьютере нет программы быстрых команд. Те же действия "
    "доступны по ссылкам, командой tvx и по HTTP ниже.";

}  // namespace IntegrationsContent

}  // namespace tarnivox

/*
 * Turns the presets, the listed displays and the HTTP settings into the texts and links of the
 * integrations page, without touching a widget. Links come from AppCommand, and the HTTP examples
 * reuse the same links with the scheme cut off, so both name an action the same way. Displays go
 * through displayReferences first, so that links and examples use names that tell them apart. Two
 * small helpers work the other way: readable decodes a link for showing, and typedPort parses what
 * the user typed.
 */
#include "Screens/MainWindow/Integrations/IntegrationsContent.hpp"

#include <charconv>

#include "Entities/Command/ShellQuoting.hpp"
#include "Entities/Common/AppIdentity.hpp"
#include "Entities/Common/PercentEncoding.hpp"
#include "Entities/Common/UnicodeText.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"

namespace tarnivox::IntegrationsContent {

namespace {

// What the examples name when there is no preset or no display.
constexpr std::string_view fallbackPreset = "Работа";
constexpr std::string_view fallbackDisplay = "LG";

// Returns the raw name, unquoted, because its caller puts it into a command whose link is built by
// AppCommand, not straight into a shell line.
std::string firstPreset(const MainWindowSources& sources) {
  const auto& presets = sources.presets.presets();
  return presets.empty() ? std::string(fallbackPreset) : presets.front().name;
}

// The link without "tarnivox://"; empty for a command without a link.
std::string path(const AppCommand& command) {
  const auto url = command.url();
  // The 3 stands for the "://" after the scheme: with the 8 letters of "tarnivox" the prefix is 11
  // bytes. The size check below keeps substr from throwing on a shorter link.
  const auto prefix = AppCommand::urlScheme.size() + 3;
  return url && url->size() >= prefix ? url->substr(prefix) : std::string();
}

// Ends in a slash, so what is appended must not start with one, as with "list" or the result of
// path().
std::string base(std::int64_t port) { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

// The header and the address are quoted as two separate arguments, so the spaces in the header and
// any "?" or "&" in the address reach curl unchanged.
std::string curl(std::string_view token, std::int64_t port, const std::string& path) {
  return "curl -H " + ShellQuoting::singleQuoted("Authorization: Bearer " + std::string(token)) + " " +
         ShellQuoting::singleQuoted(base(port) + path);
}

}  // namespace

// Each display is compared with all the others. With "LG", "lg" and "Dell" listed, both of the
// first two give their hardware keys and the third stays "Dell".
std::vector<std::string> displayReferences(const MainWindowSources& sources) {
  const auto displays = MainWindowSidebarContent::listedDisplays(sources);
  std::vector<std::string> references;
  for (const auto& display : displays) {
    const bool shared = std::any_of(displays.begin(), displays.end(), [&](const Display& other) {
      // Comparing ids first keeps a display from counting as its own namesake.
      return other.id() != display.id() && unicode::equalIgnoringCase(other.name(), display.name());
    });
    references.push_back(shared ? sources.displayList.hardwareKey(display.id()) : display.name());
  }
  return references;
}

std::optional<IntegrationLink> link(const AppCommand& command, const QString& title) {
  auto url = command.url();
  if (!url) return std::nullopt;
  return IntegrationLink{title, std::move(*url)};
}

// Keeps the order of the presets. A preset whose command yields no link is left out, so the result
// can be shorter than the preset list.
std::vector<IntegrationLink> presetLinks(const MainWindowSources& sources) {
  std::vector<IntegrationLink> links;
  for (const auto& preset : sources.presets.presets())
    if (auto row = link(AppCommand::applyPreset(AppCommand::PresetReference::byName(preset.name)),
                        QString::fromStdString(preset.name)))
      links.push_back(std::move(*row));
  return links;
}

// The row title uses the same reference as the link, so two displays with one name show as two
// different hardware keys.
std::vector<IntegrationLink> brightnessLinks(const MainWindowSources& sources) {
  std::vector<IntegrationLink> links;
  for (const auto& reference : displayReferences(sources))
    if (auto row = link(AppCommand::setBrightness(reference, 50), QString::fromStdString(reference) + ": 50 %"))
      links.push_back(std::move(*row));
  return links;
}

// Depends on no model, so the result is the same on each call and the page fills these rows just
// once.
std::vector<IntegrationLink> openLinks() {
  using Surface = AppCommand::Surface;
  const std::vector<std::pair<Surface, QString>> surfaces{{Surface::pult, QStringLiteral("Пульт")},
                                                          {Surface::desk, QStringLiteral("Стол")},
                                                          {Surface::rules, QStringLiteral("Правила")},
                                                          {Surface::virtual_, QStringLiteral("Виртуальные экраны")},
                                                          {Surface::studio, QStringLiteral("Студия")}};
  std::vector<IntegrationLink> links;
  for (const auto& [surface, title] : surfaces)
    if (auto row = link(AppCommand::open(surface), title)) links.push_back(std::move(*row));
  return links;
}

// Real names pass through ShellQuoting::word, so a name with spaces stays one argument. The
// fallbacks are constants and need no such call: without displays the brightness line reads tvx
// brightness "LG" 70.
std::vector<IntegrationExample> commandLineExamples(const MainWindowSources& sources) {
  const auto& presets = sources.presets.presets();
  const auto displays = displayReferences(sources);
  const std::string preset = presets.empty() ? std::string(fallbackPreset) : ShellQuoting::word(presets.front().name);
  const std::string display =
      displays.empty() ? "\"" + std::string(fallbackDisplay) + "\"" : ShellQuoting::word(displays.front());
  // These commands hold no secret, so the shown and the copied text are equal.
  const auto same = [](std::string command, const char* meaning) {
    return IntegrationExample{command, command, QString::fromUtf8(meaning)};
  };
  return {same("tvx list", "Экраны: имя, ключ, яркость и режим"),
          same("tvx preset " + preset, "Применить пресет"),
          same("tvx brightness " + display + " 70", "Задать яркость"),
          same("tvx input " + display + " hdmi1", "Переключить вход монитора"),
          same("tvx nightshift toggle", "Включить или выключить ночной свет"),
          same("tvx help", "Все команды")};
}

std::vector<IntegrationExample> httpExamples(const MainWindowSources& sources, std::int64_t port,
                                             const std::string& token) {
  const auto displays = displayReferences(sources);
  // Unlike in the command-line examples, the name is not shell-quoted here: it goes into a link
  // first, and curl() then quotes the whole address.
  const std::string display = displays.empty() ? std::string(fallbackDisplay) : displays.front();
  // Builds each command twice, with the mask for the screen and with the token for the clipboard.
  // Swapping the two would put the token on screen.
  const auto example = [&](const std::string& path, const char* meaning) {
    return IntegrationExample{curl(tokenMask, port, path), curl(token, port, path), QString::fromUtf8(meaning)};
  };
  const auto byToken = base(port) + path(AppCommand::open(AppCommand::Surface::pult)) + "?token=";
  return {example("list", "Экраны: имя, ключ, яркость и режим"),
          example(path(AppCommand::applyPreset(AppCommand::PresetReference::byName(firstPreset(sources)))),
                  "Применить пресет"),
          example(path(AppCommand::setBrightness(display, 70)), "Задать яркость"),
          {byToken + std::string(tokenMask), byToken + token,
           QStringLiteral("Токен в адресе: для программ, которые не умеют заголовки")}};
}

// Collects bytes and checks UTF-8 only at the end, since one letter can span several escapes:
// "%D0%A0" gives the two bytes of a single Cyrillic letter. One malformed escape returns the whole
// link undecoded, never a half-decoded mix.
QString readable(const std::string& link) {
  std::string decoded;
  for (std::size_t i = 0; i < link.size(); ++i) {
    if (link[i] != '%') {
      decoded.push_back(link[i]);
      continue;
    }
    const auto byte = percent::escapedByte(link, i);
    if (!byte) return QString::fromStdString(link);
    decoded.push_back(static_cast<char>(*byte));
    // Skips the two hex digits; the loop's own step then passes the percent sign.
    i += 2;
  }
  return QString::fromStdString(unicode::isValidUTF8(decoded) ? decoded : link);
}

// " 8080 " gives 8080 because the ends are trimmed. A negative number such as "-5" also parses and
// is returned, so the range is for the caller to settle.
std::optional<std::int64_t> typedPort(const QString& text) {
  const auto bytes = text.trimmed().toStdString();
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
  // from_chars stops at the first character it cannot use, so "80a" reads as 80 with the end
  // pointer short of the text; comparing that pointer rejects it. A number too large for 64 bits
  // comes back as an error.
  if (bytes.empty() || error != std::errc() || end != bytes.data() + bytes.size()) return std::nullopt;
  return value;
}

// One arg() call fills both places, since Qt replaces every occurrence of the same marker. The
// code tags need a label that shows rich text.
QString notificationsCaption() {
  const auto identifier = QString::fromUtf8(AppIdentity::identifier.data(), AppIdentity::identifier.size());
  return QStringLiteral("Сообщает о яркости, пресетах и подключении экранов (<code>%1.*</code>) и выполняет ссылки "
                        "tarnivox://, присланные в <code>%1.command</code>: для панелей задач, программ горячих клавиш "
                        "и своих скриптов.")
      .arg(identifier);
}

// Built on the first call and kept until the program ends, so callers may hold the reference. The
// page shows the actions in this order.
const std::vector<ShortcutAction>& shortcutActions() {
  static const std::vector<ShortcutAction> actions{
      {QStringLiteral("Применить пресет"), "rectangle.stack"},
      {QStringLiteral("Задать яркость"), "sun.max"},
      {QStringLiteral("Экстра-яркость"), "sun.max.fill"},
      {QStringLiteral("Ночной свет, адаптивный белый, оттенки серого"), "moon"},
      {QStringLiteral("Переключить вход монитора"), "cable.connector"},
      {QStringLiteral("Выключить монитор"), "power"},
      {QStringLiteral("Задать разрешение"), "display"},
      {QStringLiteral("Плавный масштаб"), "arrow.up.left.and.arrow.down.right"},
      {QStringLiteral("Повернуть экран"), "rotate.right"},
      {QStringLiteral("Погасить экран"), "tv.inset.filled"},
      {QStringLiteral("Открыть Пульт"), "slider.horizontal.3"},
  };
  return actions;
}

}  // namespace tarnivox::IntegrationsContent

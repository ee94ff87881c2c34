/*
 * Turns hotkey commands and the current state of the models into plain values a widget can draw:
 * titles, symbol names, a menu tree and problem lines. Nothing is stored here; each call reads the
 * models through the HotkeysSources it gets, so the caller has to ask again after a model changes.
 * title() goes from a command to its words, using name() and inputName() to replace hardware keys
 * and input codes by readable names. addMenu() goes the other way, from presets and listed
 * displays to commands ready to be bound.
 */
#include "Screens/MainWindow/Hotkeys/HotkeysContent.hpp"

#include <charconv>

#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Features/AdjustDDC/MonitorNames.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"

namespace tarnivox::HotkeysContent {

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// A number 0…255 written in decimal, with an optional leading "+".
std::optional<std::uint8_t> inputCode(std::string_view word) {
  // Only one plus is dropped: "+17" becomes "17", while "++17" keeps a sign that from_chars
  // refuses.
  if (word.starts_with('+')) word.remove_prefix(1);
  unsigned value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars stops at the first character it can't use, so the end has to be checked as well:
  // "17x" yields 17 and is still refused. A lone "+" is empty by now. A number too big for
  // unsigned comes back as an error, and 256 parses but would wrap to 0 in the cast below.
  if (word.empty() || error != std::errc() || end != word.data() + word.size() || value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

// Goes through the sidebar's list and returns a copy of the first display whose hardware key
// matches, so the result doesn't depend on the list staying alive.
std::optional<Display> listedDisplay(const std::string& hardwareKey, const HotkeysSources& sources) {
  for (const auto& display : MainWindowSidebarContent::listedDisplays(sources.window))
    if (sources.window.displayList.hardwareKey(display.id()) == hardwareKey) return display;
  return std::nullopt;
}

// The custom name is asked for with the display's id, so the same code can have different titles
// on two monitors. The standard name depends on the code alone.
QString inputTitle(std::uint8_t code, DisplayID display, const MonitorControlsModel& monitor) {
  if (auto custom = monitor.customName(code, display)) return text(*custom);
  return text(MonitorNames::input(code));
}

// A submenu with one entry per listed display, or nothing when it would be empty and must go.
HotkeyMenuItem perDisplay(const QString& title, std::string symbol, const HotkeysSources& sources,
                          const std::function<std::optional<AppCommand>(const Display&, const std::string&)>& command) {
  // The item has no command of its own, which is how fillMenu() on the page tells a submenu from
  // an action.
  HotkeyMenuItem menu{title, std::move(symbol), std::nullopt, {}};
  // The callback decides for each display: nullopt skips it. The entries can therefore be fewer
  // than the displays, or none, and the menu is returned even then, so leaving it out is up to the
  // caller.
  for (const auto& display : MainWindowSidebarContent::listedDisplays(sources.window))
    if (auto made = command(display, sources.window.displayList.hardwareKey(display.id())))
      menu.entries.push_back({text(display.name()), {}, std::move(made), {}});
  return menu;
}

}  // namespace

// A binding keeps only the hardware key and can outlast the display's presence, hence the
// fallbacks: a title can still be made when no model knows the key.
QString name(const std::string& hardwareKey, const HotkeysSources& sources) {
  if (const auto display = listedDisplay(hardwareKey, sources)) return text(display->name());
  // The record carries both key and name, so the display needn't be listed to be named.
  if (sources.connection)
    for (const auto& record : sources.connection->disconnected())
      if (record.hardwareKey == hardwareKey) return text(record.name);
  return text(hardwareKey);
}

QString inputName(const std::string& word, const std::string& hardwareKey, const HotkeysSources& sources) {
  // A word that isn't a number skips the display lookup and is shown as written. "+17" becomes 17
  // and gets that input's title if the display is listed and there is a monitor model; otherwise
  // the title shows "+17" unchanged. The display is set only when the code is, so *code below has
  // a value.
  const auto code = inputCode(word);
  const auto display = code ? listedDisplay(hardwareKey, sources) : std::nullopt;
  if (!display || !sources.monitorControls) return text(word);
  return inputTitle(*code, display->id(), *sources.monitorControls);
}

QString title(const std::optional<AppCommand>& command, const HotkeysSources& sources) {
  if (!command) return QStringLiteral("Неизвестное действие");
  const auto named = [&](const std::string& key) { return name(key, sources); };
  return std::visit(
      [&](const auto& value) -> QString {
        using C = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<C, AppCommand::ApplyPreset>) {
          // A preset referred to by name is titled as written, without a look at the preset list.
          // Otherwise the reference must hold an id, as the loop below dereferences it unchecked;
          // the title then follows a renamed preset.
          if (const auto* presetName = value.preset.name()) return QStringLiteral("Пресет «%1»").arg(text(*presetName));
          for (const auto& preset : sources.window.presets.presets())
            if (preset.id == *value.preset.id()) return QStringLiteral("Пресет «%1»").arg(text(preset.name));
          // The binding outlives its preset: an id that is no longer in the list still needs a
          // title.
          return QStringLiteral("Пресет удалён");
        } else if constexpr (std::is_same_v<C, AppCommand::SetBrightness>) {
          // The last % has no digit after it, so arg() leaves it as a plain sign: level 40 on a
          // display named Desk reads "Яркость Desk: 40 %".
          return QStringLiteral("Яркость %1: %2 %").arg(named(value.display)).arg(value.level);
        } else if constexpr (std::is_same_v<C, AppCommand::StepBrightness>) {
          return value.up ? QStringLiteral("Яркость +") : QStringLiteral("Яркость \u2212");
        } else if constexpr (std::is_same_v<C, AppCommand::SetXDRBoost>) {
          // The switch value isn't part of the title, here and in the next three branches, so
          // bindings that differ only in it read alike.
          return QStringLiteral("Экстра-яркость");
        } else if constexpr (std::is_same_v<C, AppCommand::NightShift>) {
          return QStringLiteral("Ночной свет");
        } else if constexpr (std::is_same_v<C, AppCommand::TrueTone>) {
          return QStringLiteral("Адаптивный белый");
        } else if constexpr (std::is_same_v<C, AppCommand::Grayscale>) {
          return QStringLiteral("Оттенки серого");
        } else if constexpr (std::is_same_v<C, AppCommand::SwitchInput>) {
          // The display's key goes along with the input word because input names can differ
          // between monitors.
          return named(value.display) + QStringLiteral(": вход ") + inputName(value.input, value.display, sources);
        } else if constexpr (std::is_same_v<C, AppCommand::MonitorPowerOff>) {
          return QStringLiteral("Выключить ") + named(value.display);
        } else if constexpr (std::is_same_v<C, AppCommand::Disconnect>) {
          return QStringLiteral("Отключить ") + named(value.display);
        } else if constexpr (std::is_same_v<C, AppCommand::Reconnect>) {
          return QStringLiteral("Подключить ") + named(value.display);
        } else if constexpr (std::is_same_v<C, AppCommand::SetHDR>) {
          return QStringLiteral("HDR на ") + named(value.display);
        } else if constexpr (std::is_same_v<C, AppCommand::SetResolution>) {
          return QStringLiteral("%1: %2×%3").arg(named(value.display)).arg(value.width).arg(value.height);
        } else if constexpr (std::is_same_v<C, AppCommand::SetScale>) {
          return QStringLiteral("%1: масштаб %2").arg(named(value.display)).arg(value.width);
        } else if constexpr (std::is_same_v<C, AppCommand::Rotate>) {
          return QStringLiteral("%1: поворот %2°").arg(named(value.display)).arg(value.degrees);
        } else if constexpr (std::is_same_v<C, AppCommand::Blackout>) {
          return QStringLiteral("Погасить экран: ") + named(value.display);
        } else {
          // Keeps the last branch for Open alone: a new kind of command without a branch of its
          // own stops the build here.
          static_assert(std::is_same_v<C, AppCommand::Open>);
          return value.surface == AppCommand::Surface::pult ? QStringLiteral("Открыть «Пульт»")
                                                            : QStringLiteral("Открыть окно");
        }
      },
      command->value());
}

// Unlike title(), this chain ends in a plain else, so a new kind of command compiles and silently
// gets the "display" symbol. A missing command gets the question mark, the counterpart of the
// unknown-action title.
std::string symbol(const std::optional<AppCommand>& command) {
  if (!command) return "questionmark";
  return std::visit(
      [](const auto& value) -> std::string {
        using C = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<C, AppCommand::ApplyPreset>) return "rectangle.stack";
        else if constexpr (std::is_same_v<C, AppCommand::SetBrightness>) return "sun.max";
        else if constexpr (std::is_same_v<C, AppCommand::StepBrightness>) return value.up ? "sun.max" : "sun.min";
        else if constexpr (std::is_same_v<C, AppCommand::SetXDRBoost>) return "sun.max.fill";
        else if constexpr (std::is_same_v<C, AppCommand::NightShift>) return "moon";
        else if constexpr (std::is_same_v<C, AppCommand::TrueTone>) return "circle.lefthalf.filled";
        else if constexpr (std::is_same_v<C, AppCommand::Grayscale>) return "circle.righthalf.filled";
        else if constexpr (std::is_same_v<C, AppCommand::SwitchInput>) return "cable.connector";
        else if constexpr (std::is_same_v<C, AppCommand::MonitorPowerOff>) return "power";
        else if constexpr (std::is_same_v<C, AppCommand::Disconnect>) return "display.trianglebadge.exclamationmark";
        else if constexpr (std::is_same_v<C, AppCommand::Rotate>) return "rotate.right";
        else if constexpr (std::is_same_v<C, AppCommand::Blackout>) return "eye.slash";
        else if constexpr (std::is_same_v<C, AppCommand::Open>) return "slider.horizontal.3";
        else return "display";  // reconnect, HDR, resolution, scale
      },
      command->value());
}

std::vector<HotkeyMenuItem> addMenu(const HotkeysSources& sources) {
  using Switch = AppCommand::Switch;
  // These titles and symbols repeat what title() and symbol() return for the same commands, so a
  // new row looks like the menu entry it came from. Change both places together.
  std::vector<HotkeyMenuItem> menu{
      {QStringLiteral("Открыть «Пульт»"), "slider.horizontal.3", AppCommand::open(AppCommand::Surface::pult), {}},
      {QStringLiteral("Яркость +"), "sun.max", AppCommand::stepBrightness(true), {}},
      {QStringLiteral("Яркость \u2212"), "sun.min", AppCommand::stepBrightness(false), {}},
      {QStringLiteral("Экстра-яркость"), "sun.max.fill", AppCommand::setXDRBoost(Switch::toggle), {}},
      {QStringLiteral("Ночной свет"), "moon", AppCommand::nightShift(Switch::toggle), {}},
      {QStringLiteral("Адаптивный белый"), "circle.lefthalf.filled", AppCommand::trueTone(Switch::toggle), {}},
      {QStringLiteral("Оттенки серого"), "circle.righthalf.filled", AppCommand::grayscale(Switch::toggle), {}},
  };
  // Entries refer to presets by id, so a binding survives a rename of its preset. With no presets
  // the whole submenu is left out.
  HotkeyMenuItem presets{QStringLiteral("Пресет"), "rectangle.stack", std::nullopt, {}};
  for (const auto& preset : sources.window.presets.presets())
    presets.entries.push_back(
        {text(preset.name), {}, AppCommand::applyPreset(AppCommand::PresetReference::byID(preset.id)), {}});
  if (!presets.entries.empty()) menu.push_back(std::move(presets));

  const auto* monitor = sources.monitorControls;
  // Null means either no monitor model or no state for this display, and callers treat both as
  // nothing to offer. The pointer leads into the model's own map, so use it at once and don't keep
  // it.
  const auto state = [&](const Display& display) -> const MonitorControlsModel::State* {
    if (!monitor) return nullptr;
    const auto found = monitor->states().find(display.id());
    return found == monitor->states().end() ? nullptr : &found->second;
  };
  // One flat list for all monitors: one with three inputs adds three entries, one without state
  // adds none. *monitor is dereferenced only after state() has found something, which needs a
  // model. The code is stored as a decimal word, 17 as "17", which inputCode() reads back for the
  // title.
  HotkeyMenuItem inputs{QStringLiteral("Вход монитора"), "cable.connector", std::nullopt, {}};
  for (const auto& display : MainWindowSidebarContent::listedDisplays(sources.window))
    if (const auto* found = state(display))
      for (const auto code : found->inputs)
        inputs.entries.push_back({text(display.name()) + QStringLiteral(" — ") + inputTitle(code, display.id(), *monitor),
                                  {},
                                  AppCommand::switchInput(sources.window.displayList.hardwareKey(display.id()),
                                                          std::to_string(code)),
                                  {}});
  if (!inputs.entries.empty()) menu.push_back(std::move(inputs));

  auto powerOff = perDisplay(QStringLiteral("Выключить монитор"), "power", sources,
                             [&](const Display& display, const std::string& key) -> std::optional<AppCommand> {
                               const auto* found = state(display);
                               // Only monitors whose state reports power-off get an entry.
                               if (!found || !found->powerOff) return std::nullopt;
                               return AppCommand::monitorPowerOff(key);
                             });
  if (!powerOff.entries.empty()) menu.push_back(std::move(powerOff));
  // Needs no monitor state, so each listed display gets an entry.
  menu.push_back(perDisplay(QStringLiteral("Погасить экран"), "eye.slash", sources,
                            [](const Display&, const std::string& key) -> std::optional<AppCommand> {
                              return AppCommand::blackout(key, Switch::toggle);
                            }));
  // The null check on the connection has to come before isSupported(), as the model is optional.
  if (sources.experimental && sources.connection && sources.connection->isSupported()) {
    menu.push_back(perDisplay(QStringLiteral("Отключить экран"), "display.trianglebadge.exclamationmark", sources,
                              [](const Display&, const std::string& key) -> std::optional<AppCommand> {
                                return AppCommand::disconnect(key);
                              }));
    // Built from the displays listed at this moment. The command holds the hardware key, not the
    // display id.
    menu.push_back(perDisplay(QStringLiteral("Подключить экран"), "display", sources,
                              [](const Display&, const std::string& key) -> std::optional<AppCommand> {
                                return AppCommand::reconnect(key);
                              }));
  }
  return menu;
}

QString problemText(HotkeyProblem problem) {
  // Without a default label the compiler can warn about an enumerator that has no case; such a
  // value would fall through to the empty string.
  switch (problem) {
    case HotkeyProblem::taken: return QStringLiteral("Сочетание занято системой или другим приложением, выберите другое");
    case HotkeyProblem::duplicate: return QStringLiteral("Такое же сочетание уже у другой команды, работает первая");
  }
  return {};
}

}  // namespace tarnivox::HotkeysContent

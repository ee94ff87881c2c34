/*
 * Carries out commands that arrive as words, as a link, from a hotkey or as a ready AppCommand.
 * They go through run(), which waits for the displays to load, checks the experimental setting and
 * hands over to dispatch(), which calls the method for the verb. A verb that names a display finds
 * it by text, works through the feature models in models_ and reports trouble by throwing a
 * Failure. reply() turns that into an answer code with text, runReporting() into a log line and an
 * onFailure call. Coroutines keep a copy of alive_ across suspensions, since the executor can go
 * meanwhile.
 */
#include "App/Intents/AppCommandExecutor.hpp"

#include <algorithm>
#include <cmath>

#include <QPointer>

#include "Entities/Common/UnicodeText.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Entities/Settings/MenuBarIcon.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Features/AdjustDDC/MonitorNames.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/Blackout/BlackoutModel.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/ForceHDR/HDRModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Features/RotateDisplay/RotationModel.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"

namespace tarnivox {

using Failure = AppCommandExecutor::Failure;

// ---- Failures ---------------------------------------------------------------------------------

namespace {
// The quotation marks belong to the two fixed parts, and the payload goes in unchanged: "Пресет
// «", "Ночь" and "» не найден" give "Пресет «Ночь» не найден".
std::string quoted(std::string_view before, const std::string& payload, std::string_view after) {
  return std::string(before) + payload + std::string(after);
}
}  // namespace

Failure Failure::presetNotFound(const std::string& preset) {
  return {Case::presetNotFound, quoted("Пресет «", preset, "» не найден")};
}
Failure Failure::displayNotFound(const std::string& display) {
  return {Case::displayNotFound, quoted("Экран «", display, "» не подключён")};
}
Failure Failure::noBrightnessControl(const std::string& display) {
  return {Case::noBrightnessControl, quoted("У экрана «", display, "» нет управления яркостью")};
}
Failure Failure::noInputs(const std::string& display) {
  return {Case::noInputs, quoted("Монитор «", display, "» не переключает входы по DDC")};
}
Failure Failure::inputNotFound(const std::string& input, const std::string& display, const std::string& available) {
  return {Case::inputNotFound, "У «" + display + "» нет входа «" + input + "». Есть: " + available};
}
Failure Failure::noPowerOff(const std::string& display) {
  return {Case::noPowerOff, quoted("Монитор «", display, "» не выключается по DDC")};
}
Failure Failure::cannotDisconnect(const std::string& display) {
  return {Case::cannotDisconnect, quoted("«", display, "» нельзя отключить: это последний экран")};
}
Failure Failure::noHDR(const std::string& display) { return {Case::noHDR, quoted("У экрана «", display, "» нет HDR")}; }
Failure Failure::noResolution(const std::string& display, const std::string& resolution) {
  return {Case::noResolution, "У «" + display + "» нет разрешения " + resolution};
}
Failure Failure::noScale(const std::string& display) {
  return {Case::noScale, quoted("Плавный масштаб для «", display, "» недоступен")};
}
Failure Failure::noRotation(const std::string& display) {
  return {Case::noRotation, quoted("Экран «", display, "» не поворачивается")};
}
// Takes a finished text instead of a name, such as a model's own error or one of the constants
// below, and passes it on unchanged.
Failure Failure::failed(const std::string& text) { return {Case::failed, text}; }
Failure Failure::noBlackout(const std::string& display) {
  return {Case::noBlackout,
          quoted("Экран «", display, "» сейчас нельзя погасить: он не показывает своё изображение")};
}
Failure Failure::noXDR() { return {Case::noXDR, "Этот экран не умеет экстра-яркость"}; }
Failure Failure::experimentalOff() {
  return {Case::experimentalOff, "Сначала включите «Экспериментальные функции» в «Основных»"};
}
Failure Failure::unavailable() { return {Case::unavailable, "На этом компьютере так нельзя"}; }

// ---- Helpers ----------------------------------------------------------------------------------

namespace {

constexpr std::string_view monitorDidNotAnswer = "Монитор не ответил";
constexpr std::string_view presetReachedNoDisplay = "Экраны не подключены";
constexpr std::string_view systemColorRefused = "Система не дала переключить настройку";

// "Монитор не ответил", followed by what went wrong with the write in the log's words, when
// the model knows it.
Failure monitorFailure(const MonitorControlsModel& monitors, DisplayID display) {
  // An empty reason leaves the bare sentence; a reason "timeout" gives "Монитор не ответил —
  // timeout".
  const auto why = monitors.failure(display);
  return Failure::failed(std::string(monitorDidNotAnswer) + (why.empty() ? "" : " — " + why));
}

// The command as the log shows it: its words.
std::string description(const AppCommand& command) {
  std::string text;
  for (const auto& word : command.arguments()) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

// The separator is added only once there is text, so empty parts at the start leave no trace,
// while later ones keep their place: "a", "", "b" with ", " give "a, , b".
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const auto& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

// The main window's section that shows a surface other than the control panel.
MainSection section(AppCommand::Surface surface) {
  switch (surface) {
    case AppCommand::Surface::desk: return MainSection::desk;
    case AppCommand::Surface::presets: return MainSection::presets;
    case AppCommand::Surface::rules: return MainSection::rules;
    case AppCommand::Surface::links: return MainSection::links;
    case AppCommand::Surface::hotkeys: return MainSection::hotkeys;
    case AppCommand::Surface::virtual_: return MainSection::virtualScreens;
    case AppCommand::Surface::studio: return MainSection::studio;
    // open() handles the control panel before it asks for a section, so this case is here to keep
    // the switch complete.
    case AppCommand::Surface::pult:
    case AppCommand::Surface::general: return MainSection::general;
  }
  return MainSection::general;
}

// Without a mode the text is a dash. The refresh rate is rounded to a whole number: a HiDPI mode
// of 2560 by 1440 at 59.94 gives "2560×1440 HiDPI 60 Гц".
std::string modeText(const std::optional<DisplayMode>& mode) {
  if (!mode) return "—";
  std::string text = std::to_string(mode->width) + "×" + std::to_string(mode->height);
  if (mode->isHiDPI()) text += " HiDPI";
  return text + " " + std::to_string(std::lround(mode->refreshRate)) + " Гц";
}

}  // namespace

// ---- Creation ---------------------------------------------------------------------------------

AppCommandExecutor::AppCommandExecutor(Models models, SettingsStore& defaults, ApplicationWindows& windows,
                                       Clock& clock, QObject* parent)
    : QObject(parent), models_(models), defaults_(defaults), windows_(windows), clock_(clock), ready_(clock) {}

// The flag outlives the executor through the copies that suspended coroutines hold. Once resumed,
// they read it before touching a member and stop if it is false.
AppCommandExecutor::~AppCommandExecutor() { *alive_ = false; }

// ---- Running ----------------------------------------------------------------------------------

void AppCommandExecutor::close() {
  // Set before the waits are expired, so that a run woken by expireAll() finds the executor closed
  // and throws the quitting failure instead of going on to its verb.
  closed_ = true;
  ready_.expireAll();
}

// The common path of the commands; failures leave it as exceptions. The order matters: a closed
// executor refuses at once, the displays are awaited next, and only then is the setting checked
// and the verb run.
QCoro::Task<void> AppCommandExecutor::run(AppCommand command) {
  const auto quitting = [] { return Failure::failed(std::string(quittingText)); };
  if (closed_) throw quitting();
  // Copied before the first suspension, because members cannot be reached after it if the executor
  // has gone.
  const auto alive = alive_;
  const std::string described = description(command);
  log_.notice("Run {}", described);
  // Taken before the readiness wait, so both waits share one allowance: with a limit of 5 s, 3 s
  // spent on loading the displays leave 2 s for a monitor still being read.
  const Instant deadline = clock_.monotonicNow() + readinessTimeout;
  // Opening a window needs no display, so it does not wait for them to load.
  if (!command.as<AppCommand::Open>()) {
    const bool loaded = co_await ready_.wait(readinessTimeout);
    // Must come before the test of closed_, which is a member and can be read only while the
    // executor exists.
    if (!*alive) throw Failure::unavailable();  // the executor has gone
    if (closed_) throw quitting();
    if (!loaded) log_.error("Displays not loaded after 5 s, running {} anyway", described);
  }
  // Read after the wait, so the setting counts as it is when the command really runs.
  if (command.isExperimental() && !defaults_.boolValue(Experimental::defaultsKey)) throw Failure::experimentalOff();
  co_await dispatch(std::move(command), deadline);
}

// Tries the verb types one after another. Verbs that suspend take their command by value, so its
// data lives in their own coroutine frame; the others finish before returning and take a
// reference. The deadline goes only to the two verbs that may have to wait for a monitor to be
// read.
QCoro::Task<void> AppCommandExecutor::dispatch(AppCommand command, Instant deadline) {
  // May be null here. The lambdas below use it only when called, and switchSystemColor() calls
  // them after it has checked the model.
  auto* colors = models_.systemColor;
  if (const auto* preset = command.as<AppCommand::ApplyPreset>()) {
    co_await applyPreset(*preset);
  } else if (const auto* brightness = command.as<AppCommand::SetBrightness>()) {
    co_await setBrightness(*brightness);
  } else if (const auto* step = command.as<AppCommand::StepBrightness>()) {
    stepBrightness(*step);
  } else if (const auto* boost = command.as<AppCommand::SetXDRBoost>()) {
    setXDRBoost(*boost);
  } else if (const auto* nightShift = command.as<AppCommand::NightShift>()) {
    switchSystemColor(
        nightShift->state,
        [colors] { return colors->nightShift() ? std::optional(colors->nightShift()->isOn) : std::nullopt; },
        [colors](bool on) { colors->setNightShift(on); });
  } else if (const auto* trueTone = command.as<AppCommand::TrueTone>()) {
    switchSystemColor(trueTone->state, [colors] { return colors->trueTone(); },
                      [colors](bool on) { colors->setTrueTone(on); });
  } else if (const auto* grayscale = command.as<AppCommand::Grayscale>()) {
    switchSystemColor(grayscale->state, [colors] { return colors->grayscale(); },
                      [colors](bool on) { colors->setGrayscale(on); });
  } else if (const auto* input = command.as<AppCommand::SwitchInput>()) {
    co_await switchInput(*input, deadline);
  } else if (const auto* powerOff = command.as<AppCommand::MonitorPowerOff>()) {
    co_await monitorPowerOff(*powerOff, deadline);
  } else if (const auto* resolution = command.as<AppCommand::SetResolution>()) {
    setResolution(*resolution);
  } else if (const auto* scale = command.as<AppCommand::SetScale>()) {
    co_await setScale(*scale);
  } else if (const auto* black = command.as<AppCommand::Blackout>()) {
    blackout(*black);
  } else if (const auto* surface = command.as<AppCommand::Open>()) {
    open(*surface);
  } else if (const auto* off = command.as<AppCommand::Disconnect>()) {
    disconnect(*off);
  } else if (const auto* on = command.as<AppCommand::Reconnect>()) {
    reconnect(*on);
  } else if (const auto* hdr = command.as<AppCommand::SetHDR>()) {
    setHDR(*hdr);
  } else if (const auto* rotate = command.as<AppCommand::Rotate>()) {
    this->rotate(*rotate);
  } else {
    // A verb no branch above handles.
    throw Failure::unavailable();
  }
}

// Lets no failure of the command out as an exception: code 0 with no text means done, code 1
// carries the failure's text. Code 2, for words that do not parse, comes from handle().
QCoro::Task<ControlProtocol::Reply> AppCommandExecutor::reply(AppCommand command) {
  try {
    co_await run(std::move(command));
  } catch (const Failure& failure) {
    co_return ControlProtocol::Reply{1, failure.text()};
  } catch (const std::exception& error) {
    co_return ControlProtocol::Reply{1, error.what()};
  }
  co_return ControlProtocol::Reply{0, {}};
}

QCoro::Task<ControlProtocol::Reply> AppCommandExecutor::handle(std::vector<std::string> arguments) {
  // Lowercased for "list" and "help" only, so "LIST" works too; parse() gets the words as they
  // were typed. Without words the usage text is the answer, with code 0.
  const auto first = arguments.empty() ? std::string() : unicode::lowercased(arguments.front());
  if (!arguments.empty() && first == "list") co_return ControlProtocol::Reply{0, listing()};
  if (arguments.empty() || first == "help") co_return ControlProtocol::Reply{0, std::string(AppCommand::usage)};
  auto command = AppCommand::parse(arguments);
  // A command that was understood but has a value out of range gets its own text; other words get
  // the general one. Both answer with code 2.
  if (!command) co_return ControlProtocol::Reply{2, AppCommand::outOfRangeText(arguments).value_or(std::string(unparsedWordsText))};
  co_return co_await reply(std::move(*command));
}

// For callers that cannot wait for an answer, such as links and hotkeys: an error ends in the log
// and in onFailure. Both parameters are values because the caller returns while the coroutine may
// still be suspended.
QCoro::Task<void> AppCommandExecutor::runReporting(AppCommand command, std::string context) {
  const auto alive = alive_;
  try {
    co_await run(std::move(command));
  } catch (const std::exception& error) {
    // The log and onFailure are members, so with the executor gone the error is dropped.
    if (!*alive) co_return;
    log_.error("{} failed: {}", context, error.what());
    report(error);
  }
}

void AppCommandExecutor::handle(const std::string& link) {
  auto command = AppCommand::parse(std::string_view(link));
  if (!command) {
    log_.notice("Ignored URL {}", link);
    if (onFailure) onFailure(std::string(unparsedLinkText));
    return;
  }
  // The task finishes on its own; dropping its handle does not cancel it.
  runReporting(std::move(*command), "URL " + link);
}

void AppCommandExecutor::handleHotkey(const AppCommand& command) {
  // A hotkey for the control panel toggles it, while the same command through run() only shows it.
  // It also goes straight to the panel, without the readiness wait.
  if (const auto* open = command.as<AppCommand::Open>(); open && open->surface == AppCommand::Surface::pult) {
    presentControlPanel(true);
    return;
  }
  runReporting(command, "Hotkey " + description(command));
}

void AppCommandExecutor::report(const std::exception& error) {
  if (onFailure) onFailure(error.what());
}

// ---- Displays ---------------------------------------------------------------------------------

std::vector<Display> AppCommandExecutor::onlineDisplays() const {
  // A copy, so the filter below leaves the model's own list as it is.
  auto displays = models_.displayList.displays();
  // Displays that only back another one for HiDPI are left out, so that commands and the listing
  // deal with the display the user sees. modesDisplay() goes the other way when the modes are
  // needed. Without a HiDPI model nothing is filtered.
  if (const auto* hiDPI = models_.hiDPI)
    std::erase_if(displays, [hiDPI](const Display& display) { return hiDPI->isBacking(display.id()); });
  return displays;
}

// The modes belong to the backing display where there is one; otherwise the display stands for
// itself.
Display AppCommandExecutor::modesDisplay(const Display& display) const {
  if (!models_.hiDPI) return display;
  return models_.hiDPI->backingDisplay(display.id()).value_or(display);
}

// Each kind of match is tried on all displays before the next kind: the exact hardware key, then
// the name, then the system name, both ignoring case. So a key wins over an equal name on a
// display earlier in the list, and of two displays with the same name the first one is taken.
std::optional<Display> AppCommandExecutor::display(const std::string& text) const {
  const auto online = onlineDisplays();
  for (const auto& display : online)
    if (models_.repository.hardwareKey(display.id()) == text) return display;
  for (const auto& display : online)
    if (unicode::equalIgnoringCase(display.name(), text)) return display;
  for (const auto& display : online)
    if (unicode::equalIgnoringCase(display.systemName(), text)) return display;
  return std::nullopt;
}

// Returns a copy, so a verb can still use the id and the name after a suspension, even if the list
// of displays has changed by then.
Display AppCommandExecutor::lookUp(const std::string& text) const {
  auto found = display(text);
  if (!found) throw Failure::displayNotFound(text);
  return *found;
}

std::vector<AppCommandExecutor::DisconnectedDisplay> AppCommandExecutor::disconnectedDisplays() const {
  std::vector<DisconnectedDisplay> displays;
  if (!models_.connection) return displays;
  for (const auto& record : models_.connection->disconnected()) displays.push_back({record.hardwareKey, record.name});
  return displays;
}

std::vector<AppCommandExecutor::MonitorInput> AppCommandExecutor::monitorInputs() const {
  std::vector<MonitorInput> inputs;
  const auto& monitors = models_.monitorControls;
  for (const auto& display : onlineDisplays()) {
    // A display without an entry in the states adds no inputs; one with an entry adds one element
    // per input code, in the monitor's order.
    const auto state = monitors.states().find(display.id());
    if (state == monitors.states().end()) continue;
    for (const auto code : state->second.inputs)
      inputs.push_back({display, code, monitors.name(code, display.id())});
  }
  return inputs;
}

std::string AppCommandExecutor::listing() {
  std::vector<std::string> lines;
  for (const auto& display : onlineDisplays()) {
    // Refreshed before the level is read, so that the line does not rest on an older reading
    // alone.
    models_.brightness.refresh(display.id());
    const auto level = models_.brightness.level(display.id());
    // The level is a fraction shown as a whole percentage: 0.754 becomes "75 %".
    const std::string brightness = level ? std::to_string(std::lround(level->value() * 100)) + " %" : "—";
    // Four columns: name, hardware key, brightness and mode, with the reason as a fifth where
    // there is one. A disconnected display keeps the same four, with a dash for brightness and
    // "отключён" in place of the mode, so a reader can split each line at the tabs.
    std::vector<std::string> columns{display.name(), models_.repository.hardwareKey(display.id()), brightness,
                                     modeText(modesDisplay(display).currentMode())};
    if (uncontrollableReason) {
      if (auto reason = uncontrollableReason(display.id())) columns.push_back(std::move(*reason));
    }
    lines.push_back(joined(columns, "\t"));
  }
  for (const auto& display : disconnectedDisplays())
    lines.push_back(joined({display.name, display.key, "—", "отключён"}, "\t"));
  return joined(lines, "\n");
}

// ---- Verbs ------------------------------------------------------------------------------------

QCoro::Task<void> AppCommandExecutor::applyPreset(AppCommand::ApplyPreset command) {
  // A reference into the model, used only before the suspension below; the preset found is copied
  // out of it.
  const auto& presets = models_.presets.presets();
  std::optional<Preset> found;
  // Keeps what the command asked for, a name or an id, for the message if no preset matches.
  std::string typed;
  if (const auto* name = command.preset.name()) {
    typed = *name;
    const auto it = std::find_if(presets.begin(), presets.end(),
                                 [&](const Preset& preset) { return unicode::equalIgnoringCase(preset.name, *name); });
    if (it != presets.end()) found = *it;
  } else {
    typed = command.preset.id()->string();
    const auto it =
        std::find_if(presets.begin(), presets.end(), [&](const Preset& preset) { return preset.id == *command.preset.id(); });
    if (it != presets.end()) found = *it;
  }
  if (!found) throw Failure::presetNotFound(typed);
  const auto alive = alive_;
  const auto outcome = co_await models_.presets.apply(found->id);
  if (!*alive) co_return;
  // Deleted while earlier applications ran.
  if (!outcome) throw Failure::presetNotFound(typed);
  // Only an application that reached no display at all is a failure; one that reached some of them
  // counts as done.
  if (outcome->reachedNone()) throw Failure::failed(std::string(presetReachedNoDisplay));
}

QCoro::Task<void> AppCommandExecutor::setBrightness(AppCommand::SetBrightness command) {
  const auto display = lookUp(command.display);
  models_.brightness.refresh(display.id());
  // Asked after the refresh, and before applying, so that a display without brightness control is
  // refused without a write.
  if (!models_.brightness.backend(display.id())) throw Failure::noBrightnessControl(display.name());
  const auto alive = alive_;
  // The command has percent and the model takes a fraction: 75 becomes 0.75.
  const bool set =
      co_await models_.brightness.apply(static_cast<float>(static_cast<double>(command.level) / 100.0), display.id());
  if (!*alive) throw Failure::unavailable();
  // A level the display did not take is no success.
  if (!set) throw Failure::noBrightnessControl(display.name());
}

// Offers the step to the targets in their order and stops at the first display that takes it, so
// one key press changes at most one display. If none takes it, nothing happens and no failure is
// thrown.
void AppCommandExecutor::stepBrightness(const AppCommand::StepBrightness& command) {
  if (!brightnessTargets) return;
  for (const auto target : brightnessTargets())
    if (models_.brightness.step(command.up, false, target)) return;
}

void AppCommandExecutor::setXDRBoost(const AppCommand::SetXDRBoost& command) {
  auto* model = models_.xdrBoost;
  if (!model) throw Failure::unavailable();
  const auto online = onlineDisplays();
  // The command names no display: the first online one that is both built in and capable is meant.
  const auto panel = std::find_if(online.begin(), online.end(), [&](const Display& display) {
    return model->isBuiltIn(display.id()) && model->isCapable(display.id());
  });
  if (panel == online.end()) throw Failure::noXDR();
  const auto id = panel->id();
  // The wanted state is worked out from the current one, then compared with what the model reports
  // after the change.
  const bool on = AppCommand::resolve(command.state, model->isEnabled(id));
  model->setEnabled(on, id);
  // A change the model refused is no success.
  if (on && !model->isEnabled(id)) {
    // When the model has recorded what blocks the boost, the user gets that message; without a
    // record the general one has to do. Switching off is not checked this way.
    const auto block = model->blocks().find(id);
    if (block == model->blocks().end()) throw Failure::noXDR();
    throw Failure::failed(std::string(userMessage(block->second)));
  }
}

// Shared by Night Shift, True Tone and grayscale, which differ only in how they are read and set.
// An empty result of current() means the setting does not exist here and ends as unavailable.
void AppCommandExecutor::switchSystemColor(AppCommand::Switch state, const std::function<std::optional<bool>()>& current,
                                           const std::function<void(bool)>& set) {
  auto* model = models_.systemColor;
  if (!model) throw Failure::unavailable();
  // Comes before current(), because the new state may depend on the old one and the setting can
  // have been changed outside the app.
  model->refresh();
  const auto now = current();
  if (!now) throw Failure::unavailable();
  set(AppCommand::resolve(state, *now));
  if (model->failed()) throw Failure::failed(std::string(systemColorRefused));
}

// Polls until the control is offered, the monitor is no longer being read or the deadline passes.
// It does not tell which of these ended the wait, so callers test the control again. A monitor
// already read costs no wait, as offered() is asked first.
QCoro::Task<void> AppCommandExecutor::awaitMonitorControls(DisplayID display, Instant deadline,
                                                            std::function<bool()> offered) {
  using namespace std::chrono_literals;
  const auto alive = alive_;
  while (!offered() && models_.monitorControls.isReading(display) && clock_.monotonicNow() < deadline) {
    // The last sleep is cut to the time left: with 20 ms to the deadline it lasts 20 ms, not 50.
    co_await clock_.sleep(std::min<Duration>(50ms, deadline - clock_.monotonicNow()));
    if (!*alive) throw Failure::unavailable();
  }
}

QCoro::Task<void> AppCommandExecutor::switchInput(AppCommand::SwitchInput command, Instant deadline) {
  const auto display = lookUp(command.display);
  auto& monitors = models_.monitorControls;
  // Looks the state up anew on each call, because the map may change between two polls. The wait
  // and the check after it use the same test.
  const auto hasInputs = [&monitors, id = display.id()] {
    const auto state = monitors.states().find(id);
    return state != monitors.states().end() && !state->second.inputs.empty();
  };
  // Right after start-up or a display change the monitor may not have been read yet.
  co_await awaitMonitorControls(display.id(), deadline, hasInputs);
  if (!hasInputs()) throw Failure::noInputs(display.name());
  // Looked up only after the wait, since an iterator from before it could have become invalid. It
  // is used no further than the next suspension.
  const auto state = monitors.states().find(display.id());

  std::vector<AppCommand::Input> candidates;
  std::vector<std::string> names;
  for (const auto code : state->second.inputs) {
    const auto shown = monitors.name(code, display.id());
    // Each input can be matched by the name shown for this monitor or by the one MonitorNames
    // gives its code. The failure text lists only the shown names.
    candidates.push_back({code, {shown, MonitorNames::input(code)}});
    names.push_back(shown);
  }
  const auto code = AppCommand::matchInput(command.input, candidates);
  if (!code) throw Failure::inputNotFound(command.input, display.name(), joined(names, ", "));
  // The input in use needs no write; a mark of an earlier failed write is no answer to this one.
  if (state->second.input == *code) co_return;

  const auto alive = alive_;
  co_await monitors.selectInput(*code, display.id());
  if (!*alive) co_return;
  // The write returns no result here; a mark for this display in failed() is how its failure is
  // noticed.
  if (monitors.failed().contains(display.id())) throw monitorFailure(monitors, display.id());
}

QCoro::Task<void> AppCommandExecutor::monitorPowerOff(AppCommand::MonitorPowerOff command, Instant deadline) {
  const auto display = lookUp(command.display);
  auto& monitors = models_.monitorControls;
  // Same pattern as in switchInput(): wait until the monitor offers the control, then test again,
  // since the wait may have ended without it.
  const auto canPowerOff = [&monitors, id = display.id()] {
    const auto state = monitors.states().find(id);
    return state != monitors.states().end() && state->second.powerOff.has_value();
  };
  co_await awaitMonitorControls(display.id(), deadline, canPowerOff);
  if (!canPowerOff()) throw Failure::noPowerOff(display.name());

  const auto alive = alive_;
  co_await monitors.turnOff(display.id());
  if (!*alive) co_return;
  if (monitors.failed().contains(display.id())) throw monitorFailure(monitors, display.id());
}

void AppCommandExecutor::setResolution(const AppCommand::SetResolution& command) {
  auto* modes = models_.modes;
  if (!modes) throw Failure::unavailable();
  const auto display = lookUp(command.display);
  // Modes are read and set on this display, which may be the backing one; the failure texts name
  // the display the user asked for.
  const Display shown = modesDisplay(display);
  // Has to come before groups(), which is searched below for the wanted size.
  modes->refresh(shown.id());
  const auto& groups = modes->groups(shown.id());
  const auto label = std::to_string(command.width) + "×" + std::to_string(command.height);
  const auto first = [&](auto&& matches) { return std::find_if(groups.begin(), groups.end(), matches); };
  const auto sized = [&](const ResolutionGroup& group) {
    return group.width == command.width && group.height == command.height;
  };
  // Without a density named, the HiDPI group of the size is preferred.
  auto group = first([&](const ResolutionGroup& g) { return sized(g) && g.isHiDPI == command.hiDPI.value_or(true); });
  // Falls back to any group of the size only if no density was named. Asked for 1920×1080 alone, a
  // display with just the plain group gets that one; asked for 1920×1080 in HiDPI, it fails.
  if (group == groups.end() && !command.hiDPI) group = first(sized);
  if (group == groups.end()) throw Failure::noResolution(display.name(), label);
  // Already in a mode of this group: done, without a switch that could make the screen flicker.
  if (shown.currentMode() && group->contains(*shown.currentMode())) return;
  if (!modes->select(*group, shown))
    throw Failure::failed("Система не дала переключить «" + display.name() + "» на " + label);
}

QCoro::Task<void> AppCommandExecutor::setScale(AppCommand::SetScale command) {
  auto* hiDPI = models_.hiDPI;
  auto* modes = models_.modes;
  if (!hiDPI || !modes) throw Failure::unavailable();
  const auto display = lookUp(command.display);
  modes->refresh(display.id());
  // A copy, unlike the reference in setResolution(), because it is still in use while the
  // coroutine below is suspended.
  const auto groups = modes->groups(display.id());
  // No value means that this display has no smooth scale, which is told apart from a missing model
  // above.
  const auto scale = hiDPI->smoothScale(display, groups);
  if (!scale) throw Failure::noScale(display.name());
  const auto alive = alive_;
  // At once, without the keep-or-revert wait of the slider.
  co_await hiDPI->setScale(scale->range().clamped(command.width), display, groups, true);
  if (!*alive) co_return;
  // The call returns no result; an entry for this display in errors() is what tells of a failure.
  if (const auto error = hiDPI->errors().find(display.id()); error != hiDPI->errors().end())
    throw Failure::failed(error->second.toStdString());
}

// The new state is worked out from the current one. The model answers false when it refuses, and
// that becomes a failure naming the display.
void AppCommandExecutor::blackout(const AppCommand::Blackout& command) {
  if (!models_.blackout) throw Failure::unavailable();
  const auto display = lookUp(command.display);
  auto& model = *models_.blackout;
  if (!model.set(AppCommand::resolve(command.state, model.isOn(display.id())), display.id()))
    throw Failure::noBlackout(display.name());
}

namespace {
// A model's failure text for the display, as the command's failure.
void throwIfFailed(const std::map<DisplayID, QString>& errors, DisplayID display) {
  if (const auto it = errors.find(display); it != errors.end()) throw Failure::failed(it->second.toStdString());
}
}  // namespace

void AppCommandExecutor::disconnect(const AppCommand::Disconnect& command) {
  if (!models_.connection) throw Failure::unavailable();
  const auto display = lookUp(command.display);
  auto& model = *models_.connection;
  // Two cases look alike here: where disconnecting is supported, a refusal is reported as the last
  // display; where it is not, the command is unavailable as a whole.
  if (!model.canDisconnect(display.id())) {
    if (model.isSupported()) throw Failure::cannotDisconnect(display.name());
    throw Failure::unavailable();
  }
  model.disconnect(display.id(), display.name(), models_.repository.hardwareKey(display.id()), true);
  throwIfFailed(model.errors(), display.id());
}

// A disconnected display is not online, so lookUp() cannot find it. The model's records are
// searched instead, by exact hardware key first and then by name ignoring case, the same order as
// in display().
void AppCommandExecutor::reconnect(const AppCommand::Reconnect& command) {
  if (!models_.connection) throw Failure::unavailable();
  auto& model = *models_.connection;
  const auto& records = model.disconnected();
  auto found = std::find_if(records.begin(), records.end(),
                            [&](const auto& record) { return record.hardwareKey == command.display; });
  if (found == records.end())
    found = std::find_if(records.begin(), records.end(),
                         [&](const auto& record) { return unicode::equalIgnoringCase(record.name, command.display); });
  if (found == records.end()) throw Failure::displayNotFound(command.display);
  // Copied before the call, since reconnecting may change the records that the iterator points
  // into.
  const DisplayID id = found->id;
  model.reconnect(id);
  throwIfFailed(model.errors(), id);
}

void AppCommandExecutor::setHDR(const AppCommand::SetHDR& command) {
  if (!models_.hdr) throw Failure::unavailable();
  const auto display = lookUp(command.display);
  auto& model = *models_.hdr;
  // Asked before isOn(), so that a display without HDR gets its own message instead of a model
  // error.
  if (!model.isSupported(display.id())) throw Failure::noHDR(display.name());
  model.set(AppCommand::resolve(command.state, model.isOn(display.id())), display.id());
  throwIfFailed(model.errors(), display.id());
}

void AppCommandExecutor::rotate(const AppCommand::Rotate& command) {
  if (!models_.rotation) throw Failure::unavailable();
  const auto display = lookUp(command.display);
  auto& model = *models_.rotation;
  // A display that cannot turn is refused here; trouble during the turn itself comes back through
  // errors().
  if (!model.isSupported(display.id())) throw Failure::noRotation(display.name());
  model.rotate(display.id(), command.degrees, true);
  throwIfFailed(model.errors(), display.id());
}

void AppCommandExecutor::open(const AppCommand::Open& command) {
  if (command.surface == AppCommand::Surface::pult) {
    // The command only shows the panel: run again with the panel open, it leaves it open.
    presentControlPanel(false);
    return;
  }
  if (!models_.router) throw Failure::unavailable();
  // Chosen before the window is requested, so that a newly made window starts on the right
  // section.
  models_.router->setSection(section(command.surface));
  show(std::string(MainWindowRouter::windowID));
}

// ---- Windows and the control panel ------------------------------------------------------------

void AppCommandExecutor::show(const std::string& identifier) {
  // A false result means no opener is attached yet. The request is then kept, so a command that
  // comes before the user interface is ready is not lost.
  if (!windowRequests_.send(identifier)) log_.notice("Window {} queued until a window opener exists", identifier);
}

void AppCommandExecutor::attach(WindowOpener opener) {
  // The request sink may outlive the executor, hence the guarded pointer. The opener itself is
  // held by the lambda and needs no executor.
  windowRequests_.attach([executor = QPointer<AppCommandExecutor>(this), opener = std::move(opener)](std::string identifier) {
    opener(identifier);
    // After the current update, so that the window exists by then.
    if (!executor) return;
    QMetaObject::invokeMethod(
        executor,
        [executor, identifier] {
          // Tested a second time, as the executor can go between queuing this call and running it.
          if (!executor) return;
          executor->windows_.activate();
          const auto window = executor->window(identifier);
          if (!window) return;
          // Moved before it is brought to the front, so that it comes up where it can be seen.
          executor->moveOffCoveredDisplay(*window);
          executor->windows_.orderFrontRegardless(window->ref);
        },
        Qt::QueuedConnection);
  });
}

std::optional<ApplicationWindows::Window> AppCommandExecutor::window(const std::string& identifier) const {
  for (auto& window : windows_.windows())
    if (window.identifier == identifier) return window;
  return std::nullopt;
}

void AppCommandExecutor::moveOffCoveredDisplay(const ApplicationWindows::Window& window) {
  const auto covered = coveredDisplay ? coveredDisplay() : std::nullopt;
  if (!covered) return;
  // A window on another display stays where it is; one with no screen at all is moved as well.
  if (window.screen && window.screen->display != covered) return;
  const auto screens = windows_.screens();
  if (screens.empty()) return;
  const Rect visible = screens.front().visibleFrame;
  // Shrinks the window only where it is too large, then centres it. On a visible area of 1440 by
  // 900 at the origin, a window of 1600 by 600 becomes 1440 by 600 at x 0, y 150.
  const double width = std::min(window.frame.width(), visible.width());
  const double height = std::min(window.frame.height(), visible.height());
  const Rect frame(visible.midX() - width / 2, visible.midY() - height / 2, width, height);
  windows_.setFrame(window.ref, frame);
  log_.notice("Window {} moved off the «Студия» display", window.identifier.value_or("?"));
}

bool AppCommandExecutor::isMenuBarPanelShown(const ApplicationWindows& windows) {
  const auto list = windows.windows();
  return std::any_of(list.begin(), list.end(), [](const ApplicationWindows::Window& window) {
    // The class name only has to contain the known one, while visibleStatusItemButton() asks for
    // an exact match.
    return window.isVisible && window.className.find(ApplicationWindows::menuBarExtraWindowClass) != std::string::npos;
  });
}

namespace {
// Depth first: each subtree completely before the next.
std::optional<ApplicationWindows::ViewRef> statusBarButton(const ApplicationWindows::View& view) {
  // The view itself is tested before its subviews, so the outermost button on a branch is the one
  // found.
  if (view.isStatusBarButton) return view.ref;
  for (const auto& subview : view.subviews)
    if (const auto found = statusBarButton(subview)) return found;
  return std::nullopt;
}
}  // namespace

// Finds the button in a status bar window that touches at least one screen other than the covered
// one. An icon pushed off screen, or shown only on the covered display, does not count, and the
// caller then turns to the floating panel.
std::optional<ApplicationWindows::ViewRef> AppCommandExecutor::visibleStatusItemButton(
    const ApplicationWindows& windows, std::optional<DisplayID> covered) {
  const auto screens = windows.screens();
  for (const auto& window : windows.windows()) {
    if (window.className != ApplicationWindows::statusBarWindowClass) continue;
    const bool onOtherScreen = std::any_of(screens.begin(), screens.end(), [&](const ApplicationWindows::Screen& screen) {
      // With no covered display the comparison holds for every screen, so touching any of them is
      // enough.
      return screen.display != covered && screen.frame.intersects(window.frame);
    });
    if (!onOtherScreen || !window.contentView) continue;
    if (const auto button = statusBarButton(*window.contentView)) return button;
  }
  return std::nullopt;
}

// Prefers the menu bar icon, if it is switched on and its button can be seen, and otherwise uses
// the floating panel. With toggling an open panel is closed; without it an open panel stays open.
void AppCommandExecutor::presentControlPanel(bool toggling) {
  const auto covered = coveredDisplay ? coveredDisplay() : std::nullopt;
  if (MenuBarIcon::isShown(defaults_.value(MenuBarIcon::defaultsKey))) {
    if (const auto button = visibleStatusItemButton(windows_, covered)) {
      const bool shown = isMenuBarPanelShown(windows_);
      log_.notice("«Пульт» via status item (toggling: {}, shown: {})", toggling, shown);
      // The click is left out in one case: the panel is shown and only showing was asked for,
      // where a click could close it.
      if (toggling || !shown) {
        windows_.activate();
        windows_.performClick(*button);
      }
      return;
    }
  }
  if (floatingControlPanel) {
    // Closes only when toggling and visible; the other three combinations show the panel.
    const bool close = toggling && floatingControlPanel->isVisible();
    log_.notice("«Пульт» via floating panel: {}", close ? "close" : "show");
    if (close)
      floatingControlPanel->close();
    else
      floatingControlPanel->show();
    return;
  }
  log_.error("«Пульт»: status item off screen and no floating panel");
}

}  // namespace tarnivox

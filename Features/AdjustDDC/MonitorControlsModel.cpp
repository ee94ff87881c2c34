/*
 * Keeps what each monitor reports over DDC and carries the user's changes back to it. A refresh
 * lists the displays, reads them one after another and publishes each state as it arrives. The
 * setters publish the new value first and write it afterwards, so the interface answers at once; a
 * failed write is told through the failures. Other code can run at a co_await, so a coroutine
 * looks states up again afterwards instead of keeping an iterator. States go by display ID, while
 * names and capabilities go by hardware key.
 */
#include "Features/AdjustDDC/MonitorControlsModel.hpp"

#include <algorithm>
#include <exception>

#include "Entities/Common/AssignIfChanged.hpp"
#include "Entities/Common/ClosedRange.hpp"
#include "Entities/Common/UnicodeText.hpp"
#include "Entities/DDC/DDCErrorText.hpp"
#include "Features/AdjustDDC/DDCLevel.hpp"
#include "Features/AdjustDDC/MonitorNames.hpp"

namespace tarnivox {

namespace {

constexpr std::uint16_t kCommand = 1;  // the value that runs a factory reset
constexpr std::uint8_t kPowerOff = 4;   // MCCS: off, as the power button does
constexpr std::uint8_t kPowerOffHard = 5;

bool contains(const std::vector<std::uint8_t>& values, std::uint8_t value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// A stored Boolean; anything else (absent, a number, text) reads as true.
bool storedFlag(const SettingsStore& defaults, const char* key) {
  const auto value = defaults.value(key);
  const bool* flag = value ? value->get<bool>() : nullptr;
  return flag ? *flag : true;
}

}  // namespace

// The current input and the list of presets are left out on purpose: the input is read only when
// inputs are listed, and presets without a known current one show nothing.
bool MonitorControlsModel::State::isEmpty() const {
  return inputs.empty() && !powerOff && !sharpness && !preset && gains.empty() && !canResetColor;
}

bool MonitorControlsModel::State::hasPicture() const {
  return !gains.empty() || sharpness || preset || canResetColor;
}

MonitorControlsModel::MonitorControlsModel(DDCService& service, std::function<std::string(DisplayID)> hardwareKey,
                                           SettingsStore& defaults, QObject* parent)
    : QObject(parent), service_(service), hardwareKey_(std::move(hardwareKey)), defaults_(defaults) {
  // Set directly, without signals, as nobody can be connected during construction.
  confirmsInputSwitch_ = storedFlag(defaults_, confirmInputSwitchKey);
  confirmsPowerOff_ = storedFlag(defaults_, confirmPowerOffKey);
  loadNames();
}

// Settings.

void MonitorControlsModel::setConfirmsInputSwitch(bool confirms) {
  // The signal is sent only on a real change, while the setting is stored either way.
  assignIfChanged(confirmsInputSwitch_, confirms, [&] { emit confirmsInputSwitchChanged(); });
  defaults_.setValue(confirmInputSwitchKey, confirms);
}

void MonitorControlsModel::setConfirmsPowerOff(bool confirms) {
  assignIfChanged(confirmsPowerOff_, confirms, [&] { emit confirmsPowerOffChanged(); });
  defaults_.setValue(confirmPowerOffKey, confirms);
}

// A monitor's names that are not text, and a monitor entry that is no dictionary, are skipped
// one by one: the next rename writes the whole map back, so nothing readable may be dropped.
void MonitorControlsModel::loadNames() {
  const auto stored = defaults_.value(inputNamesKey);
  if (!stored) return;
  const auto* monitors = stored->get<PropertyDictionary>();
  // Starts with no names instead of failing; the interface then falls back to the standard ones.
  if (!monitors) {
    logger_.error("Input names are not a dictionary; starting without them");
    return;
  }
  std::size_t skipped = 0;
  for (const auto& [key, entry] : *monitors) {
    const auto* inputs = entry.get<PropertyDictionary>();
    if (!inputs) {
      ++skipped;
      continue;
    }
    auto& names = names_[key];
    for (const auto& [input, name] : *inputs) {
      if (const auto* text = name.get<std::string>())
        names[input] = *text;
      else
        ++skipped;
    }
  }
  if (skipped > 0) logger_.error("Skipped {} unreadable input names", skipped);
}

// Names sit two levels deep: the monitor's hardware key, then the input number as decimal text, so
// input 17 is found under "17". The hardware key ties a name to the monitor and not to its display
// ID.
std::optional<std::string> MonitorControlsModel::customName(std::uint8_t input, DisplayID display) const {
  const auto monitor = names_.find(hardwareKey_(display));
  if (monitor == names_.end()) return std::nullopt;
  const auto it = monitor->second.find(std::to_string(input));
  if (it == monitor->second.end()) return std::nullopt;
  return it->second;
}

std::string MonitorControlsModel::name(std::uint8_t input, DisplayID display) const {
  return customName(input, display).value_or(MonitorNames::input(input));
}

// A name of blanks alone removes the user's name, and name() returns to the standard one; "  PS5 "
// is stored as "PS5".
void MonitorControlsModel::rename(std::uint8_t input, DisplayID display, const std::string& name) {
  const std::string trimmed(unicode::trimmingWhiteSpace(name));
  // The change is made on a copy, so that the old and new maps can be compared and namesChanged is
  // sent only when they differ.
  auto names = names_;
  auto& monitor = names[hardwareKey_(display)];
  if (trimmed.empty())
    monitor.erase(std::to_string(input));
  else
    monitor[std::to_string(input)] = trimmed;
  assignIfChanged(names_, std::move(names), [&] { emit namesChanged(); });
  // The settings hold all monitors under one key, so each rename writes the complete map.
  PropertyDictionary stored;
  for (const auto& [key, inputs] : names_) {
    PropertyDictionary entry;
    for (const auto& [value, text] : inputs) entry[value] = text;
    stored[key] = std::move(entry);
  }
  defaults_.setValue(inputNamesKey, std::move(stored));
}

// Published state.

void MonitorControlsModel::setStates(StateMap states) {
  assignIfChanged(states_, std::move(states), [&] { emit statesChanged(); });
}

// No state means the display is removed. Editing a copy sends each change through the one
// comparison in setStates, so an equal state raises no signal.
void MonitorControlsModel::setState(DisplayID display, std::optional<State> state) {
  auto states = states_;
  if (state)
    states[display] = std::move(*state);
  else
    states.erase(display);
  setStates(std::move(states));
}

void MonitorControlsModel::setLoading(std::set<DisplayID> loading) {
  assignIfChanged(loading_, std::move(loading), [&] { emit loadingChanged(); });
}

void MonitorControlsModel::setFailed(DisplayID display, std::optional<std::string> failure) {
  // Told when a display joins or leaves the failed ones, not when only the words change.
  const bool changed = failures_.contains(display) != failure.has_value();
  if (failure)
    failures_[display] = std::move(*failure);
  else
    failures_.erase(display);
  if (changed) emit failedChanged();
}

std::set<DisplayID> MonitorControlsModel::failed() const {
  std::set<DisplayID> displays;
  for (const auto& [display, failure] : failures_) displays.insert(display);
  return displays;
}

// An empty text means that no failure is recorded.
std::string MonitorControlsModel::failure(DisplayID display) const {
  const auto it = failures_.find(display);
  return it == failures_.end() ? std::string() : it->second;
}

// Reading.

QCoro::Task<void> MonitorControlsModel::refresh() {
  // Each refresh takes the next number. If a first one holds 1 and a second raises the counter to
  // 2, the first stops after the read it is waiting for and leaves the results to the second.
  const int token = ++generation_;
  const int expected = expected_;
  const auto displays = co_await service_.controllableDisplays();  // a set: ascending
  // A listing made before the displays changed again is not the one expected.
  if (expected_ == expected) listed_ = true;
  // All listed displays count as loading from here on; each leaves the set as soon as its own read
  // is done.
  setLoading(displays);
  StateMap fresh;
  for (const auto display : displays) {
    auto state = co_await read(display);
    // A newer refresh owns loading, states and failed now.
    if (generation_ != token) co_return;
    std::optional<State> published;
    if (!state.isEmpty()) {
      fresh[display] = state;
      published = std::move(state);
    }
    // Starts from the present set and takes out only this display.
    auto loading = loading_;
    loading.erase(display);
    setLoading(std::move(loading));
    // Published one by one, so the first monitor's controls can appear while the next is still
    // being read. A display that reported nothing loses its earlier state.
    setState(display, std::move(published));
  }
  if (generation_ != token) co_return;
  // Replaces the map as a whole, which drops displays that are no longer listed.
  setStates(std::move(fresh));
  // Failures from before a completed refresh no longer describe the state now shown.
  if (!failures_.empty()) {
    failures_.clear();
    emit failedChanged();
  }
}

QCoro::Task<std::optional<VCPValue>> MonitorControlsModel::tryRead(VCPCode code, DisplayID display) {
  try {
    // Awaited inside the try, because the exception surfaces at the co_await; handing the task on
    // would let it pass the catch.
    co_return co_await service_.read(code, display);
  } catch (const std::exception&) {
    // A function that does not answer is left out; the transport has logged the failure.
  }
  co_return std::nullopt;
}

// The state is a reference into the caller's coroutine, which stays alive because callers await
// this task.
QCoro::Task<void> MonitorControlsModel::readPicture(VCPCode code, DisplayID display, State& state) {
  const auto reading = co_await tryRead(code, display);
  // A maximum of zero gives no scale for a level. The value is then left as it was, and a control
  // that had none stays hidden.
  if (!reading || reading->maximum == 0) co_return;
  // Kept for raw, which needs the monitor's own maximum to turn a level back into its units.
  maxima_[{display, code}] = reading->maximum;
  const float level = DDCLevel::of(*reading);
  if (code == VCPCode::sharpness)
    state.sharpness = level;
  else
    state.gains[code] = level;
}

// Without capabilities the inputs, presets, power-off value and colour reset stay absent; only the
// picture codes are tried directly.
QCoro::Task<MonitorControlsModel::State> MonitorControlsModel::read(DisplayID display) {
  const auto caps = co_await capabilities(display);
  State state;
  if (caps) {
    state.inputs = caps->values(VCPCode::input);
    state.presets = caps->values(VCPCode::colorPreset);
    const auto power = caps->values(VCPCode::power);
    // The softer off is preferred: a list of {1, 4, 5} gives 4, {1, 5} gives 5, and {1} leaves the
    // power row out.
    if (contains(power, kPowerOff))
      state.powerOff = kPowerOff;
    else if (contains(power, kPowerOffHard))
      state.powerOff = kPowerOffHard;
    state.canResetColor = caps->supports(VCPCode::restoreColor);
  }
  // The current value is asked for only where choices are listed. Only the low byte is kept, so a
  // reading of 0x0111 becomes 0x11 and can be compared with the listed byte values.
  if (!state.inputs.empty())
    if (const auto reading = co_await tryRead(VCPCode::input, display))
      state.input = static_cast<std::uint8_t>(reading->current & 0xFF);
  if (!state.presets.empty())
    if (const auto reading = co_await tryRead(VCPCode::colorPreset, display))
      state.preset = static_cast<std::uint8_t>(reading->current & 0xFF);
  // Without capabilities the picture controls are probed.
  for (const auto code : pictureCodes)
    if (!caps || caps->supports(code)) co_await readPicture(code, display, state);
  co_return state;
}

// Answers from the cache after the first request. A failed or unreadable answer is cached as an
// empty optional too, so such a monitor is not asked again and goes on being probed.
QCoro::Task<std::optional<DDCCapabilities>> MonitorControlsModel::capabilities(DisplayID display) {
  const auto key = hardwareKey_(display);
  // A copy: this QCoro moves from a non-const lvalue that is co_returned, which would empty the cache.
  if (const auto it = capabilities_.find(key); it != capabilities_.end())
    co_return std::optional<DDCCapabilities>(it->second);
  std::optional<DDCCapabilities> parsed;
  try {
    const auto text = co_await service_.capabilities(display);
    parsed = DDCCapabilities::parse(text);
    if (!parsed) logger_.notice("Capabilities of {} have no vcp list", display);
  } catch (const std::exception& error) {
    logger_.notice("No capabilities from {}: {}; probing instead", display, ddcErrorText(error));
  }
  capabilities_[key] = parsed;
  co_return parsed;
}

// Renews the preset and the levels already shown; it adds no new controls and leaves the input
// alone. A read that fails keeps the value from the copy.
QCoro::Task<void> MonitorControlsModel::reread(DisplayID display) {
  const auto it = states_.find(display);
  if (it == states_.end()) co_return;
  // A copy, since the entry may be changed or removed during the reads below.
  State copy = it->second;
  if (!copy.presets.empty())
    if (const auto reading = co_await tryRead(VCPCode::colorPreset, display))
      copy.preset = static_cast<std::uint8_t>(reading->current & 0xFF);
  for (const auto code : pictureCodes) {
    const bool shown = code == VCPCode::sharpness ? copy.sharpness.has_value() : copy.gains.contains(code);
    if (shown) co_await readPicture(code, display, copy);
  }
  // The display may have gone during the reads, and setState would bring it back.
  if (states_.contains(display)) setState(display, std::move(copy));
}

// Writing.

QCoro::Task<bool> MonitorControlsModel::write(VCPCode code, std::uint16_t value, DisplayID display) {
  // The outcome of an earlier write says nothing about this one.
  setFailed(display, std::nullopt);
  // Exceptions end here as false and a recorded failure. Callers that drop the task, such as
  // setLevel, depend on this to have the error told at all.
  try {
    co_await service_.write(code, value, display);
  } catch (const std::exception& error) {
    const auto failure = ddcErrorText(error);
    logger_.error("DDC write {} failed on {}: {}", vcpCodeName(code), display, failure);
    setFailed(display, failure);
    co_return false;
  }
  co_return true;
}

std::uint16_t MonitorControlsModel::raw(float level, VCPCode code, DisplayID display) const {
  return DDCLevel::raw(level, maxima_, {display, code});
}

// Shared by inputs and presets: publish the choice, write it, and go back if the write fails.
QCoro::Task<void> MonitorControlsModel::select(VCPCode code, std::uint8_t value, DisplayID display) {
  const bool isInput = code == VCPCode::input;
  const auto it = states_.find(display);
  if (it == states_.end()) co_return;
  // A reference into states_, used only before setState replaces the map; the previous value is a
  // copy because it is needed after the write.
  const auto& listed = isInput ? it->second.inputs : it->second.presets;
  const auto previous = isInput ? it->second.input : it->second.preset;
  // A value that is not listed, or is already current, sends nothing to the monitor.
  if (!contains(listed, value) || previous == value) co_return;
  State changed = it->second;
  (isInput ? changed.input : changed.preset) = value;
  setState(display, std::move(changed));
  if (!co_await write(code, value, display)) {
    // Put the previous selection back, unless the display is gone meanwhile.
    if (const auto now = states_.find(display); now != states_.end()) {
      // Starts from the present state and not from the old copy, so other changes made during the
      // write survive.
      State restored = now->second;
      (isInput ? restored.input : restored.preset) = previous;
      setState(display, std::move(restored));
    }
    co_return;
  }
  // A preset changes the gains.
  if (!isInput) co_await reread(display);
}

QCoro::Task<void> MonitorControlsModel::selectInput(std::uint8_t value, DisplayID display) {
  return select(VCPCode::input, value, display);
}

QCoro::Task<void> MonitorControlsModel::selectPreset(std::uint8_t value, DisplayID display) {
  return select(VCPCode::colorPreset, value, display);
}

// Changes only a level that was read before; without one there is no control to move, and the call
// does nothing.
void MonitorControlsModel::setLevel(VCPCode code, float level, DisplayID display) {
  const auto it = states_.find(display);
  if (it == states_.end()) return;
  State changed = it->second;
  const float limited = unitLimited(level);
  if (code == VCPCode::sharpness) {
    if (!changed.sharpness) return;
    changed.sharpness = limited;
  } else {
    if (!changed.gains.contains(code)) return;
    changed.gains[code] = limited;
  }
  // Published before the write, so the slider follows the hand. The write is not awaited, and a
  // failure is reported through write without putting the level back.
  setState(display, std::move(changed));
  (void)write(code, raw(limited, code, display), display);
}

void MonitorControlsModel::setGain(VCPCode code, float level, DisplayID display) {
  // Keeps sharpness and other codes from being set as if they were gains.
  if (std::find(gainCodes.begin(), gainCodes.end(), code) == gainCodes.end()) return;
  setLevel(code, level, display);
}

void MonitorControlsModel::setSharpness(float level, DisplayID display) { setLevel(VCPCode::sharpness, level, display); }

QCoro::Task<void> MonitorControlsModel::resetColor(DisplayID display) {
  const auto it = states_.find(display);
  if (it == states_.end() || !it->second.canResetColor) co_return;
  // If the colour reset fails, the later steps are skipped and the shown values stay.
  if (!co_await write(VCPCode::restoreColor, kCommand, display)) co_return;
  // Looks only in the cache, so no new request goes out here; a monitor without parsed
  // capabilities skips the second reset.
  const auto caps = capabilities_.find(hardwareKey_(display));
  if (caps != capabilities_.end() && caps->second && caps->second->supports(VCPCode::restoreBrightnessContrast))
    (void)co_await write(VCPCode::restoreBrightnessContrast, kCommand, display);
  // The factory values are known only to the monitor, so they have to be read back. This runs even
  // if the brightness and contrast reset failed, as the colour has changed by then.
  co_await reread(display);
  // Called last, when the reread has finished; it may be left unset.
  if (onReset) onReset(display);
}

// Sends the value that read chose, 4 or 5, and does nothing for a monitor that listed neither. The
// published state stays as it is.
QCoro::Task<void> MonitorControlsModel::turnOff(DisplayID display) {
  const auto it = states_.find(display);
  if (it == states_.end() || !it->second.powerOff) co_return;
  (void)co_await write(VCPCode::power, *it->second.powerOff, display);
}

}  // namespace tarnivox

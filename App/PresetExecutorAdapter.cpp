/*
 * Translates between the live display models and the settings of a preset, in both directions.
 * Reading goes from online through capture into a map by hardware key; writing goes from online
 * through applyTo, which hands each wanted field to its model and notes failures in one list
 * shared by the whole apply. A field left empty in the settings asks for nothing. HiDPI is settled
 * before the mode, because the mode step asks whether HiDPI is on to pick the display it switches.
 */
#include "App/PresetExecutorAdapter.hpp"

#include <algorithm>
#include <exception>

#include "Entities/Protection/ConfigurationSnapshot.hpp"
#include "Features/Brightness/BrightnessModel.hpp"

namespace tarnivox {

PresetExecutorAdapter::PresetExecutorAdapter(Models models, std::function<void()> onModeApplied)
    : models_(models), onModeApplied_(std::move(onModeApplied)) {}

// Two displays can share a hardware key. If both have key "A", online(true) gives the first, so a
// capture has one entry for "A", while online(false) gives both, so an apply sets both from that
// entry.
std::vector<std::pair<std::string, Display>> PresetExecutorAdapter::online(bool deduplicated) const {
  const std::set<DisplayID> tiles = models_.studio ? models_.studio->tiles() : std::set<DisplayID>{};
  std::vector<std::pair<std::string, Display>> list;
  std::set<std::string> keys;
  for (const auto& display : models_.repository.displays()) {
    if (models_.hiDPI && models_.hiDPI->isBacking(display.id())) continue;
    if (tiles.contains(display.id())) continue;
    std::string key = models_.repository.hardwareKey(display.id());
    if (deduplicated && !keys.insert(key).second) continue;
    list.emplace_back(std::move(key), display);
  }
  return list;
}

std::map<std::string, DisplaySettings> PresetExecutorAdapter::currentSettings() {
  std::map<std::string, DisplaySettings> settings;
  for (const auto& [key, display] : online(true)) settings.emplace(key, capture(display));
  return settings;
}

DisplaySettings PresetExecutorAdapter::capture(const Display& display) const {
  const DisplayID id = display.id();
  const bool hiDPIOn = models_.hiDPI && models_.hiDPI->isOn(id);
  DisplaySettings settings;

  // With HiDPI on, the mode to save is the backing display's, the same one applyMode switches.
  // While the backing isn't listed the mode stays empty, so the mode of the wrong display is never
  // recorded.
  const std::optional<Display> source = hiDPIOn ? models_.hiDPI->backingDisplay(id) : display;
  if (source && source->currentMode()) settings.mode = SavedMode(*source->currentMode());

  // 0 means capable but off, and applyExtraBrightness reads it back as a wish for off. A display
  // that isn't capable leaves the field empty.
  if (const auto* boost = models_.xdrBoost; boost && boost->isCapable(id))
    settings.xdrBoost = boost->isEnabled(id) ? static_cast<float>(boost->factor(id)) : 0.0f;

  // Comes before the active mode is read further down, so the captured index is taken after the
  // refresh.
  if (models_.referenceModes) models_.referenceModes->refresh(id);

  if (const auto level = models_.brightness.levels().find(id); level != models_.brightness.levels().end())
    settings.brightness = level->second.value();

  if (models_.hiDPI && !display.isBuiltIn()) settings.hiDPI = hiDPIOn;
  if (models_.blackout) settings.blackout = models_.blackout->isOn(id);
  if (models_.referenceModes) settings.referenceMode = models_.referenceModes->active(id);

  if (models_.studio) {
    const auto targets = models_.studio->availableTargets();
    // Only a possible target records a yes or no; for other displays the field stays empty and a
    // later apply leaves the studio alone.
    if (std::any_of(targets.begin(), targets.end(), [&](const Display& target) { return target.id() == id; }))
      settings.studio = models_.studio->activeTarget() == id;
  }
  return settings;
}

QCoro::Task<PresetApplyReport> PresetExecutorAdapter::apply(std::map<std::string, DisplaySettings> settings) {
  if (ready_ && !ready_->isOpen()) {
    const bool loaded = co_await ready_->wait(readinessTimeout);
    if (!loaded) log_.error("Displays not loaded after 5 s, applying the preset anyway");
  }
  // The displays visited are the ones online now, whatever the awaits below bring.
  const auto displays = online(false);
  // Both locals go by reference into applyTo, which may suspend. They stay valid because each call
  // is awaited here before the next one begins.
  std::vector<std::string> skipped;
  bool switchedMode = false;
  for (const auto& [key, display] : displays) {
    const auto wanted = settings.find(key);
    // An online display the preset doesn't know is left as it is. A preset entry whose display is
    // not online is never looked up, so it adds nothing to the report.
    if (wanted == settings.end()) continue;
    co_await applyTo(key, display, wanted->second, skipped, switchedMode);
  }
  if (switchedMode && onModeApplied_) onModeApplied_();
  co_return PresetApplyReport{std::move(skipped)};
}

// The key, display and settings are copies, so they last across the awaits whatever happens to the
// caller's. A field that fails doesn't end the function: the fields after it are still tried.
QCoro::Task<> PresetExecutorAdapter::applyTo(std::string key, Display display, DisplaySettings wanted,
                                             std::vector<std::string>& skipped, bool& switchedMode) {
  const DisplayID id = display.id();
  if (wanted.hiDPI && models_.hiDPI && *wanted.hiDPI != models_.hiDPI->isOn(id))
    co_await models_.hiDPI->set(*wanted.hiDPI, display);

  if (wanted.mode) applyMode(key, display, *wanted.mode, skipped, switchedMode);

  if (wanted.referenceMode && !(models_.referenceModes && models_.referenceModes->set(*wanted.referenceMode, id))) {
    log_.error("Preset {}: reference mode skipped on display {}", key, id);
    skipped.push_back(key + ".referenceMode");
  }

  if (wanted.brightness) {
    if (models_.brightness.levels().contains(id)) {
      models_.brightness.set(*wanted.brightness, id);
    } else {
      log_.error("Preset {}: brightness skipped, display {} has no brightness level", key, id);
      skipped.push_back(key + ".brightness");
    }
  }

  if (wanted.xdrBoost) applyExtraBrightness(key, id, *wanted.xdrBoost, skipped);

  if (wanted.studio) co_await applyStudio(key, display, *wanted.studio, skipped);

  if (wanted.blackout) {
    // A missing model counts as off: a wish for false is then already met, while a wish for true
    // fails the test below and is reported.
    const bool isOn = models_.blackout && models_.blackout->isOn(id);
    if (*wanted.blackout != isOn && !(models_.blackout && models_.blackout->set(*wanted.blackout, id))) {
      log_.error("Preset {}: blackout skipped, display {} has no screen to cover", key, id);
      skipped.push_back(key + ".blackout");
    }
  }
}

void PresetExecutorAdapter::applyMode(const std::string& key, const Display& display, const SavedMode& wanted,
                                      std::vector<std::string>& skipped, bool& switchedMode) {
  std::optional<Display> target = display;
  if (models_.hiDPI && models_.hiDPI->isOn(display.id())) {
    target = models_.hiDPI->backingDisplay(display.id());
    if (!target) {
      // The presets model keeps HiDPI modes aside and applies them once the backing is listed.
      log_.notice("Preset {}: mode deferred until the HiDPI backing is listed", key);
      return;
    }
  }
  // Leaving here keeps switchedMode as it was, so an apply in which every mode already matches
  // doesn't run onModeApplied_.
  if (target->currentMode() && wanted.matches(*target->currentMode())) return;

  const auto mode = ConfigurationSnapshot::matchingMode(models_.repository.modes(target->id()), wanted);
  if (!mode) {
    log_.error("Preset mode on display {} skipped: no matching mode", target->id());
    skipped.push_back(key + ".mode");
    return;
  }
  // A failed switch becomes a skipped entry instead of ending the whole apply. The flag is set
  // only after the call returned, so a throw doesn't count as a switch.
  try {
    models_.repository.apply(*mode, target->id());
    switchedMode = true;
  } catch (const std::exception& error) {
    log_.error("Preset mode on display {} failed: {}", target->id(), error.what());
    skipped.push_back(key + ".mode");
  }
}

void PresetExecutorAdapter::applyExtraBrightness(const std::string& key, DisplayID display, float wanted,
                                                 std::vector<std::string>& skipped) {
  auto* boost = models_.xdrBoost;
  if (wanted > 0) {
    if (!boost || !boost->isCapable(display)) {
      log_.error("Preset {}: XDR boost skipped, display {} isn't XDR-capable", key, display);
      skipped.push_back(key + ".xdrBoost");
      return;
    }
    // The factor is set first, so the model already has it when the boost is turned on. A boost
    // that is already on just gets the new factor.
    boost->setFactor(static_cast<double>(wanted), display);
    if (!boost->isEnabled(display)) boost->setEnabled(true, display);
  } else if (boost && boost->isEnabled(display)) {
    boost->setEnabled(false, display);
  }
}

QCoro::Task<> PresetExecutorAdapter::applyStudio(std::string key, Display display, bool wanted,
                                                 std::vector<std::string>& skipped) {
  auto* studio = models_.studio;
  // Without a studio model there is no active target, so the branch that stops the studio can't be
  // reached with a null pointer.
  const std::optional<DisplayID> active = studio ? studio->activeTarget() : std::nullopt;
  if (wanted && active != display.id()) {
    if (studio) {
      // The studio may be running on another display, so it is stopped before the new target is
      // selected. start gives no result; isRunning below tells whether it worked.
      studio->stop();
      studio->select(display);
      co_await studio->start();
    }
    if (!studio || !studio->isRunning()) {
      log_.error("Preset {}: the studio didn't start on display {}", key, display.id());
      skipped.push_back(key + ".studio");
    }
  } else if (!wanted && active == display.id()) {
    studio->stop();
  }
}

}  // namespace tarnivox

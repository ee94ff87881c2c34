/*
 * Carries model state out to the widgets and widget actions back in to the models. The constructor
 * installs two hooks; each does its work and then, if the bridge still lives, goes through
 * publish, where a delayed model change ends up as well. publish subscribes to the models, builds
 * a snapshot and compares it with published_ to decide whether to save. A subscription lasts for
 * one change only, so each publish has to renew it or later changes would go unnoticed.
 */
#include "App/Intents/WidgetBridge.hpp"

#include <exception>

#include "App/Intents/AppCommandExecutor.hpp"
#include "Platform/Widgets/WidgetActions.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/Blackout/BlackoutModel.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"

namespace tarnivox {

WidgetBridge::WidgetBridge(Models models, Clock& clock, std::function<void()> reload,
                           std::function<void(const WidgetSnapshot&)> save, bool publishesNow)
    : models_(models), clock_(clock), reload_(std::move(reload)), save_(std::move(save)) {
  // The hooks call static coroutines that take their arguments by value: those live in the
  // coroutine frame, whereas a lambda's captures would go with the closure if the hook were
  // cleared in mid-action.
  WidgetActions::run = [this, alive = std::weak_ptr<bool>(alive_)](AppCommand command) {
    return runHook(this, alive, std::move(command));
  };
  WidgetActions::step = [this, alive = std::weak_ptr<bool>(alive_)](std::string key, bool up) {
    return stepHook(this, alive, std::move(key), up);
  };
  if (publishesNow) publish();
}

void WidgetBridge::publishFirst() {
  if (!published_) publish();
}

WidgetBridge::~WidgetBridge() {
  *alive_ = false;
  stopObserving();
  WidgetActions::run = nullptr;
  WidgetActions::step = nullptr;
}

QCoro::Task<void> WidgetBridge::runHook(WidgetBridge* self, std::weak_ptr<bool> alive, AppCommand command) {
  std::exception_ptr failure;
  try {
    co_await self->models_.commands.run(std::move(command));
  } catch (...) {
    failure = std::current_exception();
  }
  // The bridge may have gone during the await, so self is used only once the flag confirms it. A
  // failed command publishes too, before its exception goes on to the caller.
  const auto flag = alive.lock();
  if (flag && *flag) self->publish(true);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> WidgetBridge::stepHook(WidgetBridge* self, std::weak_ptr<bool> alive, std::string key, bool up) {
  // Whatever the wait gives, the step goes on.
  (void)co_await self->models_.commands.ready().wait(readinessTimeout);
  const auto flag = alive.lock();
  if (!flag || !*flag) co_return;
  // A key with no display behind it steps nothing, yet the publish below still reloads the
  // widgets.
  if (const auto display = self->models_.commands.display(key))
    (void)self->models_.brightness.step(up, false, display->id());
  self->publish(true);
}

WidgetSnapshot WidgetBridge::makeSnapshot() const {
  const auto displays = models_.commands.onlineDisplays();
  WidgetSnapshot snapshot;
  std::optional<DisplayID> extra;
  for (const auto& display : displays) {
    // Extra brightness follows the first online display that is both built in and capable; without
    // one the field keeps its default.
    if (!extra && models_.xdrBoost.isBuiltIn(display.id()) && models_.xdrBoost.isCapable(display.id()))
      extra = display.id();
    WidgetSnapshot::Display entry;
    entry.id = models_.commands.repository().hardwareKey(display.id());
    entry.name = display.name();
    const auto& levels = models_.brightness.levels();
    if (const auto it = levels.find(display.id()); it != levels.end())
      entry.brightness = WidgetSnapshot::roundedLevel(static_cast<double>(it->second.value()));
    entry.blackout = models_.blackout.isOn(display.id());
    snapshot.displays.push_back(std::move(entry));
  }
  for (const auto& preset : models_.presets.presets()) snapshot.presets.push_back({preset.id, preset.name});
  snapshot.activePresetID = models_.presets.activePresetID();
  if (extra) snapshot.extraBrightness = models_.xdrBoost.isEnabled(*extra);
  return snapshot;
}

void WidgetBridge::publish(bool action) {
  // Subscribing before the models are read means that a change signalled while the snapshot is
  // being built still schedules a republish.
  observe();
  auto snapshot = makeSnapshot();
  if (published_ && *published_ == snapshot) {
    if (action) reload_();
    return;
  }
  published_ = snapshot;
  save_(snapshot);
  reload_();
}

void WidgetBridge::schedule() {
  // An action's publish leaves a running timer alone. With a change at 0 s, an action at 1 s and
  // another change at 2 s, the last returns here and is picked up by the publish at 3 s.
  if (isPending_) return;
  isPending_ = true;
  pending_ = clock_.schedule(republishDelay, [this] {
    isPending_ = false;
    publish();
  });
}

void WidgetBridge::observe() {
  stopObserving();
  const auto changed = [this] {
    stopObserving();
    schedule();
  };
  auto* context = &models_.displayList;
  observed_ = {
      QObject::connect(&models_.displayList, &DisplayListModel::displaysChanged, context, changed),
      QObject::connect(&models_.displayList, &DisplayListModel::customNamesChanged, context, changed),
      QObject::connect(&models_.brightness, &BrightnessModel::levelsChanged, context, changed),
      QObject::connect(&models_.blackout, &BlackoutModel::coveredChanged, context, changed),
      QObject::connect(&models_.presets, &PresetsModel::presetsChanged, context, changed),
      QObject::connect(&models_.presets, &PresetsModel::activePresetIDChanged, context, changed),
      QObject::connect(&models_.xdrBoost, &XDRBoostModel::enabledChanged, context, changed),
      QObject::connect(&models_.xdrBoost, &XDRBoostModel::headroomsChanged, context, changed),
  };
}

void WidgetBridge::stopObserving() {
  for (const auto& connection : observed_) QObject::disconnect(connection);
  observed_.clear();
}

void WidgetBridge::appWillQuit() {
  auto snapshot = makeSnapshot();
  // Only this copy is altered; the models and published_ keep their values.
  for (auto& display : snapshot.displays) display.blackout = false;
  if (snapshot.extraBrightness) snapshot.extraBrightness = false;
  save_(snapshot);
  reload_();
}

}  // namespace tarnivox

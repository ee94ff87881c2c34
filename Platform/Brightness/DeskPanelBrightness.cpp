/*
 * Reads, sets and watches panel brightness through the desk's framework, after noting at creation
 * which functions it resolves. Change notifications take a detour: onChange puts the callback into
 * a process-wide registry under a fresh token and hands the framework that token as observer, and
 * brightnessChanged looks it up again. The destructor erases the control's tokens, so later
 * notifications find nothing.
 */
#include "Platform/Brightness/DeskPanelBrightness.hpp"

#include <map>
#include <mutex>
#include <string>

namespace tarnivox {

namespace {

// The callbacks of live controls, by the token the framework holds as their observer value: the
// framework keeps its registrations for good, so a callback is found here or not at all.
struct Callbacks {
  std::mutex mutex;  // held while a callback runs, so none runs once its control is gone
  std::map<std::uint64_t, PanelBrightnessControl::ChangeCallback> byToken;
  std::uint64_t nextToken = 1;
};

Callbacks& callbacks() {
  static Callbacks registry;
  return registry;
}

void brightnessChanged(void*, void* observer, const char*, const void*, const void*) {
  auto& registry = callbacks();
  // The callback runs under this lock, and the mutex is not recursive: a callback must not call
  // onChange or destroy a control, or its thread would lock the mutex twice.
  const std::scoped_lock lock(registry.mutex);
  const auto found = registry.byToken.find(reinterpret_cast<std::uintptr_t>(observer));
  if (found != registry.byToken.end() && found->second) found->second();
}

}  // namespace

DeskPanelBrightness::DeskPanelBrightness(DeskState& desk) : framework_(DisplayServicesFramework::open(desk)) {
  if (framework_) {
    get_ = framework_->resolves("DisplayServicesGetBrightness");
    set_ = framework_->resolves("DisplayServicesSetBrightness");
    canChange_ = framework_->resolves("DisplayServicesCanChangeBrightness");
    register_ = framework_->resolves("DisplayServicesRegisterForBrightnessChangeNotifications");
  }
  if (!get_ || !set_)
    Logger("Brightness").error("DisplayServices brightness symbols unavailable; brightness control disabled");
}

DeskPanelBrightness::~DeskPanelBrightness() {
  auto& registry = callbacks();
  // Waits for a callback that is running on another thread; after the erase no further one can
  // start for this control.
  const std::scoped_lock lock(registry.mutex);
  for (const auto token : registrations_) registry.byToken.erase(token);
}

std::optional<float> DeskPanelBrightness::level(DisplayID display) const {
  // A panel that can be read but not set gives no level either, so callers do not take it for one
  // they can control.
  if (!get_ || !set_) return std::nullopt;
  float level = 0;
  if (framework_->getBrightness(display, &level) != 0) return std::nullopt;
  return level;
}

QCoro::Task<std::optional<BrightnessError>> DeskPanelBrightness::set(DisplayID display, float level) {
  if (!set_) co_return BrightnessError(BrightnessErrorCase::unsupported);
  if (const auto status = framework_->setBrightness(display, level); status != 0)
    co_return BrightnessError(BrightnessErrorCase::failed, status);
  co_return std::nullopt;
}

bool DeskPanelBrightness::canChange(DisplayID display) const {
  return !canChange_ || framework_->canChangeBrightness(display);
}

std::optional<BrightnessError> DeskPanelBrightness::onChange(DisplayID display, ChangeCallback callback) {
  if (!register_) return BrightnessError(BrightnessErrorCase::unsupported);
  auto& registry = callbacks();
  std::uint64_t token = 0;
  {
    const std::scoped_lock lock(registry.mutex);
    token = registry.nextToken++;
    // Entered before the framework knows the token, so a notification that arrives during
    // registration already finds its callback.
    registry.byToken.emplace(token, std::move(callback));
  }
  // Called with the lock released, since brightnessChanged takes the same mutex and would block if
  // the framework notified from within the registration.
  const auto status = framework_->registerForBrightnessChangeNotifications(
      display, reinterpret_cast<void*>(static_cast<std::uintptr_t>(token)), &brightnessChanged);
  // A refused registration takes its entry back and is not listed in registrations_. Its token is
  // not used again, as nextToken only counts up.
  if (status != 0) {
    const std::scoped_lock lock(registry.mutex);
    registry.byToken.erase(token);
    return BrightnessError(BrightnessErrorCase::failed, status);
  }
  registrations_.push_back(token);
  return std::nullopt;
}

}  // namespace tarnivox

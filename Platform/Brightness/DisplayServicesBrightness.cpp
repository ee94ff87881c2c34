#include "Platform/Brightness/DisplayServicesBrightness.hpp"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <vector>

#include "Entities/Brightness/BrightnessError.hpp"

namespace tarnivox {

namespace {

// The live services (main thread only): a notification reaches the handlers of all of them.
std::vector<DisplayServicesBrightness*>& liveServices() {
  static std::vector<DisplayServicesBrightness*> services;
  return services;
}

}  // namespace

DisplayServicesBrightness::DisplayServicesBrightness(DeskState& desk)
    : framework_(DisplayServicesFramework::open(desk)) {
  if (framework_) {
    get_ = framework_->resolves("DisplayServicesGetBrightness");
    set_ = framework_->resolves("DisplayServicesSetBrightness");
    canChange_ = framework_->resolves("DisplayServicesCanChangeBrightness");
    register_ = framework_->resolves("DisplayServicesRegisterForBrightnessChangeNotifications");
  }
  if (!get_ || !set_) logger_.error("DisplayServices brightness symbols unavailable; brightness control disabled");
  liveServices().push_back(this);
}

DisplayServicesBrightness::~DisplayServicesBrightness() { std::erase(liveServices(), this); }

std::optional<Brightness> DisplayServicesBrightness::brightness(DisplayID display) const {
  if (!get_ || !set_) return std::nullopt;
  if (canChange_ && !framework_->canChangeBrightness(display)) return std::nullopt;
  float level = 0;
  if (framework_->getBrightness(display, &level) != 0) return std::nullopt;
  return Brightness(level);
}

void DisplayServicesBrightness::setBrightness(Brightness level, DisplayID display) {
  if (!set_) throw BrightnessError(BrightnessErrorCase::unsupported);
  if (const auto status = framework_->setBrightness(display, level.value()); status != 0)
    throw BrightnessError(BrightnessErrorCase::failed, status);
}

void DisplayServicesBrightness::observeExternalChanges(DisplayID display, ChangeHandler handler) {
  if (!register_ || observers_.contains(display)) return;
  const auto status = framework_->registerForBrightnessChangeNotifications(
      display, reinterpret_cast<void*>(static_cast<std::uintptr_t>(display)), &brightnessChanged);
  if (status != 0) {
    logger_.error("Brightness change notifications unavailable for display {}: {}", display, status);
    return;
  }
  observers_[display] = std::move(handler);
}

void DisplayServicesBrightness::brightnessChanged(void*, void*, const char*, const void*, const void*) {
  // Any thread: only hop to the main thread.
  if (auto* application = QCoreApplication::instance())
    QMetaObject::invokeMethod(application, &DisplayServicesBrightness::callEveryHandler, Qt::QueuedConnection);
}

void DisplayServicesBrightness::callEveryHandler() {
  std::vector<std::pair<DisplayID, ChangeHandler>> calls;
  for (const auto* service : liveServices())
    for (const auto& [display, handler] : service->observers_) calls.emplace_back(display, handler);
  for (const auto& [display, handler] : calls)
    if (handler) handler(display);
}

}  // namespace tarnivox

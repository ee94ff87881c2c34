#include "Platform/Brightness/DisplayServicesBrightness.hpp"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <memory>
#include <vector>

#include "Entities/Brightness/BrightnessError.hpp"
#include "System/DisplayServices/DisplayServicesFramework.hpp"

namespace tarnivox {

namespace {

// The live services (main thread only): a notification reaches the handlers of all of them.
std::vector<DisplayServicesBrightness*>& liveServices() {
  static std::vector<DisplayServicesBrightness*> services;
  return services;
}

// The desk's framework as the service's functions.
class DeskPanelBrightnessFunctions : public PanelBrightnessFunctions {
 public:
  explicit DeskPanelBrightnessFunctions(DisplayServicesFramework framework) : framework_(framework) {}

  bool resolves(const std::string& function) const override { return framework_.resolves(function); }
  std::int32_t getBrightness(DisplayID display, float* level) const override {
    return framework_.getBrightness(display, level);
  }
  QCoro::Task<std::int32_t> set(DisplayID display, float level) override {
    co_return framework_.setBrightness(display, level);
  }
  bool canChangeBrightness(DisplayID display) const override { return framework_.canChangeBrightness(display); }
  std::int32_t registerForBrightnessChangeNotifications(DisplayID display, void* observer,
                                                        Callback callback) override {
    return framework_.registerForBrightnessChangeNotifications(display, observer, callback);
  }

 private:
  DisplayServicesFramework framework_;
};

}  // namespace

std::unique_ptr<PanelBrightnessFunctions> PanelBrightnessFunctions::onDesk(DeskState& desk) {
  auto framework = DisplayServicesFramework::open(desk);
  if (!framework) return nullptr;
  return std::make_unique<DeskPanelBrightnessFunctions>(*framework);
}

DisplayServicesBrightness::DisplayServicesBrightness(DeskState& desk)
    : DisplayServicesBrightness(PanelBrightnessFunctions::onDesk(desk)) {}

DisplayServicesBrightness::DisplayServicesBrightness(std::unique_ptr<PanelBrightnessFunctions> functions)
    : framework_(std::move(functions)) {
  if (framework_) {
    get_ = framework_->resolves(PanelBrightnessFunctions::getFunction);
    set_ = framework_->resolves(PanelBrightnessFunctions::setFunction);
    canChange_ = framework_->resolves(PanelBrightnessFunctions::canChangeFunction);
    register_ = framework_->resolves(PanelBrightnessFunctions::registerFunction);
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
  // A setting that ends at once fails here; one that waits for its service is logged when it ends
  // (the outcome is then held by the setting alone).
  auto outcome = std::make_shared<std::optional<std::int32_t>>();
  [](QCoro::Task<std::int32_t> setting, std::shared_ptr<std::optional<std::int32_t>> result,
     DisplayID target) -> QCoro::Task<void> {
    *result = co_await std::move(setting);
    if (result.use_count() == 1 && **result != 0)
      Logger("Brightness").error("Set brightness failed for display {}: status {}", target, **result);
  }(framework_->set(display, level.value()), outcome, display);
  if (*outcome && **outcome != 0) throw BrightnessError(BrightnessErrorCase::failed, **outcome);
}

QCoro::Task<void> DisplayServicesBrightness::apply(Brightness level, DisplayID display) {
  if (!set_) throw BrightnessError(BrightnessErrorCase::unsupported);
  if (const auto status = co_await framework_->set(display, level.value()); status != 0)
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

/*
 * Answers brightness calls through a panel control and spreads its change notifications.
 * setBrightness starts the control's task and throws if it has failed by the time the call
 * returns, while apply waits for the end. A notification goes from brightnessChanged, on whatever
 * thread, through the event queue to callEveryHandler on the main thread, which walks the list of
 * live services that constructor and destructor maintain.
 */
#include "Platform/Brightness/DisplayServicesBrightness.hpp"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Entities/Brightness/BrightnessError.hpp"
#include "Platform/Brightness/DeskPanelBrightness.hpp"

namespace tarnivox {

namespace {

// The live services (main thread only): a notification reaches the handlers of all of them.
std::vector<DisplayServicesBrightness*>& liveServices() {
  static std::vector<DisplayServicesBrightness*> services;
  return services;
}

}  // namespace

DisplayServicesBrightness::DisplayServicesBrightness(DeskState& desk)
    : DisplayServicesBrightness(std::make_unique<DeskPanelBrightness>(desk)) {}

DisplayServicesBrightness::DisplayServicesBrightness(std::unique_ptr<PanelBrightnessControl> control)
    : control_(std::move(control)) {
  liveServices().push_back(this);
}

DisplayServicesBrightness::~DisplayServicesBrightness() { std::erase(liveServices(), this); }

std::optional<Brightness> DisplayServicesBrightness::brightness(DisplayID display) const {
  // A panel that cannot change counts as having no brightness, even if its level could be read.
  if (!control_->canChange(display)) return std::nullopt;
  const auto level = control_->level(display);
  if (!level) return std::nullopt;
  return Brightness(*level);
}

void DisplayServicesBrightness::setBrightness(Brightness level, DisplayID display) {
  // A setting that ends at once fails here; one that waits for its service is logged when it ends
  // (the outcome is then held by the setting alone).
  using Outcome = std::optional<std::optional<BrightnessError>>;
  auto outcome = std::make_shared<Outcome>();
  // The lambda captures nothing, because captures would die with the lambda object while a waiting
  // coroutine goes on; its parameters live in the coroutine's own frame.
  [](QCoro::Task<std::optional<BrightnessError>> setting, std::shared_ptr<Outcome> result,
     DisplayID target) -> QCoro::Task<void> {
    *result = co_await std::move(setting);
    // While setBrightness still runs it holds the second reference, and a failure is thrown there.
    // A count of 1 means that it has returned, so the log is the one place left to report to.
    if (result.use_count() == 1 && **result) {
      const auto& failure = **result;
      Logger("Brightness").error("Set brightness failed for display {}: status {}", target,
                                 failure->code() ? std::to_string(*failure->code()) : failure->what());
    }
  }(control_->set(display, level.value()), outcome, display);
  // The outer optional is unset while the setting still waits; the inner one is empty after a
  // success. Only a finished setting with an error throws.
  if (*outcome && **outcome) throw BrightnessError(***outcome);
}

QCoro::Task<void> DisplayServicesBrightness::apply(Brightness level, DisplayID display) {
  if (auto failure = co_await control_->set(display, level.value())) throw *failure;
}

void DisplayServicesBrightness::observeExternalChanges(DisplayID display, ChangeHandler handler) {
  if (observers_.contains(display)) return;
  // The handler is stored only after registration succeeds, so after a failure a later call tries
  // again. An unsupported control is passed over without a log line.
  if (const auto failure = control_->onChange(display, &brightnessChanged)) {
    if (failure->errorCase() == BrightnessErrorCase::failed)
      logger_.error("Brightness change notifications unavailable for display {}: {}", display,
                    failure->code().value_or(0));
    return;
  }
  observers_[display] = std::move(handler);
}

// Static and bound to no service, so a queued call needs none to be alive: the services are looked
// up when it runs.
void DisplayServicesBrightness::brightnessChanged() {
  // Any thread: only hop to the main thread.
  if (auto* application = QCoreApplication::instance())
    QMetaObject::invokeMethod(application, &DisplayServicesBrightness::callEveryHandler, Qt::QueuedConnection);
}

void DisplayServicesBrightness::callEveryHandler() {
  // The handlers are copied out first, because one of them may add an observer or create or
  // destroy a service, which would change the containers being walked.
  std::vector<std::pair<DisplayID, ChangeHandler>> calls;
  for (const auto* service : liveServices())
    for (const auto& [display, handler] : service->observers_) calls.emplace_back(display, handler);
  for (const auto& [display, handler] : calls)
    if (handler) handler(display);
}

}  // namespace tarnivox

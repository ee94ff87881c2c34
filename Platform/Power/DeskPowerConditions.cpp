#include "Platform/Power/DeskPowerConditions.hpp"

#include <QMetaObject>

#include <array>
#include <string>

#include "System/Notifications/NotificationNames.hpp"

namespace tarnivox {

namespace {

constexpr std::array<std::string_view, 2> kNames{notification::powerStateChanged, notification::thermalStateChanged};

// What the system thread's observer reaches: the watch's callback while the watch lives.
struct Target {
  std::function<void()> changed;
  QObject* mainThread = nullptr;  // the conditions' own: notifications hop to the main thread through it
};

}  // namespace

class DeskPowerConditions::DeskWatch : public Watch {
 public:
  DeskWatch(DeskState& desk, QObject& mainThread, std::function<void()> changed)
      : desk_(desk), target_(std::make_shared<Target>()), userInfo_(std::make_unique<std::weak_ptr<Target>>(target_)) {
    target_->changed = std::move(changed);
    target_->mainThread = &mainThread;
    for (const auto name : kNames)
      desk_.notifications().addObserver(NotificationCentre::process, std::string(name), &observed, userInfo_.get());
  }
  ~DeskWatch() override {
    // Removing waits for a delivery under way, so the user info outlives every call of `observed`.
    for (const auto name : kNames)
      desk_.notifications().removeObserver(NotificationCentre::process, std::string(name), &observed, userInfo_.get());
  }
  DeskWatch(const DeskWatch&) = delete;
  DeskWatch& operator=(const DeskWatch&) = delete;

 private:
  // Runs on the system thread: only hands the notification to the main thread.
  static void observed(NotificationCentre, const std::string&, void* userInfo) {
    const auto weak = *static_cast<std::weak_ptr<Target>*>(userInfo);
    const auto target = weak.lock();
    if (!target) return;
    QMetaObject::invokeMethod(
        target->mainThread,
        [weak] {
          if (const auto alive = weak.lock()) alive->changed();
        },
        Qt::QueuedConnection);
  }

  DeskState& desk_;
  std::shared_ptr<Target> target_;
  std::unique_ptr<std::weak_ptr<Target>> userInfo_;
};

std::unique_ptr<PowerConditions::Watch> DeskPowerConditions::watch(std::function<void()> changed) {
  return std::make_unique<DeskWatch>(desk_, mainThread_, std::move(changed));
}

}  // namespace tarnivox

#include "Linux/Common/DisplayServerConnection.hpp"

#include <QMetaObject>
#include <QSocketNotifier>

namespace tarnivox {

DisplayServerConnection::DisplayServerConnection() = default;

DisplayServerConnection::~DisplayServerConnection() = default;

void DisplayServerConnection::watch(int descriptor) {
  usable_ = true;
  notifier_ = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, &mainThread_, [this] { takeIn(); });
}

void DisplayServerConnection::unwatch() { notifier_.reset(); }

std::shared_ptr<void> DisplayServerConnection::onLost(std::function<void()> lost) { return lost_.add(std::move(lost)); }

void DisplayServerConnection::scheduleTakeIn() {
  if (!usable_ || takeInQueued_) return;
  takeInQueued_ = true;
  QMetaObject::invokeMethod(
      &mainThread_,
      [this] {
        takeInQueued_ = false;
        takeIn();
      },
      Qt::QueuedConnection);
}

void DisplayServerConnection::takeIn() {
  if (!usable_) return;
  readIn();
  // The take-in under way hands them out after the event it is handing out now.
  if (handingOut_) return;
  handingOut_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{handingOut_};
  // What the listeners of `handedOut` queued in their turn is handed out too.
  while (handOutNext()) {
    while (handOutNext()) {
    }
    handedOut();
  }
  if (isClosed() && !toldLoss_) {
    toldLoss_ = true;
    if (notifier_) notifier_->setEnabled(false);
    lost_.each([](const auto& lost) { lost(); });
  }
}

}  // namespace tarnivox

#include "Features/Blackout/BlackoutModel.hpp"

#include <algorithm>

#include <QPointer>

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

BlackoutModel::BlackoutModel(BlackoutService& service, Clock& clock, Duration tick, QObject* parent)
    : QObject(parent), service_(service), clock_(clock), tick_(tick) {
  service_.onExit = [model = QPointer<BlackoutModel>(this)](DisplayID display) {
    if (!model) return;
    // A key on the black window asks for the screen back: its countdown must not cover it again.
    model->cancelCountdownOf(display);
    model->drop(display);
  };
}

void BlackoutModel::insert(DisplayID display) {
  if (covered_.insert(display).second) emit coveredChanged();
}

void BlackoutModel::drop(DisplayID display) {
  if (covered_.erase(display) > 0) emit coveredChanged();
  service_.uncover(display);
}

void BlackoutModel::setCountdown(std::optional<Countdown> countdown) {
  assignIfChanged(countdown_, countdown, [this] { emit countdownChanged(); });
}

bool BlackoutModel::set(bool on, DisplayID display) {
  if (!on) {
    cancelCountdownOf(display);
    drop(display);
    return true;
  }
  if (!service_.cover(display)) {
    log_.notice("Display {} has no screen to black out", display);
    // A display that was covered is no longer: the service lifted its blackout on refusing.
    if (isOn(display)) drop(display);
    return false;
  }
  insert(display);
  return true;
}

void BlackoutModel::request(DisplayID display) {
  if (isOn(display)) {
    set(false, display);
    return;
  }
  const bool wasCounting = isCountingDown(display);
  cancelCountdown();
  if (wasCounting) return;  // the second press means "do not black out"
  setCountdown(Countdown{display, warningSeconds});
  ticker_ = clock_.schedule(tick_, [this, display] { tickDown(display); });
}

void BlackoutModel::tickDown(DisplayID display) {
  if (!isCountingDown(display)) return;
  if (countdown_->secondsLeft > 1) {
    setCountdown(Countdown{display, countdown_->secondsLeft - 1});
    ticker_ = clock_.schedule(tick_, [this, display] { tickDown(display); });
    return;
  }
  ticker_.reset();
  setCountdown(std::nullopt);
  set(true, display);  // a refusal is only logged: nobody is waiting for the answer
}

void BlackoutModel::cancelCountdown() {
  ticker_.reset();
  setCountdown(std::nullopt);
}

void BlackoutModel::cancelCountdownOf(DisplayID display) {
  if (isCountingDown(display)) cancelCountdown();
}

void BlackoutModel::displaysChanged(const std::vector<DisplayID>& online) {
  const auto isOnline = [&online](DisplayID display) {
    return std::find(online.begin(), online.end(), display) != online.end();
  };
  if (countdown_ && !isOnline(countdown_->display)) cancelCountdown();
  const BlackoutDisplays before = covered_;
  for (const DisplayID display : before) {
    // Covering again fits the black window to the display's present screen.
    if (isOnline(display) && service_.cover(display)) continue;
    drop(display);
  }
}

void BlackoutModel::uncoverAll() {
  cancelCountdown();
  const BlackoutDisplays before = covered_;
  for (const DisplayID display : before) drop(display);
}

}  // namespace tarnivox

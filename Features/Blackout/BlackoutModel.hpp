#pragma once
// Which displays are blacked out, and the short warning countdown before a blackout started
// from the chip. Commands and presets switch a blackout at once; the chip asks for the
// countdown first. Nothing is remembered: after a restart no display is covered.

#include <chrono>
#include <optional>
#include <set>
#include <vector>

#include <QObject>

#include "Entities/Common/Date.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/Brightness/BlackoutService.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

using BlackoutDisplays = std::set<DisplayID>;

class BlackoutModel : public QObject {
  Q_OBJECT

 public:
  // The running warning: the display about to go black and the steps left before it does.
  struct Countdown {
    DisplayID display = 0;
    int secondsLeft = 0;
    bool operator==(const Countdown&) const = default;
  };

  // Countdown steps before the display goes black.
  static constexpr int warningSeconds = 3;

  // Takes over the service's exit hook, which does nothing once the model is gone.
  BlackoutModel(BlackoutService& service, Clock& clock, Duration tick = std::chrono::seconds(1),
                QObject* parent = nullptr);

  const BlackoutDisplays& covered() const { return covered_; }
  const std::optional<Countdown>& countdown() const { return countdown_; }
  bool isOn(DisplayID display) const { return covered_.contains(display); }
  // Whether the running countdown is the display's.
  bool isCountingDown(DisplayID display) const { return countdown_ && countdown_->display == display; }

  // At once, without countdown; false only when covering was refused. Uncovering also ends
  // the display's own countdown, so it does not go black against the request.
  bool set(bool on, DisplayID display);
  void toggle(DisplayID display) { set(!isOn(display), display); }
  // The chip: uncovers a covered display at once; otherwise starts the display's countdown,
  // or cancels it when it is already running. Another display's countdown gives way.
  void request(DisplayID display);
  void cancelCountdown();
  // Black windows follow their displays to their new screens; blackouts and a countdown of
  // displays no longer online end.
  void displaysChanged(const std::vector<DisplayID>& online);
  // Every blackout and the countdown end (at quit).
  void uncoverAll();

 signals:
  void coveredChanged();
  void countdownChanged();

 private:
  void insert(DisplayID display);
  void drop(DisplayID display);  // out of `covered`, then the service uncovers it
  void setCountdown(std::optional<Countdown> countdown);
  void tickDown(DisplayID display);
  void cancelCountdownOf(DisplayID display);

  BlackoutService& service_;
  Clock& clock_;
  Duration tick_;
  BlackoutDisplays covered_;
  std::optional<Countdown> countdown_;
  Timer ticker_;  // the next step of the countdown; dropping it stops the countdown
  Logger log_{"Blackout"};
};

}  // namespace tarnivox

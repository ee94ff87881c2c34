#pragma once
// What the on-screen HUD shows now. Each event replaces the one shown and stays visible for its
// display time after the newest event (1.5 s, a message 3 s); the event itself stays in the
// state after hiding. Display-mode changes become resolution events, except for the first list
// read, which is taken as it stands.

#include <functional>
#include <optional>
#include <vector>

#include <QObject>

#include "Entities/Display/Display.hpp"
#include "Entities/HUD/HUDEvent.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class HUDModel : public QObject {
  Q_OBJECT

 public:
  explicit HUDModel(Clock& clock, QObject* parent = nullptr);

  const HUDState& state() const { return state_; }
  // Moves the HUD's panel to the event's display before the state changes.
  std::function<void(const HUDEvent&)> willPresent;

  void show(HUDEvent event);
  // Reads the displays now and again at every `modesMayHaveChanged()`, announcing each display
  // whose mode changed between two readings.
  void followModes(std::function<std::vector<Display>()> displays);
  void modesMayHaveChanged();

 signals:
  void stateChanged();

 private:
  Clock& clock_;
  HUDState state_;
  Timer hideTask_;
  std::function<std::vector<Display>()> displays_;
  std::optional<std::vector<Display>> knownDisplays_;
};

}  // namespace tarnivox

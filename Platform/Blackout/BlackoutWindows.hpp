#pragma once
// Blacks out displays with a black window at level 1001 over their screen (a mirrored display
// through its master's screen), and blacks out their gamma too when a gamma dimming service is
// given. A new blackout takes the keyboard, with the hint, when it covers every screen or the
// pointer lies on its screen; a key then reports `onExit` with the display. Main thread only.

#include <map>
#include <memory>
#include <optional>

#include "Entities/Services/Brightness/BlackoutService.hpp"
#include "Platform/Blackout/BlackoutWindow.hpp"
#include "Platform/Brightness/GammaDimmingService.hpp"
#include "System/WindowServer/DisplayWindows.hpp"

namespace tarnivox {

class BlackoutWindows : public BlackoutService {
 public:
  BlackoutWindows(WindowServer& server, Clock& clock, GammaDimmingService* gamma);
  ~BlackoutWindows() override;

  bool cover(DisplayID display) override;
  void uncover(DisplayID display) override;

  // The window of a covered display (tests).
  const BlackoutWindow* window(DisplayID display) const;

 private:
  std::optional<Screen> screenOf(DisplayID display) const;
  bool coversEveryScreen() const;

  WindowServer& server_;
  Clock& clock_;
  GammaDimmingService* gamma_;
  DisplayWindows<BlackoutWindow> windows_;
  // Lets the key callbacks of windows find out whether the service still exists.
  std::shared_ptr<BlackoutWindows*> self_;
};

}  // namespace tarnivox

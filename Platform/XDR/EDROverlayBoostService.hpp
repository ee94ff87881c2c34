#pragma once
// On Linux: headrooms and conditions of extra brightness; no real screen has extended range (standardRange).
// Extra brightness on displays with extended dynamic range: an overlay window per boosted
// display, drawn in extended range and multiplied with the picture below. Also reports the
// screens' headrooms and the conditions that forbid boost (sleep, lock, low-power mode,
// thermal state), with a change event whenever the screens, power or thermal state, sleep or
// lock change. The screen's lock state is the login session's own; the lock notifications,
// which any process may post, only prompt a new reading. Low-power mode and heat come from the
// power conditions it is given (the desk's process information unless told otherwise), the
// headrooms from the screens it is given (the window server's unless told otherwise).

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Entities/Display/Display.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Entities/Services/XDR/XDRBoostService.hpp"
#include "Platform/XDR/EDROverlayWindow.hpp"
#include "System/WindowServer/DisplayWindows.hpp"
#include "System/DisplayServer/DisplayServer.hpp"
#include "Platform/Power/PowerConditions.hpp"
#include "System/Power/ProcessPower.hpp"
#include "System/Session/LoginSession.hpp"

namespace tarnivox {

class EDROverlayBoostService : public XDRBoostService {
 public:
  // What the screens can do above their SDR white, by display.
  using ScreenHeadrooms = std::function<std::map<DisplayID, EDRHeadroom>()>;

  EDROverlayBoostService(WindowServer& windows, Clock& clock);
  EDROverlayBoostService(WindowServer& windows, Clock& clock, std::shared_ptr<PowerConditions> power,
                         ScreenHeadrooms screens = {});
  ~EDROverlayBoostService() override;

  // The headrooms of displays that have no extended range at all: none above SDR white.
  static std::map<DisplayID, EDRHeadroom> standardRange(const std::vector<Display>& displays);

  std::map<DisplayID, EDRHeadroom> headrooms() const override;
  XDRConditions conditions() const override;
  // Each stream has its own observers; they end with the first notification that finds the
  // stream dropped.
  EventStream<std::monostate> changes() override;
  void setBoost(double factor, DisplayID display) override;

  // The overlay of a display (tests).
  const EDROverlayWindow* overlay(DisplayID display) const;
  std::size_t overlayCount() const { return overlays_.all().size(); }

 private:
  struct Stream;
  struct Observer;
  static void observed(NotificationCentre centre, const std::string& name, void* userInfo);
  void deliver(Stream& stream, const Observer& observer);
  void yieldChange(Stream& stream);
  void endStream(Stream& stream);

  WindowServer& windows_;
  Clock& clock_;
  DisplayServer server_;
  std::shared_ptr<PowerConditions> power_;
  ScreenHeadrooms screens_;
  LoginSession session_;
  std::optional<MetalDevice> device_;
  DisplayWindows<EDROverlayWindow> overlays_;
  bool isAsleep_ = false;
  std::vector<std::shared_ptr<Stream>> streams_;
  QObject mainThread_;  // notifications hop to the main thread through it
};

}  // namespace tarnivox

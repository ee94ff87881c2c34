/*
 * Picks a backend for a display at the time of the call and forwards reading, setting and applying
 * to it. The choice rests on what the hardware and DDC/CI services can read now, and on probed_,
 * which tells a missing DDC/CI answer from one not yet awaited. reconfigure renews probed_ and the
 * remembered software keys; reapplySoftwareDimming uses those keys without asking the backends.
 */
#include "Platform/Brightness/CompositeBrightnessService.hpp"

#include "Entities/Brightness/BrightnessError.hpp"
#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"
#include "Platform/Display/SidecarCoreService.hpp"
#include "System/DisplayServer/DisplayServer.hpp"

namespace tarnivox {

CompositeBrightnessService::CompositeBrightnessService(BrightnessService& hardware, BrightnessService& ddc,
                                                       GammaDimmingService& software, DisplayRepository& repository,
                                                       std::function<bool(DisplayID)> withoutBrightness)
    : hardware_(hardware),
      ddc_(ddc),
      software_(software),
      repository_(repository),
      withoutBrightness_(std::move(withoutBrightness)) {}

CompositeBrightnessService::CompositeBrightnessService(BrightnessService& hardware, BrightnessService& ddc,
                                                       GammaDimmingService& software, DisplayRepository& repository,
                                                       DeskState& desk)
    : CompositeBrightnessService(hardware, ddc, software, repository, deskWithoutBrightness(desk)) {}

std::function<bool(DisplayID)> CompositeBrightnessService::deskWithoutBrightness(DeskState& desk) {
  // The desk is captured by reference, so it must outlive the returned function and a service
  // built with it.
  return [&desk](DisplayID display) {
    if (SidecarCoreService::isSidecar(desk, display)) return true;
    const DisplayServer server(desk);
    // With our vendor number, a display with the screen product number and outside a mirror set
    // passes as having brightness; inside a mirror set, or with another product number, it has
    // none.
    return server.vendorNumber(display) == VirtualScreenConfig::vendorID &&
           (server.modelNumber(display) != VirtualScreenConfig::screenProductID || server.isInMirrorSet(display));
  };
}

std::optional<BrightnessBackend> CompositeBrightnessService::backend(DisplayID display) const {
  if (withoutBrightness_ && withoutBrightness_(display)) return std::nullopt;
  const bool hasHardware = hardware_.brightness(display).has_value();
  std::optional<bool> hasDDC;
  // hasDDC has three states: true when a level can be read, false when the display was probed and
  // gives none, and unset before the probe, so that a monitor not yet read is not taken for one
  // without DDC/CI.
  if (ddc_.brightness(display))
    hasDDC = true;
  else if (probed_.contains(display))
    hasDDC = false;
  return BrightnessBackend::route(hasHardware, hasDDC, false);
}

BrightnessService* CompositeBrightnessService::serviceFor(DisplayID display) const {
  const auto route = backend(display);
  if (!route) return nullptr;
  switch (*route) {
    case BrightnessBackend::hardware: return &hardware_;
    case BrightnessBackend::ddc: return &ddc_;
    case BrightnessBackend::software: return &software_;
    // A pending display gets no service, just like one without a backend: reading gives nothing
    // and setting throws until the route is settled.
    case BrightnessBackend::pending: return nullptr;
  }
  return nullptr;
}

std::optional<Brightness> CompositeBrightnessService::brightness(DisplayID display) const {
  auto* service = serviceFor(display);
  return service ? service->brightness(display) : std::nullopt;
}

void CompositeBrightnessService::setBrightness(Brightness level, DisplayID display) {
  auto* service = serviceFor(display);
  if (!service) throw BrightnessError(BrightnessErrorCase::unsupported);
  service->setBrightness(level, display);
}

QCoro::Task<void> CompositeBrightnessService::apply(Brightness level, DisplayID display) {
  auto* service = serviceFor(display);
  if (!service) throw BrightnessError(BrightnessErrorCase::unsupported);
  co_await service->apply(level, display);
}

void CompositeBrightnessService::observeExternalChanges(DisplayID display, ChangeHandler handler) {
  // Changes are watched for hardware displays alone; for other routes the handler is dropped
  // without an error.
  if (backend(display) == BrightnessBackend::hardware) hardware_.observeExternalChanges(display, std::move(handler));
}

void CompositeBrightnessService::reconfigure(const std::vector<DisplayID>& online) {
  // Must come before the loop, because backend() reads probed_: a display missing from it would
  // have an unset DDC/CI answer where false is due.
  probed_ = std::set<DisplayID>(online.begin(), online.end());
  std::vector<BrightnessBackend::OnlineRoute> routes;
  std::vector<DisplayID> software;
  for (const DisplayID display : online) {
    const auto route = backend(display);
    routes.push_back({repository_.hardwareKey(display), route});
    if (route == BrightnessBackend::software) software.push_back(display);
  }
  softwareKeys_ = BrightnessBackend::softwareKeys(softwareKeys_, routes);
  // This list has to be complete, since reapply clears the levels in effect and brings back just
  // those of the displays it is given.
  software_.reapply(software);
}

void CompositeBrightnessService::reapplySoftwareDimming(const std::vector<DisplayID>& online) {
  std::vector<DisplayID> remembered;
  // Goes by the remembered key, not by backend(), so the dimming can return before DDC/CI has been
  // read again. The key also finds a display that came back under another id.
  for (const DisplayID display : online)
    if (softwareKeys_.contains(repository_.hardwareKey(display))) remembered.push_back(display);
  software_.reapply(remembered);
}

}  // namespace tarnivox

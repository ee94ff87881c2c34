/*
 * Fills a DisplaySide for one of four backends: RandR, KWin, bare DRM connectors or Mutter. A
 * builder takes a raw pointer to the backend's repository, hangs callbacks on it, then moves the
 * owning pointer into the side. The callbacks look the display up when called, so their answers
 * follow the current list rather than the one at start-up. They borrow the repository (KWin's
 * mainDisplay borrows the control) and must not be called once that object is gone. addDisplayList
 * picks the builder and passes the repository and nameDisplays on to the bundle.
 */
#include "App/Composition/LinuxDisplays.hpp"

#include <algorithm>

#include "App/Composition/UnsupportedFacilities.hpp"
#include "Linux/DRM/DRMConnectorSnapshot.hpp"
#include "Linux/DRM/DRMConnectors.hpp"
#include "Linux/DRM/DRMDisplayRepository.hpp"

namespace tarnivox {

DisplaySide x11Displays(RandRDisplays& x11) {
  DisplaySide side;
  // Taken before the repository moves to the side below, after which x11.repository is null.
  // Moving a unique_ptr leaves the object where it is, so the pointer captured by the callbacks
  // stays good.
  RandRDisplayRepository* randr = x11.repository.get();
  side.nameDisplays = [randr](auto names) { randr->customName = std::move(names); };
  side.announceChange = [randr] { randr->announceChange(); };
  side.endObservation = side.announceChange;
  // Gives a copy of the output, because the pointer found leads into a snapshot held by this call
  // alone. No snapshot and an unknown display both end as nullopt.
  const auto output = [randr](DisplayID display) -> std::optional<RandROutput> {
    const auto screen = randr->snapshot();
    const auto* found = screen ? screen->output(display) : nullptr;
    return found ? std::optional(*found) : std::nullopt;
  };
  // Set by this builder alone; addX11Gamma makes the X server's gamma only where it is set.
  side.outputOf = [output](DisplayID display) -> std::optional<std::string> {
    const auto found = output(display);
    return found ? std::optional(found->name) : std::nullopt;
  };
  // An empty EDID counts as none, so EDIDDisplayInfo gives no hardware facts instead of being
  // handed zero bytes.
  side.edid = [output](DisplayID display) -> std::optional<Bytes> {
    const auto found = output(display);
    if (!found || found->edid.empty()) return std::nullopt;
    return Bytes(found->edid.begin(), found->edid.end());
  };
  // One snapshot serves the whole loop, so output ids, display ids and names belong to the same
  // state. An external output without an EDID is still listed, with empty bytes; the other three
  // builders leave such a display out.
  side.externals = [randr] {
    std::vector<I2CDevBus::ExternalDisplay> displays;
    const auto screen = randr->snapshot();
    if (!screen) return displays;
    for (const auto id : screen->online) {
      const auto* found = screen->state.output(id);
      const auto display = screen->id(id);
      if (!found || !display || RandRDisplayRepository::isBuiltInOutput(found->name)) continue;
      displays.push_back({*display, Bytes(found->edid.begin(), found->edid.end()), found->name});
    }
    return displays;
  };
  side.mainDisplay = [randr] {
    const auto screen = randr->snapshot();
    // DisplayID(0) stands for no main display, whether the snapshot or its main display is
    // missing.
    return (screen ? screen->mainDisplay() : std::nullopt).value_or(DisplayID(0));
  };
  side.protectionRotation = std::make_unique<RandRRotationService>(*randr);
  // Must run before control moves to the side, which leaves x11.control null.
  x11.control->sayWhyUnsupported();
  side.repository = std::move(x11.repository);
  side.arrangement = std::move(x11.arrangement);
  side.rotation = std::move(x11.rotation);
  // Borrowed from the object side.control owns, and read before the move on the next line; after
  // it get() would give null. The pointer is good for as long as that control lives.
  side.hdr = x11.control.get();
  side.control = std::move(x11.control);
  side.referenceModes = std::move(x11.referenceModes);
  return side;
}

// KWin's outputs: every change goes through one output configuration; switching off keeps the
// device in the list of devices, so it comes back under its id.
DisplaySide kwinDisplays(KWinDisplays& kwin) {
  DisplaySide side;
  KWinDisplayRepository* outputs = kwin.repository.get();
  side.nameDisplays = [outputs](auto names) { outputs->customName = std::move(names); };
  side.announceChange = [outputs] { outputs->announceChange(); };
  side.endObservation = side.announceChange;
  // Asks for the device, not for an online output as externals and screens do, so an output that
  // is switched off but still among the devices can be found.
  side.edid = [outputs](DisplayID display) -> std::optional<Bytes> {
    const auto now = outputs->snapshot();
    const auto* output = now->device(display);
    if (!output || output->edid.empty()) return std::nullopt;
    return output->edid;
  };
  side.externals = [outputs] {
    std::vector<I2CDevBus::ExternalDisplay> displays;
    const auto now = outputs->snapshot();
    for (const auto* output : now->list.online)
      if (!output->isBuiltIn() && !output->edid.empty())
        displays.push_back({*now->id(*output), output->edid, output->name});
    return displays;
  };
  // Captures the control itself, not `kwin`, whose pointer is emptied when the control moves to
  // the side below.
  side.mainDisplay = [control = kwin.control.get()] { return control->mainDisplay(); };
  // With this set, addDisplayList puts the windows on these screens instead of the X server's
  // outputs. Names come from the repository's list and frames from the snapshot; a display the
  // snapshot does not list as an output is left out.
  side.screens = [outputs] {
    std::vector<WorldScreens::Display> screens;
    const auto now = outputs->snapshot();
    // The main output is recognised by its address, so it and the outputs compared with it must
    // come from the same snapshot. When it is null, no screen is marked as main.
    const auto* main = now->list.main();
    for (const auto& display : outputs->displays())
      if (const auto* output = now->list.output(display.id()))
        screens.push_back({display.id(), display.name(), output->frame(), output == main});
    return screens;
  };
  side.protectionRotation = std::make_unique<KWinRotationService>(*outputs);
  side.repository = std::move(kwin.repository);
  side.arrangement = std::move(kwin.arrangement);
  side.rotation = std::move(kwin.rotation);
  side.hdr = kwin.control.get();
  side.control = std::move(kwin.control);
  side.referenceModes = std::make_unique<RandRReferenceModes>();
  side.signalFormat = std::move(kwin.signalFormat);
  return side;
}

// Without a display server: the connected connectors are the list; nothing changes the
// configuration. Every question is answered from the list's own reading of the connectors.
DisplaySide drmDisplays(std::shared_ptr<DRMConnectorSnapshot> connectors, Clock& clock) {
  DisplaySide side;
  // Kept in its own type until the end, since the callbacks need methods of the DRM repository,
  // such as noticeChange and connectorOf.
  auto repository = std::make_unique<DRMDisplayRepository>(std::move(connectors), clock);
  auto* drm = repository.get();
  side.nameDisplays = [drm](auto names) { drm->customName = std::move(names); };
  // A hot-plug notice makes the list read the connectors anew, once for a burst of notices; it
  // tells of a change only when the reading differs from the last.
  side.announceChange = [drm] { drm->noticeChange(); };
  // Goes past noticeChange, which stays silent when the connectors read the same as before; the
  // observer would then sleep on through the quit.
  side.endObservation = [drm] { drm->announceChange(); };
  // A display's connector, when it gives an EDID.
  const auto connectorOf = [drm](DisplayID display) -> std::optional<DRMConnector> {
    auto connector = drm->connectorOf(display);
    if (!connector || connector->edid.empty()) return std::nullopt;
    return connector;
  };
  side.edid = [connectorOf](DisplayID display) -> std::optional<Bytes> {
    auto connector = connectorOf(display);
    if (!connector) return std::nullopt;
    // The connector is this call's own copy, so moving its EDID out takes nothing from the list.
    return std::move(connector->edid);
  };
  side.isBuiltIn = [drm](DisplayID display) { return drm->isBuiltIn(display); };
  side.externals = [drm, connectorOf] {
    std::vector<I2CDevBus::ExternalDisplay> displays;
    for (const auto& display : drm->displays()) {
      if (display.isBuiltIn()) continue;
      // Moving the EDID leaves the connector's name intact, so it can still be read in the same
      // initialiser.
      if (auto connector = connectorOf(display.id()))
        displays.push_back({display.id(), std::move(connector->edid), connector->connector});
    }
    return displays;
  };
  // The first built-in panel wins, else the first display, else 0. With an external 5 before a
  // built-in 9 the answer is 9; with externals 5 and 7 it is 5; with an empty list it is 0.
  side.mainDisplay = [drm] {
    const auto displays = drm->displays();
    for (const auto& display : displays)
      if (display.isBuiltIn()) return display.id();
    return displays.empty() ? DisplayID(0) : displays.front().id();
  };
  side.arrangement = std::make_unique<NoArrangement>();
  side.rotation = std::make_unique<NoRotation>();
  side.protectionRotation = std::make_unique<NoRotation>();
  // Is handed mainDisplay, so that callback must be set before this line.
  auto control = std::make_unique<NoDisplayControl>(side.mainDisplay);
  side.hdr = control.get();
  side.control = std::move(control);
  side.referenceModes = std::make_unique<RandRReferenceModes>();
  side.repository = std::move(repository);
  return side;
}

// GNOME's compositor lists and changes the displays; the kernel's connectors give their EDIDs.
DisplaySide mutterDisplays(MutterDisplays& mutter, std::shared_ptr<DRMConnectorSnapshot> connectors) {
  DisplaySide side;
  MutterDisplayRepository* repository = mutter.repository.get();
  side.nameDisplays = [repository](auto names) { repository->customName = std::move(names); };
  // A hot-plug the kernel reports first: the connectors and Mutter's state are read again.
  side.announceChange = [repository, connectors] {
    // Marked stale before the change is announced, so that whoever wakes on the change does not
    // get the old connectors. The callback shares ownership of the connectors and keeps them
    // alive.
    connectors->markStale();
    repository->announceChange();
  };
  // The observer wakes at the quit without waiting for Mutter's answer.
  side.endObservation = [repository] { repository->sendChange(); };
  side.edid = [repository](DisplayID display) -> std::optional<Bytes> {
    const auto screen = repository->snapshot();
    const auto connector = screen ? screen->connectorOf(display) : std::nullopt;
    // The default-made iterator merely gives both branches one type and must not be compared with
    // end(). The next line therefore tests the connector first, and a missing snapshot also leaves
    // the connector empty.
    const auto edid = connector ? screen->edids.find(*connector) : decltype(screen->edids.end()){};
    if (!connector || edid == screen->edids.end()) return std::nullopt;
    return edid->second;
  };
  // False for a display that has no connector or monitor in the snapshot, and when there is no
  // snapshot.
  side.isBuiltIn = [repository](DisplayID display) {
    const auto screen = repository->snapshot();
    const auto connector = screen ? screen->connectorOf(display) : std::nullopt;
    const auto* monitor = connector ? screen->state->monitor(*connector) : nullptr;
    return monitor && monitor->isBuiltIn;
  };
  side.externals = [repository] {
    std::vector<I2CDevBus::ExternalDisplay> displays;
    const auto screen = repository->snapshot();
    if (!screen) return displays;
    for (const auto& monitor : screen->state->monitors) {
      const auto edid = screen->edids.find(monitor.connector);
      // Passes over the built-in panel, monitors that belong to no logical monitor, and those
      // whose connector has no EDID.
      if (monitor.isBuiltIn || !screen->state->logicalOf(monitor.connector) || edid == screen->edids.end()) continue;
      displays.push_back({*screen->id(monitor.connector), edid->second, monitor.connector});
    }
    return displays;
  };
  side.mainDisplay = [repository] {
    const auto screen = repository->snapshot();
    return (screen ? screen->mainDisplay() : std::nullopt).value_or(DisplayID(0));
  };
  side.screens = [repository] {
    std::vector<WorldScreens::Display> screens;
    const auto screen = repository->snapshot();
    if (!screen) return screens;
    // Stays an optional: an empty one equals no id, so without a main display no screen is marked
    // as main.
    const auto main = screen->mainDisplay();
    // The list is made from the same snapshot that gives connectors and frames, so a change midway
    // cannot mix two layouts. A display without a frame is left out.
    for (const auto& display : repository->displays(*screen)) {
      const auto connector = screen->connectorOf(display.id());
      const auto frame = connector ? screen->frame(*connector) : std::nullopt;
      if (frame) screens.push_back({display.id(), display.name(), *frame, display.id() == main});
    }
    return screens;
  };
  side.protectionRotation = std::make_unique<MutterRotationService>(*repository);
  side.repository = std::move(mutter.repository);
  side.arrangement = std::move(mutter.arrangement);
  side.rotation = std::move(mutter.rotation);
  side.hdr = mutter.control.get();
  side.control = std::move(mutter.control);
  side.referenceModes = std::make_unique<RandRReferenceModes>();
  return side;
}

}  // namespace tarnivox

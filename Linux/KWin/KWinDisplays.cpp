/*
 * Carries display queries and changes between the application's display services and KWin's
 * outputs. A query takes a fresh snapshot through the repository and reads one output from it; a
 * change builds a configuration from such a snapshot and hands it to applyConfiguration, whose
 * status the caller turns into its own service's exception. Pointers to outputs point into the
 * snapshot they came from, so each method holds that snapshot for as long as it uses them. The
 * services share the one repository and its outputs, and must not outlive it. Device notices
 * travel the other way, gathered by a timer into change events for the streams handed out by
 * changes().
 */
#include "Linux/KWin/KWinDisplays.hpp"

#include <algorithm>
#include <cmath>

#include "Entities/Display/DisplayModeError.hpp"
#include "Entities/Rotation/DisplayRotation.hpp"

namespace tarnivox {

std::int32_t kwinStatusOf(KWinOutputs::Outcome outcome) {
  switch (outcome) {
    // Zero is outside KWinStatus, whose values begin at 1, so it can't be mistaken for a refusal.
    case KWinOutputs::Outcome::applied: return 0;
    case KWinOutputs::Outcome::failed: return kwinFailed;
    case KWinOutputs::Outcome::noAnswer: return kwinNoAnswer;
    case KWinOutputs::Outcome::gone: return kwinGone;
    case KWinOutputs::Outcome::unsupported: return kwinUnsupported;
  }
  // Reached only by a value that is none of the enumerators; it counts as a refusal rather than as
  // success.
  return kwinFailed;
}

// ---- The display list ----------------------------------------------------------------------

const KWinOutputState* KWinDisplayRepository::Snapshot::device(DisplayID display) const {
  // Searches every output, not just the online ones, so a display that is switched off can still
  // be found and switched on again. The pointer is valid only while this snapshot lives.
  for (const auto& output : outputs)
    if (const auto found = list.ids.find(output.global); found != list.ids.end() && found->second == display)
      return &output;
  return nullptr;
}

std::optional<DisplayID> KWinDisplayRepository::Snapshot::id(const KWinOutputState& output) const {
  const auto found = list.ids.find(output.global);
  // Nothing for an output that the list gave no id; callers that dereference the result rely on
  // the output coming from the same snapshot's list.
  if (found == list.ids.end()) return std::nullopt;
  return found->second;
}

KWinDisplayRepository::KWinDisplayRepository(KWinOutputs& outputs, Clock& clock) : outputs_(outputs), clock_(clock) {
  // The callback captures this, so the outputs must not call it once the repository is gone; the
  // destructor takes it back for that reason.
  outputs_.onNotice = [this] { noticed(); };
}

KWinDisplayRepository::~KWinDisplayRepository() { outputs_.onNotice = nullptr; }

// Starts or restarts the one pending timer, so a run of notices ends in a single change event. A
// count of applied configurations that differs from the one last told marks the notices as our own
// and drops the wait to zero.
void KWinDisplayRepository::noticed() {
  // The events of Tarnivox's own configuration came before its answer: told on the next turn.
  const bool own = outputs_.configurationsApplied() != appliedTold_;
  const auto now = clock_.monotonicNow();
  if (!burstBegan_) burstBegan_ = now;
  // Caps the wait so that steady notices can't postpone the event forever. With a burst begun at 0
  // ms, a notice at 100 ms waits the full 250 ms, but one at 800 ms has only 200 ms left and fires
  // at 1000 ms. The lower bound of zero covers a notice that comes after the cap has passed.
  const auto left = std::max(Duration::zero(), *burstBegan_ + longestBurst - now);
  settling_ = clock_.schedule(own ? Duration::zero() : std::min(settleTime, left), [this] {
    settling_.reset();
    // The burst ends before the event goes out, so the next notice starts a new one with its own
    // full cap.
    burstBegan_.reset();
    appliedTold_ = outputs_.configurationsApplied();
    sendChange();
  });
}

void KWinDisplayRepository::announceChange() { sendChange(); }

void KWinDisplayRepository::sendChange() {
  // Streams whose reader has gone are dropped here, at the next event, and not when the reader
  // leaves.
  std::erase_if(senders_, [](const auto& sender) { return !sender.isConnected(); });
  // The loop runs over a copy because changes() appends to senders_; a call to it during a send
  // would otherwise invalidate the iterators.
  const auto senders = senders_;
  for (const auto& sender : senders) sender.send({});
}

EventStream<std::monostate> KWinDisplayRepository::changes() {
  auto [stream, sender] = EventStream<std::monostate>::make(Buffering::newestOnly);
  senders_.push_back(std::move(sender));
  // The explicit move is needed: a structured binding is not moved implicitly on return.
  return std::move(stream);
}

std::shared_ptr<const KWinDisplayRepository::Snapshot> KWinDisplayRepository::snapshot() const {
  // What the socket holds now is taken in first, without a wait.
  outputs_.connection().takeIn();
  auto snapshot = std::make_shared<Snapshot>();
  // The outputs must be in their final place before the list is built, since the list keeps
  // pointers into this vector. For the same reason the snapshot is shared by pointer and handed
  // out as const.
  snapshot->outputs = outputs_.outputs();
  snapshot->list = kwinDisplayList(snapshot->outputs, ids_);
  // Runs after the list is built, so that a virtual screen's own id replaces the one the list
  // assigned to that output.
  if (virtualScreenOf)
    for (const auto& output : snapshot->outputs)
      if (const auto screen = virtualScreenOf(output.name)) snapshot->list.ids[output.global] = *screen;
  return snapshot;
}

std::vector<Display> KWinDisplayRepository::displays() const {
  const auto now = snapshot();
  std::vector<Display> out;
  // Only online outputs are shown. The id is dereferenced unchecked, which relies on each online
  // output having an entry in the same list's ids.
  for (const auto* output : now->list.online)
    out.push_back(kwinDisplay(*output, *now->id(*output),
                              customName ? customName(hardwareKeyOf(output->identity())) : std::nullopt));
  return out;
}

std::vector<DisplayMode> KWinDisplayRepository::modes(DisplayID display) const {
  const auto now = snapshot();
  const auto* output = now->list.output(display);
  return output ? kwinModes(*output) : std::vector<DisplayMode>{};
}

std::optional<PixelSize> KWinDisplayRepository::panelPixels(DisplayID display) const {
  const auto now = snapshot();
  const auto* output = now->list.output(display);
  if (!output) return std::nullopt;
  // The first preferred mode with a real size wins; a preferred mode of zero width or height is
  // passed over.
  for (const auto& mode : output->modes)
    if (mode.preferred && mode.width > 0 && mode.height > 0) return PixelSize{mode.width, mode.height};
  return std::nullopt;
}

std::string KWinDisplayRepository::hardwareKey(DisplayID display) const {
  const auto now = snapshot();
  const auto* output = now->device(display);
  // An unknown display yields the key of an empty identity instead of an error, so the result
  // alone does not prove that the display exists.
  return hardwareKeyOf(output ? output->identity() : OutputIdentity{});
}

std::optional<std::int32_t> KWinDisplayRepository::applyConfiguration(const KWinConfiguration& configuration,
                                                                      const std::string& action) {
  // What the change leaves is settled into one connected desktop first.
  const auto settled = kwin::settledChange(outputs_.outputs(), configuration);
  // Waits for the outcome, so on return the change has been either applied or refused. What is
  // sent is the settled form, which may hold more than the caller asked for.
  const auto outcome = outputs_.apply(settled);
  if (outcome == KWinOutputs::Outcome::applied) {
    if (!settled.empty()) logger_.notice("{}: applied", action);
    // KWin sends the devices' events before the answer, when they did not count as our own yet:
    // they are told on the next turn rather than after the quiet time, so that whoever asks next
    // finds the list as the change left it.
    if (settling_) noticed();
    return std::nullopt;
  }
  // Success has returned above, so the status is never 0 here and a caller can treat any value it
  // receives as a refusal.
  const auto status = kwinStatusOf(outcome);
  const char* why = outcome == KWinOutputs::Outcome::noAnswer ? "KWin did not answer"
                    : outcome == KWinOutputs::Outcome::failed ? "KWin refused it"
                    : outcome == KWinOutputs::Outcome::unsupported ? "KWin's protocol version cannot carry it"
                                                              : "an output or KWin is gone";
  logger_.error("{}: failed, {} (status {})", action, why, status);
  return status;
}

void KWinDisplayRepository::apply(const DisplayMode& mode, DisplayID display) {
  const auto now = snapshot();
  const auto* output = now->list.output(display);
  const auto change = output ? kwin::modeChange(*output, mode.id) : std::nullopt;
  // An offline display and a mode that modeChange can't match both end here as modeNotFound,
  // before anything is sent. Only the mode's id selects it; the sizes below serve the log text.
  if (!change) throw DisplayModeError(DisplayModeErrorCase::modeNotFound);
  if (const auto refusal = applyConfiguration(*change, "Display " + std::to_string(display) + " mode " +
                                                          std::to_string(mode.pixelWidth) + "x" +
                                                          std::to_string(mode.pixelHeight) + " at " +
                                                          std::to_string(mode.width) + " points"))
    throw DisplayModeError(DisplayModeErrorCase::failed, *refusal);
}

// ---- Arrangement and the main display ------------------------------------------------------

std::vector<DisplayPlacement> KWinArrangementService::placements() const {
  const auto now = repository_.snapshot();
  const auto* main = now->list.main();
  // Placements are told relative to the main display, whose own frame therefore starts at (0, 0).
  // Without a main display the compositor's coordinates are used as they are.
  const double originX = main ? main->x : 0, originY = main ? main->y : 0;
  std::vector<DisplayPlacement> out;
  for (const auto& display : repository_.displays()) {
    const auto* output = now->list.output(display.id());
    // displays() takes a snapshot of its own, later than this one, so a display that appeared in
    // between may be missing here and is left out.
    if (!output) continue;
    const auto degrees = kwin::degreesOf(output->transform);
    std::optional<Size> physical;
    // The panel's size is turned along with the picture: 600 by 340 at 90 degrees is reported as
    // 340 by 600. An output that gives no positive size has no physical size at all.
    if (output->physicalWidth > 0 && output->physicalHeight > 0)
      physical = degrees % 180 == 0 ? Size{double(output->physicalWidth), double(output->physicalHeight)}
                                    : Size{double(output->physicalHeight), double(output->physicalWidth)};
    auto frame = output->frame();
    // With the main display at x 1920, an output at x 0 is reported at -1920.
    frame.origin = {frame.origin.x - originX, frame.origin.y - originY};
    const auto* source = kwin::mirrorSourceOf(now->outputs, *output);
    out.emplace_back(display.id(), hardwareKeyOf(output->identity()), display.name(), display.isBuiltIn(),
                     output == main, frame, physical, source ? now->id(*source) : std::nullopt, degrees,
                     /*isVirtual=*/false,
                     /*notch=*/std::nullopt, display.systemName());
  }
  return out;
}

// The flag for permanence is ignored, as KWin keeps no temporary configuration. All origins are
// checked before anything is sent, so one bad entry leaves the whole arrangement untouched.
void KWinArrangementService::apply(const std::map<DisplayID, Point>& origins, bool) {
  const auto now = repository_.snapshot();
  const auto* main = now->list.main();
  const double originX = main ? main->x : 0, originY = main ? main->y : 0;
  std::map<std::uint32_t, Point> places;
  const KWinOutputState* atOrigin = nullptr;
  std::string action = "Apply origins";
  for (const auto& [id, point] : origins) {
    const auto* output = now->list.output(id);
    // The limit also keeps the values within what the rounding to integers below can represent;
    // NaN and infinity are refused first.
    if (!output || !std::isfinite(point.x) || !std::isfinite(point.y) || std::abs(point.x) > 1e6 ||
        std::abs(point.y) > 1e6)
      throw DisplayArrangementError(DisplayArrangementErrorCase::configurationFailed, kwinGone);
    // Turns the relative point back into the compositor's coordinates, the reverse of
    // placements(): with the main display at x 1920, a requested -1920 becomes 0.
    places[output->global] = {std::round(point.x) + originX, std::round(point.y) + originY};
    // The comparison uses the rounded point, so (0.3, -0.2) counts as the origin. If several
    // displays land there, the one with the highest id wins, as the map is walked in ascending
    // order.
    if (std::round(point.x) == 0 && std::round(point.y) == 0) atOrigin = output;
    action += " " + std::to_string(id) + ": (" + std::to_string(std::lround(point.x)) + ", " +
              std::to_string(std::lround(point.y)) + ")";
  }
  auto change = kwin::placeChange(now->outputs, places);
  if (atOrigin && atOrigin != main) {
    const auto priority = kwin::mainChange(now->outputs, atOrigin->global, repository_.outputs().managementVersion());
    // Positions and the new main display go out as one configuration, so they succeed or fail
    // together. When mainChange gives nothing, the positions go alone.
    if (priority) change.insert(change.end(), priority->begin(), priority->end());
  }
  if (const auto refusal = repository_.applyConfiguration(change, action))
    throw DisplayArrangementError(DisplayArrangementErrorCase::configurationFailed, *refusal);
}

void KWinArrangementService::setMirror(DisplayID display, std::optional<DisplayID> master) {
  const auto now = repository_.snapshot();
  // Looks among all devices rather than the online ones, so the lookup does not depend on either
  // display being in the online list.
  const auto* output = now->device(display);
  const auto* shown = master ? now->device(*master) : nullptr;
  const auto& outputs = repository_.outputs();
  // A master that was asked for but not found must not reach mirrorChange as an empty source,
  // which would mean "stop mirroring"; it gives no change and is refused below.
  const auto change = output && (!master || shown)
                          ? kwin::mirrorChange(now->outputs, output->global,
                                               shown ? std::optional(shown->global) : std::nullopt,
                                               outputs.deviceVersion(), outputs.managementVersion())
                          : std::nullopt;
  // Where KWin cannot tell mirroring, nothing mirrors that could be stopped.
  if (!change && !master) return;
  if (!change) throw DisplayArrangementError(DisplayArrangementErrorCase::configurationFailed, kwinUnsupported);
  if (const auto refusal = repository_.applyConfiguration(
          *change, "Display " + std::to_string(display) + " mirrors " +
                       (master ? "display " + std::to_string(*master) : std::string("nothing"))))
    throw DisplayArrangementError(DisplayArrangementErrorCase::configurationFailed, *refusal);
}

// ---- Rotation ------------------------------------------------------------------------------

bool KWinRotationService::isSupported(DisplayID display) const {
  return repository_.snapshot()->list.output(display) != nullptr;
}

std::int64_t KWinRotationService::rotation(DisplayID display) const {
  const auto now = repository_.snapshot();
  const auto* output = now->list.output(display);
  // 0 stands for an unknown or offline display as well as for an unturned one; isSupported() tells
  // them apart.
  return output ? kwin::degreesOf(output->transform) : 0;
}

void KWinRotationService::setRotation(std::int64_t degrees, DisplayID display) {
  const auto now = repository_.snapshot();
  const auto* output = now->list.output(display);
  const auto change = output ? kwin::turnChange(*output, degrees) : std::nullopt;
  // Both failures carry the same case. Only a refused configuration adds a status, so its absence
  // means that nothing was sent.
  if (!change) throw DisplayRotationError(DisplayRotationErrorCase::unsupported);
  if (const auto refusal = repository_.applyConfiguration(
          *change, "Display " + std::to_string(display) + " rotation " + std::to_string(degrees)))
    throw DisplayRotationError(DisplayRotationErrorCase::unsupported, *refusal);
}

// ---- Switching off and on, and HDR ---------------------------------------------------------

void KWinDisplayControl::setEnabled(bool enabled, DisplayID display) {
  const auto now = repository_.snapshot();
  // The online list would not do here, because a display to be switched on is not in it yet.
  const auto* output = now->device(display);
  if (!output) throw DisplayConnectionError(DisplayConnectionErrorCase::failed, kwinGone);
  // Switching off the last online display is refused before KWin is asked, as it would leave no
  // picture to switch it back on from. A display that is already off passes this check.
  if (!enabled && output->enabled && now->list.online.size() == 1)
    throw DisplayConnectionError(DisplayConnectionErrorCase::failed, kwinUnsupported);
  const auto change = kwin::enableChange(now->outputs, output->global, enabled, repository_.outputs().managementVersion());
  if (const auto refusal = repository_.applyConfiguration(
          change, "Display " + std::to_string(display) + (enabled ? " on" : " off")))
    throw DisplayConnectionError(DisplayConnectionErrorCase::failed, *refusal);
}

DisplayID KWinDisplayControl::mainDisplay() const {
  const auto now = repository_.snapshot();
  const auto* main = now->list.main();
  // Display id 0 means that there is no main display.
  return main ? *now->id(*main) : DisplayID(0);
}

bool KWinDisplayControl::supportsHDR(DisplayID display) const {
  const auto now = repository_.snapshot();
  const auto* output = now->list.output(display);
  return output && kwin::hdrSwitchable(*output, repository_.outputs().managementVersion());
}

bool KWinDisplayControl::isHDREnabled(DisplayID display) const {
  const auto now = repository_.snapshot();
  const auto* output = now->list.output(display);
  return output && kwin::hdrOn(*output);
}

void KWinDisplayControl::setHDR(bool enabled, DisplayID display) {
  const auto now = repository_.snapshot();
  const auto* output = now->list.output(display);
  const auto change = output ? kwin::hdrChange(*output, enabled, repository_.outputs().managementVersion()) : std::nullopt;
  // No change means an offline display or one whose HDR can't be switched; nothing has been sent
  // by then.
  if (!change) throw DisplayConnectionError(DisplayConnectionErrorCase::unsupported);
  if (const auto refusal = repository_.applyConfiguration(
          *change, "Display " + std::to_string(display) + " HDR " + (enabled ? "on" : "off")))
    throw DisplayConnectionError(DisplayConnectionErrorCase::failed, *refusal);
}

// ---- RGB range and overscan ----------------------------------------------------------------

DisplayColorMode KWinSignalFormat::rgbMode(kwin::RgbRange range) { return kwin::rgbMode(range); }

std::vector<DisplayColorMode> KWinSignalFormat::colorModes(DisplayID display) const {
  const auto now = repository_.snapshot();
  const auto* output = now->list.output(display);
  return output ? kwin::colorModesOf(*output) : std::vector<DisplayColorMode>{};
}

std::optional<DisplayColorMode> KWinSignalFormat::currentColorMode(DisplayID display) const {
  const auto now = repository_.snapshot();
  const auto* output = now->list.output(display);
  return output ? kwin::colorModeOf(*output) : std::nullopt;
}

void KWinSignalFormat::setColorMode(const DisplayColorMode& mode, DisplayID display) {
  const auto now = repository_.snapshot();
  const auto* output = now->list.output(display);
  // Read from the snapshot before the change, since afterwards the device would report the new
  // range and the fact that it was automatic would be lost.
  const bool automatic = output && output->rgbRange == std::uint32_t(kwin::RgbRange::automatic);
  const auto change = output ? kwin::colorModeChange(*output, mode, wasAutomatic_.contains(output->global))
                             : std::nullopt;
  if (!change) throw SignalFormatError(SignalFormatErrorCase::unsupported);
  if (const auto refusal = repository_.applyConfiguration(
          *change, "Display " + std::to_string(display) + (mode.isFullRange() ? " full" : " limited") + " RGB range"))
    throw SignalFormatError(SignalFormatErrorCase::failed, *refusal);
  // Recorded only after KWin accepted, so a refusal leaves the memory as it was. Going from
  // automatic to limited stores the device; a later change to full is then built with that
  // knowledge, and when it sends automatic the entry is erased below. An empty change touches
  // nothing.
  if (automatic && !change->empty()) wasAutomatic_.insert(output->global);
  // Looks at the first entry alone, so colorModeChange must put the RGB range there.
  if (!change->empty() && change->front().value == std::int64_t(kwin::RgbRange::automatic))
    wasAutomatic_.erase(output->global);
}

std::optional<Underscan> KWinSignalFormat::underscan(DisplayID display) const {
  const auto now = repository_.snapshot();
  const auto* output = now->list.output(display);
  return output ? kwin::underscanOf(*output) : std::nullopt;
}

void KWinSignalFormat::setUnderscan(double value, DisplayID display) {
  const auto now = repository_.snapshot();
  const auto* output = now->list.output(display);
  // A display without underscan is unsupported, while a value that underscanChange turns down
  // further on is a failure with a status, so callers can tell the two apart.
  if (!output || !kwin::underscanOf(*output)) throw SignalFormatError(SignalFormatErrorCase::unsupported);
  const auto change = kwin::underscanChange(*output, value);
  if (!change) throw SignalFormatError(SignalFormatErrorCase::failed, kwinUnsupported);
  if (const auto refusal = repository_.applyConfiguration(
          *change, "Display " + std::to_string(display) + " overscan " + std::to_string(std::lround(value)) + " %"))
    throw SignalFormatError(SignalFormatErrorCase::failed, *refusal);
}

// ---- The world -----------------------------------------------------------------------------

std::optional<KWinDisplays> KWinDisplays::open(const std::string& socket, Clock& clock, std::string* why) {
  auto connection = WaylandConnection::open(socket);
  if (!connection->isUsable()) {
    if (why) *why = connection->whyUnusable();
    return std::nullopt;
  }
  // Asked only once the connection is known to be usable; KWinOutputs is created after both checks
  // have passed.
  if (!KWinOutputs::offeredBy(*connection)) {
    if (why) *why = "the Wayland compositor offers no KDE output management";
    return std::nullopt;
  }
  // Built in order of dependence: each object keeps a reference to an earlier one. They live on
  // the heap, so moving the struct out to the caller leaves those references valid. On destruction
  // the members go in reverse order of declaration, which lets the repository's destructor still
  // reach the outputs to clear its callback. The clock is only referenced and must outlive the
  // world.
  KWinDisplays world;
  world.connection = connection;
  world.outputs = std::make_unique<KWinOutputs>(connection);
  world.repository = std::make_unique<KWinDisplayRepository>(*world.outputs, clock);
  world.arrangement = std::make_unique<KWinArrangementService>(*world.repository);
  world.rotation = std::make_unique<KWinRotationService>(*world.repository);
  world.control = std::make_unique<KWinDisplayControl>(*world.repository);
  world.signalFormat = std::make_unique<KWinSignalFormat>(*world.repository);
  return world;
}

std::string KWinDisplays::description() const {
  // A world without outputs, such as a default-constructed one, counts as 0 and reads "0 outputs";
  // only exactly 1 takes the singular.
  const auto count = outputs ? outputs->outputs().size() : 0;
  return "KDE Wayland, " + std::to_string(count) + (count == 1 ? " output" : " outputs");
}

}  // namespace tarnivox

/*
 * Keeps a cached reading of the X screen and answers questions about displays from it. read() asks
 * the server and stores an immutable Screen, while snapshot() takes in waiting notices and calls
 * read() when the cache is out of date. Notices pass through noticed(), which marks the cache
 * stale and sets a timer, to settled(), which refreshes it and wakes the streams handed out by
 * changes(). apply() starts from a fresh reading and changes one CRTC in a copy of the whole
 * layout. Without a reading, lists come back empty and apply() reports modeNotFound.
 */
#include "Linux/RandR/RandRDisplayRepository.hpp"

#include <algorithm>

#include "Entities/Display/DisplayModeError.hpp"
#include "Linux/RandR/RandRChange.hpp"
#include "Linux/RandR/RandRConnection.hpp"

namespace tarnivox {

// The RandR mode id travels as the mode's id, and apply() casts it back to find the mode to set.
DisplayMode displayModeOf(const RandRMode& mode) {
  return {
      static_cast<std::int32_t>(mode.id), mode.width, mode.height, mode.width, mode.height, mode.refreshRate(), true};
}

RandRDisplayRepository::Identity RandRDisplayRepository::identity(const RandROutput& output) {
  return outputIdentityOf(output.name, output.edid);
}

bool RandRDisplayRepository::isBuiltInOutput(std::string_view name) { return isBuiltInPanel(name); }

const RandROutput* RandRDisplayRepository::Screen::output(DisplayID display) const {
  for (const auto& [output, id] : ids)
    if (id == display) return state.output(output);
  return nullptr;
}

// Null covers three cases: an unknown display, an output without a CRTC (id 0), and a CRTC that is
// not on.
const RandRCrtc* RandRDisplayRepository::Screen::crtc(DisplayID display) const {
  const auto* found = output(display);
  if (!found || !found->crtc) return nullptr;
  const auto* shown = state.crtc(found->crtc);
  return shown && shown->isOn() ? shown : nullptr;
}

std::optional<DisplayID> RandRDisplayRepository::Screen::id(std::uint32_t output) const {
  const auto found = ids.find(output);
  if (found == ids.end()) return std::nullopt;
  return found->second;
}

std::optional<DisplayID> RandRDisplayRepository::Screen::mainDisplay() const {
  if (online.empty()) return std::nullopt;
  // A primary output counts only while it is online; one that is off or unplugged falls through to
  // the display at the origin.
  if (std::find(online.begin(), online.end(), state.primary) != online.end()) return id(state.primary);
  for (const auto output : online) {
    const auto* shown = state.crtc(state.output(output)->crtc);
    if (shown && shown->x == 0 && shown->y == 0) return id(output);
  }
  return id(online.front());
}

RandRDisplayRepository::RandRDisplayRepository(RandRConnection& connection, bool configurable, Clock& clock)
    : connection_(connection), configurable_(configurable), clock_(clock) {
  // Output property notices other than EDID are dropped here, so they neither make the reading
  // stale nor wake a consumer.
  listening_ = connection_.listen([this](RandRNotice notice, std::uint32_t atom) {
    if (notice == RandRNotice::outputProperty && atom != connection_.atom("EDID")) return;
    noticed();
  });
}

void RandRDisplayRepository::noticed() {
  stale_ = true;
  // The notices of Tarnivox's own change come queued together before its answer: that change is
  // done, and told on the next turn of the event loop.
  const bool own = connection_.configurationChanges() != changesTold_;
  const auto now = clock_.monotonicNow();
  if (!burstBegan_) burstBegan_ = now;
  // The wait is cut so that the burst ends longestBurst after its first notice: 900 ms into a
  // burst 100 ms are left, so the timer gets 100 ms instead of 250. The clamp to zero covers a
  // notice that comes after that limit.
  const auto left = std::max(Duration::zero(), *burstBegan_ + longestBurst - now);
  settling_ = clock_.schedule(own ? Duration::zero() : std::min(settleTime, left), [this] { settled(); });
}

void RandRDisplayRepository::settled() {
  // The burst is closed before the reading, so a notice taken in during snapshot() opens a new
  // burst with its own timer instead of being wiped afterwards.
  settling_.reset();
  burstBegan_.reset();
  changesTold_ = connection_.configurationChanges();
  (void)snapshot();
  sendChange();
}

void RandRDisplayRepository::announceChange() {
  stale_ = true;
  sendChange();
}

void RandRDisplayRepository::sendChange() {
  // A consumer that wakes may ask for another stream.
  std::erase_if(senders_, [](const auto& sender) { return !sender.isConnected(); });
  // The loop runs over a copy because changes() appends to senders_, and a reallocation would
  // invalidate the iterators.
  const auto senders = senders_;
  for (const auto& sender : senders) sender.send({});
}

RandRDisplayRepository::~RandRDisplayRepository() = default;

DisplayID RandRDisplayRepository::idFor(const RandROutput& output) const { return ids_.idFor(output.name, output.edid); }

std::optional<RandRDisplayRepository::Screen> RandRDisplayRepository::read() const {
  ++readings_;
  // Notices the reading queues are taken in after it, and make it out of date again: a notice of
  // a change the reading may have missed is never lost.
  stale_ = false;
  // The count is taken before the server is asked, so a configuration change made during the
  // reading leaves the two counts different and snapshot() reads again.
  changesRead_ = connection_.configurationChanges();
  auto state = RandRState::read(connection_);
  if (!state) {
    // A failed reading drops the old one and stays stale, so the next question tries the server
    // again.
    snapshot_.reset();
    stale_ = true;
    return std::nullopt;
  }
  Screen screen{std::move(*state), {}, {}};
  // A connected output that is off gets an id but no place in `online`: output() still finds it,
  // while crtc() gives null.
  for (const auto& output : screen.state.outputs) {
    if (!output.isConnected()) continue;
    screen.ids.emplace(output.id, idFor(output));
    const auto* shown = output.crtc ? screen.state.crtc(output.crtc) : nullptr;
    if (shown && shown->isOn()) screen.online.push_back(output.id);
  }
  snapshot_ = std::make_shared<const Screen>(screen);
  return screen;
}

std::shared_ptr<const RandRDisplayRepository::Screen> RandRDisplayRepository::snapshot() const {
  // Notices are taken in first because they are what sets stale_; testing the flag earlier could
  // return an outdated reading.
  connection_.takeIn();
  if (!connection_.isAlive()) {
    snapshot_.reset();
    return nullptr;
  }
  if (stale_ || !snapshot_ || changesRead_ != connection_.configurationChanges()) (void)read();
  return snapshot_;
}

// The output must be a connected one of this same reading, since its id is dereferenced unchecked.
Display RandRDisplayRepository::displayOf(const Screen& screen, const RandROutput& output) const {
  const auto who = identity(output);
  const bool builtIn = isBuiltInOutput(output.name);
  const std::string systemName = systemNameOf(who, output.name, builtIn);
  const auto custom = customName ? customName(hardwareKeyOf(who)) : std::nullopt;
  // Stays empty when the CRTC or its mode is not in the reading.
  std::optional<DisplayMode> current;
  if (const auto* shown = screen.state.crtc(output.crtc))
    if (const auto* mode = screen.state.mode(shown->mode)) current = displayModeOf(*mode);
  return Display(*screen.id(output.id), custom.value_or(systemName), builtIn, current, !custom && !who.name, systemName,
                 /*isSidecar=*/false, /*isAsleep=*/false);
}

std::vector<Display> RandRDisplayRepository::displays() const {
  const auto screen = snapshot();
  return screen ? displays(*screen) : std::vector<Display>{};
}

std::vector<Display> RandRDisplayRepository::displays(const Screen& screen) const {
  std::vector<Display> out;
  out.reserve(screen.online.size());
  for (const auto output : screen.online) out.push_back(displayOf(screen, *screen.state.output(output)));
  return out;
}

std::vector<DisplayMode> RandRDisplayRepository::modes(DisplayID display) const {
  const auto screen = snapshot();
  const auto* shown = screen ? screen->crtc(display) : nullptr;
  if (!shown) return {};
  std::vector<DisplayMode> out;
  if (!configurable_) {
    // Only what it shows: XWayland's modes cannot be switched to.
    if (const auto* mode = screen->state.mode(shown->mode)) out.push_back(displayModeOf(*mode));
    return out;
  }
  // output() cannot be null here, because crtc() found the display through it. Mode ids the
  // reading does not know are skipped.
  for (const auto id : screen->output(display)->modes)
    if (const auto* mode = screen->state.mode(id)) out.push_back(displayModeOf(*mode));
  return out;
}

std::optional<PixelSize> RandRDisplayRepository::panelPixelsOf(const RandRState& state, const RandROutput& output) {
  if (output.preferredCount == 0 || output.modes.empty()) return std::nullopt;
  // RandR lists an output's preferred modes first, so with a preferredCount above zero the front
  // one is preferred.
  const auto* preferred = state.mode(output.modes.front());
  if (!preferred || preferred->width == 0 || preferred->height == 0) return std::nullopt;
  return PixelSize{preferred->width, preferred->height};
}

std::optional<PixelSize> RandRDisplayRepository::panelPixels(DisplayID display) const {
  const auto screen = snapshot();
  const auto* output = screen ? screen->output(display) : nullptr;
  return output ? panelPixelsOf(screen->state, *output) : std::nullopt;
}

std::string RandRDisplayRepository::hardwareKey(DisplayID display) const {
  const auto screen = snapshot();
  const auto* output = screen ? screen->output(display) : nullptr;
  // An unknown display gets the key of an empty identity, so all unknown displays share one key.
  return hardwareKeyOf(output ? identity(*output) : Identity{});
}

std::uint32_t RandRDisplayRepository::crtcOf(DisplayID display) const {
  const auto screen = snapshot();
  const auto* shown = screen ? screen->crtc(display) : nullptr;
  return shown ? shown->id : 0;
}

void RandRDisplayRepository::apply(const DisplayMode& mode, DisplayID display) {
  const auto screen = read();
  const auto* shown = screen ? screen->crtc(display) : nullptr;
  const auto* output = screen ? screen->output(display) : nullptr;
  const auto wanted = static_cast<std::uint32_t>(mode.id);
  // Ids of zero or below are refused because the cast would turn -1 into 4294967295. This test
  // comes before the configurable one, so a mode that is not offered gives modeNotFound on
  // XWayland too.
  if (!shown || !output || mode.id <= 0 || !output->offers(wanted))
    throw DisplayModeError(DisplayModeErrorCase::modeNotFound);
  if (!configurable_) throw DisplayModeError(DisplayModeErrorCase::failed, RandRStatus::unsupported);
  if (shown->mode == wanted) return;
  auto layout = RandRLayout::of(screen->state);
  // Position, rotation and the CRTC's full output list are kept, so outputs sharing this CRTC
  // switch mode together.
  layout.crtcs[shown->id] =
      RandRLayout::setting(screen->state, wanted, shown->x, shown->y, shown->rotation, shown->outputs);
  if (const auto refusal = applyChange(connection_, screen->state, layout))
    throw DisplayModeError(DisplayModeErrorCase::failed, *refusal);
}

EventStream<std::monostate> RandRDisplayRepository::changes() {
  auto [stream, sender] = EventStream<std::monostate>::make(Buffering::newestOnly);
  senders_.push_back(std::move(sender));
  // The move is needed: a structured binding is not moved implicitly on return.
  return std::move(stream);
}

}  // namespace tarnivox

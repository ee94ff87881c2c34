/*
 * Presents Mutter's monitors as displays with numeric ids and lists of modes, and turns a chosen
 * mode back into a configuration change. Queries go through snapshot(), which works out ids and
 * identities once per reading and keeps them until the state is replaced. MonitorsChanged signals
 * are gathered by a timer into one awaited reading, after which the streams from changes() are
 * told; a change made through config_ is told without another reading. apply() looks the mode up
 * in the snapshot but has the change built from the fresh state that config_ reads.
 */
#include "Linux/Mutter/MutterDisplayRepository.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Entities/Common/Logger.hpp"
#include "Entities/Display/DisplayModeError.hpp"

namespace tarnivox {

namespace {

const Logger& listLog() {
  static const Logger logger{"Mutter"};
  return logger;
}

// Each mode owns 64 consecutive ids: slots 0 to 62 for its listed scales, and slot 63 for a
// current scale that is not among them.
constexpr std::int32_t scalesPerMode = 64;

// The scales a mode is listed at: Mutter's, or 1 alone where it names none.
std::vector<double> scalesOf(const MutterMode& mode) {
  // Never empty, so that each mode has at least one id.
  return mode.supportedScales.empty() ? std::vector<double>{1.0} : mode.supportedScales;
}

}  // namespace

// Mode 2 at scale index 3 gives 2 * 64 + 3 + 1 = 132, and modeAndScale(132) gets 131 / 64 = 2 and
// 131 % 64 = 3 back. The added 1 keeps 0 from being a valid id.
std::int32_t MutterDisplayRepository::modeID(std::size_t modeIndex, std::size_t scaleIndex) {
  return std::int32_t(modeIndex) * scalesPerMode + std::int32_t(scaleIndex) + 1;
}

std::pair<std::size_t, std::size_t> MutterDisplayRepository::modeAndScale(std::int32_t id) {
  // Indexes that lie beyond any list, so apply() answers such an id with modeNotFound.
  if (id <= 0) return {SIZE_MAX, SIZE_MAX};
  return {std::size_t((id - 1) / scalesPerMode), std::size_t((id - 1) % scalesPerMode)};
}

DisplayMode MutterDisplayRepository::displayModeOf(const MutterMode& mode, double scale, std::int32_t id) {
  // The size in points is the pixel size divided by the scale and rounded: 2560 pixels at 1.5
  // become 1707. A scale of zero or less counts as 1.
  const auto points = [scale](int pixels) { return std::int64_t(std::lround(pixels / (scale > 0 ? scale : 1))); };
  return {id, points(mode.width), points(mode.height), mode.width, mode.height, mode.refreshRate, true};
}

std::optional<std::string> MutterDisplayRepository::Screen::connectorOf(DisplayID display) const {
  for (const auto& [connector, id] : ids)
    if (id == display) return connector;
  return std::nullopt;
}

std::optional<DisplayID> MutterDisplayRepository::Screen::id(const std::string& connector) const {
  const auto found = ids.find(connector);
  if (found == ids.end()) return std::nullopt;
  return found->second;
}

// The primary logical monitor decides, else the first one listed. Where several monitors share a
// logical monitor, its first connector stands for them.
std::optional<DisplayID> MutterDisplayRepository::Screen::mainDisplay() const {
  if (!state) return std::nullopt;
  for (const auto& logical : state->logicalMonitors)
    if (logical.primary && !logical.connectors.empty()) return id(logical.connectors.front());
  if (!state->logicalMonitors.empty() && !state->logicalMonitors.front().connectors.empty())
    return id(state->logicalMonitors.front().connectors.front());
  return std::nullopt;
}

// Nothing for a monitor that is in no logical monitor or has no current mode.
std::optional<Rect> MutterDisplayRepository::Screen::frame(const std::string& connector) const {
  const auto* logical = state ? state->logicalOf(connector) : nullptr;
  const auto* monitor = logical ? state->monitor(connector) : nullptr;
  const auto* mode = monitor ? monitor->current() : nullptr;
  if (!mode) return std::nullopt;
  // The scale shrinks the frame only in the logical layout mode. A 3840×2160 mode at scale 2 is
  // then 1920×1080, and 1080×1920 after transform 1; in another layout mode it stays 3840×2160
  // before turning.
  const double scale =
      state->layoutMode == MutterState::LayoutMode::logical && logical->scale > 0 ? logical->scale : 1.0;
  double width = std::round(mode->width / scale);
  double height = std::round(mode->height / scale);
  // Transforms 1 and 3 (and their flipped forms 5 and 7) stand the picture on its side.
  if (logical->transform % 2 == 1) std::swap(width, height);
  return Rect(logical->x, logical->y, width, height);
}

// Takes both hooks of the config, which hold one function each: a second repository on the same
// config would displace this one. The config must outlive the repository, whose destructor clears
// them.
MutterDisplayRepository::MutterDisplayRepository(MutterDisplayConfig& config, EDIDs edids, Clock& clock)
    : config_(config), edids_(std::move(edids)), clock_(clock) {
  config_.onMonitorsChanged = [this] { noticed(); };
  // A change of ours is done once Mutter took it, and read already: told on the next turn, as the
  // answer to the one who asked for it goes out first.
  config_.onApplied = [this] { ownChange_ = clock_.schedule(Duration::zero(), [this] { sendChange(); }); };
}

MutterDisplayRepository::~MutterDisplayRepository() {
  *alive_ = false;
  config_.onMonitorsChanged = nullptr;
  config_.onApplied = nullptr;
}

// Each signal starts the wait of settleTime anew, but the wait is cut to what remains of
// longestBurst since the first signal, so a steady stream of signals cannot put the reading off
// for ever. Past that bound `left` is zero and the reading is due at once.
void MutterDisplayRepository::noticed() {
  const auto now = clock_.monotonicNow();
  if (!burstBegan_) burstBegan_ = now;
  const auto left = std::max(Duration::zero(), *burstBegan_ + longestBurst - now);
  settling_ = clock_.schedule(std::min(settleTime, left), [this] { settled(); });
}

void MutterDisplayRepository::settled() {
  settling_.reset();
  // Without this the next signal would be measured from the old burst and get no time to settle.
  burstBegan_.reset();
  // The config guards the answer only against its own end; the repository may go first, so it
  // brings a flag of its own.
  config_.readLater([this, alive = alive_] {
    if (*alive) sendChange();
  });
}

// The same reading and notice as after a burst, without the wait.
void MutterDisplayRepository::announceChange() {
  config_.readLater([this, alive = alive_] {
    if (*alive) sendChange();
  });
}

void MutterDisplayRepository::sendChange() {
  // A sender whose stream is gone is only dropped here, at the next notice.
  std::erase_if(senders_, [](const auto& sender) { return !sender.isConnected(); });
  // Sends from a copy, so that a receiver calling changes() while it is being told cannot
  // invalidate the loop by growing senders_.
  const auto senders = senders_;
  for (const auto& sender : senders) sender.send({});
}

EventStream<std::monostate> MutterDisplayRepository::changes() {
  // The event carries no data, so one pending notice is enough for a receiver that lags behind.
  auto [stream, sender] = EventStream<std::monostate>::make(Buffering::newestOnly);
  senders_.push_back(std::move(sender));
  // A structured binding is not moved implicitly on return, hence the explicit std::move.
  return std::move(stream);
}

std::shared_ptr<const MutterDisplayRepository::Screen> MutterDisplayRepository::snapshot() const {
  const auto state = config_.state();
  if (!state) return nullptr;
  // Comparing pointers is enough: each successful reading makes a new object, and the Screen holds
  // on to its state, so the address cannot be reused meanwhile. EDIDs and ids therefore stay fixed
  // between readings.
  if (screen_ && screen_->state == state) return screen_;
  auto screen = std::make_shared<Screen>();
  screen->state = state;
  const auto edids = edids_ ? edids_() : std::map<std::string, Bytes>{};
  for (const auto& monitor : state->monitors) {
    const auto edid = edids.find(monitor.connector);
    if (edid != edids.end() && !edid->second.empty()) {
      screen->edids[monitor.connector] = edid->second;
      screen->identities[monitor.connector] = outputIdentityOf(monitor.connector, edid->second);
      screen->ids[monitor.connector] = ids_.idFor(monitor.connector, edid->second);
    } else {
      // Without EDID bytes the identity comes from what Mutter itself reports of the monitor.
      screen->identities[monitor.connector] = outputIdentityOf(monitor.connector, monitor.vendor, monitor.product,
                                                               monitor.serial, monitor.displayName);
      const auto* mode = monitor.current();
      // Asked only when the hook is set and the monitor has a current mode; with no answer the id
      // comes from ids_ with an empty EDID.
      const auto screenID = virtualScreenOf && mode ? virtualScreenOf(monitor.connector, monitor.product,
                                                                      std::uint32_t(mode->width),
                                                                      std::uint32_t(mode->height), mode->refreshRate)
                                                    : std::nullopt;
      screen->ids[monitor.connector] = screenID ? *screenID : ids_.idFor(monitor.connector, {});
    }
  }
  screen_ = std::move(screen);
  return screen_;
}

// `monitor` must belong to screen.state: snapshot() enters an identity and an id for each of that
// state's monitors, and both are taken here without a check.
Display MutterDisplayRepository::displayOf(const Screen& screen, const MutterMonitor& monitor) const {
  const auto& who = screen.identities.at(monitor.connector);
  const std::string systemName = systemNameOf(who, monitor.connector, monitor.isBuiltIn);
  const auto custom = customName ? customName(hardwareKeyOf(who)) : std::nullopt;
  std::optional<DisplayMode> current;
  const auto* logical = screen.state->logicalOf(monitor.connector);
  if (const auto* mode = monitor.current(); mode && logical) {
    const auto scales = scalesOf(*mode);
    // Scales are doubles, so they are matched within a tolerance instead of by equality.
    const auto at = std::find_if(scales.begin(), scales.end(), [&](double s) { return std::abs(s - logical->scale) < 1e-6; });
    // The mode's index is its distance from the start of monitor.modes, so current() has to point
    // into that vector. An unlisted scale takes slot 63: for mode 0 that is id 64.
    current = displayModeOf(*mode, logical->scale,
                            modeID(std::size_t(mode - monitor.modes.data()),
                                   at == scales.end() ? scalesPerMode - 1 : std::size_t(at - scales.begin())));
  }
  return Display(*screen.id(monitor.connector), custom.value_or(systemName), monitor.isBuiltIn, current,
                 !custom && !who.name, systemName, /*isSidecar=*/false, /*isAsleep=*/false);
}

// Monitors that are connected but in no logical monitor are left out.
std::vector<Display> MutterDisplayRepository::displays(const Screen& screen) const {
  std::vector<Display> out;
  for (const auto& monitor : screen.state->monitors)
    if (screen.state->logicalOf(monitor.connector)) out.push_back(displayOf(screen, monitor));
  return out;
}

std::vector<Display> MutterDisplayRepository::displays() const {
  const auto screen = snapshot();
  return screen ? displays(*screen) : std::vector<Display>{};
}

std::vector<DisplayMode> MutterDisplayRepository::modes(DisplayID display) const {
  const auto screen = snapshot();
  const auto connector = screen ? screen->connectorOf(display) : std::nullopt;
  const auto* monitor = connector ? screen->state->monitor(*connector) : nullptr;
  // An unknown display and one that is switched off both have no modes.
  if (!monitor || !screen->state->logicalOf(*connector)) return {};
  std::vector<DisplayMode> out;
  if (!isConfigurable()) {
    // Only what it shows: nothing can be switched to now.
    const auto listed = displayOf(*screen, *monitor).currentMode();
    if (listed) out.push_back(*listed);
    return out;
  }
  for (std::size_t index = 0; index < monitor->modes.size(); ++index) {
    const auto& mode = monitor->modes[index];
    const auto scales = scalesOf(mode);
    // Stops before slot 63, which displayOf uses for a scale outside the list.
    for (std::size_t scale = 0; scale < scales.size() && scale < std::size_t(scalesPerMode - 1); ++scale)
      out.push_back(displayModeOf(mode, scales[scale], modeID(index, scale)));
  }
  return out;
}

std::optional<PixelSize> MutterDisplayRepository::panelPixels(DisplayID display) const {
  const auto screen = snapshot();
  const auto connector = screen ? screen->connectorOf(display) : std::nullopt;
  const auto* monitor = connector ? screen->state->monitor(*connector) : nullptr;
  const auto* preferred = monitor ? monitor->preferred() : nullptr;
  // What preferred() returns counts only if some mode really carries the flag; otherwise the
  // panel's size is unknown.
  if (!preferred || !std::any_of(monitor->modes.begin(), monitor->modes.end(), [](const auto& m) { return m.isPreferred; }))
    return std::nullopt;
  return PixelSize{preferred->width, preferred->height};
}

std::string MutterDisplayRepository::hardwareKey(DisplayID display) const {
  const auto screen = snapshot();
  const auto connector = screen ? screen->connectorOf(display) : std::nullopt;
  // An unknown display gets the key of an empty identity, not an error.
  return hardwareKeyOf(connector ? screen->identities.at(*connector) : OutputIdentity{});
}

// mode.id holds positions in the current snapshot's lists; both are checked against them before
// Mutter is asked for anything.
void MutterDisplayRepository::apply(const DisplayMode& mode, DisplayID display) {
  const auto screen = snapshot();
  const auto connector = screen ? screen->connectorOf(display) : std::nullopt;
  const auto* monitor = connector ? screen->state->monitor(*connector) : nullptr;
  const auto [modeIndex, scaleIndex] = modeAndScale(mode.id);
  if (!monitor || modeIndex >= monitor->modes.size()) throw DisplayModeError(DisplayModeErrorCase::modeNotFound);
  const auto& wanted = monitor->modes[modeIndex];
  const auto scales = scalesOf(wanted);
  if (scaleIndex >= scales.size()) throw DisplayModeError(DisplayModeErrorCase::modeNotFound);
  // Name and scale are kept instead of the indexes, which may mean something else in the state the
  // change is built from.
  const std::string modeId = wanted.id;
  const double scale = scales[scaleIndex];
  // The lambda may run twice. It can capture locals by reference because config_.apply() calls it
  // only before returning.
  const auto refusal = config_.apply(
      [&](const MutterState& state) {
        // The same mode by its name in a fresh state, which may list the modes anew.
        const auto* fresh = state.monitor(*connector);
        // A mode that has vanished since the snapshot ends as MutterStatus::notBuilt, with nothing
        // sent to Mutter.
        if (!fresh || !fresh->mode(modeId)) return MutterChange::refused(*connector + " offers no mode " + modeId);
        return withMode(state, *connector, modeId, scale);
      },
      MutterDisplayConfig::Method::persistent);
  // The refusal's status travels in the error, while its reason goes only to the log.
  if (refusal) {
    listLog().error("Display {} not switched to {} at scale {}: {}", display, modeId, scale, refusal->reason);
    throw DisplayModeError(DisplayModeErrorCase::failed, refusal->status);
  }
  // By now the state has been read again and onApplied has scheduled the notice to the streams.
  listLog().notice("Display {} switched to {} at scale {}", display, modeId, scale);
}

}  // namespace tarnivox

/*
 * Keeps one compositor-made monitor going for each virtual screen. create and updateModes run
 * makeScreen and begin; the subclass's open then leads to streamAdded, whose consumer reports the
 * agreed size or a failure. That news arises on the PipeWire thread and is queued to the main
 * thread, where live_ and the screens are changed without a lock. Whether by destroy, fail,
 * replacement or endAll, a screen goes through end, which acts once. Work still queued holds weak
 * references and does nothing once its screen or this object is gone.
 */
#include "Linux/PipeWire/PipeWireVirtualScreens.hpp"

#include <QCoreApplication>
#include <QMetaObject>

#include "Linux/PipeWire/PipeWireLibrary.hpp"
#include "Linux/PipeWire/PipeWireStreamConsumer.hpp"

namespace tarnivox {

namespace {

// The PipeWire thread's news, handed to the main thread.
void onMainThread(std::function<void()> work) {
  // Queued even if the caller is already on the main thread, so work does not run inside the
  // caller; without an application it is dropped.
  if (QCoreApplication* application = QCoreApplication::instance())
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

}  // namespace

PipeWireVirtualScreens::Screen::Screen(VirtualScreenConfig made, DisplayID id) : config(std::move(made)), display(id) {}

// Defined here because the header only declares PipeWireStreamConsumer, and deleting one through
// unique_ptr needs the full type.
PipeWireVirtualScreens::Screen::~Screen() = default;

PipeWireVirtualScreens::PipeWireVirtualScreens(PipeWireRemote pipeWire, PipeWireLibraryAccess library,
                                               std::string compositor, std::string idPrefix)
    : remote_(std::move(pipeWire)),
      library_(std::move(library)),
      compositor_(std::move(compositor)),
      idPrefix_(std::move(idPrefix)) {}

PipeWireVirtualScreens::~PipeWireVirtualScreens() { *alive_ = false; }

void PipeWireVirtualScreens::endAll() {
  *alive_ = false;
  for (auto& [id, screen] : live_) end(*screen);
  live_.clear();
}

DisplayID PipeWireVirtualScreens::screenDisplayID(const Uuid& configID) const {
  return VirtualScreenConfig::stableSerial(idPrefix_ + configID.string());
}

DisplayID PipeWireVirtualScreens::create(const VirtualScreenConfig& config) {
  if (!isSupported()) throw VirtualDisplayError(VirtualDisplayErrorCase::unsupported);
  if (config.productID() != VirtualScreenConfig::screenProductID) {
    log_.error("{} makes the user's virtual screens only, not HiDPI backings or studio tiles (product {})", compositor_,
               config.productID());
    throw VirtualDisplayError(VirtualDisplayErrorCase::unsupported);
  }
  // Asking again for a live screen returns its id and makes no second monitor.
  if (const auto known = live_.find(config.id()); known != live_.end()) return known->second->display;
  std::string whyNot;
  if (!pipeWire(whyNot)) {
    lastFailure_ = "no PipeWire for the virtual monitor: " + whyNot;
    log_.error("Cannot make a virtual screen of {}×{}: {}", config.width(), config.height(), lastFailure_);
    throw VirtualDisplayError(VirtualDisplayErrorCase::creationFailed);
  }
  auto screen = makeScreen(config, screenDisplayID(config.id()));
  // Listed before begin: should open fail at once, fail finds the entry and removes it. Listed
  // afterwards, an ended screen would stay in live_.
  live_.insert_or_assign(config.id(), screen);
  begin(screen);
  return screen->display;
}

void PipeWireVirtualScreens::destroy(const Uuid& configID) {
  const auto found = live_.find(configID);
  if (found == live_.end()) return;
  end(*found->second);
  const DisplayID display = found->second->display;
  live_.erase(found);
  forget(configID);
  log_.notice("Destroyed virtual display {}", display);
}

bool PipeWireVirtualScreens::keepsMonitor(const VirtualScreenConfig& before, const VirtualScreenConfig& after) const {
  // Only the size and the front rate count. From 1920×1080 at 60 Hz, adding a second rate behind
  // the 60 keeps the monitor, while a front rate of 144 replaces it.
  return before.width() == after.width() && before.height() == after.height() &&
         before.rates().front() == after.rates().front();
}

void PipeWireVirtualScreens::updateModes(const VirtualScreenConfig& config) {
  const auto found = live_.find(config.id());
  if (found == live_.end()) throw VirtualDisplayError(VirtualDisplayErrorCase::creationFailed);
  const Screen& old = *found->second;
  log_.notice("Updated modes of virtual display {}: {} modes", old.display, config.modes().size());
  if (keepsMonitor(old.config, config)) {
    found->second->config = config;
    return;
  }
  // The compositor's virtual monitor keeps the mode it was made with: a new one takes its place.
  auto screen = makeScreen(config, old.display);
  end(*found->second);
  // forget goes by the configuration's id, which old and new screen share, so it must come before
  // begin: later it would drop what open has just matched to the new one.
  forget(config.id());
  found->second = screen;
  begin(screen);
}

bool PipeWireVirtualScreens::isVirtual(DisplayID display) const {
  for (const auto& [id, screen] : live_)
    if (screen->display == display) return true;
  return false;
}

void PipeWireVirtualScreens::mirror(DisplayID, std::optional<DisplayID>) {
  throw VirtualDisplayError(VirtualDisplayErrorCase::configurationFailed);
}

std::optional<PipeWireVirtualScreens::Shown> PipeWireVirtualScreens::shown(const Uuid& configID) const {
  const auto found = live_.find(configID);
  return found == live_.end() ? std::nullopt : found->second->shown;
}

std::shared_ptr<PipeWireConnection> PipeWireVirtualScreens::pipeWire(std::string& whyNot) {
  if (connection_ && !*connectionLost_) return connection_;
  const PipeWireLibrary& library = library_();
  if (!library) {
    whyNot = library.error();
    return nullptr;
  }
  auto socket = remote_.open();
  if (auto* reason = std::get_if<std::string>(&socket)) {
    whyNot = *reason;
    return nullptr;
  }
  // Each connection has a flag of its own. Replacing it expires the weak pointer in the earlier
  // connection's callback, so late news of that one cannot fail screens on its successor.
  connectionLost_ = std::make_shared<bool>(false);
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<bool> lost = connectionLost_;
  auto onFailure = [this, alive, lost](const std::string& reason) {
    onMainThread([this, alive, lost, reason] {
      const auto flag = lost.lock();
      const auto living = alive.lock();
      if (!living || !*living || !flag) return;
      *flag = true;
      // Iterates over a copy, as fail erases from live_ and onDisplayFailed may change it further.
      for (auto& [id, screen] : std::map(live_)) fail(screen, reason);
    });
  };
  connection_ = std::make_shared<PipeWireConnection>(std::move(std::get<OwnedDescriptor>(socket)), onFailure, library);
  return connection_;
}

void PipeWireVirtualScreens::begin(const std::shared_ptr<Screen>& screen) {
  const auto& config = screen->config;
  if (config.modes().size() > 1 || config.rates().size() > 1)
    log_.info("{} gives a virtual monitor one mode: {}×{} at {} Hz", compositor_, config.width(), config.height(),
              config.rates().front());
  if (config.hiDPI())
    log_.info("{} chooses a virtual monitor's scale itself: {}×{} is made without the HiDPI flag", compositor_,
              config.width(), config.height());
  screen->watchdog = std::make_unique<QTimer>();
  screen->watchdog->setSingleShot(true);
  // Weak, since the screen owns the timer and the timer the lambda: a shared pointer would close a
  // cycle.
  std::weak_ptr<Screen> weak = screen;
  QObject::connect(screen->watchdog.get(), &QTimer::timeout, [this, weak] {
    if (const auto late = weak.lock(); late && !late->shown)
      fail(late, compositor_ + "'s virtual monitor did not come within " + std::to_string(appearTimeoutMs / 1000) +
                     " s: no PipeWire session manager linked its stream?");
  });
  // Started before open, so that a refusal raised inside open finds the timer to dispose of, and
  // the 15000 ms cover the compositor's answer too.
  screen->watchdog->start(appearTimeoutMs);
  open(screen);
}

void PipeWireVirtualScreens::streamAdded(const std::shared_ptr<Screen>& screen, std::uint32_t node) {
  if (screen->consumer || screen->ended) return;
  std::string whyNot;
  const auto connection = pipeWire(whyNot);
  if (!connection) return fail(screen, "no PipeWire for the virtual monitor: " + whyNot);
  std::weak_ptr<Screen> weak = screen;
  std::weak_ptr<bool> alive = alive_;
  const auto living = [alive] {
    const auto flag = alive.lock();
    return flag && *flag;
  };
  PipeWireStreamConsumer::Callbacks callbacks;
  callbacks.stateChanged = [this, weak, living](PipeWireStreamState state, const std::string& error) {
    if (state != PipeWireStreamState::failed) return;
    // The checks wait for the main thread, as the screen or this object may end while the news is
    // queued.
    onMainThread([this, weak, living, error] {
      const auto live = weak.lock();
      if (living() && live) fail(live, "the virtual monitor's PipeWire stream failed: " + error);
    });
  };
  callbacks.formatChanged = [this, weak, living](const PipeWireVideoFormat& format) {
    onMainThread([this, weak, living, format] {
      const auto live = weak.lock();
      if (!living() || !live || live->ended) return;
      // A format can be agreed more than once: shown follows each, but the creation is logged for
      // the first.
      const bool first = !live->shown;
      live->shown = Shown{format.width, format.height, format.maxRate};
      dispose(live->watchdog);
      if (first)
        log_.notice("Created virtual display {} {}×{} hiDPI {} at {} Hz", live->display, format.width, format.height,
                    live->config.hiDPI(), format.maxRate);
    });
  };
  const auto& config = screen->config;
  // producerSize stays false, so this size is offered as the exact one and not as a range.
  const PipeWireVideoOffer offer{static_cast<std::uint32_t>(config.width()), static_cast<std::uint32_t>(config.height()),
                                 config.rates().front()};
  screen->consumer = std::make_unique<PipeWireStreamConsumer>(connection, node, offer, "Tarnivox virtual screen",
                                                              std::move(callbacks));
}

void PipeWireVirtualScreens::fail(const std::shared_ptr<Screen>& screen, const std::string& reason) {
  if (screen->ended) return;
  end(*screen);
  lastFailure_ = reason;
  log_.error("Virtual screen {}×{} failed: {}", screen->config.width(), screen->config.height(), reason);
  const Uuid id = screen->config.id();
  // Compared by pointer too, so that a newer screen under the same id stays.
  if (const auto found = live_.find(id); found != live_.end() && found->second == screen) {
    live_.erase(found);
    forget(id);
  }
  // Comes last, when live_ no longer holds the screen: a receiver that calls create for the same
  // id gets a new screen, not the failed one.
  if (onDisplayFailed) onDisplayFailed(id, reason);
}

void PipeWireVirtualScreens::end(Screen& screen) {
  if (screen.ended) return;
  // Set first, so that a fail raised from close returns at once. The consumer goes before the
  // monitor, so that the closing is not reported as a stream failure. Removing the entry from
  // live_ is left to the caller.
  screen.ended = true;
  screen.consumer.reset();
  dispose(screen.watchdog);
  close(screen);
}

}  // namespace tarnivox

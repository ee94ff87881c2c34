#include "Linux/Mutter/MutterVirtualScreens.hpp"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QMetaObject>
#include <QTimer>

#include "Linux/Common/BusAccess.hpp"
#include "Linux/Mutter/MutterScreenCast.hpp"
#include "Linux/PipeWire/PipeWireConnection.hpp"
#include "Linux/PipeWire/PipeWireLibrary.hpp"
#include "Linux/PipeWire/PipeWireStreamConsumer.hpp"

namespace tarnivox {

struct MutterVirtualScreens::Screen {
  Screen(VirtualScreenConfig made, DisplayID id) : config(std::move(made)), display(id) {}
  VirtualScreenConfig config;
  DisplayID display;
  QString session;  // empty until Mutter made it
  bool ended = false;
  std::optional<Shown> shown;
  std::unique_ptr<BusSignalRelay> relay;  // the session's Closed and the stream's node
  std::unique_ptr<QTimer> watchdog;
  std::unique_ptr<PipeWireStreamConsumer> consumer;
};

namespace {

// The PipeWire thread's news, handed to the main thread.
void onMainThread(std::function<void()> work) {
  if (QCoreApplication* application = QCoreApplication::instance())
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

std::string text(const QString& value) { return value.toStdString(); }

// A relay or timer may be the one whose signal runs the failure that ends it.
template <class T>
void dispose(std::unique_ptr<T>& object) {
  if (!object) return;
  object->blockSignals(true);
  object.release()->deleteLater();
}

}  // namespace

MutterVirtualScreens::MutterVirtualScreens(QDBusConnection bus, PipeWireRemote pipeWire, bool screenCastOffered,
                                           PipeWireLibraryAccess library)
    : bus_(std::move(bus)),
      remote_(std::move(pipeWire)),
      screenCastOffered_(screenCastOffered),
      library_(std::move(library)) {}

MutterVirtualScreens::~MutterVirtualScreens() {
  *alive_ = false;
  for (auto& [id, screen] : live_) end(*screen);
  live_.clear();
}

std::string MutterVirtualScreens::unavailableReason() const {
  return isSupported() ? std::string() : std::string(noScreenCast);
}

DisplayID MutterVirtualScreens::displayIDOf(const Uuid& configID) {
  return VirtualScreenConfig::stableSerial("mutter-virtual-screen:" + configID.string());
}

DisplayID MutterVirtualScreens::create(const VirtualScreenConfig& config) {
  if (!isSupported()) throw VirtualDisplayError(VirtualDisplayErrorCase::unsupported);
  if (config.productID() != VirtualScreenConfig::screenProductID) {
    log_.error("Mutter makes the user's virtual screens only, not HiDPI backings or studio tiles (product {})",
               config.productID());
    throw VirtualDisplayError(VirtualDisplayErrorCase::unsupported);
  }
  if (const auto known = live_.find(config.id()); known != live_.end()) return known->second->display;
  std::string whyNot;
  if (!pipeWire(whyNot)) {
    lastFailure_ = "no PipeWire for the virtual monitor: " + whyNot;
    log_.error("Cannot make a virtual screen of {}×{}: {}", config.width(), config.height(), lastFailure_);
    throw VirtualDisplayError(VirtualDisplayErrorCase::creationFailed);
  }
  auto screen = std::make_shared<Screen>(config, displayIDOf(config.id()));
  live_.insert_or_assign(config.id(), screen);
  begin(screen);
  return screen->display;
}

void MutterVirtualScreens::destroy(const Uuid& configID) {
  const auto found = live_.find(configID);
  if (found == live_.end()) return;
  end(*found->second);
  const DisplayID display = found->second->display;
  live_.erase(found);
  log_.notice("Destroyed virtual display {}", display);
}

void MutterVirtualScreens::updateModes(const VirtualScreenConfig& config) {
  const auto found = live_.find(config.id());
  if (found == live_.end()) throw VirtualDisplayError(VirtualDisplayErrorCase::creationFailed);
  const Screen& old = *found->second;
  const bool sameMonitor = old.config.width() == config.width() && old.config.height() == config.height() &&
                           old.config.rates().front() == config.rates().front();
  log_.notice("Updated modes of virtual display {}: {} modes", old.display, config.modes().size());
  if (sameMonitor) {
    found->second->config = config;
    return;
  }
  // Mutter's virtual monitor keeps the mode it was made with: a new one takes its place.
  auto screen = std::make_shared<Screen>(config, old.display);
  end(*found->second);
  std::erase_if(connectors_, [&](const auto& entry) { return entry.second == config.id(); });
  found->second = screen;
  begin(screen);
}

bool MutterVirtualScreens::isVirtual(DisplayID display) const {
  for (const auto& [id, screen] : live_)
    if (screen->display == display) return true;
  return false;
}

void MutterVirtualScreens::mirror(DisplayID, std::optional<DisplayID>) {
  throw VirtualDisplayError(VirtualDisplayErrorCase::configurationFailed);
}

std::optional<MutterVirtualScreens::Shown> MutterVirtualScreens::shown(const Uuid& configID) const {
  const auto found = live_.find(configID);
  return found == live_.end() ? std::nullopt : found->second->shown;
}

std::optional<DisplayID> MutterVirtualScreens::displayOfMonitor(const std::string& connector, std::string_view product,
                                                                std::uint32_t width, std::uint32_t height,
                                                                double rate) {
  if (product != virtualMonitorProduct) return std::nullopt;
  std::erase_if(connectors_, [&](const auto& entry) { return !live_.contains(entry.second); });
  if (const auto matched = connectors_.find(connector); matched != connectors_.end())
    return live_.at(matched->second)->display;
  for (const auto& entry : live_) {
    const Uuid& id = entry.first;
    const auto& screen = entry.second;
    const auto& shown = screen->shown;
    const bool taken = std::any_of(connectors_.begin(), connectors_.end(), [&](const auto& e) { return e.second == id; });
    if (taken || !shown || shown->width != width || shown->height != height || std::abs(shown->rate - rate) > 0.01)
      continue;
    connectors_.emplace(connector, id);
    return screen->display;
  }
  return std::nullopt;
}

std::shared_ptr<PipeWireConnection> MutterVirtualScreens::pipeWire(std::string& whyNot) {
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
  connectionLost_ = std::make_shared<bool>(false);
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<bool> lost = connectionLost_;
  auto onFailure = [this, alive, lost](const std::string& reason) {
    onMainThread([this, alive, lost, reason] {
      const auto flag = lost.lock();
      if (!alive.lock() || !flag) return;
      *flag = true;
      for (auto& [id, screen] : std::map(live_)) fail(screen, reason);
    });
  };
  connection_ = std::make_shared<PipeWireConnection>(std::move(std::get<OwnedDescriptor>(socket)), onFailure, library);
  return connection_;
}

void MutterVirtualScreens::begin(const std::shared_ptr<Screen>& screen) {
  const auto& config = screen->config;
  if (config.modes().size() > 1 || config.rates().size() > 1)
    log_.info("Mutter gives a virtual monitor one mode: {}×{} at {} Hz", config.width(), config.height(),
              config.rates().front());
  if (config.hiDPI())
    log_.info("Mutter chooses a virtual monitor's scale itself: {}×{} is made without the HiDPI flag", config.width(),
              config.height());
  screen->watchdog = std::make_unique<QTimer>();
  screen->watchdog->setSingleShot(true);
  std::weak_ptr<Screen> weak = screen;
  QObject::connect(screen->watchdog.get(), &QTimer::timeout, [this, weak] {
    if (const auto late = weak.lock(); late && !late->shown)
      fail(late, "Mutter's virtual monitor did not come within " + std::to_string(appearTimeoutMs / 1000) +
                     " s: no PipeWire session manager linked its stream?");
  });
  screen->watchdog->start(appearTimeoutMs);
  (void)open(screen);
}

QCoro::Task<void> MutterVirtualScreens::open(std::weak_ptr<Screen> weak) {
  const auto alive = alive_;
  QDBusConnection bus = bus_;
  const auto session = co_await MutterScreenCast::createSession(bus);
  auto screen = weak.lock();
  if (!*alive || !screen || screen->ended) {
    if (!session.path.isEmpty()) MutterScreenCast::stop(bus, session.path);
    co_return;
  }
  if (!session.error.isEmpty()) co_return fail(screen, "Mutter refused a screen-cast session: " + text(session.error));
  screen->session = session.path;
  screen->relay = std::make_unique<BusSignalRelay>([this, weak](const QDBusMessage& message) {
    const auto live = weak.lock();
    if (!live || live->ended) return;
    if (message.member() == QStringLiteral("Closed")) return fail(live, "Mutter closed the virtual monitor's session");
    const auto arguments = message.arguments();
    if (!arguments.isEmpty()) streamAdded(live, arguments.front().toUInt());
  });
  bus.connect(QString(), session.path, QString::fromLatin1(MutterScreenCast::sessionInterface), QStringLiteral("Closed"),
              screen->relay.get(), SLOT(received(QDBusMessage)));
  screen.reset();

  const auto stream = co_await MutterScreenCast::recordVirtual(bus, session.path);
  screen = weak.lock();
  if (!*alive || !screen || screen->ended) co_return;  // the session was stopped with the screen
  if (!stream.error.isEmpty()) co_return fail(screen, "Mutter refused a virtual monitor: " + text(stream.error));
  bus.connect(QString(), stream.path, QString::fromLatin1(MutterScreenCast::streamInterface),
              QStringLiteral("PipeWireStreamAdded"), screen->relay.get(), SLOT(received(QDBusMessage)));
  screen.reset();

  const QString refused = co_await MutterScreenCast::start(bus, session.path);
  screen = weak.lock();
  if (!*alive || !screen || screen->ended) co_return;
  if (!refused.isEmpty()) fail(screen, "Mutter could not start the virtual monitor: " + text(refused));
}

void MutterVirtualScreens::streamAdded(const std::shared_ptr<Screen>& screen, std::uint32_t node) {
  if (screen->consumer) return;
  std::string whyNot;
  const auto connection = pipeWire(whyNot);
  if (!connection) return fail(screen, "no PipeWire for the virtual monitor: " + whyNot);
  std::weak_ptr<Screen> weak = screen;
  std::weak_ptr<bool> alive = alive_;
  PipeWireStreamConsumer::Callbacks callbacks;
  callbacks.stateChanged = [this, weak, alive](PipeWireStreamState state, const std::string& error) {
    if (state != PipeWireStreamState::failed) return;
    onMainThread([this, weak, alive, error] {
      const auto live = weak.lock();
      if (alive.lock() && live) fail(live, "the virtual monitor's PipeWire stream failed: " + error);
    });
  };
  callbacks.formatChanged = [this, weak, alive](const PipeWireVideoFormat& format) {
    onMainThread([this, weak, alive, format] {
      const auto live = weak.lock();
      if (!alive.lock() || !live || live->ended) return;
      const bool first = !live->shown;
      live->shown = Shown{format.width, format.height, format.maxRate};
      dispose(live->watchdog);
      if (first)
        log_.notice("Created virtual display {} {}×{} hiDPI {} at {} Hz", live->display, format.width, format.height,
                    live->config.hiDPI(), format.maxRate);
    });
  };
  const auto& config = screen->config;
  const PipeWireVideoOffer offer{static_cast<std::uint32_t>(config.width()), static_cast<std::uint32_t>(config.height()),
                                 config.rates().front()};
  screen->consumer = std::make_unique<PipeWireStreamConsumer>(connection, node, offer, "Tarnivox virtual screen",
                                                              std::move(callbacks));
}

void MutterVirtualScreens::fail(const std::shared_ptr<Screen>& screen, const std::string& reason) {
  if (screen->ended) return;
  end(*screen);
  lastFailure_ = reason;
  log_.error("Virtual screen {}×{} failed: {}", screen->config.width(), screen->config.height(), reason);
  const Uuid id = screen->config.id();
  if (const auto found = live_.find(id); found != live_.end() && found->second == screen) live_.erase(found);
  if (onDisplayFailed) onDisplayFailed(id, reason);
}

void MutterVirtualScreens::end(Screen& screen) {
  screen.ended = true;
  screen.consumer.reset();
  dispose(screen.relay);
  dispose(screen.watchdog);
  if (!screen.session.isEmpty()) MutterScreenCast::stop(bus_, screen.session);
}

std::unique_ptr<MutterVirtualScreens> makeMutterVirtualScreens(QDBusConnection bus, bool screenCastOffered) {
  return std::make_unique<MutterVirtualScreens>(std::move(bus), PipeWireRemote::sessionDaemon(), screenCastOffered);
}

}  // namespace tarnivox

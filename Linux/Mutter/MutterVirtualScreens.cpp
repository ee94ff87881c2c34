/*
 * Opens one Mutter screen-cast session per virtual screen through three awaited bus calls: create
 * the session, record a virtual monitor, start it. The stream's signal then brings the PipeWire
 * node, which goes to the base class through streamAdded. A screen may end during any await, so
 * each step looks it up again before touching it. Apart from that path, displayOfMonitor ties
 * Mutter's connectors to live screens by size and rate.
 */
#include "Linux/Mutter/MutterVirtualScreens.hpp"

#include <algorithm>
#include <cmath>

#include <QDBusMessage>

#include "Linux/Common/BusAccess.hpp"
#include "Linux/Mutter/MutterScreenCast.hpp"

namespace tarnivox {

namespace {

// displayIDOf builds its text from this prefix and the configuration's id, so another prefix would
// give the same screen another display id.
constexpr std::string_view idPrefix = "mutter-virtual-screen:";

std::string text(const QString& value) { return value.toStdString(); }

}  // namespace

struct MutterVirtualScreens::MutterScreen : Screen {
  using Screen::Screen;
  QString session;  // empty until Mutter made it
  std::unique_ptr<BusSignalRelay> relay;  // the session's Closed and the stream's node
};

MutterVirtualScreens::MutterVirtualScreens(QDBusConnection bus, PipeWireRemote pipeWire, bool screenCastOffered,
                                           PipeWireLibraryAccess library)
    : PipeWireVirtualScreens(std::move(pipeWire), std::move(library), "Mutter", std::string(idPrefix)),
      bus_(std::move(bus)),
      screenCastOffered_(screenCastOffered) {}

// Done here because close() and bus_ still exist: once the base's destructor runs, virtual calls
// no longer reach this class's overrides.
MutterVirtualScreens::~MutterVirtualScreens() { endAll(); }

std::string MutterVirtualScreens::unavailableReason() const {
  return isSupported() ? std::string() : std::string(noScreenCast);
}

DisplayID MutterVirtualScreens::displayIDOf(const Uuid& configID) {
  return VirtualScreenConfig::stableSerial(std::string(idPrefix) + configID.string());
}

std::optional<DisplayID> MutterVirtualScreens::displayOfMonitor(const std::string& connector, std::string_view product,
                                                                std::uint32_t width, std::uint32_t height,
                                                                double rate) {
  if (product != virtualMonitorProduct) return std::nullopt;
  // Matches of ended screens go first, so a connector name that comes back can be matched anew and
  // the at() below always finds its screen.
  std::erase_if(connectors_, [&](const auto& entry) { return !live().contains(entry.second); });
  if (const auto matched = connectors_.find(connector); matched != connectors_.end())
    return live().at(matched->second)->display;
  for (const auto& entry : live()) {
    const Uuid& id = entry.first;
    const auto& screen = entry.second;
    const auto& shown = screen->shown;
    const bool taken = std::any_of(connectors_.begin(), connectors_.end(), [&](const auto& e) { return e.second == id; });
    // Rates are compared with a tolerance, as they need not come back exact: 59.995 matches a
    // screen of 60 (0.005 apart), 59.94 does not (0.06 apart). A screen without a shown mode
    // cannot match yet.
    if (taken || !shown || shown->width != width || shown->height != height || std::abs(shown->rate - rate) > 0.01)
      continue;
    connectors_.emplace(connector, id);
    return screen->display;
  }
  return std::nullopt;
}

std::shared_ptr<PipeWireVirtualScreens::Screen> MutterVirtualScreens::makeScreen(const VirtualScreenConfig& config,
                                                                                 DisplayID display) {
  return std::make_shared<MutterScreen>(config, display);
}

void MutterVirtualScreens::forget(const Uuid& configID) {
  std::erase_if(connectors_, [&](const auto& entry) { return entry.second == configID; });
}

// The dropped task runs on by itself, as QCoro tasks start at once and outlive their handle; it
// gets only a weak reference to the screen.
void MutterVirtualScreens::open(const std::shared_ptr<Screen>& screen) {
  (void)opening(std::static_pointer_cast<MutterScreen>(screen));
}

QCoro::Task<void> MutterVirtualScreens::opening(std::weak_ptr<MutterScreen> weak) {
  // Both copies live in the coroutine's frame, so they can still be used after an await that this
  // object did not survive.
  const auto alive = this->alive();
  QDBusConnection bus = bus_;
  const auto session = co_await MutterScreenCast::createSession(bus);
  auto screen = weak.lock();
  if (!*alive || !screen || screen->ended) {
    // The screen ended while the session was being made: close() saw no path then, so the new
    // session has to be stopped here.
    if (!session.path.isEmpty()) MutterScreenCast::stop(bus, session.path);
    co_return;
  }
  if (!session.error.isEmpty()) co_return fail(screen, "Mutter refused a screen-cast session: " + text(session.error));
  screen->session = session.path;
  // The screen owns the relay, so a strong capture here would be a cycle that keeps both alive.
  screen->relay = std::make_unique<BusSignalRelay>([this, weak](const QDBusMessage& message) {
    const auto live = weak.lock();
    if (!live || live->ended) return;
    if (message.member() == QStringLiteral("Closed")) return fail(live, "Mutter closed the virtual monitor's session");
    const auto arguments = message.arguments();
    if (!arguments.isEmpty()) streamAdded(live, arguments.front().toUInt());
  });
  bus.connect(QString(), session.path, QString::fromLatin1(MutterScreenCast::sessionInterface), QStringLiteral("Closed"),
              screen->relay.get(), SLOT(received(QDBusMessage)));
  // No strong reference is held across an await, so a pending answer never prolongs the screen's
  // life.
  screen.reset();

  const auto stream = co_await MutterScreenCast::recordVirtual(bus, session.path);
  screen = weak.lock();
  if (!*alive || !screen || screen->ended) co_return;  // the session was stopped with the screen
  if (!stream.error.isEmpty()) co_return fail(screen, "Mutter refused a virtual monitor: " + text(stream.error));
  // Subscribed before start() is sent, so that a node announced while that call is under way is
  // not missed.
  bus.connect(QString(), stream.path, QString::fromLatin1(MutterScreenCast::streamInterface),
              QStringLiteral("PipeWireStreamAdded"), screen->relay.get(), SLOT(received(QDBusMessage)));
  screen.reset();

  const QString refused = co_await MutterScreenCast::start(bus, session.path);
  screen = weak.lock();
  if (!*alive || !screen || screen->ended) co_return;
  // Success needs nothing more here: the screen goes on when PipeWireStreamAdded arrives.
  if (!refused.isEmpty()) fail(screen, "Mutter could not start the virtual monitor: " + text(refused));
}

void MutterVirtualScreens::close(Screen& screen) {
  auto& mutter = static_cast<MutterScreen&>(screen);
  // The relay goes before the session is stopped, so that a Closed caused by this stop is not
  // taken for a failure. An empty path means that creation is still pending, and opening() stops
  // that session itself.
  dispose(mutter.relay);
  if (!mutter.session.isEmpty()) MutterScreenCast::stop(bus_, mutter.session);
}

std::unique_ptr<MutterVirtualScreens> makeMutterVirtualScreens(QDBusConnection bus, bool screenCastOffered) {
  return std::make_unique<MutterVirtualScreens>(std::move(bus), PipeWireRemote::sessionDaemon(), screenCastOffered);
}

}  // namespace tarnivox

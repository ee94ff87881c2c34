/*
 * Keeps gamma tables in step with Mutter's CRTCs, which can change whenever the monitor
 * configuration does. Signals are followed before the first reading starts, and one that comes
 * during it is remembered and read afterwards. Later signals read the outputs again, move the
 * tables with them and tell onTablesChanged. Readings are coroutines that can outlast the object,
 * so each holds a copy of the shared alive_ flag and checks it after waiting.
 */
#include "Linux/Mutter/MutterGammaTables.hpp"

#include "Linux/Common/BusAccess.hpp"
#include "Linux/Mutter/MutterBusNames.hpp"

namespace tarnivox {

// The base class takes ownership of crtcs, so crtcs_ is fetched back from source(); the cast holds
// because that object was made as a MutterCrtcGamma.
MutterGammaTables::MutterGammaTables(std::unique_ptr<MutterCrtcGamma> crtcs, QDBusConnection bus,
                                     std::filesystem::path runtimeFolder, OutputOf connectorOf)
    : CrtcGammaTables(std::move(crtcs), std::move(runtimeFolder), std::move(connectorOf)),
      crtcs_(static_cast<MutterCrtcGamma*>(&source())),
      bus_(std::move(bus)) {
  crtcs_->onRefused = [this](std::uint32_t crtc) { refusedRamps(crtc); };
  crtcs_->onStale = [this](std::uint32_t crtc) {
    notShown(crtc);
    // Passing false makes listeners hear of it even if the outputs turn out unchanged, since this
    // CRTC's table has to be set again.
    if (ready_) (void)refresh(/*written=*/false);
  };
}

MutterGammaTables::~MutterGammaTables() {
  *alive_ = false;
  // There is no relay, and nothing to disconnect, if follow was never called.
  if (relay_) {
    bus_.disconnect(QString(), mutterBus::displayConfigPath,
                    mutterBus::displayConfigInterface, QStringLiteral("MonitorsChanged"), relay_.get(),
                    SLOT(received(QDBusMessage)));
    bus_.disconnect(QString(), mutterBus::colorPath,
                    mutterBus::propertiesInterface, QStringLiteral("PropertiesChanged"),
                    relay_.get(), SLOT(received(QDBusMessage)));
  }
}

std::shared_ptr<MutterGammaTables> MutterGammaTables::make(QDBusConnection bus, const std::string& sessionKey,
                                                           std::filesystem::path runtimeFolder,
                                                           OutputOf connectorOf) {
  auto tables = std::make_shared<MutterGammaTables>(std::make_unique<MutterCrtcGamma>(bus, sessionKey), bus,
                                                    std::move(runtimeFolder), std::move(connectorOf));
  // This order matters: a signal between the first reading and a later follow would be lost.
  tables->follow(bus);
  (void)start(tables);
  return tables;
}

QCoro::Task<> MutterGammaTables::start(std::weak_ptr<MutterGammaTables> weak) {
  // The temporary shared pointer ends with this line, so a waiting start does not keep the tables
  // alive; the flag copied below tells whether self still exists.
  auto* self = weak.lock().get();
  if (!self) co_return;
  const auto alive = self->alive_;
  co_await self->crtcs_->refresh();
  if (!*alive) co_return;
  // Before any table of this run: nothing could be set while no output was known.
  self->restoreLeftovers();
  // Until here the relay only sets missed_, so no signal starts a second reading before the
  // leftovers are restored.
  self->ready_ = true;
  // The callback may drop the last reference to the tables, which is why alive is checked again
  // before missed_ is read.
  if (self->onTablesChanged && !self->crtcs_->outputs().empty()) self->onTablesChanged();
  // A change during the first reading is read now.
  if (*alive && self->missed_) co_await self->refresh();
}

QCoro::Task<> MutterGammaTables::refresh(bool written) {
  const auto alive = alive_;
  const bool changed = co_await crtcs_->refresh();
  if (!*alive) co_return;
  // Mutter numbers its CRTCs anew with each configuration.
  if (changed) followMovedOutputs();
  // With written true, listeners hear only of changed outputs; with false, they hear after each
  // reading once the tables are ready.
  if (ready_ && (changed || !written) && onTablesChanged) onTablesChanged();
}

void MutterGammaTables::follow(QDBusConnection bus) {
  relay_ = std::make_unique<BusSignalRelay>([this](const QDBusMessage& message) {
    if (message.member() == QLatin1String("PropertiesChanged")) {
      const auto changed = changedProperties(message);
      // Of the colour properties only NightLightActive matters; it may come with its value or
      // merely as invalidated. MonitorsChanged skips this filter.
      if (!changed || (!changed->changed.contains(QStringLiteral("NightLightActive")) &&
                       !changed->invalidated.contains(QStringLiteral("NightLightActive"))))
        return;
    }
    if (ready_)
      (void)refresh();
    else
      missed_ = true;
  });
  bus.connect(QString(), mutterBus::displayConfigPath, mutterBus::displayConfigInterface,
              QStringLiteral("MonitorsChanged"), relay_.get(), SLOT(received(QDBusMessage)));
  bus.connect(QString(), mutterBus::colorPath, mutterBus::propertiesInterface,
              QStringLiteral("PropertiesChanged"), relay_.get(), SLOT(received(QDBusMessage)));
}

}  // namespace tarnivox

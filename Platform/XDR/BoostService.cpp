/*
 * Sends a display's boost either to the overlay or to a gamma lift. headrooms picks the displays
 * to lift and keeps them in lifted_, which setBoost reads, so the choice is as fresh as the last
 * headrooms call.
 */
#include "Platform/XDR/BoostService.hpp"

#include <QCoreApplication>
#include <QThread>

#include "Entities/XDR/XDRBoost.hpp"

namespace tarnivox {

BoostService::BoostService(XDRBoostService& overlay, GammaDimmingService& gamma,
                           std::function<bool(DisplayID)> isSoftware)
    : overlay_(overlay), gamma_(gamma), isSoftware_(std::move(isSoftware)) {}

std::map<DisplayID, EDRHeadroom> BoostService::headrooms() const {
  Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
  auto headrooms = overlay_.headrooms();
  std::set<DisplayID> selected;
  for (auto& [display, headroom] : headrooms) {
    if (headroom.potential > 1 || !isSoftware_ || !isSoftware_(display) || !gamma_.canAdjustColor(display)) continue;
    selected.insert(display);
    headroom = EDRHeadroom{1, XDRBoost::liftMaxFactor, false, true};
  }
  lifted_ = std::move(selected);
  return headrooms;
}

void BoostService::setBoost(double factor, DisplayID display) {
  // Written as a negation so that NaN also switches both routes off.
  if (!(factor > 1)) {
    gamma_.setLift(1, display);
    overlay_.setBoost(1, display);
    return;
  }
  const bool lift = lifted_.contains(display) || (prefersLift_ && gamma_.canAdjustColor(display));
  // The route not chosen is put back to 1 first, so the two boosts do not add up when the choice
  // changes.
  if (lift) {
    overlay_.setBoost(1, display);
    gamma_.setLift(factor, display);
  } else {
    gamma_.setLift(1, display);
    overlay_.setBoost(factor, display);
  }
}

}  // namespace tarnivox

/*
 * Turns displays through a service and tracks at most one rotation that still waits for the user's
 * answer. displaysChanged() fills the local copy of rotations that rotate() compares against;
 * rotate() applies the change and, if it is unconfirmed, sets pending_ and starts the countdown.
 * From there keep(), revert() or the last tick settles it. A std::exception from setting or
 * keeping a rotation is caught here, and a failed rotate() or revert() becomes an entry in
 * errors_.
 */
#include "Features/RotateDisplay/RotationModel.hpp"

#include <algorithm>

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

RotationModel::RotationModel(DisplayRotationService& service, Clock& clock, QObject* parent)
    : QObject(parent), service_(service), countdown_(clock) {}

// An unlisted display reads as 0, so rotate() to 0 on it returns without calling the service.
std::int64_t RotationModel::rotation(DisplayID display) const {
  const auto it = rotations_.find(display);
  return it == rotations_.end() ? 0 : it->second;
}

void RotationModel::setPending(std::optional<Pending> pending) {
  assignIfChanged(pending_, pending, [this] { emit pendingChanged(); });
}

void RotationModel::setError(DisplayID display, std::optional<QString> text) {
  assignEntryIfChanged(errors_, display, std::move(text), [this] { emit errorsChanged(); });
}

void RotationModel::setRotation(DisplayID display, std::int64_t degrees) {
  assignEntryIfChanged(rotations_, display, std::optional(degrees), [this] { emit rotationsChanged(); });
}

void RotationModel::stopCountdown() {
  countdown_.stop();
  setPending(std::nullopt);
}

void RotationModel::displaysChanged(const std::vector<DisplayID>& online) {
  std::set<DisplayID> supported;
  std::map<DisplayID, std::int64_t> rotations;
  for (const DisplayID id : online) {
    if (service_.isSupported(id)) supported.insert(id);
    rotations[id] = service_.rotation(id);
  }
  // Both assignments report into one flag, so a change of the supported set, the rotations or both
  // gives a single rotationsChanged.
  bool changed = false;
  assignIfChanged(supported_, std::move(supported), [&] { changed = true; });
  assignIfChanged(rotations_, std::move(rotations), [&] { changed = true; });
  if (changed) emit rotationsChanged();
  // The display left: its rotation stays as it is.
  if (pending_ && std::find(online.begin(), online.end(), pending_->display) == online.end()) stopCountdown();
}

void RotationModel::rotate(DisplayID display, std::int64_t degrees, bool confirmed) {
  if (rotation(display) == degrees) return;
  // A second change before keeping still goes back to the rotation before the first.
  const std::int64_t previous = pending_ && pending_->display == display ? pending_->previous : rotation(display);
  // previous is read above because this clears pending_. From 0°, choosing 90° and then 180°
  // leaves previous at 0; choosing 0° next makes degrees equal previous, so nothing is left to
  // confirm.
  stopCountdown();
  setError(display, std::nullopt);
  try {
    if (confirmed)
      service_.setRotation(degrees, display);
    else
      service_.setTemporaryRotation(degrees, display);
  } catch (const std::exception& error) {
    log_.error("Rotate display {} to {}° failed: {}", display, degrees, privately(std::string(error.what())));
    setError(display, QString::fromUtf8(failedText));
    return;
  }
  setRotation(display, degrees);
  if (onApplied) onApplied();
  if (confirmed || degrees == previous) return;
  setPending(Pending{display, previous, confirmSeconds});
  // At 0 seconds the pending entry is still set when revert() runs, which needs it for the display
  // and the degrees.
  countdown_.start(confirmSeconds, [this, display](int secondsLeft) {
    if (!pending_ || pending_->display != display) return false;
    setPending(Pending{display, pending_->previous, secondsLeft});
    if (secondsLeft == 0) revert();
    return true;
  });
}

void RotationModel::keep() {
  if (!pending_) return;
  const DisplayID display = pending_->display;
  stopCountdown();
  try {
    service_.keepRotation(display);
  } catch (const std::exception& error) {
    // It stays on screen for this session; only keeping it beyond failed.
    log_.error("Keep rotation of display {} failed: {}", display, privately(std::string(error.what())));
  }
}

void RotationModel::revert() {
  if (!pending_) return;
  // Copied out first, since stopCountdown() empties pending_.
  const DisplayID display = pending_->display;
  const std::int64_t previous = pending_->previous;
  stopCountdown();
  try {
    service_.setTemporaryRotation(previous, display);
  } catch (const std::exception& error) {
    log_.error("Revert rotation of display {} failed: {}", display, privately(std::string(error.what())));
    setError(display, QString::fromUtf8(failedText));
    return;
  }
  setRotation(display, previous);
  if (onApplied) onApplied();
}

}  // namespace tarnivox

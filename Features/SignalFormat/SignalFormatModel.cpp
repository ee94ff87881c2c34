/*
 * Holds the colour mode, offered modes and underscan of each display as read in `displaysChanged`,
 * and applies changes through the service. Colour changes go to the service first; the stored
 * state follows only if it did not throw. A change then becomes the single pending one, and a
 * countdown leads to `revert` unless `keep` or another `select` ends it. `displaysChanged` has to
 * run before the other calls have effect, since `select` and `setUnderscan` ignore a display
 * without an entry.
 */
#include "Features/SignalFormat/SignalFormatModel.hpp"

#include <algorithm>

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

SignalFormatModel::SignalFormatModel(SignalFormatService& service, Clock& clock, QObject* parent)
    : QObject(parent), service_(service), countdown_(clock) {}

std::optional<DisplayColorMode> SignalFormatModel::colorMode(DisplayID display) const {
  const auto it = current_.find(display);
  if (it == current_.end()) return std::nullopt;
  return it->second;
}

std::vector<DisplayColorMode> SignalFormatModel::colorModes(DisplayID display) const {
  const auto it = modes_.find(display);
  return it == modes_.end() ? std::vector<DisplayColorMode>{} : it->second;
}

std::optional<DisplayColorMode> SignalFormatModel::recommended(DisplayID display) const {
  return DisplayColorMode::recommended(colorModes(display));
}

std::optional<Underscan> SignalFormatModel::underscan(DisplayID display) const {
  const auto it = underscans_.find(display);
  if (it == underscans_.end()) return std::nullopt;
  return it->second;
}

void SignalFormatModel::setPending(std::optional<Pending> pending) {
  assignIfChanged(pending_, pending, [this] { emit pendingChanged(); });
}

void SignalFormatModel::setError(DisplayID display, std::optional<QString> text) {
  assignEntryIfChanged(errors_, display, std::move(text), [this] { emit errorsChanged(); });
}

void SignalFormatModel::setCurrent(DisplayID display, const DisplayColorMode& mode) {
  current_[display] = mode;
  emit modesChanged();
}

// Ends the wait without touching the display: the mode now in use stays. `keep` needs nothing
// more, while `select` and `revert` go on to set a mode.
void SignalFormatModel::stopCountdown() {
  countdown_.stop();
  setPending(std::nullopt);
}

void SignalFormatModel::select(const DisplayColorMode& mode, DisplayID display) {
  const auto current = colorMode(display);
  if (!current || *current == mode) return;
  // A revert returns to the mode in use before the first unconfirmed change.
  DisplayColorMode previous = *current;
  // Going from A to B and then to C within the wait keeps A as the mode to return to, since B was
  // not confirmed either.
  if (pending_ && pending_->display == display) previous = pending_->previous;
  // A change waiting on another display stays as it is, unconfirmed and never reverted.
  stopCountdown();
  setError(display, std::nullopt);
  try {
    service_.setColorMode(mode, display);
  } catch (const std::exception& error) {
    log_.error("Colour mode for display {} failed: {}", display, privately(std::string(error.what())));
    setError(display, QString::fromUtf8(failedText));
    return;
  }
  setCurrent(display, mode);
  if (onApplied) onApplied();
  // Choosing by hand the mode a revert would restore needs no confirmation: after A to B and back
  // to A, the wait is already over.
  if (previous == mode) return;
  const auto key = keys_.find(display);
  setPending(Pending{display, key == keys_.end() ? std::string() : key->second, previous, confirmSeconds});
  countdown_.start(confirmSeconds, [this](int secondsLeft) {
    if (!pending_) return false;
    // Changed as a copy, so that `setPending` can compare it with the stored value and announce
    // the new second.
    auto pending = *pending_;
    pending.secondsLeft = secondsLeft;
    setPending(pending);
    // `revert` returns early when nothing is pending, so the entry must still stand here; it is
    // cleared inside `revert`.
    if (secondsLeft == 0) revert();
    return true;
  });
}

void SignalFormatModel::keep() { stopCountdown(); }

void SignalFormatModel::revert() {
  if (!pending_) return;
  // Both values are copied out first, because `stopCountdown` empties `pending_`.
  const DisplayID display = pending_->display;
  const DisplayColorMode previous = pending_->previous;
  stopCountdown();
  try {
    service_.setColorMode(previous, display);
  } catch (const std::exception& error) {
    log_.error("Revert colour mode of display {} failed: {}", display, privately(std::string(error.what())));
    setError(display, QString::fromUtf8(failedText));
    return;
  }
  setCurrent(display, previous);
  if (onApplied) onApplied();
}

// The stored value changes only once the service took the new one. A refusal is logged but sets no
// error text and emits nothing, so a caller showing its own value must read the stored one again.
void SignalFormatModel::setUnderscan(double value, DisplayID display) {
  const auto it = underscans_.find(display);
  if (it == underscans_.end()) return;
  try {
    service_.setUnderscan(value, display);
  } catch (const std::exception& error) {
    log_.error("Underscan for display {} failed: {}", display, privately(std::string(error.what())));
    return;
  }
  it->second.value = value;
  emit underscansChanged();
}

void SignalFormatModel::displaysChanged(const std::vector<DisplayID>& online,
                                        const std::function<std::string(DisplayID)>& hardwareKey) {
  // The keys are renewed first, as the search for a moved pending change at the end relies on
  // them.
  keys_.clear();
  for (const DisplayID id : online) keys_.emplace(id, hardwareKey(id));

  std::map<DisplayID, DisplayColorMode> current;
  std::map<DisplayID, std::vector<DisplayColorMode>> modes;
  for (const DisplayID id : online) {
    const auto mode = service_.currentColorMode(id);
    if (!mode) continue;
    current.emplace(id, *mode);
    auto offered = DisplayColorMode::sorted(service_.colorModes(id));
    // With fewer than two modes there is no choice, so no entry is made and `colorModes` gives an
    // empty list; the current mode is known all the same.
    if (offered.size() >= 2) modes.emplace(id, std::move(offered));
  }
  bool changed = false;
  assignIfChanged(current_, std::move(current), [&] { changed = true; });
  assignIfChanged(modes_, std::move(modes), [&] { changed = true; });
  // Sent once, after both maps are in place, so that a listener does not see a new current mode
  // beside an old list.
  if (changed) emit modesChanged();

  std::map<DisplayID, Underscan> underscans;
  for (const DisplayID id : online)
    if (const auto value = service_.underscan(id)) underscans.emplace(id, *value);
  assignIfChanged(underscans_, std::move(underscans), [this] { emit underscansChanged(); });

  // A display that came back under another id keeps its pending change.
  if (pending_ && !online.empty() && std::find(online.begin(), online.end(), pending_->display) == online.end()) {
    const auto moved = std::find_if(online.begin(), online.end(), [this](DisplayID id) {
      const auto key = keys_.find(id);
      return key != keys_.end() && key->second == pending_->hardwareKey;
    });
    // A change pending on display 2 with key "k" moves to display 5 if that one now has the key
    // "k". With no match the entry keeps its old id and the countdown runs on.
    if (moved != online.end()) {
      auto pending = *pending_;
      pending.display = *moved;
      setPending(pending);
    }
  }
}

}  // namespace tarnivox

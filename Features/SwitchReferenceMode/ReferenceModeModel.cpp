/*
 * Keeps a per-display copy of the service's mode lists, active indices and refusals, and signals
 * only when one of them changes. A change of displays rebuilds the lists and active indices, while
 * a switch goes to the service first and then rereads that one display. The lists must be loaded
 * first, since both refresh and set ignore a display without one.
 */
#include "Features/SwitchReferenceMode/ReferenceModeModel.hpp"

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

ReferenceModeModel::ReferenceModeModel(ReferenceModeService& service, QObject* parent)
    : QObject(parent), service_(service) {}

std::optional<std::int64_t> ReferenceModeModel::active(DisplayID display) const {
  const auto it = active_.find(display);
  if (it == active_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string_view> ReferenceModeModel::warning(DisplayID display) const {
  if (!failed_.contains(display)) return std::nullopt;
  return refusedText;
}

void ReferenceModeModel::setActive(ActiveMap active) {
  assignIfChanged(active_, std::move(active), [&] { emit activeChanged(); });
}

void ReferenceModeModel::setFailed(DisplayID display, bool failed) {
  // Both branches report a real change, so a second refusal in a row emits nothing.
  const bool changed = failed ? failed_.insert(display).second : failed_.erase(display) > 0;
  if (changed) emit failedChanged();
}

void ReferenceModeModel::displaysChanged(const std::vector<DisplayID>& online) {
  ModeMap modes;
  for (const auto display : online) {
    auto list = service_.modes(display);
    if (!list.empty()) modes[display] = std::move(list);
  }
  ActiveMap active;
  for (const auto& [display, list] : modes)
    if (const auto index = service_.activeMode(display)) active[display] = *index;
  assignIfChanged(modes_, std::move(modes), [&] { emit modesChanged(); });
  setActive(std::move(active));
}

void ReferenceModeModel::refresh(DisplayID display) {
  // Keeps every key of the active map a key of the mode map.
  if (!modes_.contains(display)) return;
  auto active = active_;
  if (const auto index = service_.activeMode(display))
    active[display] = *index;
  else
    active.erase(display);
  setActive(std::move(active));
}

bool ReferenceModeModel::set(std::int64_t index, DisplayID display) {
  if (!modes_.contains(display)) return false;
  // An unknown active mode is an empty optional, which equals no index, so the service is asked
  // then.
  if (active(display) == index) return true;
  const bool accepted = service_.setMode(index, display);
  setFailed(display, !accepted);
  // On a refusal too: the active mode shown is the one the system kept.
  refresh(display);
  if (accepted && onApplied) onApplied();
  return accepted;
}

}  // namespace tarnivox

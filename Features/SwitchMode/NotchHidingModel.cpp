/*
 * Works out from a display's current mode and its resolution groups which way of hiding the notch
 * is in effect, and carries out a new choice. Both offer and choose go through pairing, so the
 * tile marked as current and the action of a click rest on the same reading of the mode. The
 * switch and the last online list are the only state kept, and a change to either ends in cover.
 */
#include "Features/SwitchMode/NotchHidingModel.hpp"

#include <algorithm>
#include <set>

#include "Features/SwitchMode/DisplayModesModel.hpp"

namespace tarnivox {

std::optional<std::string> NotchHidingModel::Offer::shortSize() const {
  if (!pair) return std::nullopt;
  return std::to_string(pair->width) + "×" + std::to_string(pair->height);
}

NotchHidingModel::NotchHidingModel(NotchCoverService& service, SettingsStore& defaults, QObject* parent)
    : QObject(parent), service_(service), defaults_(defaults), coversMenuBar_(defaults.boolValue(defaultsKey)) {}

void NotchHidingModel::setCoversMenuBar(bool on) {
  if (on == coversMenuBar_) return;
  coversMenuBar_ = on;
  defaults_.setValue(defaultsKey, on);
  emit coversMenuBarChanged();
  cover();
}

void NotchHidingModel::displaysChanged(const std::vector<Display>& online) {
  online_ = online;
  cover();
}

// Hands over the full set each time rather than a difference; with the switch off the set is
// empty.
void NotchHidingModel::cover() {
  std::set<DisplayID> builtIn;
  if (coversMenuBar_)
    for (const auto& display : online_)
      if (display.isBuiltIn()) builtIn.insert(display.id());
  service_.cover(builtIn);
}

NotchHidingModel::Pairing NotchHidingModel::pairing(const Display& display, std::span<const ResolutionGroup> groups) {
  const auto& current = display.currentMode();
  if (!current) return {};
  const auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const ResolutionGroup& candidate) { return candidate.contains(*current); });
  if (group == groups.end()) return {};
  auto pair = group->notchPair(groups);
  if (!pair) return {};
  // Compared before pair is moved from. At 1512×945 with a 1512×982 pair this is true; at 982 with
  // a 945 pair it is false.
  const bool reduced = current->height < pair->height;
  return {std::move(pair), reduced};
}

std::optional<NotchHidingModel::Offer> NotchHidingModel::offer(const Display& display,
                                                              std::span<const ResolutionGroup> groups,
                                                              bool hasNotch) const {
  if (!display.isBuiltIn()) return std::nullopt;
  auto [pair, reduced] = pairing(display, groups);
  NotchChoice current = NotchChoice::off;
  // The mode is tested before the switch, so a display in the shorter mode reports resolution even
  // while the black menu bar is on.
  if (reduced)
    current = NotchChoice::resolution;
  else if (!hasNotch)
    return std::nullopt;  // the reduced mode hides the inset; without either there is nothing to hide
  else if (coversMenuBar_)
    current = NotchChoice::menuBar;
  return Offer{current, std::move(pair), reduced};
}

void NotchHidingModel::choose(NotchChoice choice, const Display& display, DisplayModesModel& modes) {
  // Emits its signal before the mode is looked at, so listeners run while the display still has
  // its old mode.
  setCoversMenuBar(choice == NotchChoice::menuBar);
  const auto [pair, reduced] = pairing(display, modes.groups(display.id()));
  if (!pair) return;
  const bool wantsReduced = choice == NotchChoice::resolution;
  if (wantsReduced != reduced) modes.select(*pair, display);
}

}  // namespace tarnivox

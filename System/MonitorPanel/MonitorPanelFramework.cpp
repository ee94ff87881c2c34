/*
 * Reads and changes the presets and orientation of displays kept in a shared desk. Control starts
 * at open(), which gives nothing when the framework is listed as missing, and goes through
 * displayWithID() to a handle holding a desk pointer and a display ID. The handle keeps no display
 * data, so its getters and setters look the display up again inside read() or modify(), and one
 * that has since gone offline yields an empty, false or zero result. Both setters record the
 * request before any check, so refused requests are recorded too.
 */
#include "System/MonitorPanel/MonitorPanelFramework.hpp"

#include <algorithm>
#include <atomic>

namespace tarnivox {

namespace {

// One count for the whole program, atomic because it is raised from a const method without a lock.
std::atomic<std::size_t> managers{0};

// The pointer leads into the desk passed in, so callers use it only inside their read() callback
// and copy out what they return.
const Desk::Display* onlineDisplay(const Desk& desk, DisplayID id) {
  const auto* display = desk.display(id);
  return display && desk.isOnline(*display) ? display : nullptr;
}

}  // namespace

bool MonitorPanelDisplay::answers(const std::string& selector) const {
  return !desk_->isMissing("MPDisplay." + selector);
}

bool MonitorPanelDisplay::hasPresets() const {
  return desk_->read([&](const Desk& desk) {
    const auto* display = onlineDisplay(desk, display_);
    return display && display->hasPresets;
  });
}

// Nothing means the display is unknown or offline; an online display without presets gives an
// empty list. The presets are copies and do not follow later changes of the desk.
std::optional<std::vector<MonitorPanelPreset>> MonitorPanelDisplay::presets() const {
  return desk_->read([&](const Desk& desk) -> std::optional<std::vector<MonitorPanelPreset>> {
    const auto* display = onlineDisplay(desk, display_);
    if (!display) return std::nullopt;
    std::vector<MonitorPanelPreset> presets;
    for (const auto& preset : display->presets) presets.emplace_back(display_, preset);
    return presets;
  });
}

std::optional<MonitorPanelPreset> MonitorPanelDisplay::activePreset() const {
  return desk_->read([&](const Desk& desk) -> std::optional<MonitorPanelPreset> {
    const auto* display = onlineDisplay(desk, display_);
    if (!display || !display->activePreset) return std::nullopt;
    // The active preset is stored as an index value, not as a position in the list, so it has to
    // be searched for. An index that matches no entry gives nothing.
    for (const auto& preset : display->presets)
      if (preset.index == *display->activePreset) return MonitorPanelPreset(display_, preset);
    return std::nullopt;
  });
}

bool MonitorPanelDisplay::setActivePreset(const MonitorPanelPreset& preset) {
  desk_->record("set preset " + std::to_string(display_) + " " + std::to_string(preset.preset_.index));
  if (desk_->injectedFailure(ConfigurationStep::setActivePreset)) return false;
  return desk_->modify([&](Desk& desk, auto& notices) {
    auto* display = desk.display(display_);
    if (!display || !desk.isOnline(*display) || preset.display_ != display_) return false;
    // The argument only identifies the preset. Whether it is valid or refuses is taken from the
    // desk's current entry, as the caller's copy may be out of date.
    const auto it = std::find_if(display->presets.begin(), display->presets.end(),
                                 [&](const Desk::Preset& p) { return p.index == preset.preset_.index; });
    if (it == display->presets.end() || it->refuses || !it->valid) return false;
    // Compared before the assignment below: choosing the active preset again succeeds without a
    // notice.
    if (display->activePreset != it->index) notices[display_] |= ReconfigurationFlag::changed;
    display->activePreset = it->index;
    return true;
  });
}

bool MonitorPanelDisplay::canChangeOrientation() const {
  return desk_->read([&](const Desk& desk) {
    const auto* display = onlineDisplay(desk, display_);
    return display && display->canChangeOrientation;
  });
}

// Zero stands for an unrotated display and also for one that is unknown or offline.
std::int32_t MonitorPanelDisplay::orientation() const {
  return desk_->read([&](const Desk& desk) {
    const auto* display = onlineDisplay(desk, display_);
    return display ? display->rotation : 0;
  });
}

// Nothing reports a refusal, so a caller has to read orientation() afterwards. Values are not
// normalised: 270 is accepted, while -90, 360 and 45 leave the rotation alone.
void MonitorPanelDisplay::setOrientation(std::int32_t degrees) {
  desk_->record("set orientation " + std::to_string(display_) + " " + std::to_string(degrees));
  desk_->modify([&](Desk& desk, auto& notices) {
    auto* display = desk.display(display_);
    const bool allowed = degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270;
    if (!display || !desk.isOnline(*display) || !display->canChangeOrientation || !allowed) return;
    if (display->rotation == degrees) return;
    display->rotation = degrees;
    notices[display_] |= ReconfigurationFlag::changed;
  });
}

std::optional<MonitorPanelFramework> MonitorPanelFramework::open(DeskState& desk) {
  if (desk.isMissing(std::string(frameworkName))) return std::nullopt;
  return MonitorPanelFramework(desk);
}

bool MonitorPanelFramework::hasClass(const std::string& name) const {
  return name == managerClassName && !desk_->isMissing(name);
}

bool MonitorPanelFramework::managerAnswers(const std::string& selector) const {
  return !desk_->isMissing(std::string(managerClassName) + "." + selector);
}

std::optional<MonitorPanelDisplay> MonitorPanelFramework::displayWithID(DisplayID id) const {
  // Counted before the lookup, so a request for an unknown display counts as well.
  ++managers;
  if (!desk_->read([&](const Desk& desk) { return onlineDisplay(desk, id) != nullptr; })) return std::nullopt;
  return MonitorPanelDisplay(*desk_, id);
}

std::size_t MonitorPanelFramework::managersMade() { return managers.load(); }

}  // namespace tarnivox

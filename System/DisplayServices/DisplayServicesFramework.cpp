/*
 * Serves brightness calls for panels from the shared desk state. Every lookup goes through
 * panelOf, inside a desk read or modify callback, so offline displays and displays without a panel
 * are turned away the same way. A level that really changes, whether through setBrightness or
 * changeExternally, leads to notify, which hands that display's observers to the system thread
 * after the state has been updated.
 */
#include "System/DisplayServices/DisplayServicesFramework.hpp"

#include <vector>

namespace tarnivox {

namespace {

// The panel of an online display, or nothing.
template <class DeskT>
auto* panelOf(DeskT& desk, DisplayID id) {
  // The template gives a const pointer for a const desk and a mutable one inside modify. The
  // pointer leads into the desk's own data, so callers use it only within the callback that
  // supplied the desk.
  auto* display = desk.display(id);
  return display && desk.isOnline(*display) && display->panel ? &*display->panel : nullptr;
}

}  // namespace

std::optional<DisplayServicesFramework> DisplayServicesFramework::open(DeskState& desk) {
  if (desk.isMissing(std::string(frameworkName))) return std::nullopt;
  return DisplayServicesFramework(desk);
}

bool DisplayServicesFramework::resolves(const std::string& function) const { return !desk_->isMissing(function); }

std::int32_t DisplayServicesFramework::getBrightness(DisplayID display, float* level) const {
  if (!level) return DeskStatus::illegalArgument;
  return desk_->read([&](const Desk& desk) {
    const auto* panel = panelOf(desk, display);
    if (!panel) return DeskStatus::illegalArgument;
    // A scripted failure returns before the assignment, so the caller's level keeps its old value.
    if (panel->getStatus != 0) return panel->getStatus;
    *level = panel->level;
    return DeskStatus::success;
  });
}

std::int32_t DisplayServicesFramework::setBrightness(DisplayID display, float level) {
  bool changed = false;
  const auto status = desk_->modify([&](Desk& desk, auto&) {
    auto* panel = panelOf(desk, display);
    if (!panel) return DeskStatus::illegalArgument;
    if (panel->setStatus != 0) return panel->setStatus;
    // Compared before the assignment, and exactly: setting 0.5 over 0.5 succeeds but leaves
    // changed false, so no notice goes out.
    changed = panel->level != level;
    panel->level = level;
    return DeskStatus::success;
  });
  // Failed attempts are recorded too: level 0.5 on display 1 with status 5 gives "panel brightness
  // 1 0.500000 failed 5".
  desk_->record("panel brightness " + std::to_string(display) + " " + std::to_string(level) +
                (status == 0 ? "" : " failed " + std::to_string(status)));
  if (changed) notify(*desk_, display);
  return status;
}

bool DisplayServicesFramework::canChangeBrightness(DisplayID display) const {
  return desk_->read([&](const Desk& desk) {
    const auto* panel = panelOf(desk, display);
    return panel && panel->canChange;
  });
}

std::int32_t DisplayServicesFramework::registerForBrightnessChangeNotifications(
    DisplayID display, void* observer, PanelBrightnessObserver::Callback callback) {
  if (!callback) return DeskStatus::illegalArgument;
  return desk_->modify([&](Desk& desk, auto&) {
    if (!panelOf(desk, display)) return DeskStatus::illegalArgument;
    // Duplicates are kept, so registering the same observer twice makes notify call it twice for
    // one change.
    desk.panelObservers.push_back({display, observer, callback});
    return DeskStatus::success;
  });
}

void DisplayServicesFramework::changeExternally(DeskState& desk, DisplayID display, float level) {
  const bool changed = desk.modify([&](Desk& live, auto&) {
    auto* panel = panelOf(live, display);
    // setStatus is not consulted, so the level can move here even while setBrightness fails.
    if (!panel || panel->level == level) return false;
    panel->level = level;
    return true;
  });
  if (changed) notify(desk, display);
}

void DisplayServicesFramework::notify(DeskState& desk, DisplayID display) {
  // Matching entries are copied out first; a registration added after this point does not get this
  // notice.
  const auto observers = desk.read([&](const Desk& live) {
    std::vector<PanelBrightnessObserver> found;
    for (const auto& entry : live.panelObservers)
      if (entry.display == display) found.push_back(entry);
    return found;
  });
  if (observers.empty()) return;
  // Captured by value because the task may outlive this call. The display id travels as the object
  // pointer's numeric value, so display 2 arrives as pointer value 2 and must not be dereferenced.
  desk.runOnSystemThread([observers, display] {
    for (const auto& entry : observers)
      entry.callback(nullptr, entry.observer, changeNotification, reinterpret_cast<const void*>(std::uintptr_t{display}),
                     nullptr);
  });
}

}  // namespace tarnivox

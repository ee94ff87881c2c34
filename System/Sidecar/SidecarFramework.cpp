/*
 * Plays the iPad display framework on top of the shared desk state. Callers open the framework,
 * take its manager, list devices and pass one back to connect or disconnect it. Both requests meet
 * in change, which queues the work on the system thread, adds or removes a matching display there
 * and then reports through the completion. Device objects are snapshots, so change finds the live
 * entry again by slot and identifier.
 */
#include "System/Sidecar/SidecarFramework.hpp"

namespace tarnivox {

// Selectors are looked up under the class name, as in "SidecarDisplayManager.devices".
bool SidecarManager::answers(const std::string& selector) const {
  return !desk_->isMissing(std::string(SidecarFramework::managerClassName) + "." + selector);
}

std::vector<SidecarDeviceObject> SidecarManager::devices() const {
  return desk_->read([](const Desk& desk) {
    std::vector<SidecarDeviceObject> out;
    // The slot is the place in the full list, not among the offered devices, since change uses it
    // as an index there.
    for (std::size_t slot = 0; slot < desk.sidecarDevices.size(); ++slot)
      if (desk.sidecarDevices[slot].offered) out.emplace_back(slot, desk.sidecarDevices[slot]);
    return out;
  });
}

std::vector<SidecarDeviceObject> SidecarManager::connectedDevices() const {
  return desk_->read([](const Desk& desk) {
    std::vector<SidecarDeviceObject> out;
    // Goes by the connected flag alone, so a connected device is listed even when it is no longer
    // offered.
    for (std::size_t slot = 0; slot < desk.sidecarDevices.size(); ++slot)
      if (desk.sidecarDevices[slot].connected) out.emplace_back(slot, desk.sidecarDevices[slot]);
    return out;
  });
}

void SidecarManager::connectToDevice(const SidecarDeviceObject& device, Completion completion) {
  change(device, true, std::move(completion));
}

void SidecarManager::disconnectFromDevice(const SidecarDeviceObject& device, Completion completion) {
  change(device, false, std::move(completion));
}

void SidecarManager::change(const SidecarDeviceObject& device, bool connect, Completion completion) {
  desk_->record(std::string(connect ? "sidecar connect " : "sidecar disconnect ") + device.name().value_or(""));
  DeskState* desk = desk_;
  const std::size_t slot = device.slot_;
  // Slot and identifier are copied because the caller's device object may be gone by the time the
  // system thread runs the work.
  const auto identifier = device.identifier();
  desk->runOnSystemThread([desk, slot, identifier, connect, completion = std::move(completion)] {
    const std::optional<std::int32_t> error = desk->modify([&](Desk& state, auto& notices) -> std::optional<std::int32_t> {
      // The device list may have changed since the snapshot was taken, so a slot out of range or
      // holding another identifier is refused. Two absent identifiers compare equal.
      if (slot >= state.sidecarDevices.size() || state.sidecarDevices[slot].identifier != identifier)
        return DeskStatus::illegalArgument;
      auto& entry = state.sidecarDevices[slot];
      if (entry.refuses) return *entry.refuses;
      // Already in the wanted state: success, with no second display and no notice.
      if (entry.connected == connect) return std::nullopt;
      entry.connected = connect;
      if (connect) {
        Desk::Display display;
        display.id = 0x1000;
        // Picks an ID above all present ones, and at least 0x1000: with displays 1 and 0x1000 the
        // new one gets 0x1001.
        for (const auto& other : state.displays) display.id = std::max(display.id, other.id + 1);
        display.vendor = sidecarVendorNumber;
        display.model = sidecarModelNumber;
        display.serial = static_cast<std::uint32_t>(slot + 1);
        display.screenName = entry.name.value_or("iPad");
        display.madeAtRunTime = true;
        double right = 0;
        // Places the new display to the right of the online ones: if they end at 1920 and 3840, it
        // starts at 3840.
        for (const auto& other : state.displays)
          if (state.isOnline(other)) right = std::max(right, other.bounds().maxX());
        display.origin = {right, 0};
        display.modes = {{1, 1366, 1024, 2732, 2048, 60, true, false}};
        display.currentMode = 1;
        // Remembered so that disconnecting removes exactly this display.
        entry.displayID = display.id;
        state.displays.push_back(display);
        notices[display.id] |= ReconfigurationFlag::added;
      } else if (entry.displayID) {
        std::erase_if(state.displays, [&](const Desk::Display& d) { return d.id == *entry.displayID; });
        notices[*entry.displayID] |= ReconfigurationFlag::removed;
        entry.displayID.reset();
      }
      return std::nullopt;
    });
    // Runs after modify has returned, so the completion sees the finished change. It must not be
    // empty: calling an empty std::function throws.
    completion(error);
  });
}

std::optional<SidecarFramework> SidecarFramework::open(DeskState& desk) {
  if (desk.isMissing(std::string(frameworkName))) return std::nullopt;
  return SidecarFramework(desk);
}

bool SidecarFramework::hasClass(const std::string& name) const {
  return name == managerClassName && !desk_->isMissing(name);
}

bool SidecarFramework::classAnswers(const std::string& message) const {
  return !desk_->isMissing(std::string(managerClassName) + "." + message);
}

}  // namespace tarnivox

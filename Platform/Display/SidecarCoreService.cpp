/*
 * Lists tablets that can serve as displays and connects or disconnects them through a shared
 * manager object. The constructor keeps the manager only when it answers every selector used here;
 * without it the list is empty and a change throws unsupported. Both directions of change share
 * one coroutine, which finds the framework's device object again by id and then waits for the
 * completion call.
 */
#include "Platform/Display/SidecarCoreService.hpp"

#include <set>

#include "Entities/Display/DisplayServiceErrors.hpp"
#include "Entities/Services/Common/MainThreadCompletion.hpp"

namespace tarnivox {

namespace {

// A device object's id: the text of its identifier, when it answers both name and identifier.
std::optional<std::string> idOf(const SidecarDeviceObject& object) {
  // Both selectors are required although only the identifier is read here, because devices() goes
  // on to ask the same object for its name.
  if (!object.answers("name") || !object.answers("identifier")) return std::nullopt;
  return object.identifier();
}

}  // namespace

SidecarCoreService::SidecarCoreService(DeskState& desk) {
  if (const auto framework = SidecarFramework::open(desk)) {
    const std::string className(SidecarFramework::managerClassName);
    if (framework->hasClass(className) && framework->classAnswers("sharedManager")) {
      SidecarManager manager = framework->sharedManager();
      bool answersAll = true;
      for (const char* selector :
           {"devices", "connectedDevices", "connectToDevice:completion:", "disconnectFromDevice:completion:"}) {
        if (!manager.answers(selector)) {
          answersAll = false;
          break;
        }
      }
      if (answersAll) manager_ = manager;
    }
  }
  if (!manager_) logger_.error("SidecarDisplayManager unavailable; iPad as a display disabled");
}

std::vector<SidecarDevice> SidecarCoreService::devices() const {
  if (!manager_) return {};
  std::set<std::string> connected;
  // The connected ids are gathered first, so that each listed device can be marked by a set lookup
  // on its id. Objects without an id are left out of both passes.
  for (const auto& object : manager_->connectedDevices())
    if (const auto id = idOf(object)) connected.insert(*id);
  std::vector<SidecarDevice> out;
  for (const auto& object : manager_->devices()) {
    const auto id = idOf(object);
    if (!id) continue;
    out.push_back({*id, object.name().value_or("iPad"), connected.contains(*id)});
  }
  return out;
}

// Needs manager_ to be set, which change() tests before calling. An object without an id compares
// unequal to any device id, and a device that is no longer listed gives nothing.
std::optional<SidecarDeviceObject> SidecarCoreService::object(const SidecarDevice& device) const {
  for (auto& object : manager_->devices())
    if (idOf(object) == device.id) return object;
  return std::nullopt;
}

QCoro::Task<void> SidecarCoreService::connect(SidecarDevice device) { return change(std::move(device), true); }

QCoro::Task<void> SidecarCoreService::disconnect(SidecarDevice device) { return change(std::move(device), false); }

QCoro::Task<void> SidecarCoreService::change(SidecarDevice device, bool connect) {
  const auto target = manager_ ? object(device) : std::nullopt;
  if (!target) throw DisplayConnectionError(DisplayConnectionErrorCase::unsupported);
  SidecarManager manager = *manager_;
  // The lambda holds references to target, manager and connect; these live in the coroutine's
  // frame and so outlast the wait below.
  auto request = [&](auto complete) {
    if (connect)
      manager.connectToDevice(*target, complete);
    else
      manager.disconnectFromDevice(*target, complete);
  };
  // The completion delivers an optional error code: empty means success, while a code present is a
  // failure whatever its value, even 0.
  const auto error = co_await MainThreadCompletion<std::optional<std::int32_t>>(request);
  if (error) throw DisplayConnectionError(DisplayConnectionErrorCase::failed, *error);
  if (connect)
    logger_.notice("Sidecar connected to {}", device.name);
  else
    logger_.notice("Sidecar disconnected from {}", device.name);
}

bool SidecarCoreService::isSidecar(DeskState& desk, DisplayID display) {
  const DisplayServer server(desk);
  return server.vendorNumber(display) == sidecarVendorNumber && server.modelNumber(display) == sidecarModelNumber;
}

}  // namespace tarnivox

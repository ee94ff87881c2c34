#pragma once
// The private iPad-as-a-display framework of the simulated desk: a shared manager that lists
// the iPads on offer and the connected ones, and connects or disconnects one, answering on the
// system thread. Framework, class, class message and selectors can be missing ("SidecarCore",
// "SidecarDisplayManager", "SidecarDisplayManager.sharedManager",
// "SidecarDisplayManager.connectToDevice:completion:"…); a device's own "lacks" list hides
// "name" or "identifier".

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "System/Desk/DeskState.hpp"

namespace tarnivox {

// The vendor and model numbers of an iPad serving as a display: 'aapl' and 'iPad'.
inline constexpr std::uint32_t sidecarVendorNumber = 0x6161706C;
inline constexpr std::uint32_t sidecarModelNumber = 0x69506164;

class SidecarDeviceObject {
 public:
  SidecarDeviceObject(std::size_t slot, Desk::SidecarDevice device) : slot_(slot), device_(std::move(device)) {}
  bool answers(const std::string& selector) const { return !device_.lacks.contains(selector); }
  const std::optional<std::string>& name() const { return device_.name; }
  const std::optional<std::string>& identifier() const { return device_.identifier; }

 private:
  friend class SidecarManager;
  std::size_t slot_;  // its place in the desk's device list
  Desk::SidecarDevice device_;
};

class SidecarManager {
 public:
  // Receives the error code, or nothing on success; called on the system thread.
  using Completion = std::function<void(std::optional<std::int32_t> error)>;

  explicit SidecarManager(DeskState& desk) : desk_(&desk) {}
  bool answers(const std::string& selector) const;
  std::vector<SidecarDeviceObject> devices() const;
  std::vector<SidecarDeviceObject> connectedDevices() const;
  void connectToDevice(const SidecarDeviceObject& device, Completion completion);
  void disconnectFromDevice(const SidecarDeviceObject& device, Completion completion);

 private:
  void change(const SidecarDeviceObject& device, bool connect, Completion completion);
  DeskState* desk_;
};

class SidecarFramework {
 public:
  static constexpr std::string_view frameworkName = "SidecarCore";
  static constexpr std::string_view managerClassName = "SidecarDisplayManager";

  static std::optional<SidecarFramework> open(DeskState& desk);
  bool hasClass(const std::string& name) const;
  bool classAnswers(const std::string& message) const;
  SidecarManager sharedManager() const { return SidecarManager(*desk_); }

 private:
  explicit SidecarFramework(DeskState& desk) : desk_(&desk) {}
  DeskState* desk_;
};

}  // namespace tarnivox

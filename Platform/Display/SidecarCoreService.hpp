#pragma once
// On Linux: the simulated desk's tablets as displays; a real machine has none (NoSidecar).
// iPads as displays through the private Sidecar framework, whose shared manager is checked for
// every message before it is kept.

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/SidecarService.hpp"
#include "System/DisplayServer/DisplayServer.hpp"
#include "System/Sidecar/SidecarFramework.hpp"

namespace tarnivox {

class SidecarCoreService : public SidecarService {
 public:
  explicit SidecarCoreService(DeskState& desk);

  bool isSupported() const override { return manager_.has_value(); }
  std::vector<SidecarDevice> devices() const override;
  QCoro::Task<void> connect(SidecarDevice device) override;
  QCoro::Task<void> disconnect(SidecarDevice device) override;

  // Whether an online display is an iPad serving as a display.
  static bool isSidecar(DeskState& desk, DisplayID display);

 private:
  std::optional<SidecarDeviceObject> object(const SidecarDevice& device) const;
  QCoro::Task<void> change(SidecarDevice device, bool connect);

  Logger logger_{"Sidecar"};
  std::optional<SidecarManager> manager_;
};

}  // namespace tarnivox

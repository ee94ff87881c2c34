#pragma once
// On Linux: the simulated desk's virtual displays; a real machine makes none (NoVirtualDisplays).
// Virtual displays made from VirtualScreenConfig definitions, kept alive by configuration id;
// mirroring queries and hardware mirroring of one display onto another.

#include <map>
#include <memory>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/VirtualDisplayService.hpp"
#include "System/DisplayServer/DisplayServer.hpp"
#include "System/VirtualDisplay/VirtualDisplayFacility.hpp"

namespace tarnivox {

class CGVirtualDisplayBridge : public VirtualDisplayService {
 public:
  explicit CGVirtualDisplayBridge(DeskState& desk);

  bool isSupported() const override { return isSupported_; }
  DisplayID create(const VirtualScreenConfig& config) override;
  void destroy(const Uuid& configID) override;
  void updateModes(const VirtualScreenConfig& config) override;
  bool isVirtual(DisplayID display) const override;
  MirrorState mirrorState(DisplayID display) const override;
  void mirror(DisplayID display, std::optional<DisplayID> master) override;

  // The settings a definition asks for: every mode size at every rate, grouped by size.
  static VirtualDisplaySettings settings(const VirtualScreenConfig& config);

 private:
  Logger logger_{"VirtualDisplay"};
  DisplayServer server_;
  VirtualDisplayFacility facility_;
  std::map<Uuid, std::unique_ptr<VirtualDisplayObject>> live_;
  bool isSupported_ = false;
};

}  // namespace tarnivox

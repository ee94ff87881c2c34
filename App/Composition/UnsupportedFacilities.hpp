#pragma once
// The services of facilities a world does not have, each answering through its interface's own
// unsupported path, so that the models and pages take their unavailable states: no virtual
// displays (virtual screens, HiDPI backings, studio tiles), no tablets as displays, no signal
// colour format or underscan, no EDID override installs. Nothing here pretends a capability.

#include <memory>

#include "Entities/Services/Display/EDIDOverrideService.hpp"
#include "Entities/Services/Display/SidecarService.hpp"
#include "Entities/Services/Display/SignalFormatService.hpp"
#include "Entities/Services/Display/VirtualDisplayService.hpp"

namespace tarnivox {

class NoVirtualDisplays : public VirtualDisplayService {
 public:
  bool isSupported() const override { return false; }
  DisplayID create(const VirtualScreenConfig& config) override;
  void destroy(const Uuid&) override {}
  void updateModes(const VirtualScreenConfig& config) override;
  bool isVirtual(DisplayID) const override { return false; }
  MirrorState mirrorState(DisplayID) const override { return {}; }
  void mirror(DisplayID display, std::optional<DisplayID> master) override;
};

class NoSidecar : public SidecarService {
 public:
  bool isSupported() const override { return false; }
  std::vector<SidecarDevice> devices() const override { return {}; }
  QCoro::Task<void> connect(SidecarDevice device) override;
  QCoro::Task<void> disconnect(SidecarDevice device) override;
};

class NoSignalFormat : public SignalFormatService {
 public:
  std::vector<DisplayColorMode> colorModes(DisplayID) const override { return {}; }
  std::optional<DisplayColorMode> currentColorMode(DisplayID) const override { return std::nullopt; }
  void setColorMode(const DisplayColorMode& mode, DisplayID display) override;
  std::optional<Underscan> underscan(DisplayID) const override { return std::nullopt; }
  void setUnderscan(double value, DisplayID display) override;
};

// EDID overrides cannot be installed; the current EDID is what `current` reads.
class NoEDIDOverrides : public EDIDOverrideService {
 public:
  using CurrentEDID = std::function<std::optional<Bytes>(DisplayID)>;
  explicit NoEDIDOverrides(CurrentEDID current) : current_(std::move(current)) {}
  bool isSupported() const override { return false; }
  std::optional<Bytes> currentEDID(DisplayID display) const override { return current_(display); }
  void setOverride(const std::optional<Bytes>& edid, DisplayID display) override;

 private:
  CurrentEDID current_;
};

}  // namespace tarnivox

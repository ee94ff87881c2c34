#pragma once
// The services of facilities a world does not have, each answering through its interface's own
// unsupported path, so that the models and pages take their unavailable states: no virtual
// displays (virtual screens, HiDPI backings, studio tiles), no tablets as displays, no signal
// colour format or underscan, no EDID override installs, no system colour features; and, where
// no display server can change the configuration, no arrangement, rotation, switching off or
// HDR. Nothing here pretends a capability.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "Entities/Services/ColorAdjust/SystemColorService.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Entities/Services/Display/DisplayConnectionService.hpp"
#include "Entities/Services/Display/DisplayRotationService.hpp"
#include "Entities/Services/Display/HDRModeService.hpp"
#include "Entities/Services/Display/EDIDOverrideService.hpp"
#include "Entities/Services/Display/SidecarService.hpp"
#include "Entities/Services/Display/SignalFormatService.hpp"
#include "Entities/Services/Display/VirtualDisplayService.hpp"

namespace tarnivox {

// `reason` tells the user why: what the world lacks for them.
class NoVirtualDisplays : public VirtualDisplayService {
 public:
  explicit NoVirtualDisplays(std::string reason) : reason_(std::move(reason)) {}
  bool isSupported() const override { return false; }
  std::string unavailableReason() const override { return reason_; }
  DisplayID create(const VirtualScreenConfig& config) override;
  void destroy(const Uuid&) override {}
  void updateModes(const VirtualScreenConfig& config) override;
  bool isVirtual(DisplayID) const override { return false; }
  MirrorState mirrorState(DisplayID) const override { return {}; }
  void mirror(DisplayID display, std::optional<DisplayID> master) override;

 private:
  std::string reason_;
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

class NoSystemColor : public SystemColorService {
 public:
  std::optional<NightShiftState> nightShift() const override { return std::nullopt; }
  bool setNightShift(bool) override { return false; }
  bool setNightShiftStrength(double) override { return false; }
  std::optional<bool> trueTone() const override { return std::nullopt; }
  bool setTrueTone(bool) override { return false; }
  std::optional<bool> grayscale() const override { return std::nullopt; }
  bool setGrayscale(bool) override { return false; }
};

// The displays stay where they are: no placements to move, every change refused.
class NoArrangement : public DisplayArrangementService {
 public:
  std::vector<DisplayPlacement> placements() const override { return {}; }
  void apply(const std::map<DisplayID, Point>& origins, bool permanently) override;
  void setMirror(DisplayID display, std::optional<DisplayID> master) override;
  using DisplayArrangementService::apply;
};

class NoRotation : public DisplayRotationService {
 public:
  bool isSupported(DisplayID) const override { return false; }
  std::int64_t rotation(DisplayID) const override { return 0; }
  void setRotation(std::int64_t degrees, DisplayID display) override;
};

// No switching off and no HDR; the main display is the one `main` gives.
class NoDisplayControl : public DisplayConnectionService, public HDRModeService {
 public:
  explicit NoDisplayControl(std::function<DisplayID()> main) : main_(std::move(main)) {}
  bool isSupported() const override { return false; }
  void setEnabled(bool enabled, DisplayID display) override;
  DisplayID mainDisplay() const override { return main_(); }
  bool supportsHDR(DisplayID) const override { return false; }
  bool isHDREnabled(DisplayID) const override { return false; }
  void setHDR(bool enabled, DisplayID display) override;

 private:
  std::function<DisplayID()> main_;
};

}  // namespace tarnivox

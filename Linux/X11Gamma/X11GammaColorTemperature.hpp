#pragma once
// The colour-temperature service over the CRTCs' gamma ramps: the system-colour service's Night
// Shift on an X server (and over Mutter's CRTCs, where the GNOME world offers it). The warmth is a colour temperature that every CRTC's ramps are
// scaled by, from the neutral white at strength 0 down to the warmest temperature a colour
// adjustment takes at strength 1, through the same white-point curve as the colour adjustment.
// It is switched by hand only (no schedule), starts off at half strength and lasts for the run.
// True Tone and grayscale have no counterpart here: they read as absent and refuse changes.

#include <memory>
#include <optional>
#include <string_view>

#include "Entities/ColorAdjust/ChannelTables.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Services/ColorAdjust/SystemColorService.hpp"
#include "Linux/CrtcGamma/CrtcGammaTables.hpp"

namespace tarnivox {

class X11GammaColorTemperature : public SystemColorService {
 public:
  // `where` names the display server in the log ("X11").
  explicit X11GammaColorTemperature(std::shared_ptr<CrtcGammaTables> tables, std::string_view where = "X11");

  // The colour temperature of a strength (limited to 0...1), and its channel multipliers.
  static double kelvin(double strength);
  static ChannelTables::Components warmth(double strength);

  std::optional<NightShiftState> nightShift() const override;
  bool setNightShift(bool on) override;
  bool setNightShiftStrength(double strength) override;
  std::optional<bool> trueTone() const override { return std::nullopt; }
  bool setTrueTone(bool on) override;
  std::optional<bool> grayscale() const override { return std::nullopt; }
  // No grayscale switch: false at once.
  bool setGrayscale(bool) override { return false; }

 private:
  bool apply();
  bool report(bool accepted, std::string_view change) const;

  std::shared_ptr<CrtcGammaTables> tables_;
  Logger logger_{"SystemColor"};
  bool on_ = false;
  double strength_ = 0.5;
};

}  // namespace tarnivox

#pragma once
// Owns every display's gamma tables and folds into one table per display everything the
// application does to it: software brightness (remembered under "softwareBrightness" by hardware
// key), colour adjustment, deep dim, the extra-brightness lift and the gamma side of a blackout.
// A display that cannot take tables, or refused one in this run, shows its software level
// through a dimming overlay instead. At quit, restore() gives every table back to the system.
// The tables are the display server's (GammaTables): the simulated desk's, or CRTC ramps (the X
// server's, Mutter's); a table a server refuses after taking it moves the display to an overlay
// the same way. Main thread only; every operation completes its table writes before it returns.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Entities/ColorAdjust/ChannelTables.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Brightness/BrightnessService.hpp"
#include "Entities/Services/Brightness/DeepDimService.hpp"
#include "Entities/Services/ColorAdjust/DisplayColorService.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Platform/Brightness/DimmingOverlays.hpp"
#include "Platform/Brightness/DeskGammaTables.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class GammaDimmingService : public BrightnessService, public DisplayColorService, public DeepDimService {
 public:
  static constexpr std::string_view levelsKey = "softwareBrightness";

  // Over the simulated desk's display server.
  GammaDimmingService(DisplayRepository& repository, SettingsStore& defaults, DeskState& desk, WindowServer& windows);
  // Over any display server's tables.
  GammaDimmingService(DisplayRepository& repository, SettingsStore& defaults, std::shared_ptr<GammaTables> tables,
                      WindowServer& windows);
  ~GammaDimmingService() override;
  GammaDimmingService(const GammaDimmingService&) = delete;
  GammaDimmingService& operator=(const GammaDimmingService&) = delete;

  // The software level, 1 when none is set; never absent.
  std::optional<Brightness> brightness(DisplayID display) const override;
  // A refused table moves the display to an overlay; a display that takes no table and has no
  // screen for an overlay fails with BrightnessError::unsupported and keeps its level. Nothing
  // happens for a display that is not online.
  void setBrightness(Brightness level, DisplayID display) override;
  std::optional<BrightnessBackend> backend(DisplayID) const override { return BrightnessBackend::software; }

  bool canAdjustColor(DisplayID display) const override;
  void setColorAdjustments(const std::map<DisplayID, ColorAdjustment>& adjustments) override;

  void setDeepDim(Brightness depth, DisplayID display) override;

  // Extra-brightness lift: factors above 1 brighten, 1 or below (or NaN) end it. An end always
  // drops the display's lift, also while the display takes no tables (it is away).
  void setLift(double factor, DisplayID display);
  // The gamma side of a blackout: a black table. Ending it always drops the display's entry.
  void setBlackedOut(bool blackedOut, DisplayID display);
  // Reloads the remembered levels of exactly these displays (the software-dimmed ones), tries
  // displays that refused a table again, and rewrites every table.
  void reapply(const std::vector<DisplayID>& displays);
  // Every table back to the system's and every overlay closed; remembered levels are kept.
  void restore();

  const DimmingOverlays& overlays() const { return overlays_; }

 private:
  bool acceptsGamma(DisplayID display) const;
  void refusedLater(DisplayID display, std::int32_t status);
  bool isOnline(DisplayID display) const;
  bool owns(DisplayID display) const;
  void write(DisplayID display);
  void writeTable(DisplayID display);
  void restoreAll();
  void syncOverlays();
  // The remembered levels by hardware key; empty unless a dictionary of numbers is stored.
  PropertyDictionary storedLevels() const;
  // Applies a change to one display's lift or blackout state: rewrite it, or restore all when
  // it is no longer owned.
  void rewriteAfterRemoval(DisplayID display, const char* failure);
  // Writes the display; a failure is logged with `failure` (display, error).
  void writeOrLog(DisplayID display, const char* failure);

  DisplayRepository& repository_;
  SettingsStore& defaults_;
  std::shared_ptr<GammaTables> gamma_;
  Logger logger_{"Brightness"};
  std::map<DisplayID, Brightness> levels_;
  std::map<DisplayID, ColorAdjustment> colors_;
  std::set<DisplayID> blackedOut_;
  std::map<std::string, Brightness> deepDims_;
  std::map<DisplayID, double> lifts_;
  std::map<DisplayID, ChannelTables> baseTables_;
  std::set<DisplayID> gammaless_;
  DimmingOverlays overlays_;
};

}  // namespace tarnivox

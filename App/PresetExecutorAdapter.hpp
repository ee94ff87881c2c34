#pragma once
// The presets model's hands on the displays: captures the settings a preset holds from the
// models that own them, and applies such settings to the online displays, per display in the
// fixed order HiDPI, mode, reference mode, brightness, extra brightness, studio, blackout.
//
// It keeps no state between calls; every call reads the models afresh. HiDPI backing displays
// and studio tiles are never captured nor visited. Of the models, only the display repository
// and brightness are always there; any other may be absent on this desk, and then acts as a
// model that can do nothing for any display: its field is never captured, a wish to switch its
// feature on is reported as skipped, and a wish for it off is met as it stands.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>

#include "Entities/Common/Logger.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/Services/Command/ReadinessGate.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Preset/PresetExecutor.hpp"

namespace tarnivox {

class BrightnessModel;

class PresetExecutorAdapter : public PresetExecutor {
 public:
  // What the executor asks of each optional model, nothing more.
  class HiDPI {
   public:
    virtual ~HiDPI() = default;
    virtual bool isBacking(DisplayID display) const = 0;
    virtual bool isOn(DisplayID display) const = 0;
    // The backing display as last listed; nothing when there is none or it is not listed yet.
    virtual std::optional<Display> backingDisplay(DisplayID display) const = 0;
    // Failures are the model's own to record.
    virtual QCoro::Task<> set(bool on, Display display) = 0;
  };
  class ExtraBrightness {
   public:
    virtual ~ExtraBrightness() = default;
    virtual bool isCapable(DisplayID display) const = 0;
    virtual bool isEnabled(DisplayID display) const = 0;
    virtual double factor(DisplayID display) const = 0;
    virtual void setEnabled(bool on, DisplayID display) = 0;
    virtual void setFactor(double factor, DisplayID display) = 0;
  };
  class ReferenceModes {
   public:
    virtual ~ReferenceModes() = default;
    // The index of the display's active reference mode.
    virtual std::optional<std::int64_t> active(DisplayID display) const = 0;
    virtual void refresh(DisplayID display) = 0;
    // False when the display has no reference modes or refused the index.
    virtual bool set(std::int64_t index, DisplayID display) = 0;
  };
  class Studio {
   public:
    virtual ~Studio() = default;
    virtual std::optional<DisplayID> activeTarget() const = 0;
    virtual std::vector<Display> availableTargets() const = 0;
    virtual std::set<DisplayID> tiles() const = 0;
    virtual bool isRunning() const = 0;
    virtual void select(Display target) = 0;
    virtual QCoro::Task<> start() = 0;
    virtual void stop() = 0;
  };
  class Blackout {
   public:
    virtual ~Blackout() = default;
    virtual bool isOn(DisplayID display) const = 0;
    // False when the display has no screen to cover.
    virtual bool set(bool on, DisplayID display) = 0;
  };

  struct Models {
    DisplayRepository& repository;
    BrightnessModel& brightness;
    HiDPI* hiDPI = nullptr;
    ExtraBrightness* xdrBoost = nullptr;
    Blackout* blackout = nullptr;
    ReferenceModes* referenceModes = nullptr;
    Studio* studio = nullptr;
  };

  // The longest an apply waits for the gate given to `waitFor`.
  static constexpr Duration readinessTimeout = std::chrono::seconds(5);

  // `onModeApplied` runs once at the end of an apply that switched at least one mode.
  PresetExecutorAdapter(Models models, std::function<void()> onModeApplied);

  // Until `ready` opens, the displays and their brightness levels have not all been read yet, and
  // a setting applied then could miss what it sets: each apply first waits for it, at most
  // `readinessTimeout`, and then goes on whether or not it opened. Without a gate applies run at
  // once. The gate must outlive every apply that may still begin.
  void waitFor(ReadinessGate& ready) { ready_ = &ready; }

  std::map<std::string, DisplaySettings> currentSettings() override;
  QCoro::Task<PresetApplyReport> apply(std::map<std::string, DisplaySettings> settings) override;

 private:
  // The online displays with their hardware keys, in the repository's order, without HiDPI
  // backing displays and studio tiles; `deduplicated` keeps only the first of each key.
  std::vector<std::pair<std::string, Display>> online(bool deduplicated) const;
  DisplaySettings capture(const Display& display) const;
  // Each step adds what it could not apply to `skipped`.
  QCoro::Task<> applyTo(std::string key, Display display, DisplaySettings wanted, std::vector<std::string>& skipped,
                        bool& switchedMode);
  void applyMode(const std::string& key, const Display& display, const SavedMode& wanted,
                 std::vector<std::string>& skipped, bool& switchedMode);
  void applyExtraBrightness(const std::string& key, DisplayID display, float wanted, std::vector<std::string>& skipped);
  QCoro::Task<> applyStudio(std::string key, Display display, bool wanted, std::vector<std::string>& skipped);

  Models models_;
  std::function<void()> onModeApplied_;
  ReadinessGate* ready_ = nullptr;
  Logger log_{"Presets"};
};

}  // namespace tarnivox

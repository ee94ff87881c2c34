/*
 * Holds the state of the light and colour services in public fields: a test fills them, runs the
 * model and reads them back. Refusal takes two forms: the brightness double throws, while the
 * system colour and profile doubles return false. Changes from outside come through
 * `changeExternally`, which calls a stored handler, and `fireChange`, which sends to the streams
 * that are still connected.
 */
#pragma once
// In-memory doubles of the light and colour services for model tests. Each records what it
// was asked to do and can be made to refuse or fail.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "Entities/Brightness/BrightnessError.hpp"
#include "Entities/Services/Audio/AudioOutputSource.hpp"
#include "Entities/Services/Brightness/AmbientLightSensor.hpp"
#include "Entities/Services/Brightness/BrightnessService.hpp"
#include "Entities/Services/Brightness/DeepDimService.hpp"
#include "Entities/Services/ColorAdjust/ColorProfileService.hpp"
#include "Entities/Services/ColorAdjust/DisplayColorService.hpp"
#include "Entities/Services/ColorAdjust/SystemColorService.hpp"
#include "Entities/Services/XDR/XDRBoostService.hpp"

namespace tarnivox::testing {

// Displays in `levels` can be read and set; setting any other display throws `unsupported`.
class FakeBrightnessService : public BrightnessService {
 public:
  std::map<DisplayID, Brightness> levels;
  std::map<DisplayID, std::optional<BrightnessBackend>> backends;  // overrides the default answer
  std::optional<std::int32_t> failWithStatus;                      // setBrightness throws failed(status)
  std::vector<std::pair<DisplayID, Brightness>> setCalls;

  std::optional<Brightness> brightness(DisplayID display) const override {
    const auto it = levels.find(display);
    if (it == levels.end()) return std::nullopt;
    return it->second;
  }
  void setBrightness(Brightness level, DisplayID display) override {
    // The injected status wins over a missing level. Both throws come before the record, so
    // `setCalls` holds successful changes only.
    if (failWithStatus) throw BrightnessError(BrightnessErrorCase::failed, *failWithStatus);
    if (!levels.contains(display)) throw BrightnessError(BrightnessErrorCase::unsupported);
    levels[display] = level;
    setCalls.emplace_back(display, level);
  }
  std::optional<BrightnessBackend> backend(DisplayID display) const override {
    // An entry holding an empty optional is an answer too: it reports no backend, whereas a
    // missing entry falls through to the base class.
    if (const auto it = backends.find(display); it != backends.end()) return it->second;
    return BrightnessService::backend(display);
  }
  // Keeps one handler per display; a later one replaces it.
  void observeExternalChanges(DisplayID display, ChangeHandler handler) override { observers_[display] = std::move(handler); }

  // What a change made outside the application (the system's own slider) does.
  void changeExternally(DisplayID display, Brightness level) {
    levels[display] = level;
    // Only outside changes notify; `setBrightness` stays silent. The level is stored first so that
    // a handler reading `brightness` sees the new value. An empty handler is skipped, though
    // `isObserved` still counts it.
    if (const auto it = observers_.find(display); it != observers_.end() && it->second) it->second(display);
  }
  bool isObserved(DisplayID display) const { return observers_.contains(display); }

 private:
  std::map<DisplayID, ChangeHandler> observers_;
};

class FakeDeepDimService : public DeepDimService {
 public:
  std::map<DisplayID, Brightness> depths;
  void setDeepDim(Brightness depth, DisplayID display) override { depths[display] = depth; }
};

class FakeAmbientLightSensor : public AmbientLightSensor {
 public:
  std::vector<AmbientSensor> sensorList;
  std::map<std::string, double> readings;  // by sensor id; missing = unreadable
  bool covered = false;

  std::vector<AmbientSensor> sensors() const override { return sensorList; }
  // Looks at `readings` alone: neither `sensorList` nor `covered` affects the result.
  std::optional<double> lux(const std::string& sensorID) const override {
    const auto it = readings.find(sensorID);
    if (it == readings.end()) return std::nullopt;
    return it->second;
  }
  bool isCovered() const override { return covered; }
};

class FakeAudioOutputSource : public AudioOutputSource {
 public:
  std::optional<DisplayID> output;  // the display the audio plays through, when it is among those asked about

  std::optional<DisplayID> outputDisplay(const std::vector<Display>& displays) const override {
    if (!output) return std::nullopt;
    // With `output` 3, asking about displays 1 and 2 gives nothing; asking about 2 and 3 gives 3.
    const bool listed = std::any_of(displays.begin(), displays.end(), [&](const Display& d) { return d.id() == *output; });
    return listed ? output : std::nullopt;
  }
};

class FakeDisplayColorService : public DisplayColorService {
 public:
  std::set<DisplayID> adjustable;
  std::map<DisplayID, ColorAdjustment> applied;  // the last map, as a whole
  int applyCount = 0;

  bool canAdjustColor(DisplayID display) const override { return adjustable.contains(display); }
  void setColorAdjustments(const std::map<DisplayID, ColorAdjustment>& adjustments) override {
    // Replaces the map instead of merging: a display missing from `adjustments` loses its earlier
    // entry. `adjustable` is not consulted.
    applied = adjustments;
    ++applyCount;
  }
};

// An absent state is a feature this system does not offer; `refuse` makes every change fail.
class FakeSystemColorService : public SystemColorService {
 public:
  std::optional<NightShiftState> nightShiftState = NightShiftState{};
  std::optional<bool> trueToneState = false;
  std::optional<bool> grayscaleState = false;
  bool refuse = false;

  std::optional<NightShiftState> nightShift() const override { return nightShiftState; }
  bool setNightShift(bool on) override {
    if (refuse || !nightShiftState) return false;
    nightShiftState->isOn = on;
    return true;
  }
  bool setNightShiftStrength(double strength) override {
    if (refuse || !nightShiftState) return false;
    // Out-of-range strengths are clamped, not refused: 1.4 is stored as 1.0 and the call returns
    // true.
    nightShiftState->strength = std::clamp(strength, 0.0, 1.0);
    return true;
  }
  std::optional<bool> trueTone() const override { return trueToneState; }
  bool setTrueTone(bool on) override { return set(trueToneState, on); }
  std::optional<bool> grayscale() const override { return grayscaleState; }
  bool setGrayscale(bool on) override { return set(grayscaleState, on); }

 private:
  bool set(std::optional<bool>& state, bool on) const {
    // `!state` asks whether a value is present, not whether it is true: a state of false is
    // offered but off and can be switched on, while an empty one refuses. A refusal leaves the
    // state as it was.
    if (refuse || !state) return false;
    state = on;
    return true;
  }
};

class FakeXDRBoostService : public XDRBoostService {
 public:
  std::map<DisplayID, EDRHeadroom> headroomMap;
  XDRConditions current;
  std::map<DisplayID, double> boosts;  // shown factors above 1
  bool prefersLift = false;
  struct BoostCall {
    DisplayID display;
    double factor;
    bool prefersLift;  // the preference when the call came
    // Lets a test compare `boostCalls` with an expected list; the factors must match exactly.
    friend bool operator==(const BoostCall&, const BoostCall&) = default;
  };
  std::vector<BoostCall> boostCalls;

  std::map<DisplayID, EDRHeadroom> headrooms() const override { return headroomMap; }
  XDRConditions conditions() const override { return current; }
  EventStream<std::monostate> changes() override {
    // Each call makes its own stream, and the sender is kept so that `fireChange` can reach it.
    auto [stream, sender] = EventStream<std::monostate>::make(Buffering::newestOnly);
    senders_.push_back(sender);
    // A structured binding is not moved implicitly on return, so without `std::move` this would
    // ask for a copy.
    return std::move(stream);
  }
  void setBoost(double factor, DisplayID display) override {
    boostCalls.push_back({display, factor, prefersLift});
    // A factor of 1 or less means no boost: 1.5 adds an entry, a later 1.0 removes it, and
    // `boostCalls` holds both.
    if (factor > 1) boosts[display] = factor;
    else boosts.erase(display);
  }
  void setPrefersLift(bool prefers) override { prefersLift = prefers; }

  // Tells every live stream that headrooms or conditions changed.
  void fireChange() {
    // Senders whose stream is no longer connected are dropped first, so they do not pile up and
    // the loop sends to live ones.
    std::erase_if(senders_, [](const auto& s) { return !s.isConnected(); });
    for (const auto& sender : senders_) sender.send({});
  }

 private:
  std::vector<EventStream<std::monostate>::Sender> senders_;
};

class FakeColorProfileService : public ColorProfileService {
 public:
  std::vector<ColorProfile> installed;
  std::map<DisplayID, FileURL> customProfiles;
  bool accept = true;
  std::vector<std::pair<DisplayID, std::optional<FileURL>>> setCalls;

  std::vector<ColorProfile> installedProfiles() const override { return installed; }
  std::optional<FileURL> customProfile(DisplayID display) const override {
    const auto it = customProfiles.find(display);
    if (it == customProfiles.end()) return std::nullopt;
    return it->second;
  }
  bool setProfile(const std::optional<FileURL>& profile, DisplayID display) override {
    // Recorded before the refusal, so `setCalls` includes changes that were turned down and left
    // `customProfiles` alone.
    setCalls.emplace_back(display, profile);
    if (!accept) return false;
    // An empty optional takes the custom profile away. A given one need not be in `installed`.
    if (profile) customProfiles.insert_or_assign(display, *profile);
    else customProfiles.erase(display);
    return true;
  }
};

}  // namespace tarnivox::testing

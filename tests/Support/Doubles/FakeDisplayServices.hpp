/*
 * Keeps the state of each display service in public fields: a test fills them, lets the model call
 * the service, then reads what changed. Getters answer from those fields, and a setter that can
 * fail checks its failure switches before it touches the state the getters read, so a failed
 * change leaves the old answers in place. Override-file writes and Sidecar switches are coroutines
 * that can first wait on a clock, which lets a test act while one is under way. The other changes
 * finish within the call.
 */
#pragma once
// In-memory doubles of the smaller display services. Each can be switched to "unsupported"
// and records what it was asked to do.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Entities/Services/Display/DisplayConnectionService.hpp"
#include "Entities/Services/Display/DisplayOverrideFiles.hpp"
#include "Entities/Services/Display/DisplayRotationService.hpp"
#include "Entities/Services/Display/EDIDOverrideService.hpp"
#include "Entities/Services/Display/HDRModeService.hpp"
#include "Entities/Services/Display/ReferenceModeService.hpp"
#include "Entities/Services/Display/SidecarService.hpp"
#include "Entities/Services/Display/VirtualDisplayService.hpp"
#include "Entities/Display/DisplayOverrideWriteError.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox::testing {

class FakeArrangementService : public DisplayArrangementService {
 public:
  std::vector<DisplayPlacement> placementList;
  std::optional<std::int32_t> failWithCode;
  std::size_t callsToPass = 0;  // changes that succeed before `failWithCode` applies
  bool ignoresMirroring = false;  // mirroring calls succeed but the placements keep their masters
  std::vector<std::pair<std::map<DisplayID, Point>, bool>> appliedOrigins;  // origins, permanently
  std::vector<std::pair<DisplayID, std::optional<DisplayID>>> mirrorCalls;

  std::vector<DisplayPlacement> placements() const override { return placementList; }
  void apply(const std::map<DisplayID, Point>& origins, bool permanently) override {
    failIfAsked();
    // Recorded only after the failure check, so a change that throws leaves neither a record nor a
    // moved placement. An origin for a display without a placement is recorded and otherwise
    // ignored.
    appliedOrigins.emplace_back(origins, permanently);
    for (auto& placement : placementList)
      if (const auto it = origins.find(placement.id); it != origins.end()) placement.frame.origin = it->second;
  }
  using DisplayArrangementService::apply;
  void setMirror(DisplayID display, std::optional<DisplayID> master) override {
    failIfAsked();
    mirrorCalls.emplace_back(display, master);
    // The call is already in `mirrorCalls`, so a test can tell a mirroring that was never asked
    // for from one that had no effect.
    if (ignoresMirroring) return;
    for (auto& placement : placementList)
      if (placement.id == display) placement.mirrorOf = master;
  }

 private:
  // Counts `apply` and `setMirror` together, and only while a code is set. With `callsToPass` 1
  // and a code, the first change succeeds and brings the count to 0; the second throws, and so do
  // later ones unless the test changes these fields.
  void failIfAsked() {
    if (!failWithCode) return;
    if (callsToPass > 0) {
      --callsToPass;
      return;
    }
    throw DisplayArrangementError(DisplayArrangementErrorCase::configurationFailed, *failWithCode);
  }
};

class FakeEDIDOverrideService : public EDIDOverrideService {
 public:
  bool supported = true;
  std::map<DisplayID, Bytes> edids;
  std::map<DisplayID, Bytes> overrides;
  std::optional<std::int32_t> failWithStatus;
  int setCalls = 0;
  std::function<void()> beforeSet;  // runs at the start of every setOverride

  bool isSupported() const override { return supported; }
  // An override hides the display's own EDID; once it is erased, the entry in `edids` shows again.
  std::optional<Bytes> currentEDID(DisplayID display) const override {
    if (const auto it = overrides.find(display); it != overrides.end()) return it->second;
    if (const auto it = edids.find(display); it != edids.end()) return it->second;
    return std::nullopt;
  }
  void setOverride(const std::optional<Bytes>& edid, DisplayID display) override {
    ++setCalls;
    // Runs before the failure checks, so the hook can still set `supported` or `failWithStatus`
    // for this very call. The call is already counted, even if it then throws.
    if (beforeSet) beforeSet();
    if (!supported) throw OverrideError(OverrideErrorCase::status, kIOReturnUnsupported);
    if (failWithStatus) throw OverrideError(OverrideErrorCase::status, *failWithStatus);
    if (edid) overrides[display] = *edid;
    else overrides.erase(display);
  }
  // The unsigned literal is above the `int32_t` range; the cast keeps its bits and gives
  // -536870201, the same signed type that `failWithStatus` uses.
  static constexpr std::int32_t kIOReturnUnsupported = static_cast<std::int32_t>(0xE00002C7);
};

class FakeOverrideFiles : public DisplayOverrideFiles {
 public:
  std::map<std::string, Bytes> files;        // writable folder
  std::map<std::string, Bytes> systemFiles;  // read-only system folder
  // The next write fails so (`cancelled`: the administrator prompt was dismissed).
  std::optional<DisplayOverrideWriteErrorCase> failNext;
  // When set, each write first waits this long on the clock.
  Clock* clock = nullptr;
  Duration delay{};
  int writes = 0;

  std::optional<Bytes> read(const std::string& path, bool system) const override {
    const auto& folder = system ? systemFiles : files;
    const auto it = folder.find(path);
    if (it == folder.end()) return std::nullopt;
    return it->second;
  }
  // Both parameters are taken by value: the coroutine may suspend in the sleep, and a reference to
  // a caller's temporary could dangle by the time it resumes.
  QCoro::Task<void> write(std::optional<Bytes> data, std::string path) override {
    ++writes;
    if (clock) co_await clock->sleep(delay);
    // Taken after the wait, so a failure set while the write is sleeping still hits it. `exchange`
    // clears it at once: this write fails with `files` untouched, and the next one goes through
    // unless a new failure is set.
    if (const auto failure = std::exchange(failNext, std::nullopt)) throw DisplayOverrideWriteError(*failure);
    if (data) files[path] = *data;
    else files.erase(path);
  }
};

class FakeReferenceModeService : public ReferenceModeService {
 public:
  std::map<DisplayID, std::vector<ReferenceMode>> modeLists;
  std::map<DisplayID, std::int64_t> active;
  bool accept = true;

  std::vector<ReferenceMode> modes(DisplayID display) const override {
    const auto it = modeLists.find(display);
    return it == modeLists.end() ? std::vector<ReferenceMode>{} : it->second;
  }
  std::optional<std::int64_t> activeMode(DisplayID display) const override {
    const auto it = active.find(display);
    if (it == active.end()) return std::nullopt;
    return it->second;
  }
  // The index is not checked against `modeLists`. A refusal leaves the previous mode active.
  bool setMode(std::int64_t index, DisplayID display) override {
    if (!accept) return false;
    active[display] = index;
    return true;
  }
};

class FakeRotationService : public DisplayRotationService {
 public:
  std::set<DisplayID> rotatable;
  std::map<DisplayID, std::int64_t> rotations;

  bool isSupported(DisplayID display) const override { return rotatable.contains(display); }
  std::int64_t rotation(DisplayID display) const override {
    const auto it = rotations.find(display);
    return it == rotations.end() ? 0 : it->second;
  }
  // The displays whose rotation is held for the session only, and every keep, in order.
  std::set<DisplayID> temporary;
  std::vector<DisplayID> kept;

  void setRotation(std::int64_t degrees, DisplayID display) override {
    if (!isSupported(display)) throw DisplayRotationError(DisplayRotationErrorCase::unsupported);
    rotations[display] = degrees;
    // A plain rotation is not session-only, so it ends an earlier temporary hold.
    temporary.erase(display);
  }
  void setTemporaryRotation(std::int64_t degrees, DisplayID display) override {
    // Must come first: `setRotation` erases the display from `temporary`, so inserting before it
    // would lose the mark. It also throws for an unsupported display before anything is marked.
    setRotation(degrees, display);
    temporary.insert(display);
  }
  // Leaves the angle alone and accepts a display whether it is held or not, so `kept` can contain
  // duplicates.
  void keepRotation(DisplayID display) override {
    kept.push_back(display);
    temporary.erase(display);
  }
};

// Software disconnect and HDR share one implementation, as in the application.
class FakeConnectionService : public DisplayConnectionService, public HDRModeService {
 public:
  bool supported = true;
  DisplayID main = 1;
  std::set<DisplayID> disabled;
  std::set<DisplayID> hdrCapable;
  std::set<DisplayID> hdrOn;
  std::optional<std::int32_t> failWithCode;

  bool isSupported() const override { return supported; }
  void setEnabled(bool enabled, DisplayID display) override {
    check();
    if (enabled) disabled.erase(display);
    else disabled.insert(display);
  }
  DisplayID mainDisplay() const override { return main; }

  bool supportsHDR(DisplayID display) const override { return supported && hdrCapable.contains(display); }
  bool isHDREnabled(DisplayID display) const override { return hdrOn.contains(display); }
  void setHDR(bool enabled, DisplayID display) override {
    // Capability comes before the injected code, so a display without HDR reports `unsupported`
    // even when `failWithCode` is set.
    if (!supportsHDR(display)) throw DisplayConnectionError(DisplayConnectionErrorCase::unsupported);
    check();
    if (enabled) hdrOn.insert(display);
    else hdrOn.erase(display);
  }

 private:
  // Shared by connection and HDR changes, so one `failWithCode` fails both. `unsupported` wins
  // when both conditions hold.
  void check() const {
    if (!supported) throw DisplayConnectionError(DisplayConnectionErrorCase::unsupported);
    if (failWithCode) throw DisplayConnectionError(DisplayConnectionErrorCase::failed, *failWithCode);
  }
};

class FakeSidecarService : public SidecarService {
 public:
  bool supported = true;
  std::vector<SidecarDevice> deviceList;
  std::optional<std::int32_t> failWithCode;
  mutable int listings = 0;  // calls of devices()
  // When set, a switch first waits this long on that clock.
  Clock* switchClock = nullptr;
  Duration switchTime{};

  bool isSupported() const override { return supported; }
  std::vector<SidecarDevice> devices() const override {
    ++listings;
    return deviceList;
  }
  // Not a coroutine itself: it hands the device by value to `setConnected`, whose frame keeps it
  // alive through the wait.
  QCoro::Task<void> connect(SidecarDevice device) override { return setConnected(std::move(device), true); }
  QCoro::Task<void> disconnect(SidecarDevice device) override { return setConnected(std::move(device), false); }

 private:
  QCoro::Task<void> setConnected(SidecarDevice device, bool connected) {
    if (switchClock) co_await switchClock->sleep(switchTime);
    // Both switches are read after the wait, so a test can start a connection, change them while
    // it sleeps and see that same connection fail.
    if (!supported) throw DisplayConnectionError(DisplayConnectionErrorCase::unsupported);
    if (failWithCode) throw DisplayConnectionError(DisplayConnectionErrorCase::failed, *failWithCode);
    // A device that is not in the list matches nothing; the task then finishes normally without
    // adding it.
    for (auto& known : deviceList)
      if (known.id == device.id) known.isConnected = connected;
    co_return;
  }
};

class FakeVirtualDisplayService : public VirtualDisplayService {
 public:
  bool supported = true;
  // Goes up with each new screen and is not reused: two configs get 100 and 101, and the first,
  // destroyed and created again, gets 102.
  DisplayID nextID = 100;
  std::map<Uuid, DisplayID> live;
  std::map<Uuid, VirtualScreenConfig> configs;
  std::map<DisplayID, MirrorState> mirrorStates;
  std::vector<std::pair<DisplayID, std::optional<DisplayID>>> mirrorCalls;
  std::optional<VirtualDisplayError> failure;

  bool isSupported() const override { return supported; }
  DisplayID create(const VirtualScreenConfig& config) override {
    check();
    // Creating twice gives the same display, and the first config stays stored; a changed one gets
    // in through `updateModes`.
    if (const auto it = live.find(config.id()); it != live.end()) return it->second;
    configs.insert_or_assign(config.id(), config);
    return live[config.id()] = nextID++;
  }
  // Skips `check`, so it works while a failure is injected. An ID that is not live is ignored.
  void destroy(const Uuid& configID) override {
    live.erase(configID);
    configs.erase(configID);
  }
  void updateModes(const VirtualScreenConfig& config) override {
    check();
    if (!live.contains(config.id())) throw VirtualDisplayError(VirtualDisplayErrorCase::creationFailed);
    configs.insert_or_assign(config.id(), config);
  }
  bool isVirtual(DisplayID display) const override {
    for (const auto& [id, displayID] : live)
      if (displayID == display) return true;
    return false;
  }
  MirrorState mirrorState(DisplayID display) const override {
    const auto it = mirrorStates.find(display);
    return it == mirrorStates.end() ? MirrorState{} : it->second;
  }
  // Records the request only: `mirrorStates` keeps what the test put there, so `mirrorState` does
  // not follow this call. It honours `failure` but does not look at `supported`.
  void mirror(DisplayID display, std::optional<DisplayID> master) override {
    if (failure) throw *failure;
    mirrorCalls.emplace_back(display, master);
  }

 private:
  void check() const {
    if (!supported) throw VirtualDisplayError(VirtualDisplayErrorCase::unsupported);
    if (failure) throw *failure;
  }
};

}  // namespace tarnivox::testing

#include "Entities/Services/Display/DisplayInfoService.hpp"
#include "Entities/Services/Display/SignalFormatService.hpp"

namespace tarnivox::testing {

class FakeDisplayInfoService : public DisplayInfoService {
 public:
  std::map<DisplayID, DisplayHardwareInfo> infos;
  std::map<DisplayID, DisplayLink> links;
  std::optional<DisplayHardwareInfo> info(DisplayID display) const override {
    const auto it = infos.find(display);
    if (it == infos.end()) return std::nullopt;
    return it->second;
  }
  std::optional<DisplayLink> link(DisplayID display) const override {
    const auto it = links.find(display);
    if (it == links.end()) return std::nullopt;
    return it->second;
  }
};

class FakeSignalFormatService : public SignalFormatService {
 public:
  bool supported = true;
  std::map<DisplayID, std::vector<DisplayColorMode>> offered;
  std::map<DisplayID, DisplayColorMode> current;
  std::map<DisplayID, Underscan> underscans;
  std::optional<std::int32_t> failWithCode;

  std::vector<DisplayColorMode> colorModes(DisplayID display) const override {
    const auto it = offered.find(display);
    return it == offered.end() ? std::vector<DisplayColorMode>{} : it->second;
  }
  std::optional<DisplayColorMode> currentColorMode(DisplayID display) const override {
    const auto it = current.find(display);
    if (it == current.end()) return std::nullopt;
    return it->second;
  }
  void setColorMode(const DisplayColorMode& mode, DisplayID display) override {
    check();
    // Accepts a mode that is not in `offered`, and works for a display that has no current mode
    // yet.
    current.insert_or_assign(display, mode);
  }
  std::optional<Underscan> underscan(DisplayID display) const override {
    const auto it = underscans.find(display);
    if (it == underscans.end()) return std::nullopt;
    return it->second;
  }
  void setUnderscan(double value, DisplayID display) override {
    const auto it = underscans.find(display);
    // A display without an entry cannot underscan at all. That is decided before the injected
    // failures, so it gives `unsupported` even when `failWithCode` is set.
    if (it == underscans.end()) throw SignalFormatError(SignalFormatErrorCase::unsupported);
    check();
    // Stored as given, without clamping, in the entry the test set up.
    it->second.value = value;
  }

 private:
  void check() const {
    if (!supported) throw SignalFormatError(SignalFormatErrorCase::unsupported);
    if (failWithCode) throw SignalFormatError(SignalFormatErrorCase::failed, *failWithCode);
  }
};

}  // namespace tarnivox::testing

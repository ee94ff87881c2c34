#pragma once
// The KDE Wayland world's display services over KWin's output devices (KWinOutputs): the display
// list, modes with their scales, arrangement, mirroring and the main display, rotation, switching a display
// off and on, HDR, and the signal's RGB range and overscan. Each change is one output configuration
// built from the devices as they are now with only the asked change in it (KWinOutputState's
// `kwin::…Change`), applied or failed as a whole; a failure is thrown to the caller's error path
// with the outcome's status (`KWinStatus`). KWin keeps no temporary configuration: a change for
// the session is applied like any other, and going back applies the earlier state again.
//
// The list follows the devices' `done` events: a burst of them is one newest-only change event
// once the compositor has been quiet for `settleTime` (at least once a `longestBurst` while it
// goes on); the events of Tarnivox's own configuration are one event on the next turn.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Entities/Services/Display/DisplayConnectionService.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Display/DisplayRotationService.hpp"
#include "Entities/Services/Display/HDRModeService.hpp"
#include "Entities/Services/Display/SignalFormatService.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Linux/KWin/KWinOutputs.hpp"

namespace tarnivox {

// The status a refused change carries: what became of its configuration.
enum KWinStatus : std::int32_t {
  kwinFailed = 1,     // the compositor answered `failed`
  kwinNoAnswer = 2,   // no answer within KWinOutputs::answerBound
  kwinGone = 3,       // a device it named went away, or the compositor is out of reach
  kwinUnsupported = 4 // the compositor's protocol version cannot carry it
};
std::int32_t kwinStatusOf(KWinOutputs::Outcome outcome);

class KWinDisplayRepository : public DisplayRepository {
 public:
  static constexpr Duration settleTime = std::chrono::milliseconds(250);
  static constexpr Duration longestBurst = std::chrono::seconds(1);

  KWinDisplayRepository(KWinOutputs& outputs, Clock& clock);
  ~KWinDisplayRepository() override;

  std::vector<Display> displays() const override;
  EventStream<std::monostate> changes() override;
  std::vector<DisplayMode> modes(DisplayID display) const override;
  // The preferred mode's size, which the monitor's EDID names as its native one.
  std::optional<PixelSize> panelPixels(DisplayID display) const override;
  std::string hardwareKey(DisplayID display) const override;
  // Throws DisplayModeError: modeNotFound, or failed with a KWinStatus.
  void apply(const DisplayMode& mode, DisplayID display) override;

  // One change event now.
  void announceChange();
  std::function<std::optional<std::string>(const std::string& hardwareKey)> customName;
  // The display id of a device by its name where it is one of our virtual screens' outputs
  // (KWinVirtualScreens::displayOfOutput): the screen's own id in place of the name's.
  std::function<std::optional<DisplayID>(std::string_view output)> virtualScreenOf;

  // The devices now, with the display list they make (pointing into `outputs`).
  struct Snapshot {
    std::vector<KWinOutputState> outputs;
    KWinDisplayList list;
    // Any device of the run by display id, enabled or not.
    const KWinOutputState* device(DisplayID display) const;
    std::optional<DisplayID> id(const KWinOutputState& output) const;
  };
  std::shared_ptr<const Snapshot> snapshot() const;
  KWinOutputs& outputs() const { return outputs_; }
  // Applies one configuration, throwing nothing: the status of a refusal, else nothing.
  std::optional<std::int32_t> applyConfiguration(const KWinConfiguration& configuration, const std::string& action);

 private:
  void noticed();
  void sendChange();

  KWinOutputs& outputs_;
  Clock& clock_;
  mutable DisplayIDs ids_;
  std::vector<EventStream<std::monostate>::Sender> senders_;
  Timer settling_;
  std::optional<Instant> burstBegan_;
  std::uint64_t appliedTold_ = 0;
  Logger logger_{"KWin"};
};

class KWinArrangementService : public DisplayArrangementService {
 public:
  explicit KWinArrangementService(KWinDisplayRepository& repository) : repository_(repository) {}
  // Frames in points relative to the main display.
  std::vector<DisplayPlacement> placements() const override;
  // The display that ends at the main display's origin becomes the main one.
  void apply(const std::map<DisplayID, Point>& origins, bool permanently) override;
  using DisplayArrangementService::apply;
  // A device mirrors another through its replication source, where the compositor's device and
  // management versions carry it (kwin::mirrorVersion); elsewhere mirroring is refused (kwinUnsupported).
  void setMirror(DisplayID display, std::optional<DisplayID> master) override;

 private:
  KWinDisplayRepository& repository_;
};

class KWinRotationService : public DisplayRotationService {
 public:
  explicit KWinRotationService(KWinDisplayRepository& repository) : repository_(repository) {}
  bool isSupported(DisplayID display) const override;
  std::int64_t rotation(DisplayID display) const override;
  // Throws DisplayRotationError where the compositor refuses.
  void setRotation(std::int64_t degrees, DisplayID display) override;

 private:
  KWinDisplayRepository& repository_;
};

class KWinDisplayControl : public DisplayConnectionService, public HDRModeService {
 public:
  explicit KWinDisplayControl(KWinDisplayRepository& repository) : repository_(repository) {}
  bool isSupported() const override { return true; }
  // Throws DisplayConnectionError: failed with a KWinStatus.
  void setEnabled(bool enabled, DisplayID display) override;
  DisplayID mainDisplay() const override;

  // HDR where the device has it and the compositor's configuration can switch it (Plasma 6).
  bool supportsHDR(DisplayID display) const override;
  bool isHDREnabled(DisplayID display) const override;
  // Throws DisplayConnectionError: unsupported where it cannot be switched, failed with a KWinStatus.
  void setHDR(bool enabled, DisplayID display) override;

 private:
  KWinDisplayRepository& repository_;
};

// The signal's RGB range (full, limited) as its colour modes, and overscan (0–100 %) as its
// underscan, where the device says it can change them.
class KWinSignalFormat : public SignalFormatService {
 public:
  explicit KWinSignalFormat(KWinDisplayRepository& repository) : repository_(repository) {}
  static DisplayColorMode rgbMode(kwin::RgbRange range);

  std::vector<DisplayColorMode> colorModes(DisplayID display) const override;
  // KWin's automatic range shows as full.
  std::optional<DisplayColorMode> currentColorMode(DisplayID display) const override;
  // Full on a display whose range was automatic before Tarnivox changed it goes back to automatic.
  void setColorMode(const DisplayColorMode& mode, DisplayID display) override;
  std::optional<Underscan> underscan(DisplayID display) const override;
  void setUnderscan(double value, DisplayID display) override;

 private:
  KWinDisplayRepository& repository_;
  std::set<std::uint32_t> wasAutomatic_;  // devices by global
};

// The world in one piece: the connection, the devices and the services over them.
struct KWinDisplays {
  std::shared_ptr<WaylandConnection> connection;
  std::unique_ptr<KWinOutputs> outputs;
  std::unique_ptr<KWinDisplayRepository> repository;
  std::unique_ptr<KWinArrangementService> arrangement;
  std::unique_ptr<KWinRotationService> rotation;
  std::unique_ptr<KWinDisplayControl> control;
  std::unique_ptr<KWinSignalFormat> signalFormat;

  // KWin's outputs over the compositor `socket` names ("" for $WAYLAND_DISPLAY); nothing, with
  // the reason in `why`, when no compositor answers or it offers no output management.
  static std::optional<KWinDisplays> open(const std::string& socket, Clock& clock, std::string* why = nullptr);
  // The platform line's part: "KDE Wayland, 2 outputs".
  std::string description() const;
};

}  // namespace tarnivox

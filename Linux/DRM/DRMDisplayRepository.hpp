#pragma once
// The display list from the kernel's DRM connectors, for a machine where no display server can be
// asked (a console, a Wayland session without X). Each connected, enabled connector with a mode is
// a display, in the connectors' order. Its id, identity, hardware key and name are those the
// X server's list (RandRDisplayRepository) gives the same monitor on the same port
// (Linux/Common/OutputIdentity), so the DDC/CI and brightness services find it in either world:
// the EDID's monitor name, else "Встроенный экран" for the built-in panel (eDP, LVDS, DSI), else
// the connector's name ("DP-1"). The current mode is the first line of the connector's `modes`,
// points being pixels, with the refresh rate of the EDID's detailed timing of that size, else
// 60 Hz; it is the display's only mode. The main display is the built-in panel, else the first.
//
// Nothing can be changed through it: the kernel's files describe what the compositor or the
// console set up. Every question is answered from the last reading of the connectors (a
// DRMConnectorSnapshot, shared with whatever else asks about them); only refresh() reads them
// again, and the list changes when it finds them different from the last reading. A hot-plug
// notice refreshes `settleFor` after it, so that the burst of notices a dock or an MST hub
// sends is one reading; and as the compositor or the console lights up a new connector a little
// after the kernel's notice, with no notice of its own, each refresh looks again after
// `lookAgainAfter`. Main thread only.

#include <QObject>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Linux/Common/OutputIdentity.hpp"
#include "Linux/DRM/DRMConnectorSnapshot.hpp"
#include "Linux/DRM/DRMConnectors.hpp"

namespace tarnivox {

class DRMHotplugMonitor;

class DRMDisplayRepository : public DisplayRepository {
 public:
  static constexpr std::array<Duration, 2> lookAgainAfter{std::chrono::seconds(1), std::chrono::seconds(5)};
  // How long after a hot-plug notice the connectors are read: the notices of one plug come
  // within this, and it is well inside the first look again.
  static constexpr Duration settleFor = std::chrono::milliseconds(250);
  // The refresh rate of a mode the EDID gives no timing for.
  static constexpr double fallbackRefreshRate = 60;
  // The id of a display's one mode.
  static constexpr std::int32_t currentModeID = 1;

  // `sysfsRoot` is the root the connectors are read under (sysfsRoot() in the application). The
  // list as it is now is the one refresh() compares with first.
  DRMDisplayRepository(std::filesystem::path sysfsRoot, Clock& clock);
  // Over a reading shared with others; the repository alone reads it again.
  DRMDisplayRepository(std::shared_ptr<DRMConnectorSnapshot> connectors, Clock& clock);
  ~DRMDisplayRepository() override;
  DRMDisplayRepository(const DRMDisplayRepository&) = delete;
  DRMDisplayRepository& operator=(const DRMDisplayRepository&) = delete;

  std::vector<Display> displays() const override;
  EventStream<std::monostate> changes() override;
  // The display's current mode alone; empty for an unknown display.
  std::vector<DisplayMode> modes(DisplayID display) const override;
  std::string hardwareKey(DisplayID display) const override;
  // Always throws DisplayModeError: modeNotFound for an unknown display or a mode it does not
  // list, else failed with RandRStatus::unsupported (-2), as the X server's list refuses a
  // switch on XWayland.
  void apply(const DisplayMode& mode, DisplayID display) override;

  // The user's own name for a hardware key; called on the main thread. No name by default.
  std::function<std::optional<std::string>(const std::string& hardwareKey)> customName;

  // One display of a reading, with what the list does not show.
  struct Listed {
    Display display;
    std::string connector;  // "DP-1"
    OutputIdentity identity;
    bool isMain = false;
    std::optional<Size> physicalSizeMM;  // the EDID's image size
    friend bool operator==(const Listed&, const Listed&) = default;
  };
  // The displays of the connectors as last read, with the user's names.
  std::vector<Listed> read() const;
  std::optional<DisplayID> mainDisplay() const;
  // Whether the display is the built-in panel, without a copy of the list (the backlight asks it
  // of every display).
  bool isBuiltIn(DisplayID display) const;
  // The connector a display of the last reading is on.
  std::optional<DRMConnector> connectorOf(DisplayID display) const;

  // Reads the connectors now and after `lookAgainAfter`; each reading that differs from the one
  // before is one change event.
  void refresh();
  // Refreshes `settleFor` from the first of a burst of hot-plug notices.
  void noticeChange();
  // One change event to every stream whatever the connectors hold: the observer of the list wakes
  // and, at the end of the run, ends.
  void announceChange();
  // Refreshes on every change the monitor reports, for as long as both live.
  void follow(DRMHotplugMonitor& monitor);

 private:
  void compare();
  // The displays of the connectors as last read, before the user's names.
  void list();
  struct Entry {
    Listed listed;
    std::string hardwareKey;
    const DRMConnector* connector = nullptr;  // in `reading_`
  };
  const Entry* entryOf(DisplayID display) const;

  std::shared_ptr<DRMConnectorSnapshot> connectors_;
  Clock& clock_;
  Logger log_{"DRM"};
  DisplayIDs ids_;
  DRMConnectorSnapshot::Connectors reading_;
  std::vector<Entry> listed_;
  std::unordered_map<DisplayID, std::size_t> byID_;  // into `listed_`
  std::vector<Listed> last_;
  Timer settling_;
  bool isSettling_ = false;
  std::vector<EventStream<std::monostate>::Sender> senders_;
  std::vector<Timer> lookingAgain_;
  QMetaObject::Connection following_;
};

// The display list of the connectors under `sysfs`, refreshed on every change `hotplug` reports
// (none without it).
std::unique_ptr<DRMDisplayRepository> makeDRMDisplayRepository(Clock& clock, DRMHotplugMonitor* hotplug,
                                                               const std::filesystem::path& sysfs);

}  // namespace tarnivox

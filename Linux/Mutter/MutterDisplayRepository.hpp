#pragma once
// The display list of a GNOME Wayland session, from GNOME's compositor's display configuration
// (MutterDisplayConfig). Each monitor that a logical monitor shows is a display, mirrors too. Its
// id follows from the connector's name (Mutter's connector names are the kernel's) and the EDID
// the kernel gives for that connector, exactly as the X server's and the kernel's lists make it,
// so DDC/CI, the backlight, the user's names and the presets find the monitor in every world;
// where the kernel gives no EDID (a virtual monitor, a sandbox), its identity comes from the
// vendor, product and serial Mutter reports. A display's modes are Mutter's modes, each at every
// scale Mutter offers for it: a mode at scale 2 is the HiDPI form of that mode, whose points are
// half its pixels, and switching to it sets the logical monitor's scale. Mutter's MonitorsChanged
// signals tell of changes: a burst of them, once Mutter has been quiet for `settleTime`, is read
// once without holding the thread and is one change event; a change of ours is one change event
// on the next turn, since the state was read again when Mutter took it. When Mutter takes no
// changes from us (ApplyMonitorsConfigAllowed false) a display lists only its current mode and a
// switch is refused.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Common/Base64.hpp"
#include "Entities/Common/Geometry.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Linux/Common/OutputIdentity.hpp"
#include "Linux/Mutter/MutterDisplayConfig.hpp"

namespace tarnivox {

class MutterDisplayRepository : public DisplayRepository {
 public:
  static constexpr Duration settleTime = std::chrono::milliseconds(250);
  static constexpr Duration longestBurst = std::chrono::seconds(1);

  // The EDIDs the kernel gives, by connector name ("DP-1"), read when Mutter's state changes.
  using EDIDs = std::function<std::map<std::string, Bytes>()>;

  MutterDisplayRepository(MutterDisplayConfig& config, EDIDs edids, Clock& clock);
  ~MutterDisplayRepository() override;
  MutterDisplayRepository(const MutterDisplayRepository&) = delete;
  MutterDisplayRepository& operator=(const MutterDisplayRepository&) = delete;

  std::vector<Display> displays() const override;
  EventStream<std::monostate> changes() override;
  std::vector<DisplayMode> modes(DisplayID display) const override;
  std::optional<PixelSize> panelPixels(DisplayID display) const override;
  std::string hardwareKey(DisplayID display) const override;
  // Throws DisplayModeError: modeNotFound, or failed (MutterStatus) with Mutter's answer logged.
  void apply(const DisplayMode& mode, DisplayID display) override;

  // Reads Mutter's state again and tells of a change (a hot-plug the kernel reported first, or a
  // consumer waiting for the next change is to wake).
  void announceChange();
  // One change event now, from the state as last read: a consumer waiting for the next change
  // wakes at once (at the quit, when no reading is to be waited for).
  void sendChange();

  std::function<std::optional<std::string>(const std::string& hardwareKey)> customName;
  // The id of a virtual screen of ours that a monitor without an EDID is, from its connector,
  // product and current mode (MutterVirtualScreens::displayOfMonitor); unset, or nothing: the
  // monitor's id comes from its connector like any other's.
  std::function<std::optional<DisplayID>(const std::string& connector, std::string_view product, std::uint32_t width,
                                         std::uint32_t height, double rate)>
      virtualScreenOf;

  // One reading of Mutter's state with the id and identity of every connected monitor.
  struct Screen {
    std::shared_ptr<const MutterState> state;
    std::map<std::string, DisplayID> ids;
    std::map<std::string, OutputIdentity> identities;
    std::map<std::string, Bytes> edids;  // the monitors the kernel gives an EDID for

    std::optional<std::string> connectorOf(DisplayID display) const;
    std::optional<DisplayID> id(const std::string& connector) const;
    // The primary logical monitor's first monitor, else the first display.
    std::optional<DisplayID> mainDisplay() const;
    // Where the connector's monitor stands on the compositor's layout, turned as it shows: its
    // logical monitor's place, and its mode's size over the scale (in pixels where the layout
    // counts physical ones); nothing when it is off.
    std::optional<Rect> frame(const std::string& connector) const;
  };
  // The screen as of Mutter's last reading; null before one.
  std::shared_ptr<const Screen> snapshot() const;
  // The displays of one reading.
  std::vector<Display> displays(const Screen& screen) const;

  // Whether Mutter takes changes from us.
  bool isConfigurable() const { return config_.applyAllowed(); }
  MutterDisplayConfig& config() const { return config_; }

  // A display mode's id from the monitor's mode and scale, and back.
  static std::int32_t modeID(std::size_t modeIndex, std::size_t scaleIndex);
  static std::pair<std::size_t, std::size_t> modeAndScale(std::int32_t id);
  // A display mode of a Mutter mode at a scale: points are the pixels over the scale.
  static DisplayMode displayModeOf(const MutterMode& mode, double scale, std::int32_t id);

 private:
  void noticed();
  void settled();
  Display displayOf(const Screen& screen, const MutterMonitor& monitor) const;

  MutterDisplayConfig& config_;
  EDIDs edids_;
  Clock& clock_;
  mutable DisplayIDs ids_;
  mutable std::shared_ptr<const Screen> screen_;
  std::vector<EventStream<std::monostate>::Sender> senders_;
  Timer settling_;
  Timer ownChange_;
  std::optional<Instant> burstBegan_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnivox

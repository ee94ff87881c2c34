#pragma once
// The display list of an X screen through RandR. Each connected output that a CRTC shows is a
// display. Its id follows from the output's name and EDID, so it stays the same across mode
// changes, switching off and on, and unplugging and plugging back the same monitor into the same
// port (and from one run to the next); its identity (vendor, model, serial) and name come from
// the EDID, else from the output's name. Modes are the output's, in the server's order, with
// their refresh rates from the dot clock and totals; X has no HiDPI modes, so points are pixels.
// The main display is the primary output, or without one the display at the screen's origin.
// RandR's notices of the screen, its CRTCs and outputs (plugged, unplugged, a new EDID) tell of
// changes: a burst of them, once the server has been quiet for `settleTime`, is read once and is
// one change event; the notices of Tarnivox's own change are one event on the next turn. Every
// question (the displays, their modes, panels and hardware keys, the screen a service reads) is
// answered from the last reading, which is read again first when a notice has come since, or
// Tarnivox has changed the configuration itself: a question never sees a screen older than what
// the server has told. On XWayland the list is read but nothing can be changed: a display lists
// only its current mode, and a switch is refused.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Linux/Common/OutputIdentity.hpp"
#include "Linux/RandR/RandRState.hpp"

namespace tarnivox {

class RandRConnection;

class RandRDisplayRepository : public DisplayRepository {
 public:
  // How long the server's notices must pause before a burst of them counts as one change.
  static constexpr Duration settleTime = std::chrono::milliseconds(250);
  // A burst that never goes quiet (a program changing the screen again and again) is still told
  // at least this often, read once each time.
  static constexpr Duration longestBurst = std::chrono::seconds(1);

  // `configurable` false keeps the configuration as it is (XWayland). The clock times the settling
  // of the server's notices.
  RandRDisplayRepository(RandRConnection& connection, bool configurable, Clock& clock);
  ~RandRDisplayRepository() override;
  RandRDisplayRepository(const RandRDisplayRepository&) = delete;
  RandRDisplayRepository& operator=(const RandRDisplayRepository&) = delete;

  std::vector<Display> displays() const override;
  EventStream<std::monostate> changes() override;
  std::vector<DisplayMode> modes(DisplayID display) const override;
  // The size of the output's preferred mode, which the monitor names in its EDID as its native
  // one; nothing for an output without a preferred mode (no EDID, a virtual or dummy output):
  // its other modes are the server's stock, which say nothing of a panel.
  std::optional<PixelSize> panelPixels(DisplayID display) const override;
  static std::optional<PixelSize> panelPixelsOf(const RandRState& state, const RandROutput& output);
  std::string hardwareKey(DisplayID display) const override;
  // Throws DisplayModeError: modeNotFound, or failed with the refused step's status (RandRStatus).
  void apply(const DisplayMode& mode, DisplayID display) override;

  // One change event, as if the server had sent a notice: the connectors changed under the server
  // (a hot-plug the kernel reported first), or a consumer waiting for the next change is to wake.
  void announceChange();

  // The user's own name for a hardware key; called on the main thread. No name by default.
  std::function<std::optional<std::string>(const std::string& hardwareKey)> customName;

  // A display's identity, as the kernel's connector list gives it for the same monitor.
  using Identity = OutputIdentity;
  static Identity identity(const RandROutput& output);
  // eDP, LVDS and DSI outputs are the machine's own panel.
  static bool isBuiltInOutput(std::string_view name);

  // One reading of the screen with the display id of every connected output.
  struct Screen {
    RandRState state;
    std::map<std::uint32_t, DisplayID> ids;  // connected outputs
    std::vector<std::uint32_t> online;       // the outputs that are displays, in the server's order

    const RandROutput* output(DisplayID display) const;
    // The CRTC that shows the display; nothing when it is off or unknown.
    const RandRCrtc* crtc(DisplayID display) const;
    std::optional<DisplayID> id(std::uint32_t output) const;
    // The primary output's display, else the one at the screen's origin, else the first.
    std::optional<DisplayID> mainDisplay() const;
  };
  // A reading of the screen now, which the questions then see; nothing when the server is out of
  // reach. A change reads through it, so that it starts from the screen as it is.
  std::optional<Screen> read() const;
  // The screen as of the server's last notice: the last reading, or a new one when the server has
  // told of a change since (the notices waiting in the socket are taken in first, without a wait)
  // or Tarnivox has changed the configuration; null when the server is out of reach.
  std::shared_ptr<const Screen> snapshot() const;
  // How many times the screen has been read so far.
  std::uint64_t readings() const { return readings_; }
  // The displays of one reading, as displays() lists them.
  std::vector<Display> displays(const Screen& screen) const;

  bool isConfigurable() const { return configurable_; }
  RandRConnection& connection() const { return connection_; }
  // The CRTC showing the display, 0 when none (the gamma tables go to it).
  std::uint32_t crtcOf(DisplayID display) const;

 private:
  DisplayID idFor(const RandROutput& output) const;
  // A notice of a change: the reading is out of date, and the burst ends `settleTime` later.
  void noticed();
  // The burst is over: read once, and one change event.
  void settled();
  void sendChange();
  Display displayOf(const Screen& screen, const RandROutput& output) const;

  RandRConnection& connection_;
  bool configurable_;
  Clock& clock_;
  mutable DisplayIDs ids_;
  mutable std::uint64_t readings_ = 0;
  mutable std::shared_ptr<const Screen> snapshot_;
  mutable bool stale_ = true;
  mutable std::uint64_t changesRead_ = 0;  // the connection's configuration changes the reading follows
  std::uint64_t changesTold_ = 0;          // and those a change event has told
  std::vector<EventStream<std::monostate>::Sender> senders_;
  std::shared_ptr<void> listening_;
  Timer settling_;
  std::optional<Instant> burstBegan_;
};

// A display mode from a RandR mode (points are pixels).
DisplayMode displayModeOf(const RandRMode& mode);

}  // namespace tarnivox

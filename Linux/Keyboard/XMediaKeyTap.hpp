#pragma once
// The brightness and volume keys on an X11 session: grabs of the XF86 brightness and volume
// keys with any modifiers. A press no handler takes is replayed to the focused window, so the
// desktop still gets it. X asks no permission for grabs: the process counts as trusted. Main
// thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Entities/Common/Logger.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/HUD/MediaKeySource.hpp"
#include "Linux/Keyboard/XKeyGrabs.hpp"

namespace tarnivox {

class XMediaKeyTap : public MediaKeySource {
 public:
  // `candidates` gives the displays a brightness key acts on, in order.
  // Over a connection of its own to `display` ("" for $DISPLAY), or over the application's.
  explicit XMediaKeyTap(std::function<std::vector<DisplayID>()> candidates, const std::string& display = {});
  XMediaKeyTap(std::function<std::vector<DisplayID>()> candidates, std::shared_ptr<XcbConnection> server);
  ~XMediaKeyTap() override;

  bool isConnected() const { return grabs_.isConnected(); }
  bool isTrusted() const override { return true; }
  void requestTrust() override {}
  // A desktop's own on-screen display, where it has one, shows the machine's backlight rather than
  // the displays we drive, and it shows nothing for keys we grab; there is no telling from here
  // whether one runs at all.
  bool showsSystemHUD() const override { return false; }
  bool start(BrightnessHandler handler) override;
  void stop() override;

 private:
  void handle(const XKeyGrabs::KeyEvent& event);
  void ungrabAll();

  std::function<std::vector<DisplayID>()> candidates_;
  XKeyGrabs grabs_;
  BrightnessHandler handler_;
  // Grabbed key code to the media key code it stands for (0 up, 1 down, 7 mute, 2 and 3 brightness).
  std::map<std::uint8_t, std::int64_t> grabbed_;
  std::map<std::uint8_t, std::uint32_t> lastRelease_;  // a press at the same time is an auto-repeat
  Logger logger_{"MediaKeys"};
};

}  // namespace tarnivox

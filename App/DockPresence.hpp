#pragma once
// Whether the application shows a Dock icon: the user's choice under "dockIconMode" and whether
// the main window is open decide the window server's activation policy. The regular policy
// comes at once; the accessory one only when, 0.3 s after it was first called for, it is still
// called for, so closing and reopening the main window does not make the icon flicker.
//
// It follows the application's own Qt windows (becoming active, closing, showing, hiding,
// minimising). Created once by the composition root, main thread only.

#include <string_view>

#include "Entities/Common/Logger.hpp"
#include "Entities/DockIcon/DockIconMode.hpp"
#include "Entities/Services/AppLifecycle/DockIconSetting.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

class DockPresence : public DockIconSetting {
  Q_OBJECT

 public:
  static constexpr std::string_view defaultsKey = "dockIconMode";
  static constexpr Duration hideDelay = std::chrono::milliseconds(300);

  // Reads the mode (writing nothing back) and sets the first policy once the event loop runs.
  DockPresence(SettingsStore& defaults, Clock& clock, WindowServer& server, QObject* parent = nullptr);
  ~DockPresence() override;

  DockIconMode mode() const override { return mode_; }
  void setMode(DockIconMode mode) override;
  // The main window is shown or minimised; read afresh each time.
  bool hasOpenWindow() const;
  // A hide waits for its 0.3 s.
  bool hidePending() const { return pendingHide_ != nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void update();
  void scheduleHide();
  void apply(ActivationPolicy policy);

  SettingsStore& defaults_;
  Clock& clock_;
  WindowServer& server_;
  Logger log_{"Dock"};
  DockIconMode mode_ = DockIconMode::whenWindowOpen;
  Timer pendingHide_;
};

}  // namespace tarnivox

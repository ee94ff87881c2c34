#pragma once
// The built-in panel's brightness on a Linux machine: the panel brightness control the brightness
// service of the built-in panel stands on, over the kernel's backlight class and systemd-logind.
//
// - The panel is the display `isPanel` says is built in; its backlight is the one
//   BacklightDevice::builtIn chooses under the sysfs root (looked for again while none is found).
// - Reading: the `brightness` attribute (what was last asked of the driver, by anyone), else
//   `actual_brightness`, against `max_brightness`, through BacklightCurve. A raw value equal to
//   the one written last reads as the level written then, so a level set reads back unchanged.
// - Setting: SetBrightness("backlight", <device>, <raw>) on the caller's own session of
//   org.freedesktop.login1, which lets the session's user change the backlight without root.
//   The own session is asked for once (again only when the manager did not answer, or the bus
//   was lost). Each call is awaited without holding the main thread, for at most `callTimeout`
//   (a manager that never answers costs that setting its own wait and nothing else). A refusal
//   (a session that is not the active one, a device of another seat, access denied) or no answer
//   fails that setting with a non-zero status; nothing is tried again. The reason is logged once
//   until a write succeeds again.
// - Changes by anyone (the desktop's brightness keys, the firmware) are seen through inotify on
//   `brightness` and `actual_brightness` (the kernel notifies the latter when the firmware
//   changes the level); each calls the registered callbacks on the main thread.
// - Every operation answers for the panel alone: another display, or a machine without a panel
//   backlight, has no level, cannot change, and fails setting and registering with `notPanel`.
//
// The bus is the one at `busAddress` (empty: the system bus). Main thread only.

#include <QDBusConnection>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Brightness/BrightnessService.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Linux/Backlight/BacklightDevice.hpp"
#include "Platform/Brightness/PanelBrightnessControl.hpp"

class QFileSystemWatcher;

namespace tarnivox {

class LogindBacklight : public PanelBrightnessControl {
 public:
  using PanelDisplay = std::function<bool(DisplayID)>;

  // Statuses of the failures (negated errno values).
  static constexpr std::int32_t notPanel = -19;     // ENODEV: not the panel, or no backlight
  static constexpr std::int32_t unreadable = -5;    // EIO: the attributes cannot be read
  static constexpr std::int32_t refused = -13;      // EACCES: the login manager refused the change
  static constexpr std::int32_t noAnswer = -110;    // ETIMEDOUT: no login manager answered
  static constexpr int callTimeout = 5000;          // milliseconds

  LogindBacklight(std::filesystem::path sysfsRoot, PanelDisplay isPanel, QString busAddress = {});
  ~LogindBacklight() override;
  LogindBacklight(const LogindBacklight&) = delete;
  LogindBacklight& operator=(const LogindBacklight&) = delete;

  // The brightness service of the built-in panel over this machine's backlight (the `hardware`
  // service of the composite brightness service).
  static std::unique_ptr<BrightnessService> service(std::filesystem::path sysfsRoot, PanelDisplay isPanel,
                                                    QString busAddress = {});
  // The displays the repository lists as built in, asked afresh at every call.
  static PanelDisplay builtInOf(const DisplayRepository& repository);

  std::optional<float> level(DisplayID display) const override;
  QCoro::Task<std::optional<BrightnessError>> set(DisplayID display, float level) override;
  bool canChange(DisplayID display) const override;
  std::optional<BrightnessError> onChange(DisplayID display, ChangeCallback callback) override;

  // The backlight in use, if any.
  const std::optional<BacklightDevice>& device() const;

 private:
  struct Written {
    std::uint32_t raw = 0;
    float level = 0;
  };

  // The backlight of the panel, when `display` is the panel and one is found.
  const BacklightDevice* panelDevice(DisplayID display) const;
  std::optional<std::uint32_t> currentRaw(const BacklightDevice& device) const;
  // The setting's failure with `status`, its reason logged once until a write succeeds again.
  BrightnessError failed(std::int32_t status, const std::string& reason);
  void watch(const BacklightDevice& device);
  void fileChanged(const QString& path);

  std::filesystem::path root_;
  PanelDisplay isPanel_;
  QString busAddress_;
  mutable std::optional<BacklightDevice> device_;
  QDBusConnection bus_{QString()};
  QString sessionPath_;
  std::optional<Written> written_;
  std::optional<std::string> lastFailure_;
  std::vector<ChangeCallback> callbacks_;
  std::unique_ptr<QFileSystemWatcher> watcher_;
  Logger log_{"Brightness"};
  // False once this is gone: a reply that comes later touches nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnivox

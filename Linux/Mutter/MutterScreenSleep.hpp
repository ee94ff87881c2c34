#pragma once
// Whether the screens of a GNOME session sleep, from Mutter's PowerSaveMode (org.gnome.Mutter.
// DisplayConfig: 0 on, 1 standby, 2 suspend, 3 off, -1 unknown), read once at start and followed
// through its PropertiesChanged: the workspace notices of the screens going to sleep and waking
// (screensDidSleep, screensDidWake), which an X session takes from DPMS (X11Workspace). The first
// known state is the one changes are measured from and is not posted itself; an unknown mode
// leaves the last state. Posts no application notices: Mutter tells ordinary programs nothing of
// the frontmost application. Main thread only; observers are called on it.

#include <QDBusConnection>

#include <QCoroTask>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "Entities/Common/Logger.hpp"
#include "Platform/Presets/WorkspaceNotices.hpp"

namespace tarnivox {

class BusSignalRelay;

class MutterScreenSleep final : public WorkspaceNotices {
 public:
  static constexpr int callBound = 5000;  // ms

  // Starts following the property and reads it once.
  explicit MutterScreenSleep(QDBusConnection bus);
  ~MutterScreenSleep() override;
  MutterScreenSleep(const MutterScreenSleep&) = delete;
  MutterScreenSleep& operator=(const MutterScreenSleep&) = delete;

  // Whether the screens sleep; nothing until a known mode was read.
  std::optional<bool> screensAsleep() const { return asleep_; }
  // Whether a mode (PowerSaveMode's value) means sleeping screens; nothing for an unknown one.
  static std::optional<bool> asleepIn(int mode);

  std::uint64_t addObserver(Notice name, Observer observer) override;
  void removeObserver(std::uint64_t token) override;

  // Reads the property now (also done once at start).
  QCoro::Task<> read();

 private:
  void take(int mode);

  QDBusConnection bus_;
  std::unique_ptr<BusSignalRelay> relay_;
  std::optional<bool> asleep_;
  std::map<std::uint64_t, std::pair<Notice, std::shared_ptr<Observer>>> observers_;
  std::uint64_t nextToken_ = 1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool unreadableSaid_ = false;
  Logger log_{"Workspace"};
};

}  // namespace tarnivox

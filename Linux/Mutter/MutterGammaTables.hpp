#pragma once
// The gamma dimming service's tables in a GNOME session: CrtcGammaTables over Mutter's CRTC ramps
// (MutterCrtcGamma), a display's table going to the CRTC of its connector ("DP-1", the name Mutter
// and the kernel give it), with the originals saved in the runtime folder and restored at quit, and
// what a crashed run left put back at the next start, as CrtcGammaTables says.
//
// Made with make(), it reads the CRTCs at once and follows Mutter's MonitorsChanged and Night
// Light's switching by reading them again; until the first reading no display takes tables. After
// each reading that changed which displays take tables, and after ramps that Mutter did not take
// because its configuration had just changed, onTablesChanged runs: the display list's change, so
// that the dimming service writes its tables again (or moves displays to overlays).
// A table Mutter refuses reaches the dimming service through onRefused. Main thread only.

#include <QDBusConnection>

#include <QCoroTask>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Linux/CrtcGamma/CrtcGammaTables.hpp"
#include "Linux/Mutter/MutterCrtcGamma.hpp"

namespace tarnivox {

class BusSignalRelay;

class MutterGammaTables final : public CrtcGammaTables {
 public:
  // `connectorOf` gives a display's connector name; `sessionKey` tells this GNOME session from
  // another (its Wayland display name); `runtimeFolder` is AppPaths::runtime. The first reading
  // starts at once; the ramps an earlier run left changed go back after it (restoreLeftovers),
  // before any table of this run is taken.
  static std::shared_ptr<MutterGammaTables> make(QDBusConnection bus, const std::string& sessionKey,
                                                 std::filesystem::path runtimeFolder, OutputOf connectorOf);
  ~MutterGammaTables() override;

  // Reads the CRTCs again; onTablesChanged runs when which displays take tables changed, or
  // always when the tables last written did not arrive (`written` false: Mutter's configuration
  // had changed under them).
  QCoro::Task<> refresh(bool written = true);
  // Whether the first reading (and the restore of an earlier run's ramps) is done.
  bool isReady() const { return ready_; }

  // Which displays take tables changed.
  std::function<void()> onTablesChanged;

  MutterGammaTables(std::unique_ptr<MutterCrtcGamma> crtcs, QDBusConnection bus, std::filesystem::path runtimeFolder,
                    OutputOf connectorOf);

 private:
  static QCoro::Task<> start(std::weak_ptr<MutterGammaTables> self);
  void follow(QDBusConnection bus);

  MutterCrtcGamma* crtcs_;
  QDBusConnection bus_;
  std::unique_ptr<BusSignalRelay> relay_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool ready_ = false;
  bool missed_ = false;  // a change came during the first reading
};

}  // namespace tarnivox

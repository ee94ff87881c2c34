#pragma once
// Remembers, per set of displays seen together, their arrangement, main display, mirroring and
// modes ("displayProfiles"), and puts that back when the set comes online again: 1.5 s after the
// last display change, when a display appeared since the settle before. A restore shows a notice
// for 15 s that offers to undo it. Without an appearance the remembered configuration of the
// current set simply follows the live one. The application's own changes are taken over:
// `snapshot()` opens a 3 s adopt window in which a settle never restores. Switched by
// "rememberDisplaySettings" (on when absent).

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "Entities/Common/Logger.hpp"
#include "Entities/Common/Uuid.hpp"
#include "Entities/Restore/DisplayProfiles.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

class RestoreModel : public QObject {
  Q_OBJECT

 public:
  // What the notice shows: a new id for every restore, and the summary of what was restored.
  struct Restored {
    Uuid id;
    std::string summary;
    friend bool operator==(const Restored&, const Restored&) = default;
  };

  RestoreModel(DisplayRepository& repository, DisplayArrangementService& arrangement, SettingsStore& defaults,
               Clock& clock, Duration settleDelay, Duration adoptWindow, QObject* parent = nullptr);

  bool isEnabled() const;
  const std::optional<Restored>& restored() const { return restored_; }
  const DisplayProfiles& profiles() const { return profiles_; }

  // Records which displays are online and schedules a settle one settle delay from now.
  void displaysChanged();
  // The application changed the configuration itself: opens the adopt window and captures.
  void snapshot();
  // Puts back the configuration from before the last restore while its notice is shown.
  void undo();
  // Hides the notice; undo is no longer possible.
  void dismiss();

  // Run after a successful restore and after an undo.
  std::function<void()> onRestored;
  // Run once at the end of every settle, whatever its outcome.
  std::function<void()> onSettled;
  // While true, nothing is restored or captured.
  std::function<bool()> isPaused = [] { return false; };
  // Displays whose mirroring and mode a restore leaves alone.
  std::function<std::set<DisplayID>()> frozen = [] { return std::set<DisplayID>(); };

  static constexpr std::string_view enabledKey = "rememberDisplaySettings";
  static constexpr std::string_view profilesKey = "displayProfiles";
  static constexpr Duration noticeDuration = std::chrono::seconds(15);

 signals:
  void restoredChanged();

 private:
  std::vector<DisplayState> states() const;
  void capture();
  void settle();
  bool apply(const RestorePlan& plan);
  void show(const RestorePlan& plan);
  void setRestored(std::optional<Restored> restored);

  DisplayRepository& repository_;
  DisplayArrangementService& arrangement_;
  SettingsStore& defaults_;
  Clock& clock_;
  Duration settleDelay_;
  Duration adoptWindow_;
  Logger logger_{"Restore"};

  std::optional<Restored> restored_;
  DisplayProfiles profiles_;
  // The configuration just before the last automatic restore, while its notice is shown.
  std::optional<DisplayProfiles> undoProfiles_;
  std::set<DisplayID> known_;
  bool appeared_ = false;
  // The last restore failed: captures outside an appearance wait for the set to change.
  bool holdsProfile_ = false;
  std::optional<Instant> adoptUntil_;
  Timer pending_;
  Timer toastTimer_;
};

}  // namespace tarnivox

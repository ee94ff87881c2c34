#pragma once
// The one place where the brightness of every online display is read, changed and
// published. Sliders, keys, commands, presets and ambient light all end here; it drives the
// displays through one BrightnessService, runs the change hook after a user's change and
// writes the levels brightness sync derives from it to the other displays.

#include <functional>
#include <map>
#include <optional>

#include <QCoroTask>
#include <QObject>

#include "Entities/Brightness/Brightness.hpp"
#include "Entities/Brightness/BrightnessBackend.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Services/Brightness/BrightnessService.hpp"
#include "Entities/Services/Time/Clock.hpp"

namespace tarnivox {

using BrightnessLevels = std::map<DisplayID, Brightness>;
using BrightnessBackends = std::map<DisplayID, BrightnessBackend>;

class BrightnessModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(BrightnessLevels levels READ levels NOTIFY levelsChanged)
  Q_PROPERTY(BrightnessBackends backends READ backends NOTIFY backendsChanged)

 public:
  BrightnessModel(BrightnessService& service, Clock& clock, QObject* parent = nullptr);

  // The last known level and backend of each display, by live display id. Entries of
  // displays that went offline stay until they are refreshed again.
  const BrightnessLevels& levels() const { return levels_; }
  const BrightnessBackends& backends() const { return backends_; }
  std::optional<Brightness> level(DisplayID display) const;
  std::optional<BrightnessBackend> backend(DisplayID display) const;

  // A change by the user or a command: limited to 0...1 (NaN gives 0), published, written,
  // then the change hook and the sync targets. A failed write runs neither, and the display's
  // real level is published again: a level not set is never shown as set. Returns at once; the
  // write may end later (a panel whose service answers late).
  void set(float value, DisplayID display);
  // The same change, awaited: true once the display has the level, false when it failed.
  QCoro::Task<bool> apply(float value, DisplayID display);
  // Re-reads the display's level and backend and asks to hear of outside changes.
  void refresh(DisplayID display);
  // The level may have changed outside the application: publish it and write the sync
  // targets, without the change hook. Differences under 0.002 are ignored.
  void noticeExternalChange(DisplayID display);
  // Levels computed elsewhere (ambient light); displays within 0.002 are left alone; no hook.
  void follow(const BrightnessLevels& targets);
  // The service's level now, not the published one.
  std::optional<Brightness> current(DisplayID display) const;
  // One brightness-key step; false when the service has no level for the display.
  bool step(bool up, bool fine, DisplayID display);

  // While on, panel-driven displays (`hardware`) are re-read every second.
  bool pollsExternalChanges() const { return static_cast<bool>(poll_); }
  void setPollsExternalChanges(bool on);

  // Run after a successful change through set().
  std::function<void(DisplayID, Brightness)> onChange;
  // The levels other displays take after a change of one.
  std::function<BrightnessLevels(DisplayID, Brightness)> syncTargets;

  static constexpr float externalChangeThreshold = 0.002f;

 signals:
  void levelsChanged();
  void backendsChanged();

 private:
  // Publishes the level and writes it; a failure is logged and the real level published again.
  QCoro::Task<bool> write(Brightness level, DisplayID display);
  void writeSyncTargets(DisplayID display, Brightness level);
  bool holdsWithin(DisplayID display, Brightness level) const;
  void publish(DisplayID display, std::optional<Brightness> level);
  void pollPass();

  BrightnessService& service_;
  Clock& clock_;
  Logger log_{"Brightness"};
  BrightnessLevels levels_;
  BrightnessBackends backends_;
  Timer poll_;
  Timer lastPass_;  // the pass a stopped poll still makes
};

}  // namespace tarnivox

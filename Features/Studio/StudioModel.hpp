#pragma once
// The studio: one wide display (the target) split into two, three or four virtual tile
// displays that the compositor draws back onto it, with the menu bar and the Dock on a main
// tile. It stops when its target leaves or changes mode, restarts once the remembered
// configuration has settled, and starts by itself when a trigger display appears.
// Stored: "studio.layout", "studio.mainTile" (a dictionary layout → tile), "studio.targetDisplay"
// (JSON data, with the older "studio.target" hardware key beside it), "studio.autoStart" (JSON
// data), "studio.turnOffOthers" and "studio.limit60Hz".

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "Entities/Common/Date.hpp"
#include "Entities/Common/Geometry.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/Display/DisplayMode.hpp"
#include "Entities/Display/ModeCondition.hpp"
#include "Entities/Restore/DisplayIdentity.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/Services/Display/VirtualDisplayService.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Studio/DockService.hpp"
#include "Entities/Services/Studio/StudioCompositor.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Entities/Studio/StudioAutoStart.hpp"
#include "Entities/Studio/StudioAutoStartTracker.hpp"
#include "Entities/Studio/StudioLayout.hpp"
#include "Entities/Studio/StudioPlan.hpp"

namespace tarnivox {

class StudioModel : public QObject {
  Q_OBJECT

 public:
  static constexpr char layoutKey[] = "studio.layout";
  static constexpr char mainTileKey[] = "studio.mainTile";
  static constexpr char targetDisplayKey[] = "studio.targetDisplay";
  static constexpr char targetKey[] = "studio.target";
  static constexpr char autoStartKey[] = "studio.autoStart";
  static constexpr char turnOffOthersKey[] = "studio.turnOffOthers";
  static constexpr char limit60HzKey[] = "studio.limit60Hz";

  // A run shorter than this that ends because its target changed is a quick stop.
  static constexpr Duration quickStop = std::chrono::seconds(10);
  // Quick stops older than this are forgotten; two within it refuse a start.
  static constexpr Duration unstableWindow = std::chrono::seconds(60);
  static constexpr std::size_t unstableLimit = 2;
  static constexpr double defaultRefreshRate = 60;
  static constexpr double rateCap = 60;
  // How long a `started` notice stays.
  static constexpr Duration noticeLife = std::chrono::seconds(15);

  enum class State { off, needsPermission, starting, running };

  struct AutoStartNotice {
    enum class Kind { started, needsPermission };
    Kind kind = Kind::started;
    std::string display;                // the display's shown name
    std::optional<ModeCondition> mode;  // started only: the condition that let it start

    static AutoStartNotice started(std::string display, std::optional<ModeCondition> mode) {
      return {Kind::started, std::move(display), std::move(mode)};
    }
    static AutoStartNotice needsPermission(std::string display) {
      return {Kind::needsPermission, std::move(display), std::nullopt};
    }
    friend bool operator==(const AutoStartNotice&, const AutoStartNotice&) = default;
  };

  // The compositor's failure hook is attached here; `settleDelay` is what the display
  // configuration gets to settle after the tiles appear (the Dock waits twice as long).
  StudioModel(VirtualDisplayService& virtualDisplays, DisplayArrangementService& arrangement,
              DisplayRepository& repository, StudioCompositor& compositor, DockService& dock,
              SettingsStore& defaults, Clock& clock, Duration settleDelay, QObject* parent = nullptr);
  ~StudioModel() override;

  // Turns the given displays off in software.
  std::function<void(const std::vector<Display>&)> turnOff;
  // Turns those of the given displays back on that are still off.
  std::function<void(const std::vector<DisplayID>&)> turnOn;
  // The last step of every stop of a run: the configuration now in force is the wanted one.
  std::function<void()> onStopped;
  // The last name the system gave the display with this hardware key.
  std::function<std::optional<std::string>(const std::string&)> knownName;

  State state() const { return state_; }
  const std::optional<QString>& lastError() const { return lastError_; }
  bool isRunning() const { return state_ == State::running; }
  bool isActive() const { return state_ == State::starting || state_ == State::running; }
  std::optional<DisplayID> activeTarget() const;
  // The display the compositor's window covers while running.
  std::optional<DisplayID> coveredDisplay() const;

  StudioLayout layout() const { return layout_; }
  // Stored every time, also when unchanged; a running studio keeps its tiles.
  void setLayout(StudioLayout layout);
  bool turnsOffOthers() const { return turnsOffOthers_; }
  void setTurnsOffOthers(bool on);
  bool limitsTo60Hz() const { return limitsTo60Hz_; }
  void setLimitsTo60Hz(bool on);

  const std::vector<Display>& availableTargets() const { return availableTargets_; }
  const std::vector<Display>& connected() const { return connected_; }
  const std::set<DisplayID>& tiles() const { return tiles_; }
  // The display the next start uses: the remembered one, else the widest external display.
  std::optional<Display> target() const;
  // The target's mode, or that of the virtual display it mirrors.
  std::optional<DisplayMode> targetMode() const;
  DisplayIdentity identity(const Display& display) const;
  void select(const Display& target);

  // Returns once the run is running and settled, or the start was refused, failed or
  // overtaken; says why in state() and lastError().
  QCoro::Task<void> start();
  void stop();

  // Main tile.
  const std::map<StudioLayout, int>& mainChoices() const { return mainChoices_; }
  void setMainChoices(std::map<StudioLayout, int> choices);
  bool isMovingMain() const { return isMovingMain_; }
  const std::optional<QString>& mainMoveError() const { return mainMoveError_; }
  DockEdge dockEdge() const { return dock_.edge(); }
  std::optional<int> mainChoice() const;
  int mainTile() const;
  // None chooses automatically. A tile that cannot carry the Dock is ignored.
  QCoro::Task<void> setMainTile(std::optional<int> tile);
  // Starts setMainTile and returns at once; progress and failure show in isMovingMain and
  // mainMoveError. Every choice of a tile by the user goes through here.
  void chooseMainTile(std::optional<int> tile);

  // Display changes and auto-start.
  void displaysChanged(const std::vector<Display>& online);
  QCoro::Task<void> restoreSettled();
  const StudioAutoStart& autoStart() const { return autoStart_; }
  void setAutoStart(StudioAutoStart value);
  const std::optional<AutoStartNotice>& autoStartNotice() const { return autoStartNotice_; }
  void dismissAutoStartNotice();
  std::optional<StudioAutoStart::Trigger> trigger(const Display& display) const;
  std::string name(const StudioAutoStart::Trigger& trigger) const;
  void toggleTrigger(const Display& display);
  void setModes(std::vector<ModeCondition> modes, const StudioAutoStart::Trigger& trigger);
  std::vector<DisplayMode> modes(const Display& display) const;

 signals:
  void stateChanged();
  void lastErrorChanged();
  void layoutChanged();
  void mainChoicesChanged();
  void mainMoveChanged();  // isMovingMain or mainMoveError
  void targetsChanged();   // availableTargets, connected or the screens they mirror
  void targetChanged();    // the remembered target
  void tilesChanged();
  void autoStartChanged();
  void autoStartNoticeChanged();
  void turnsOffOthersChanged();
  void limitsTo60HzChanged();

 private:
  struct Run {
    DisplayID target = 0;
    DisplayIdentity display;
    DisplayID screen = 0;
    DisplayMode mode;
    StudioPlan plan;
    std::vector<DisplayID> tiles;
    std::map<DisplayID, Rect> saved;
    std::vector<DisplayID> turnedOff;
    Instant started;
  };
  struct ManualChoice {
    StudioLayout layout = StudioLayout::two;
    std::optional<DisplayIdentity> target;
    std::optional<DisplayID> picked;
  };
  struct LostTarget {
    DisplayIdentity display;
    Instant at;
  };

  void setState(State state);
  void setLastError(std::optional<QString> text);
  void setTiles(std::set<DisplayID> tiles);
  void setMovingMain(bool moving);
  void setMainMoveError(std::optional<QString> text);
  void setAutoStartNotice(std::optional<AutoStartNotice> notice);
  void setTarget(std::optional<DisplayIdentity> identity, std::optional<DisplayID> picked);
  void refuse(const QString& text);
  void noteStop(const Run& run);
  void turnOffOthers();
  void turnOthersBackOn();
  void undoSavedArrangement(const std::vector<DisplayPlacement>& before, const Run& run);
  void ensureFullSizeModes(const std::vector<DisplayID>& tiles, Size size);
  void changeAutoStart(StudioAutoStart value);
  void restart(const Display& display);
  void show(AutoStartNotice notice);
  // The display the target is shown through: the virtual display it mirrors, else itself.
  Display screenOf(const Display& display) const;
  std::vector<DisplayIdentity> identities(const std::vector<Display>& displays) const;

  VirtualDisplayService& virtualDisplays_;
  DisplayArrangementService& arrangement_;
  DisplayRepository& repository_;
  StudioCompositor& compositor_;
  DockService& dock_;
  SettingsStore& defaults_;
  Clock& clock_;
  Duration settleDelay_;
  Logger logger_{"Studio"};

  State state_ = State::off;
  std::optional<QString> lastError_;
  StudioLayout layout_ = StudioLayout::two;
  std::map<StudioLayout, int> mainChoices_;
  bool isMovingMain_ = false;
  std::optional<QString> mainMoveError_;
  std::vector<Display> availableTargets_;
  std::map<DisplayID, Display> screens_;
  std::set<DisplayID> tiles_;
  StudioAutoStart autoStart_;
  std::optional<AutoStartNotice> autoStartNotice_;
  std::vector<Display> connected_;
  bool turnsOffOthers_ = false;
  bool limitsTo60Hz_ = false;
  std::optional<Run> run_;
  std::uint64_t generation_ = 0;
  std::uint64_t mainMoves_ = 0;
  std::optional<DisplayIdentity> savedTarget_;
  std::optional<DisplayID> pickedTarget_;
  std::optional<ManualChoice> manualChoice_;
  StudioAutoStartTracker tracker_;
  std::optional<StudioAutoStart::Trigger> pendingAutoStart_;
  std::optional<DisplayIdentity> pendingRestart_;
  std::optional<LostTarget> lostTarget_;
  Timer noticeTimer_;
  std::vector<Instant> unstableStops_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnivox

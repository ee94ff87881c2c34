#pragma once
// The first-run introduction: seven steps, each an illustration on a card with a title and a
// paragraph, over a footer with "Пропустить", "Назад", "Дальше" (or "Начать" on the last step)
// and one pickable dot per step. The last step holds the two closing switches: launch at login
// (when the environment has its model) and remembered display settings. The tour ends only by
// calling `onDone`; it never reads or writes whether it was seen. Every new tour starts at the
// first step; each step's page is made when the step is first shown. With `animates` off or
// reduced motion on, every change happens at once and every scene stands still in its picture
// after the change.

#include <functional>
#include <vector>

#include <QWidget>

#include "Screens/MainWindow/Tour/WelcomeTourContent.hpp"

namespace tarnivox {

class LaunchAtLoginModel;
class PanelChip;
class PanelSwitch;
class SceneLoop;
class SettingsStore;
class StepDots;
class StepPages;
class TourScene;

class WelcomeTour : public QWidget {
  Q_OBJECT

 public:
  using Step = WelcomeTourContent::Step;
  static constexpr QSize fixedSize{620, 520};

  // `launchAtLogin` may be null: the setup step then offers only the remembered settings.
  // `desktop` is what the steps tell of this desktop (`desktopOf`).
  WelcomeTour(bool animates, std::function<void()> onDone, SettingsStore& defaults,
              LaunchAtLoginModel* launchAtLogin, QWidget* parent = nullptr,
              WelcomeTourContent::Desktop desktop = {});

  // This desktop as the models in the environment of `view` know it: its system tray, the keys
  // bound to the «Пульт», and why virtual screens and the studio are unavailable here.
  static WelcomeTourContent::Desktop desktopOf(const QWidget* view);

  Step step() const { return step_; }
  // Moves by `offset` steps; a step outside the seven is ignored.
  void go(int offset);
  void go(Step to);
  void press(WelcomeTourContent::Key key);

  PanelChip* skipButton() const { return skip_; }
  PanelChip* backButton() const { return back_; }
  PanelChip* nextButton() const { return next_; }
  PanelChip* startButton() const { return start_; }
  StepDots& dots() const { return *dots_; }
  StepPages& pages() const { return *pages_; }
  // The scenes of the first five steps' pages made so far, in the order they were made, and the
  // loops of the pages made so far.
  const std::vector<TourScene*>& scenes() const { return scenes_; }
  const std::vector<SceneLoop*>& loops() const { return loops_; }
  // Null until the last step's page is made.
  PanelSwitch* launchSwitch() const { return launchSwitch_; }
  PanelSwitch* rememberSwitch() const { return rememberSwitch_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool animatesNow() const;
  // Makes the page of `step` in its holder unless it is there.
  void makePage(Step step);
  QWidget* scenePage(Step step, TourScene* scene);
  QWidget* featuresPage();
  QWidget* setupPage();
  void reflect();
  void reflectSwitches();

  bool animates_;
  std::function<void()> onDone_;
  SettingsStore& defaults_;
  LaunchAtLoginModel* launchAtLogin_;
  WelcomeTourContent::Desktop desktop_;
  Step step_ = Step::panel;
  StepPages* pages_ = nullptr;
  StepDots* dots_ = nullptr;
  PanelChip* skip_ = nullptr;
  PanelChip* back_ = nullptr;
  PanelChip* next_ = nullptr;
  PanelChip* start_ = nullptr;
  std::vector<TourScene*> scenes_;
  std::vector<SceneLoop*> loops_;
  PanelSwitch* launchSwitch_ = nullptr;
  PanelSwitch* rememberSwitch_ = nullptr;
};

}  // namespace tarnivox

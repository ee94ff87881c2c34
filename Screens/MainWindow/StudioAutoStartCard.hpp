#pragma once
// When the studio starts by itself: the switch with its caption, and while it is on, the
// trigger displays (the connected ones, the target first, then the remembered ones that are not
// connected), the layout an automatic start uses and whether a launch starts it too. Every edit
// goes to the studio model, which stores it.

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tarnivox {

class FlowLayout;
class PanelChip;
class RowSwitch;
class SettingRow;
class StudioModel;

class StudioAutoStartCard : public QWidget {
  Q_OBJECT

 public:
  explicit StudioAutoStartCard(StudioModel& model, QWidget* parent = nullptr);

  RowSwitch* enabledSwitch() const { return enabled_; }
  RowSwitch* atLaunchSwitch() const { return atLaunch_; }
  QLabel* caption() const { return caption_; }
  QWidget* triggerArea() const { return triggers_; }
  // The trigger tiles in their order, and the hint shown when there are none.
  QList<QWidget*> triggerTiles() const;
  QLabel* emptyHint() const { return hint_; }
  PanelChip* layoutChip(int index) const;  // 0 "Как сейчас", then the layouts

 private:
  void reflectModel();
  void rebuildTriggers();

  StudioModel& model_;
  RowSwitch* enabled_ = nullptr;
  RowSwitch* atLaunch_ = nullptr;
  QLabel* caption_ = nullptr;
  QWidget* triggers_ = nullptr;
  QWidget* flowHost_ = nullptr;
  FlowLayout* flow_ = nullptr;
  QLabel* hint_ = nullptr;
  QWidget* layoutRow_ = nullptr;
  QWidget* launchRow_ = nullptr;
  QList<PanelChip*> layoutChips_;
};

}  // namespace tarnivox

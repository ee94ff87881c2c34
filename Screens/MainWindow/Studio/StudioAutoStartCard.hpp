#pragma once
// When the studio starts by itself: the switch with its caption, and while it is on, the
// trigger displays (the connected ones, the target first, then the remembered ones that are not
// connected), the layout an automatic start uses and whether a launch starts it too. Every edit
// goes to the studio model, which stores it.

#include <memory>
#include <vector>

#include <QString>
#include <QWidget>

#include "Shared/Animation/AnimatedValue.hpp"

class QLabel;
class QVBoxLayout;

namespace tarnivox {

class DesktopPictures;
class FlowLayout;
class PanelChip;
class RowSwitch;
class SettingRow;
class StudioModel;

class StudioAutoStartCard : public QWidget {
  Q_OBJECT

 public:
  // Without `pictures` the displays' pictures are drawn gradients.
  explicit StudioAutoStartCard(StudioModel& model, const DesktopPictures* pictures = nullptr, QWidget* parent = nullptr);
  ~StudioAutoStartCard() override;

  RowSwitch* enabledSwitch() const { return enabled_; }
  RowSwitch* atLaunchSwitch() const { return atLaunch_; }
  QLabel* caption() const { return caption_; }
  QWidget* triggerArea() const { return triggers_; }
  // The trigger tiles in their order, and the hint shown when there are none.
  QList<QWidget*> triggerTiles() const;
  QLabel* emptyHint() const { return hint_; }
  PanelChip* layoutChip(int index) const;  // 0 "Как сейчас", then the layouts
  // How far rows 2 to 4 are shown (0 gone, 1 in full), and how far a trigger tile shows its
  // display as a trigger (its mark and frame; -1 without that tile).
  double rowsOpacity() const;
  double triggerShown(int index) const;
  // Tiles of removed remembered triggers still fading out where they stood.
  int leavingTiles() const;

 private:
  void reflectModel();
  void rebuildTriggers();
  void showRows();
  void fadeOut(QWidget* tile);
  void dropFadedTiles();

  StudioModel& model_;
  const DesktopPictures* pictures_;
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
  AnimatedValue reveal_;
  // The remembered trigger whose remove button was pressed: its tile fades out.
  QString removing_;
  struct Leaving;
  std::vector<std::unique_ptr<Leaving>> leaving_;
};

}  // namespace tarnivox

#pragma once
// The floating panel at the top trailing corner of the desk that describes the selected display
// and offers the changes that concern it alone: where it lies and how big it is, its rotation,
// whether it is main, what it mirrors, its resolution, its contrast and its protection. The desk
// builds it from the display's placement as the model published it and builds it again when
// that placement changes; it keeps nothing itself.

#include <QWidget>

#include "Entities/Arrangement/DisplayPlacement.hpp"

class QLabel;
class QMenu;

namespace tarnivox {

class ArrangementModel;
class DisplayListModel;
class DisplayModesModel;
class PanelChip;
class PanelSwitch;

class DeskInspector : public QWidget {
  Q_OBJECT

 public:
  DeskInspector(ArrangementModel& arrangement, DisplayPlacement placement, DisplayListModel& displayList,
                DisplayModesModel& modes, QWidget* parent = nullptr);

  const DisplayPlacement& placement() const { return placement_; }
  // The value shown in the row of this title; empty when there is no such row (or its value is
  // no text).
  QString rowValue(const QString& title) const;
  bool hasRow(const QString& title) const;
  PanelSwitch& mainSwitch() const { return *mainSwitch_; }
  PanelChip& mirrorChip() const { return *mirrorChip_; }
  QMenu& mirrorMenu() const { return *mirrorMenu_; }
  PanelChip* resolutionChip() const { return resolutionChip_; }
  QMenu* resolutionMenu() const { return resolutionMenu_; }
  PanelChip* splitButton() const { return splitButton_; }
  QLabel* errorLabel() const { return errorLabel_; }

  static constexpr int panelWidth = 200;
  static constexpr int padding = 14;
  static constexpr double cornerRadius = 22;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void addRow(const QString& title, QWidget* value);
  void addRule();
  void buildResolution(DisplayID display);
  void reflectError();

  ArrangementModel& arrangement_;
  DisplayPlacement placement_;
  DisplayListModel& displayList_;
  DisplayModesModel& modes_;
  std::vector<std::pair<QString, QWidget*>> rows_;
  std::vector<QWidget*> rules_;  // where the rules are drawn
  PanelSwitch* mainSwitch_ = nullptr;
  PanelChip* mirrorChip_ = nullptr;
  QMenu* mirrorMenu_ = nullptr;
  PanelChip* resolutionChip_ = nullptr;
  QMenu* resolutionMenu_ = nullptr;
  QWidget* resolutionRow_ = nullptr;
  PanelChip* splitButton_ = nullptr;
  QLabel* errorLabel_ = nullptr;
};

}  // namespace tarnivox

#pragma once
// The protection switches of one display: "Защита", a switch for its mode, rotation and colour
// and one for its place in the arrangement, and below them, with an anchor model, the display's
// anchor row, greyed out while the arrangement is protected. Shows nothing without a protection
// model.

#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Shared/Controls/SelfHiding.hpp"

namespace tarnivox {

class LayoutAnchorModel;
class LayoutAnchorRow;
class PanelSwitch;
class ProtectionModel;

class ProtectionToggles : public QWidget {
  Q_OBJECT

 public:
  ProtectionToggles(ProtectionModel* protection, LayoutAnchorModel* anchors, DisplayID display,
                    QWidget* parent = nullptr);

  PanelSwitch* modeSwitch() const { return modeSwitch_; }
  PanelSwitch* arrangementSwitch() const { return arrangementSwitch_; }
  LayoutAnchorRow* anchorRow() const { return anchorRow_; }

  static constexpr int spacing = 8;
  static constexpr int minimumRowHeight = 18;
  static constexpr double captionShrinkLimit = 0.85;

 private:
  QWidget* switchRow(const QString& title, PanelSwitch* control);
  void reflectModel();

  ProtectionModel* protection_;
  DisplayID display_;
  PanelSwitch* modeSwitch_ = nullptr;
  PanelSwitch* arrangementSwitch_ = nullptr;
  LayoutAnchorRow* anchorRow_ = nullptr;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox

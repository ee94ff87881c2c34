#pragma once
// "Привязка" in front of a display's anchor menu: on one line where the width allows, else the
// caption above the menu. Greyed out, with the help saying so, while the display's arrangement
// is protected. Shows nothing while the menu has nothing to show.

#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QBoxLayout;
class QLabel;

namespace tarnivox {

class LayoutAnchorMenu;
class LayoutAnchorModel;

class LayoutAnchorRow : public QWidget {
  Q_OBJECT

 public:
  LayoutAnchorRow(LayoutAnchorModel& model, DisplayID display, bool isProtected, QWidget* parent = nullptr);

  void setProtected(bool isProtected);
  LayoutAnchorMenu* menu() const { return menu_; }
  QLabel* caption() const { return caption_; }
  // Whether the caption sits above the menu (too narrow for one line).
  bool isStacked() const;

  static constexpr int minimumGap = 8;
  static constexpr int stackedSpacing = 4;
  static constexpr int minimumRowHeight = 18;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void reflectModel();
  void arrange(int width);

  LayoutAnchorModel& model_;
  DisplayID display_;
  QLabel* caption_;
  LayoutAnchorMenu* menu_;
  QBoxLayout* line_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox

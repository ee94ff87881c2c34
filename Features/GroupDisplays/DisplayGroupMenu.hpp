#pragma once
// The display page's group menu, beside the rename button: one checkable item per group (marked
// while the page's display belongs to it), then "Новая группа", which makes a group holding the
// display. Filled from the model each time it opens. Without a model it shows nothing.

#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QMenu;

namespace tarnivox {

class DisplayGroupsModel;
class PanelChip;

class DisplayGroupMenu : public QWidget {
  Q_OBJECT

 public:
  DisplayGroupMenu(DisplayGroupsModel* model, DisplayID display, QWidget* parent = nullptr);

  DisplayID display() const { return display_; }
  // The page shows another display.
  void setDisplay(DisplayID display) { display_ = display; }

  PanelChip* button() const { return button_; }
  QMenu* menu() const { return menu_; }
  // Puts the model's groups into the menu, as opening it does.
  void fill();

  static constexpr double iconPoints = 13;

 private:
  DisplayGroupsModel* model_;
  DisplayID display_;
  SelfHiding hiding_{*this};
  PanelChip* button_ = nullptr;
  QMenu* menu_ = nullptr;
};

}  // namespace tarnivox

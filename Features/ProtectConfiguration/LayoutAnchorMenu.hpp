#pragma once
// A display's layout anchor as a chip that opens a menu: the label names the alignment (or
// "Нет"), the menu's header names the neighbour and the side, its items are the three
// alignments, checked when chosen, and "Нет" below a divider while an anchor is stored. Shows
// nothing while the display has no shape (not placed, mirrored, virtual or touching no other).

#include <optional>

#include <QString>
#include <QWidget>

#include "Entities/Arrangement/LayoutAnchor.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QMenu;

namespace tarnivox {

class LayoutAnchorModel;
class PanelChip;

class LayoutAnchorMenu : public QWidget {
  Q_OBJECT

 public:
  LayoutAnchorMenu(LayoutAnchorModel& model, DisplayID display, QWidget* parent = nullptr);

  PanelChip* chip() const { return chip_; }
  // The menu as the chip opens it, brought up to date with the model first.
  QMenu* menu();

  // The texts of the menu, by the side of the neighbour the display sits on.
  static QString headerText(LayoutAnchor::Edge edge, const QString& neighbour);
  static QString alignmentText(LayoutAnchor::Alignment alignment, LayoutAnchor::Edge edge);
  static QString noneText() { return QStringLiteral("Нет"); }
  static QString help(bool isProtected);

 private:
  void reflectModel();
  void fill();
  void open();

  LayoutAnchorModel& model_;
  DisplayID display_;
  PanelChip* chip_;
  QMenu* menu_;
  // The model changed since the menu was filled; filled again before it is shown, never while
  // one of its items is being chosen.
  bool stale_ = true;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox

#pragma once
// One widget in the gallery of the panel editor: its symbol tile, a status symbol, its title and
// caption. A placed widget's tile is tinted (more while hovered) with a check mark; another one
// is clear with a dashed border (stronger while hovered) and a plus. The page decides about
// clicks and drags; the tile only draws and runs `action` when pressed from the keyboard or by
// assistive technologies, where it is a button, selected while placed.

#include <functional>

#include <QWidget>

#include "Entities/Panel/PanelWidget.hpp"

class QLabel;

namespace tarnivox {

class GalleryTile : public QWidget {
  Q_OBJECT

 public:
  GalleryTile(PanelWidget widget, std::function<void()> action, QWidget* parent = nullptr);

  PanelWidget widget() const { return widget_; }
  bool isPlaced() const { return placed_; }
  void setPlaced(bool placed);
  bool isHovered() const { return hovered_; }
  void trigger() const;
  // The fill and the border the tile draws now (a clear colour for none).
  QColor fill() const;
  QColor border() const;

  static constexpr int minimumHeight = 124;
  static constexpr int minimumWidth = 104;
  static constexpr int padding = 10;
  static constexpr double cornerRadius = 12;
  static constexpr double placedOpacity = 0.14;
  static constexpr double placedHoverOpacity = 0.24;
  static constexpr double borderOpacity = 0.45;
  static constexpr double borderHoverOpacity = 0.8;
  static constexpr double statusPoints = 15;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  PanelWidget widget_;
  std::function<void()> action_;
  bool placed_ = false;
  bool hovered_ = false;
  QWidget* symbolTile_;
  QWidget* status_;
};

}  // namespace tarnivox

#pragma once
// The chip that follows the pointer while a widget of the panel editor is dragged: the widget's
// symbol tile and title on a capsule with a soft shadow. It never takes the pointer.

#include <QWidget>

#include "Entities/Panel/PanelWidget.hpp"

namespace tarnivox {

class DragChip : public QWidget {
  Q_OBJECT

 public:
  explicit DragChip(QWidget* parent = nullptr);

  PanelWidget widget() const { return widget_; }
  void setWidget(PanelWidget widget);
  // Places the chip's centre at `centre` (in the parent's coordinates).
  void centreOn(QPointF centre);

  QSize sizeHint() const override;

  static constexpr int padding = 6;
  static constexpr int spacing = 6;
  static constexpr double shadowOpacity = 0.3;
  static constexpr double shadowRadius = 8;
  static constexpr double shadowDrop = 3;
  static constexpr double fillOpacity = 0.92;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Where the capsule lies inside the widget, which leaves room for the shadow.
  QRectF capsule() const;

  PanelWidget widget_ = PanelWidget::presets;
};

}  // namespace tarnivox

#pragma once
// One way of hiding the notch: a preview of the top of a screen with the choice applied, and
// its title under it.

#include <vector>

#include <QAbstractButton>
#include <QBrush>

#include "Features/SwitchMode/NotchHidingModel.hpp"

namespace tarnivox {

class NotchTile : public QAbstractButton {
  Q_OBJECT

 public:
  NotchTile(NotchChoice choice, const QString& title, bool isSelected, QWidget* parent = nullptr);

  NotchChoice choice() const { return choice_; }
  bool isSelected() const { return isChecked(); }

  // The preview of a screen top `width` wide: filled shapes in painting order.
  struct Shape {
    QRectF rect;
    double radius;
    QBrush brush;
  };
  static std::vector<Shape> preview(NotchChoice choice, double width);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  static constexpr double previewHeight = 54;
  static constexpr double radius = 9;
  static constexpr double spacing = 5;
  static constexpr double titlePoints = 11.5;
  static constexpr double preferredWidth = 120;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  double titleHeight() const;

  NotchChoice choice_;
  bool hovered_ = false;
};

}  // namespace tarnivox

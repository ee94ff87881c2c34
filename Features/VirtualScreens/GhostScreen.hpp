#pragma once
// The dashed outline of an invisible screen of a given size, as a widget of its own so that
// the scenes can blur it apart from the rest: drawn at `scale` around the widget's centre and
// at `opacity`. The widget is larger than the outline to leave room for the scale and blur.

#include <QSizeF>
#include <QWidget>

namespace tarnivox {

class GhostScreen : public QWidget {
  Q_OBJECT

 public:
  explicit GhostScreen(QSizeF size, QWidget* parent = nullptr);

  QSizeF outlineSize() const { return size_; }
  double scale() const { return scale_; }
  double opacity() const { return opacity_; }
  void setScale(double scale);
  void setOpacity(double opacity);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSizeF size_;
  double scale_ = 1;
  double opacity_ = 1;
};

}  // namespace tarnivox

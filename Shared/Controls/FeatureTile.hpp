#pragma once
// The toggle tile of a display page: a rounded card with the feature's symbol tile, its name, a
// caption and an accessory at the trailing edge, lit in the feature's tint while it is on. With an
// action the whole tile is one button (pointing hand, hover fill, selected while on for assistive
// technologies); without one it only holds its accessory and never shows the hover fill.

#include <functional>
#include <string>

#include <QColor>
#include <QString>
#include <QWidget>

#include "Shared/Animation/AnimatedValue.hpp"

class QLabel;

namespace tarnivox {

class FeatureTile : public QWidget {
  Q_OBJECT

 public:
  struct Face {
    std::string symbol;
    QColor tint;
    QString title;
    QString caption;
  };

  FeatureTile(Face face, std::function<void()> action, QWidget* accessory, QWidget* parent = nullptr);

  void setOn(bool on);
  bool isOn() const { return on_; }
  void setCaption(const QString& caption);
  bool isHovered() const { return hovered_; }
  bool hasAction() const { return bool(action_); }

  // The fill the tile is drawn with once its animation has settled.
  QColor fill() const;
  QColor outline() const;

  static constexpr int minimumHeight = 52;
  static constexpr double cornerRadius = 14;
  static constexpr double onOpacity = 0.14;
  static constexpr double onOutlineOpacity = 0.45;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Face face_;
  std::function<void()> action_;
  bool on_ = false;
  bool hovered_ = false;
  QLabel* title_;
  QLabel* caption_;
  AnimatedValue lit_;
};

}  // namespace tarnivox

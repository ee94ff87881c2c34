#pragma once
// A collapsible section: a label row and content below it. The whole row, the empty space
// right of the label included, opens and closes the section with a short spring; the
// triangle at its start does the same. Groups nested in the content behave alike.

#include <QWidget>

#include "Shared/Animation/AnimatedValue.hpp"

namespace tarnivox {

class PanelDisclosureGroup : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool expanded READ isExpanded WRITE setExpanded NOTIFY expandedChanged)

 public:
  // Takes ownership of both widgets.
  PanelDisclosureGroup(QWidget* label, QWidget* content, QWidget* parent = nullptr);

  bool isExpanded() const { return expanded_; }
  // Without animation; a click on the row animates.
  void setExpanded(bool expanded);
  void toggle();

  QWidget* label() const { return label_; }
  QWidget* content() const { return content_; }
  // The clickable label row, in the group's coordinates.
  QRect labelRow() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

  static constexpr int triangleWidth = 16;
  static constexpr int contentSpacing = 6;

 signals:
  void expandedChanged(bool expanded);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setExpanded(bool expanded, bool animated);
  int rowHeight() const;
  int contentHeight(int width) const;
  void place();

  QWidget* label_;
  QWidget* content_;
  bool expanded_ = false;
  AnimatedValue reveal_;  // 0 closed, 1 open
};

}  // namespace tarnivox

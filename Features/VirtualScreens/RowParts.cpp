/*
 * Builds the name-and-caption pair and the error line, with a label class that can shrink below
 * the width of its text.
 */
#include "Features/VirtualScreens/RowParts.hpp"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Shared/Style/Panel.hpp"

namespace tarnivox::RowParts {

namespace {

// One line that gives way to the controls beside it, cut short with an ellipsis.
class ShrinkingName : public QLabel {
 public:
  using QLabel::QLabel;
  // Zero width lets a layout squeeze the label; the height stays QLabel's own.
  QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    // Shortened at each paint, so text() keeps the full name and a wider label shows more of it.
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
  }
};

}  // namespace

QVBoxLayout* nameAndCaption(const QString& name, const QString& caption, QWidget* parent, bool oneLine) {
  // The layout has no parent, so the caller must install it or add it to another.
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new ShrinkingName(name, parent);
  title->setFont(Panel::nameFont());
  texts->addWidget(title);
  if (oneLine) {
    auto* line = new ShrinkingName(caption, parent);
    Panel::styleAsCaption(*line);
    texts->addWidget(line);
  } else {
    texts->addWidget(Panel::captionLabel(caption, parent));
  }
  return texts;
}

QLabel* errorLine(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(Panel::captionFont());
  label->setWordWrap(true);
  // Changes a copy of the label's palette, so its other colours stay.
  QPalette red = label->palette();
  red.setColor(QPalette::WindowText, Panel::red());
  label->setPalette(red);
  return label;
}

}  // namespace tarnivox::RowParts

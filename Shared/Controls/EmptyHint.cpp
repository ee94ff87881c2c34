#include "Shared/Controls/EmptyHint.hpp"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Shared/Style/PageStyle.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

EmptyHint::EmptyHint(const QString& title, const QString& text, const QString& example, QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(title)),
      text_(Panel::captionLabel(text)),
      example_(Panel::captionLabel(example)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(spacing);
  title_->setFont(Panel::nameFont());
  auto font = example_->font();
  font.setItalic(true);
  example_->setFont(font);
  column->addWidget(title_);
  column->addWidget(text_);
  column->addWidget(example_);
}

void EmptyHint::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), PageStyle::cornerRadius, PageStyle::cornerRadius);
  painter.fillPath(shape, PageStyle::card(palette()));
  painter.setPen(QPen(PageStyle::outline(palette()), 1));
  painter.drawPath(shape);
}

}  // namespace tarnivox

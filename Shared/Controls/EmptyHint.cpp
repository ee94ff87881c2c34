/*
 * Stacks three labels in a padded column and paints a rounded card behind them, reading its colour
 * from the palette at each paint.
 */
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
  title_->setFont(Panel::nameFont());
  // font() gives a copy or a const reference, so the italic variant has to be set back on the
  // label.
  auto italic = example_->font();
  italic.setItalic(true);
  example_->setFont(italic);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(padding, padding, padding, padding);
  layout->setSpacing(spacing);
  layout->addWidget(title_);
  layout->addWidget(text_);
  layout->addWidget(example_);
  // Maximum makes the size hint the greatest height, so the card does not stretch down the page
  // while it still takes the full width.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void EmptyHint::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), PageStyle::cornerRadius, PageStyle::cornerRadius);
  painter.fillPath(card, PageStyle::card(palette()));
}

}  // namespace tarnivox

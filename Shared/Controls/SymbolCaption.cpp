/*
 * Pairs a wrapping text label with a symbol painted by the widget itself. The layout's left margin
 * keeps the symbol's room free, so margin, label font and painted size have to change together.
 */
#include "Shared/Controls/SymbolCaption.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

SymbolCaption::SymbolCaption(QString symbol, const QString& text, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(int(Panel::captionFont().pointSizeF()) + 6, 0, 0, 0);
  label_ = new QLabel(text, this);
  label_->setTextFormat(Qt::PlainText);
  Panel::styleAsCaption(*label_);
  label_->setWordWrap(true);
  row->addWidget(label_, 1);
}

QString SymbolCaption::text() const { return label_->text(); }

void SymbolCaption::setText(const QString& text) { label_->setText(text); }

// Needs a font sized in points, since Qt reports -1 for one sized in pixels. At 12 points the
// margin becomes 18 and the symbol is centred 7 from the left edge.
void SymbolCaption::setTint(const QColor& colour, const QFont& font) {
  tint_ = colour;
  label_->setFont(font);
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, colour);
  label_->setPalette(palette);
  label_->setForegroundRole(QPalette::WindowText);
  layout()->setContentsMargins(int(font.pointSizeF()) + 6, 0, 0, 0);
  update();
}

void SymbolCaption::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, tint_.has_value());
  // Read from the label, so the symbol follows whichever font was set last.
  const double points = label_->font().pointSizeF();
  // Beside the first line of a text that wraps.
  const double centre = tint_ ? label_->y() + QFontMetricsF(label_->font()).height() / 2 : height() / 2.0;
  Symbols::paint(painter, symbol_.toStdString(), QPointF(points / 2 + 1, centre), points,
                 tint_.value_or(Panel::secondary(palette())));
}

}  // namespace tarnivox

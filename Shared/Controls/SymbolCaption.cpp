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

void SymbolCaption::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const double points = Panel::captionFont().pointSizeF();
  Symbols::paint(painter, symbol_.toStdString(), QPointF(points / 2 + 1, height() / 2.0), points,
                 Panel::secondary(palette()));
}

}  // namespace tarnivox

#include "Screens/MainWindow/UnavailablePage.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

UnavailablePage::UnavailablePage(QString title, std::string symbol, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), symbol_(std::move(symbol)) {
  setAccessibleName(title_);
}

void UnavailablePage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFont font = Panel::systemFont(titlePoints, QFont::Bold);
  const double textHeight = QFontMetricsF(font).height();
  const double top = (height() - symbolPoints - spacing - textHeight) / 2;
  const QColor ink = Panel::secondary(palette());
  Symbols::paint(painter, symbol_, QPointF(width() / 2.0, top + symbolPoints / 2), symbolPoints, ink);
  painter.setFont(font);
  painter.setPen(Panel::primary(palette()));
  painter.drawText(QRectF(0, top + symbolPoints + spacing, width(), textHeight), Qt::AlignHCenter | Qt::AlignTop,
                   title_);
}

}  // namespace tarnivox

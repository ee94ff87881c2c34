/*
 * Paints one symbol centred on a filled, borderless circle, looking both colours up in the
 * widget's palette at each paint.
 */
#include "Features/VirtualScreens/SymbolDisc.hpp"

#include <QPainter>

#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

SymbolDisc::SymbolDisc(QString symbol, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) {
  // Equal sides make rect() a 26 by 26 square, so the ellipse filling it is a circle.
  setFixedSize(int(diameter), int(diameter));
}

void SymbolDisc::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Panel::chip.resolved(palette()));
  painter.drawEllipse(QRectF(rect()));
  Symbols::paint(painter, symbol_.toStdString(), QRectF(rect()).center(), symbolPoints, Panel::primary(palette()),
                 QFont::Medium);
}

}  // namespace tarnivox

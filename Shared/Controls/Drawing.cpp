/*
 * Hands each repaint to the given paint function, with antialiasing already on; the function must
 * not be empty, as calling it would throw.
 */
#include "Shared/Controls/Drawing.hpp"

#include <utility>

#include <QPainter>

namespace tarnivox {

Drawing::Drawing(QSize size, std::function<void(QPainter&, const QWidget&)> draw, QWidget* parent)
    : QWidget(parent), draw_(std::move(draw)) {
  setFixedSize(size);
}

void Drawing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  draw_(painter, *this);
}

}  // namespace tarnivox

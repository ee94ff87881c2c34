#include "Screens/MainWindow/UnavailablePage.hpp"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

QFont titleFont() { return Panel::systemFont(UnavailablePage::titlePoints, QFont::Bold); }

}  // namespace

UnavailablePage::UnavailablePage(QString title, std::string symbol, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), symbol_(std::move(symbol)), column_(new QVBoxLayout(this)),
      heading_(new QWidget) {
  setAccessibleName(title_);
  column_->setContentsMargins(margin, margin, margin, margin);
  column_->setSpacing(static_cast<int>(spacing));
  const double textHeight = QFontMetricsF(titleFont()).height();
  heading_->setFixedHeight(static_cast<int>(std::ceil(symbolPoints + spacing + textHeight)));
  heading_->setAttribute(Qt::WA_TransparentForMouseEvents);
  column_->addStretch(1);
  column_->addWidget(heading_);
  column_->addStretch(1);
}

void UnavailablePage::setContent(QWidget* content) {
  if (content_) {
    column_->removeWidget(content_);
    delete content_;
  }
  content_ = content;
  if (!content_) return;
  content_->setFixedWidth(contentWidth);
  column_->insertWidget(column_->indexOf(heading_) + 1, content_, 0, Qt::AlignHCenter);
}

void UnavailablePage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFont font = titleFont();
  const double textHeight = QFontMetricsF(font).height();
  const double top = heading_->geometry().top();
  const QColor ink = Panel::secondary(palette());
  Symbols::paint(painter, symbol_, QPointF(width() / 2.0, top + symbolPoints / 2), symbolPoints, ink);
  painter.setFont(font);
  painter.setPen(Panel::primary(palette()));
  painter.drawText(QRectF(0, top + symbolPoints + spacing, width(), textHeight), Qt::AlignHCenter | Qt::AlignTop,
                   title_);
}

}  // namespace tarnivox

/*
 * Lays out a centred column in place of a page: a painted symbol, a title, an optional reason and
 * a slot for one more widget. The constructor builds the lasting parts once and leaves the slot
 * empty; setContent fills, replaces or empties it later. Equal stretches at both ends keep the
 * group in the middle whatever its height.
 */
#include "Screens/MainWindow/UnavailablePage.hpp"

#include <cmath>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Shared/Controls/Drawing.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

UnavailablePage::UnavailablePage(QString title, std::string symbol, QString description, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), symbol_(std::move(symbol)) {
  setAccessibleName(title_);
  const int side = int(std::ceil(symbolPoints));
  // The symbol is captured by copy, and the colour is read from the palette at each paint, so a
  // new palette needs no rebuilding.
  auto* art = new Drawing(QSize(side, side), [symbol = symbol_](QPainter& painter, const QWidget& widget) {
    Symbols::paint(painter, symbol, QRectF(widget.rect()).center(), symbolPoints, Panel::secondary(widget.palette()));
  });
  auto* heading = new QLabel(title_);
  heading->setTextFormat(Qt::PlainText);
  heading->setFont(Panel::systemFont(titlePoints, QFont::Bold));
  heading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  description_ = new QLabel(description);
  description_->setTextFormat(Qt::PlainText);
  description_->setFont(Panel::systemFont(descriptionPoints));
  description_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  description_->setWordWrap(true);
  description_->setMaximumWidth(descriptionWidth);
  // The secondary colour as a role, so it follows a change of appearance by itself.
  description_->setForegroundRole(QPalette::PlaceholderText);
  description_->setVisible(!description.isEmpty());

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(0);
  column->addStretch(1);
  column->addWidget(art, 0, Qt::AlignHCenter);
  column->addSpacing(spacing);
  column->addWidget(heading);
  column->addSpacing(descriptionSpacing);
  // Centred, as wide as it may be: stretches either side.
  auto* line = new QHBoxLayout;
  line->addStretch(1);
  line->addWidget(description_, 100);
  line->addStretch(1);
  column->addLayout(line);
  // What may be done about it, once there is something.
  contentSlot_ = new QVBoxLayout;
  contentSlot_->setContentsMargins(0, spacing, 0, 0);
  column->addLayout(contentSlot_);
  column->addStretch(1);
}

void UnavailablePage::setContent(QWidget* content) {
  // The new part is stored before the old one is retired. Null just empties the slot.
  retireWidget(std::exchange(content_, content));
  if (!content_) return;
  content_->setFixedWidth(contentWidth);
  contentSlot_->addWidget(content_, 0, Qt::AlignHCenter);
}

}  // namespace tarnivox

/*
 * Lays out a caption and an anchor menu in a single box layout and turns that layout between
 * horizontal and vertical as the width changes. Each resize leads to arrange(), while both model
 * signals lead to reflectModel(), which passes on whether the display has a shape to show.
 * Protection is pushed in through setProtected() and not read from the model.
 */
#include "Features/ProtectConfiguration/LayoutAnchorRow.hpp"

#include <QBoxLayout>
#include <QLabel>

#include "Features/ProtectConfiguration/LayoutAnchorMenu.hpp"
#include "Features/ProtectConfiguration/LayoutAnchorModel.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

LayoutAnchorRow::LayoutAnchorRow(LayoutAnchorModel& model, DisplayID display, bool isProtected, QWidget* parent)
    : QWidget(parent),
      model_(model),
      display_(display),
      caption_(new QLabel(QStringLiteral("Привязка"))),
      menu_(new LayoutAnchorMenu(model, display)),
      line_(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
  Panel::styleAsCaption(*caption_);
  // With wrapping off, the caption's size hint is its one-line width, which arrange() counts on.
  caption_->setWordWrap(false);
  // The row may be narrower than the caption and the menu side by side: it stacks them then.
  caption_->setMinimumWidth(1);
  line_->setContentsMargins(0, 0, 0, 0);
  line_->addWidget(caption_);
  line_->addSpacing(minimumGap);
  line_->addStretch(1);
  line_->addWidget(menu_);
  setMinimumHeight(minimumRowHeight);
  setProtected(isProtected);
  connect(&model_, &LayoutAnchorModel::anchorsChanged, this, &LayoutAnchorRow::reflectModel);
  connect(&model_, &LayoutAnchorModel::placementsChanged, this, &LayoutAnchorRow::reflectModel);
  reflectModel();
}

void LayoutAnchorRow::setProtected(bool isProtected) {
  setEnabled(!isProtected);
  setToolTip(LayoutAnchorMenu::help(isProtected));
}

bool LayoutAnchorRow::isStacked() const { return line_->direction() == QBoxLayout::TopToBottom; }

void LayoutAnchorRow::reflectModel() { hiding_.offer(model_.shape(display_).has_value()); }

void LayoutAnchorRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange(width());
}

void LayoutAnchorRow::arrange(int width) {
  const int oneLine = caption_->sizeHint().width() + minimumGap + menu_->sizeHint().width();
  // With a caption of 60 and a menu of 120, one line needs 60 + 8 + 120 = 188: a width of 188
  // stays on one line, 187 stacks.
  const bool stacked = width < oneLine;
  if (stacked == isStacked()) return;
  line_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  line_->setSpacing(stacked ? stackedSpacing : 0);
  line_->setAlignment(menu_, stacked ? Qt::AlignLeft : Qt::Alignment());
}

}  // namespace tarnivox

#include "Shared/Controls/PageSection.hpp"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include "Shared/Controls/SidebarTile.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

PageSection::PageSection(Label label, QWidget* content, QWidget* parent)
    : QWidget(parent), body_(new QBoxLayout(QBoxLayout::LeftToRight)), label_(new QWidget), column_(new QWidget),
      content_(content) {
  // The label: the symbol tile and the title on one line, the caption under them.
  auto* labelLayout = new QVBoxLayout(label_);
  labelLayout->setContentsMargins(0, 0, 0, 0);
  labelLayout->setSpacing(6);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  if (label.symbol) titleRow->addWidget(new SidebarTileView(*label.symbol, label.tint));
  auto* title = new QLabel(label.title);
  title->setFont(Panel::systemFont(14, QFont::DemiBold));
  title->setWordWrap(true);  // a long title takes a second line rather than being cut
  titleRow->addWidget(title, 1);
  labelLayout->addLayout(titleRow);
  if (label.caption) {
    auto* caption = Panel::captionLabel(*label.caption);
    labelLayout->addWidget(caption);
  }
  label_->setAccessibleName(label.title);

  auto* columnLayout = new QVBoxLayout(column_);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->setSpacing(12);
  if (label.about) {
    about_ = new QLabel(*label.about);
    about_->setWordWrap(true);
    about_->setFont(Panel::systemFont(12.5));
    about_->setMaximumWidth(aboutMaximumWidth);
    about_->setForegroundRole(QPalette::PlaceholderText);
    columnLayout->addWidget(about_);
  }
  if (content_) columnLayout->addWidget(content_);
  columnLayout->addStretch(1);  // a section taller than its content keeps it at the top

  body_->setContentsMargins(0, 0, 0, 0);
  body_->addWidget(label_, 0, Qt::AlignTop | Qt::AlignLeft);
  body_->addWidget(column_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 1 + ruleGap, 0, bottomPadding);
  layout->setSpacing(0);
  layout->addLayout(body_);
  layout->addStretch(1);
  setWide(true);
}

void PageSection::setWide(bool wide) {
  body_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  body_->setSpacing(wide ? wideSpacing : narrowSpacing);
  if (wide) {
    label_->setFixedWidth(labelWidth);
  } else {
    label_->setMinimumWidth(0);
    label_->setMaximumWidth(QWIDGETSIZE_MAX);
  }
  body_->setAlignment(label_, wide ? Qt::AlignTop | Qt::AlignLeft : Qt::AlignLeft);
  if (wide_ == wide) return;
  wide_ = wide;
  emit wideChanged(wide);
}

void PageSection::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only a change of the arrangement writes anything; other width changes do nothing.
  const bool wide = event->size().width() >= wideFrom;
  if (wide != wide_) setWide(wide);
}

bool PageSection::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) reflectRule();
  return QWidget::event(event);
}

void PageSection::reflectRule() {
  bool shows = true;
  for (auto* widget = parentWidget(); widget; widget = widget->parentWidget()) {
    const QVariant rule = widget->property(ruleProperty);
    if (rule.isValid()) {
      shows = rule.toBool();
      break;
    }
  }
  if (shows == showsRule_) return;
  showsRule_ = shows;
  update();
}

void PageSection::paintEvent(QPaintEvent*) {
  if (!showsRule_) return;
  QPainter painter(this);
  painter.fillRect(QRectF(0, 0, width(), 1), Panel::withOpacity(Panel::primary(palette()), ruleOpacity));
}

}  // namespace tarnivox

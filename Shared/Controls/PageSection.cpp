#include "Shared/Controls/PageSection.hpp"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetricsF>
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
  // Beside the content the label is 180 wide, or wider where a word of the title needs it.
  double longestWord = 0;
  for (const auto& word : label.title.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    longestWord = std::max(longestWord, QFontMetricsF(title->font()).horizontalAdvance(word));
  wideLabelWidth_ = std::max(labelWidth, int(std::ceil(longestWord)) + 1 +
                                             (label.symbol ? int(SidebarTile::size) + titleRow->spacing() : 0));
  if (label.caption) {
    auto* caption = Panel::captionLabel(*label.caption);
    labelLayout->addWidget(caption);
  }
  labelLayout->addStretch(1);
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
  body_->addWidget(label_, 0);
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
    label_->setFixedWidth(wideLabelWidth_);
  } else {
    label_->setMinimumWidth(0);
    label_->setMaximumWidth(QWIDGETSIZE_MAX);
  }
  // The label fills its place, its texts at the top and leading edge: an aligned item would be
  // given the height its title needs at another width than its own.
  body_->setAlignment(label_, Qt::Alignment());
  if (wide_ == wide) return;
  wide_ = wide;
  emit wideChanged(wide);
}

void PageSection::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only a change of the arrangement writes anything; other width changes do nothing.
  const bool wide = fitsWide(event->size().width());
  if (wide != wide_) setWide(wide);
}

bool PageSection::fitsWide(int width) const {
  // From 600 up, when the content keeps its least width beside the label.
  return width >= wideFrom && width - wideLabelWidth_ - wideSpacing >= column_->minimumSizeHint().width();
}

QSize PageSection::minimumSizeHint() const {
  // The label can always go above the content: the section is as narrow as the wider of the two.
  return {std::max(label_->minimumSizeHint().width(), column_->minimumSizeHint().width()),
          QWidget::minimumSizeHint().height()};
}

bool PageSection::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) reflectRule();
  // The content's least width changed: the arrangement may have to change with it.
  if (event->type() == QEvent::LayoutRequest && width() > 0) {
    const bool wide = fitsWide(width());
    if (wide != wide_) setWide(wide);
  }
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

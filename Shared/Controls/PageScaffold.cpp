/*
 * Builds a scrollable page once, in its constructor: a header row, then the content. The labels
 * start without a parent; the layouts hand them to the page widget, which setWidget gives to the
 * scroll area.
 */
#include "Shared/Controls/PageScaffold.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Shared/Style/Panel.hpp"

namespace tarnivox {

PageScaffold::PageScaffold(const QString& title, const QString& subtitle, QWidget* actions, QWidget* content,
                           QWidget* parent)
    : ResizingScrollArea(parent), title_(new QLabel(title)), subtitle_(Panel::captionLabel(subtitle)) {
  viewport()->setAutoFillBackground(false);
  title_->setFont(Panel::systemFont(22, QFont::Bold));
  subtitle_->setWordWrap(false);
  auto* page = new QWidget;
  auto* headings = new QVBoxLayout;
  headings->setSpacing(3);
  headings->addWidget(title_);
  headings->addWidget(subtitle_);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 8);
  header->addLayout(headings);
  header->addStretch(1);
  // Both `actions` and `content` may be null and are then left out.
  if (actions) header->addWidget(actions, 0, Qt::AlignVCenter);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(horizontalPadding, topPadding, horizontalPadding, bottomPadding);
  layout->setSpacing(spacing);
  layout->addLayout(header);
  if (content) layout->addWidget(content);
  // Takes the spare height, so a short page stays at the top.
  layout->addStretch(1);
  setWidget(page);
  page->setAutoFillBackground(false);  // setWidget turns it on; the page shows the window behind it
}

}  // namespace tarnivox

/*
 * Lays out a row of page tabs with a rail under the chosen one; the pinned form puts a display's
 * thumbnail, name and mode line in front. State comes in through setIdentity and setTabs, and a
 * click is passed out through onChoose, so the owner has to answer with setTabs for the rail to
 * move. tabs_ and buttons_ run in parallel, index for index. The rail's left and width are
 * animated values that repaint the bar, while its top and height are read from the chosen button
 * when painting.
 */
#include "Screens/MainWindow/DisplayTabBar.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Screens/MainWindow/PageTabButton.hpp"
#include "Shared/Style/Panel.hpp"
#include "Widgets/DisplayCard/DisplayThumbnail.hpp"

namespace tarnivox {

namespace {

const Motion railMotion = Motion::spring(0.22, 0.85);

}  // namespace

DisplayTabBar::DisplayTabBar(bool pinned, DisplayID display, const DesktopPictures* pictures, QWidget* parent)
    : QWidget(parent), pinned_(pinned), row_(new QHBoxLayout), railLeft_([this] { update(); }),
      railWidth_([this] { update(); }) {
  setAccessibleName(QStringLiteral("Настройки"));
  auto* layout = new QHBoxLayout(this);
  // The pinned bar spans the page's side margins, its content within them; the unpinned one
  // keeps a point below the buttons for the rail.
  if (pinned)
    layout->setContentsMargins(sideMargin, pinnedTop, sideMargin, pinnedBottom);
  else
    layout->setContentsMargins(0, 0, 0, 1);
  layout->setSpacing(spacing);
  if (pinned) {
    identity_ = new QWidget;
    identity_->setMaximumWidth(identityMaximumWidth);
    auto* identity = new QHBoxLayout(identity_);
    identity->setContentsMargins(0, 0, 0, 0);
    identity->setSpacing(8);
    identity->addWidget(new DisplayThumbnail(display, thumbnailWidth, pictures));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    name_ = new QLabel;
    name_->setFont(Panel::nameFont());
    name_->setTextFormat(Qt::PlainText);
    mode_ = new QLabel;
    mode_->setFont(Panel::captionFont());
    Panel::styleAsCaption(*mode_);
    lines->addWidget(name_);
    lines->addWidget(mode_);
    identity->addLayout(lines, 1);
    layout->addWidget(identity_, 0, Qt::AlignVCenter);
  }
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  layout->addLayout(row_, 1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DisplayTabBar::setIdentity(const QString& name, const std::optional<QString>& modeLine) {
  // The unpinned bar builds no identity labels, so the call does nothing there.
  if (!identity_) return;
  name_->setText(name);
  mode_->setText(modeLine.value_or(QString()));
  mode_->setVisible(modeLine.has_value());
  identity_->setAccessibleName(modeLine ? name + QStringLiteral(", ") + *modeLine : name);
}

void DisplayTabBar::setTabs(const std::vector<Tab>& tabs) {
  std::vector<DisplayPageTab> kinds;
  for (const auto& tab : tabs) kinds.push_back(tab.tab);
  // Buttons are rebuilt when the tabs or their order differ; otherwise the same buttons stay and
  // just take new flags below.
  if (kinds != tabs_) {
    for (auto* button : buttons_) delete button;
    buttons_.clear();
    tabs_ = kinds;
    int number = 1;
    for (const auto tab : kinds) {
      auto* button = new PageTabButton(DisplayPageContent::title(tab), DisplayPageContent::symbol(tab), number++,
                                       [this, tab] {
                                         if (onChoose) onChoose(tab);
                                       },
                                       verticalPadding);
      button->setShortcutEnabled(!pinned_);
      row_->addWidget(button);
      buttons_.push_back(button);
    }
  }
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    buttons_[i]->setOn(tabs[i].isOn);
    buttons_[i]->setMarked(tabs[i].isMarked);
  }
  // The first rail jumps into place; once placeRail has found a target it sets the flag, and later
  // changes slide.
  placeRail(railPlaced_);
}

PageTabButton* DisplayTabBar::button(DisplayPageTab tab) const {
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i] == tab) return buttons_[i];
  return nullptr;
}

QRectF DisplayTabBar::targetRail() const {
  // railRect is in the button's own coordinates, so the button's position is added: a button at x
  // 100 with its rail at 8 gives 108. With no button on, the result is a null rectangle.
  for (auto* button : buttons_)
    if (button->isOn()) return button->railRect().translated(button->geometry().topLeft());
  return {};
}

void DisplayTabBar::placeRail(bool animated) {
  // Buttons just added have no geometry until the layout runs, and the rail would aim at stale
  // positions.
  layout()->activate();
  const QRectF target = targetRail();
  // With no chosen tab the animated values stay where they were, and railRect returns null, so no
  // rail is painted.
  if (target.isNull()) return;
  if (animated) {
    railLeft_.animateTo(target.left(), railMotion);
    railWidth_.animateTo(target.width(), railMotion);
  } else {
    railLeft_.jumpTo(target.left());
    railWidth_.jumpTo(target.width());
  }
  railPlaced_ = true;
  update();
}

QRectF DisplayTabBar::railRect() const {
  const QRectF target = targetRail();
  if (target.isNull()) return {};
  return QRectF(railLeft_.value(), target.top(), railWidth_.value(), target.height());
}

void DisplayTabBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The buttons move at once on a resize, so the rail jumps with them; an animation would trail
  // behind.
  placeRail(false);
}

void DisplayTabBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = rect();
  if (pinned_) p.fillRect(r, palette().window());
  // The rule along the bottom, under the rail.
  p.fillRect(QRectF(r.left(), r.bottom() - 0.5, r.width(), 1), Panel::withOpacity(Panel::primary(palette()), 0.12));
  const QRectF rail = railRect();
  if (!rail.isNull()) Panel::fillCapsule(p, rail, Panel::accent());
}

}  // namespace tarnivox

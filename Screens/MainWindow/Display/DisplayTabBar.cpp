#include "Screens/MainWindow/Display/DisplayTabBar.hpp"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "Screens/MainWindow/PageTabButton.hpp"
#include "Shared/Controls/ShrinkingLabel.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"
#include "Shared/Style/Panel.hpp"
#include "Widgets/DisplayCard/DisplayThumbnail.hpp"

namespace tarnivox {

namespace {

const Motion railMotion = Motion::spring(0.22, 0.85);

// The place of the pinned identity in the row: as large as the identity where the tabs leave room
// for it (they keep their whole titles), which the bar moves inside it.
class IdentitySlot : public QWidget {
 public:
  QSize sizeHint() const override {
    return content() ? content()->sizeHint().boundedTo(QSize(DisplayTabBar::identityMaximumWidth, QWIDGETSIZE_MAX))
                     : QSize();
  }
  QSize minimumSizeHint() const override { return {0, content() ? content()->minimumSizeHint().height() : 0}; }

 private:
  QWidget* content() const { return findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly); }
};

}  // namespace

DisplayTabBar::DisplayTabBar(bool pinned, DisplayID display, const DesktopPictures* pictures, QWidget* parent)
    : QWidget(parent), pinned_(pinned), row_(new QHBoxLayout), railLeft_([this] { update(); }),
      railWidth_([this] { update(); }),
      identityReveal_([this] { placeIdentity(); }, 0) {
  setAccessibleName(QStringLiteral("Настройки"));
  auto* layout = new QHBoxLayout(this);
  // The pinned bar spans the page's side margins, its content within them; the unpinned one
  // keeps a point below the buttons for the rail.
  if (pinned)
    layout->setContentsMargins(sideMargin, 0, sideMargin, pinnedBottom);  // the top comes in when pinned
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
    // Both lines end in "…" where the row is short of room.
    name_ = new ShrinkingLabel({}, 1, Qt::ElideRight);
    name_->setFont(Panel::nameFont());
    name_->setTextFormat(Qt::PlainText);
    mode_ = new ShrinkingLabel({}, 1, Qt::ElideRight);
    mode_->setFont(Panel::captionFont());
    Panel::styleAsCaption(*mode_);
    lines->addWidget(name_);
    lines->addWidget(mode_);
    identity->addLayout(lines, 1);
    identitySlot_ = new IdentitySlot;
    identitySlot_->setMaximumWidth(identityMaximumWidth);
    identity_->setParent(identitySlot_);
    identity_->show();  // inside the slot, not a window of its own
    identitySlot_->installEventFilter(this);
    layout->addWidget(identitySlot_, 0, Qt::AlignVCenter);
  }
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(0);
  layout->addLayout(row_, 1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DisplayTabBar::setIdentity(const QString& name, const std::optional<QString>& modeLine) {
  if (!identity_) return;
  name_->setText(name);
  mode_->setText(modeLine.value_or(QString()));
  mode_->setVisible(modeLine.has_value());
  identity_->setAccessibleName(modeLine ? name + QStringLiteral(", ") + *modeLine : name);
  // The slot holds the identity's size in the row (the identity itself is outside the layout).
  identity_->layout()->activate();
  identitySlot_->updateGeometry();
}

void DisplayTabBar::setTabs(const std::vector<Tab>& tabs) {
  std::vector<DisplayPageTab> kinds;
  for (const auto& tab : tabs) kinds.push_back(tab.tab);
  if (kinds != tabs_) {
    // A tab's own button may have led here.
    retireWidgets(buttons_);
    tabs_ = kinds;
    int number = 1;
    for (const auto tab : kinds) {
      auto* button = new PageTabButton(DisplayPageContent::title(tab), DisplayPageContent::symbol(tab), number++,
                                       [this, tab] {
                                         if (onChoose) onChoose(tab);
                                       },
                                       verticalPadding);
      button->setShortcutEnabled(!pinned_);
      button->setMinimumWidth(button->sizeHint().width());  // a tab's title shows whole
      row_->addWidget(button);
      buttons_.push_back(button);
    }
  }
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    buttons_[i]->setOn(tabs[i].isOn);
    buttons_[i]->setMarked(tabs[i].isMarked);
  }
  placeRail(railPlaced_);
}

PageTabButton* DisplayTabBar::button(DisplayPageTab tab) const {
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    if (tabs_[i] == tab) return buttons_[i];
  return nullptr;
}

QRectF DisplayTabBar::targetRail() const {
  for (auto* button : buttons_)
    if (button->isOn()) return button->railRect().translated(button->geometry().topLeft());
  return {};
}

void DisplayTabBar::placeRail(bool animated) {
  layout()->activate();
  const QRectF target = targetRail();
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
  placeRail(false);
  placeIdentity();
}

bool DisplayTabBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == identitySlot_ && event->type() == QEvent::Resize) placeIdentity();
  return QWidget::eventFilter(watched, event);
}

void DisplayTabBar::setIdentityShown(bool shown) {
  if (!identity_) return;
  identityReveal_.animateTo(shown ? 1 : 0, Motion::spring(pinResponse, pinDamping));
  placeIdentity();
}

void DisplayTabBar::placeIdentity() {
  if (!identity_) return;
  // From the leading edge: out, the identity stands its own width and the margin to the left.
  const double reveal = identityReveal_.value();
  const int width = identitySlot_->width();
  // Too narrow a place for the thumbnail and a few letters: the identity gives way to the tabs.
  identity_->setVisible(width >= identityLeastWidth);
  const int offset = int(std::lround((1 - std::clamp(reveal, 0.0, 1.0)) * -(width + sideMargin)));
  identity_->setGeometry(offset, 0, width, identitySlot_->height());
  // The fade needs an effect only while the identity moves.
  auto* fade = qobject_cast<QGraphicsOpacityEffect*>(identity_->graphicsEffect());
  if (identityReveal_.isRunning()) {
    if (!fade) {
      fade = new QGraphicsOpacityEffect;
      identity_->setGraphicsEffect(fade);
    }
    fade->setOpacity(std::clamp(reveal, 0.0, 1.0));
  } else if (fade) {
    identity_->setGraphicsEffect(nullptr);
  }
  // The bar's top padding and background come with the identity.
  const int top = int(std::lround(pinnedTop * std::clamp(reveal, 0.0, 1.0)));
  if (const QMargins margins = layout()->contentsMargins(); margins.top() != top) {
    layout()->setContentsMargins(margins.left(), top, margins.right(), margins.bottom());
    emit heightChanged();
  }
  update();
  if (!identityReveal_.isRunning() && identityReveal_.target() <= 0) emit identityWentOut();
}

void DisplayTabBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = rect();
  if (pinned_) {
    p.setOpacity(std::clamp(identityReveal_.value(), 0.0, 1.0));
    p.fillRect(r, palette().window());
    p.setOpacity(1);
  }
  // The rule along the bottom, under the rail.
  p.fillRect(QRectF(r.left(), r.bottom() - 0.5, r.width(), 1), Panel::withOpacity(Panel::primary(palette()), 0.12));
  const QRectF rail = railRect();
  if (!rail.isNull()) Panel::fillCapsule(p, rail, Panel::accent());
}

}  // namespace tarnivox

/*
 * Paints one scale tile as a checkable button: the miniature on top, the size below it, then the
 * tags. pictureRect is the common geometry, used by paintEvent for drawing and by resizeEvent for
 * the pin. heightForWidth adds up the same parts, so at the height it answers the picture fills
 * the tile's width. The choice is fixed at construction, and hovering fades the border and shows
 * the pin.
 */
#include "Features/SwitchMode/ScaleTile.hpp"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

#include "Features/SwitchMode/PinButton.hpp"
#include "Features/SwitchMode/TilePainting.hpp"
#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Controls/MiniDesktop.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {
constexpr double pinShadowOpacity = 0.5;
}  // namespace

// Both heightForWidth and pictureRect divide by the aspect, so zero or a negative value falls back
// to 16:9.
ScaleTile::ScaleTile(ResolutionChoice choice, double aspect, QWidget* parent)
    : QAbstractButton(parent), choice_(std::move(choice)), aspect_(aspect > 0 ? aspect : 16.0 / 9.0) {
  usePointingHandWhileEnabled(*this);
  setCheckable(true);
  setChecked(choice_.isCurrent());
  setText(sizeText(choice_.group.width, choice_.group.height));
  setAccessibleName(text());
  setToolTip(choice_.help());
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Qt's own layouts look at this flag before asking for heightForWidth; TileGrid asks
  // hasHeightForWidth() instead.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  pin_ = new PinButton(choice_, this);
  auto* shadow = new QGraphicsDropShadowEffect(pin_);
  shadow->setColor(Panel::withOpacity(Qt::black, pinShadowOpacity));
  shadow->setBlurRadius(2);
  // With no offset the blur spreads evenly round the star, which lies on top of the picture. The
  // pin owns the effect.
  shadow->setOffset(0, 0);
  pin_->setGraphicsEffect(shadow);
  connect(this, &QAbstractButton::clicked, this, [this] {
    // The click has already toggled the button, so the state is set back to the choice's before
    // selecting.
    setChecked(choice_.isCurrent());
    choice_.select();
  });
}

// At most two tags: "HiDPI" first, then either "родное" or "своё", with native winning.
QStringList ScaleTile::tags() const {
  QStringList tags;
  if (choice_.group.isHiDPI) tags << QStringLiteral("HiDPI");
  if (choice_.isNative())
    tags << QStringLiteral("родное");
  else if (choice_.custom())
    tags << QStringLiteral("своё");
  return tags;
}

double ScaleTile::textHeight() const { return std::ceil(QFontMetricsF(Panel::systemFont(sizePoints)).height()); }

int ScaleTile::heightForWidth(int width) const {
  // At width 120, aspect 1.6 and a text height of 15 this is 75 + 5 + 15 + 5 + 12 = 112. The tag
  // line counts even when there are no tags, so tiles of one shape and width ask for the same
  // height.
  return int(std::ceil(width / aspect_ + spacing + textHeight() + spacing + tagHeight));
}

QSize ScaleTile::sizeHint() const { return QSize(int(preferredWidth), heightForWidth(int(preferredWidth))); }
QSize ScaleTile::minimumSizeHint() const { return QSize(10, heightForWidth(10)); }

QRectF ScaleTile::pictureRect() const {
  // The panel's shape fitted into the tile's width, and into what the lines below leave.
  const double room = std::max(1.0, height() - spacing - textHeight() - spacing - tagHeight);
  double w = width(), h = w / aspect_;
  // When the height is the tighter limit, the width follows it. A tile 200 wide with room for 75
  // at aspect 1.6 would need 125, so the picture becomes 120 × 75 and starts at x = 40.
  if (h > room) {
    h = room;
    w = h * aspect_;
  }
  return {(width() - w) / 2, 0, w, h};
}

void ScaleTile::enterEvent(QEnterEvent* event) {
  hover_.animateTo(1, tileHoverMotion());
  pin_->setShown(true);
  update();
  QAbstractButton::enterEvent(event);
}

void ScaleTile::leaveEvent(QEvent* event) {
  hover_.animateTo(0, tileHoverMotion());
  pin_->setShown(false);
  update();
  QAbstractButton::leaveEvent(event);
}

void ScaleTile::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  const QRectF picture = pictureRect();
  // Measured from the picture, not the tile, so the star stays in the picture's corner when the
  // picture is narrower than the tile.
  pin_->setGeometry(int(picture.right() - pinInset - PinButton::side), int(picture.top() + pinInset),
                    int(PinButton::side), int(PinButton::side));
}

void ScaleTile::contextMenuEvent(QContextMenuEvent* event) { showResolutionMenu(choice_, *this, event->globalPos()); }

void ScaleTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool current = choice_.isCurrent();
  const QColor primary = Panel::primary(palette());
  const QRectF picture = pictureRect();

  QPainterPath shape;
  shape.addRoundedRect(picture, radius, radius);
  // Clip and translation serve the miniature alone. They are undone before the border, which takes
  // the picture in tile coordinates and would lose its outer edge to the clip.
  painter.save();
  painter.setClipPath(shape);
  painter.translate(picture.topLeft());
  MiniDesktop::paint(painter, MiniDesktop::picture(QSizeF(double(choice_.group.width), double(choice_.group.height)),
                                                   picture.size(), Panel::appearance(palette())));
  painter.restore();
  strokeTileBorder(painter, picture, radius, current, hover_.value(), palette());

  // Hangs below the picture rather than at the tile's bottom, so spare height ends up under the
  // tags.
  const QRectF line(0, picture.bottom() + spacing, width(), textHeight());
  painter.setPen(primary);
  drawFittedText(painter, line, Qt::AlignCenter, sizePoints, current ? QFont::DemiBold : QFont::Normal, text());

  // The tags, centred together.
  const QStringList shown = tags();
  if (shown.isEmpty()) return;
  const QFont tagFont = Panel::systemFont(tagPoints, QFont::Medium);
  const QFontMetricsF metrics(tagFont);
  // One gap fewer than tags, which relies on the early return for an empty list. Tags 32 and 36
  // wide make 72 with the gap of 4, and start at x = 24 in a tile 120 wide.
  double total = tagSpacing * double(shown.size() - 1);
  for (const auto& tag : shown) total += metrics.horizontalAdvance(tag);
  double x = (width() - total) / 2;
  const double top = line.bottom() + spacing;
  painter.setFont(tagFont);
  for (const auto& tag : shown) {
    const double w = metrics.horizontalAdvance(tag);
    // Compares with the very text tags() puts in, so the two literals must change together.
    painter.setPen(tag == QStringLiteral("HiDPI") ? Panel::accent() : Panel::secondary(palette()));
    painter.drawText(QRectF(x, top, w + 1, tagHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, tag);
    x += w + tagSpacing;
  }
}

}  // namespace tarnivox

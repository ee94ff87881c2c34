/*
 * Paints a card with a badge and a title, and lets a layout place the caller's content below them.
 * The header is no widget: the layout's top margin alone keeps its room, so margins and painting
 * must use the same constants.
 */
#include "Shared/Controls/TuneGroup.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {
constexpr double badgeRadius = 6;
constexpr double badgeSymbolPoints = 11;
constexpr double titlePoints = 12.5;
constexpr double titleSpacing = 7;
}  // namespace

TuneGroup::TuneGroup(const QString& title, QString systemImage, QColor tint, QWidget* content, QWidget* parent)
    : QWidget(parent), title_(title), systemImage_(std::move(systemImage)), tint_(tint), content_(content) {
  auto* layout = new QVBoxLayout(this);
  // The header is painted in the top margin.
  layout->setContentsMargins(padding, padding + badgeSize + spacing, padding, padding);
  layout->addWidget(content_, 0, Qt::AlignTop);
  // Takes up the spare height, so content in a stretched card stays under the header.
  layout->addStretch(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAccessibleName(title);
}

void TuneGroup::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor primary = Panel::primary(palette());

  // The card, and its hairline drawn inside the same rounded rectangle.
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  painter.fillPath(card, Panel::withOpacity(primary, 0.045));
  painter.setPen(QPen(Panel::withOpacity(primary, 0.06), 1));
  painter.setBrush(Qt::NoBrush);
  // Inset by half the pen's width, so the one-point line falls wholly inside the card; the radius
  // shrinks by the same half to stay concentric.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);

  // The badge: the tint as a gentle top-to-bottom gradient.
  const QRectF badge(padding, padding, badgeSize, badgeSize);
  QLinearGradient gradient(badge.topLeft(), badge.bottomLeft());
  gradient.setColorAt(0, tint_.lighter(118));
  gradient.setColorAt(1, tint_);
  QPainterPath badgePath;
  badgePath.addRoundedRect(badge, badgeRadius, badgeRadius);
  painter.fillPath(badgePath, gradient);
  Symbols::paint(painter, systemImage_.toStdString(), badge.center(), badgeSymbolPoints, Qt::white, QFont::DemiBold);

  // Set before the title is elided, because the painter's metrics follow its current font.
  painter.setFont(Panel::systemFont(titlePoints, QFont::DemiBold));
  painter.setPen(primary);
  // The badge ends at 34 and the title starts at 41; a card 300 wide leaves it 300 - 34 - 7 - 12 =
  // 247.
  const QRectF titleRect(badge.right() + titleSpacing, badge.top(), width() - badge.right() - titleSpacing - padding,
                         badgeSize);
  const QString title = painter.fontMetrics().elidedText(title_, Qt::ElideRight, int(titleRect.width()));
  painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
}

}  // namespace tarnivox

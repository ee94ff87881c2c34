/*
 * Draws one colour setting as a checkable card and switches it on a click. The widget kind given
 * at construction selects the texts, the model value read and the setter called; other kinds have
 * no state. A click asks the model for the opposite of its current value, and the checked look is
 * then taken from the model again. Painting relies on that checked flag, so reflectModel has to
 * run after every change.
 */
#include "Features/SystemColor/SystemColorTile.hpp"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "Features/SystemColor/SystemColorModel.hpp"
#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

struct TileText {
  QString title;
  QString symbol;
  QString help;
};

std::optional<TileText> textOf(PanelWidget widget) {
  switch (widget) {
    case PanelWidget::nightShift:
      return TileText{QStringLiteral("Ночной свет"), QStringLiteral("moon.fill"),
                      QStringLiteral("Делает картинку теплее, чтобы вечером меньше уставали глаза")};
    case PanelWidget::trueTone:
      return TileText{QStringLiteral("Адаптивный белый"), QStringLiteral("lightspectrum.horizontal"),
                      QStringLiteral("Подстраивает белый под освещение в комнате")};
    case PanelWidget::grayscale:
      return TileText{QStringLiteral("Ч/б"), QStringLiteral("circle.lefthalf.filled"),
                      QStringLiteral("Оттенки серого на всех экранах: меньше отвлекает, но цвета пропадают")};
    default:
      return std::nullopt;
  }
}

// Shared by painting and hit testing, so the clickable area matches the visible card.
QPainterPath cardPath(const QRectF& rect) {
  QPainterPath path;
  path.addRoundedRect(rect, SystemColorTile::cornerRadius, SystemColorTile::cornerRadius);
  return path;
}

}  // namespace

SystemColorTile::SystemColorTile(PanelWidget widget, SystemColorModel& model, QWidget* parent)
    : QAbstractButton(parent), widget_(widget), model_(model) {
  if (const auto text = textOf(widget_)) {
    setText(text->title);
    setToolTip(text->help);
    setAccessibleName(text->title);
  }
  setCheckable(true);  // read as "selected" by assistive technologies while the setting is on
  usePointingHandWhileEnabled(*this);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Uses clicked rather than toggled: reflectModel calls setChecked, which can emit toggled and
  // would switch the setting again.
  connect(this, &QAbstractButton::clicked, this, &SystemColorTile::switchSetting);
  connect(&model_, &SystemColorModel::nightShiftChanged, this, &SystemColorTile::reflectModel);
  connect(&model_, &SystemColorModel::trueToneChanged, this, &SystemColorTile::reflectModel);
  connect(&model_, &SystemColorModel::grayscaleChanged, this, &SystemColorTile::reflectModel);
  reflectModel();
}

std::optional<bool> SystemColorTile::state() const {
  switch (widget_) {
    case PanelWidget::nightShift:
      // Night Shift is a whole record here, so its on flag has to be taken out. The other two
      // settings are already optional flags.
      if (const auto& nightShift = model_.nightShift()) return nightShift->isOn;
      return std::nullopt;
    case PanelWidget::trueTone:
      return model_.trueTone();
    case PanelWidget::grayscale:
      return model_.grayscale();
    default:
      return std::nullopt;
  }
}

QString SystemColorTile::symbol() const {
  const auto text = textOf(widget_);
  return text ? text->symbol : QString();
}

void SystemColorTile::reflectModel() {
  const auto shown = state();
  hiding_.offer(shown.has_value());
  setChecked(shown.value_or(false));
  // setChecked repaints only on a change, so a repaint is requested in any case.
  update();
}

void SystemColorTile::switchSetting() {
  // The opposite of what the tile showed before the click, whatever the system holds now.
  const auto shown = state();
  // A setting that is not offered has no opposite to ask for.
  if (!shown) return;
  switch (widget_) {
    case PanelWidget::nightShift:
      model_.setNightShift(!*shown);
      break;
    case PanelWidget::trueTone:
      model_.setTrueTone(!*shown);
      break;
    case PanelWidget::grayscale:
      model_.setGrayscale(!*shown);
      break;
    default:
      break;
  }
  // If the system refuses and its state stays the same, no setting signal arrives, so only this
  // call undoes the button's own toggle.
  reflectModel();  // the click toggled the button itself; the model decides
}

void SystemColorTile::showEvent(QShowEvent* event) {
  QAbstractButton::showEvent(event);
  // The setting may have been changed elsewhere while the tile was not visible.
  model_.refresh();
}

QSize SystemColorTile::sizeHint() const {
  const QFontMetricsF metrics(Panel::systemFont(titlePoints, QFont::Medium));
  // The fixed parts take 14 + 26 + 7 = 47. A title 60.2 wide gives 107.2, rounded up to 108 so
  // that it fits unshrunk.
  const double width = 2 * horizontalInset + badgeSize + spacing + metrics.horizontalAdvance(text());
  return QSize(int(std::ceil(width)), int(minimumHeight));
}

QSize SystemColorTile::minimumSizeHint() const {
  // Room for the badge and both insets only, 40 in all. The title may disappear entirely.
  return QSize(int(2 * horizontalInset + badgeSize), int(minimumHeight));
}

// Clicks in the corners cut off by the rounding do not count.
bool SystemColorTile::hitButton(const QPoint& pos) const { return cardPath(QRectF(rect())).contains(pos); }

void SystemColorTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool on = isChecked();
  painter.fillPath(cardPath(QRectF(rect())), Panel::card.resolved(palette()));

  // Centred vertically: at a height of 40 the badge starts at 7, the same as its left inset.
  const QRectF badge(horizontalInset, (height() - badgeSize) / 2, badgeSize, badgeSize);
  painter.setPen(Qt::NoPen);
  painter.setBrush(on ? Panel::accent() : Panel::chip.resolved(palette()));
  painter.drawEllipse(badge);
  Symbols::paint(painter, symbol().toStdString(), badge.center(), symbolPoints,
                 on ? QColor(Qt::white) : Panel::primary(palette()), QFont::DemiBold);

  // One line: shrunk down to 80 % to fit, then truncated.
  const double left = badge.right() + spacing;
  // The title starts at 7 + 26 + 7 = 40. At the minimum width of 40 the remainder would be -7,
  // hence the floor of zero.
  const QRectF titleRect(left, 0, std::max(0.0, width() - horizontalInset - left), height());
  QFont font = Panel::systemFont(titlePoints, QFont::Medium);
  const double natural = QFontMetricsF(font).horizontalAdvance(text());
  // With 73 available, a title 80 wide is scaled by 0.9125. One 100 wide would need 0.73, is held
  // at 0.8 and gets cut short below. The check for a positive width also guards the division.
  if (natural > titleRect.width() && natural > 0)
    font.setPointSizeF(font.pointSizeF() * std::max(smallestTitleScale, titleRect.width() / natural));
  painter.setFont(font);
  painter.setPen(Panel::primary(palette()));
  const QString shown = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, titleRect.width());
  painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace tarnivox

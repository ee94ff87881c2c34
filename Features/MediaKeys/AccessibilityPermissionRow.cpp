/*
 * A card with a badge, a request and a button, whose visibility follows the media keys model.
 * Changes of the model's choice or activity lead to `reflectModel`, which passes the condition on
 * to `hiding_`. The button reaches the model for the permission prompt and the opener for the
 * settings page.
 */
#include "Features/MediaKeys/AccessibilityPermissionRow.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "Entities/Services/Common/URLOpener.hpp"
#include "Features/MediaKeys/MediaKeysModel.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {
// The hand on its orange disc.
class PermissionBadge : public QWidget {
 public:
  PermissionBadge() { setFixedSize(int(AccessibilityPermissionRow::badgeSide), int(AccessibilityPermissionRow::badgeSide)); }

 protected:
  // The disc goes first, since the white hand is painted over it.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Panel::orange());
    painter.drawEllipse(QRectF(rect()));
    Symbols::paint(painter, "hand.raised.fill", QRectF(rect()).center(), AccessibilityPermissionRow::symbolPoints,
                   Qt::white, QFont::Medium);
  }
};
}  // namespace

AccessibilityPermissionRow::AccessibilityPermissionRow(MediaKeysModel& model, URLOpener& opener, QWidget* parent)
    : QWidget(parent), model_(model), opener_(opener) {
  auto* text = Panel::captionLabel(QStringLiteral("Разрешите перехват клавиш, чтобы показывать свой HUD"));
  open_ = new PanelChip(QStringLiteral("Открыть"));
  connect(open_, &QAbstractButton::clicked, this, [this] {
    model_.requestPermission();
    opener_.open(settingsURL);
  });
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(int(padding), int(padding), int(padding), int(padding));
  row->setSpacing(int(spacing));
  row->addWidget(new PermissionBadge, 0, Qt::AlignVCenter);
  row->addWidget(text, 1, Qt::AlignVCenter);
  row->addWidget(open_, 0, Qt::AlignVCenter);

  // The condition depends on both values, so either signal has to recompute it.
  connect(&model_, &MediaKeysModel::isEnabledChanged, this, &AccessibilityPermissionRow::reflectModel);
  connect(&model_, &MediaKeysModel::isActiveChanged, this, &AccessibilityPermissionRow::reflectModel);
  reflectModel();
}

// Tests activity, not trust: the row is also offered when the permission is there but the
// interception did not start.
void AccessibilityPermissionRow::reflectModel() { hiding_.offer(model_.isEnabled() && !model_.isActive()); }

void AccessibilityPermissionRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // Resolved from the palette at each painting, so the card needs no stored colour to keep up to
  // date.
  painter.setBrush(Panel::card.resolved(palette()));
  painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

}  // namespace tarnivox

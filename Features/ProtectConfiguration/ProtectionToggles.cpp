/*
 * Builds the protection controls of one display and keeps them in step with the protection model.
 * A click goes to the model, whose flagsChanged signal comes back to reflectModel(), which sets
 * both switches and the anchor row from the model's state. Without a protection model the
 * constructor stops early and no child widgets exist.
 */
#include "Features/ProtectConfiguration/ProtectionToggles.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Features/ProtectConfiguration/LayoutAnchorRow.hpp"
#include "Features/ProtectConfiguration/ProtectionModel.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/ShrinkingLabel.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

ProtectionToggles::ProtectionToggles(ProtectionModel* protection, LayoutAnchorModel* anchors, DisplayID display,
                                     QWidget* parent)
    : QWidget(parent), protection_(protection), display_(display) {
  hiding_.offer(protection_ != nullptr);
  // The switch and anchor row pointers stay null from here on, so callers of the accessors must
  // expect that. The connections to reflectModel(), which uses the switches unchecked, are made
  // only further down, once they exist.
  if (!protection_) return;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  auto* title = new QLabel(QStringLiteral("Защита"));
  title->setFont(Panel::nameFont());
  column->addWidget(title);

  modeSwitch_ = new PanelSwitch(QStringLiteral("Разрешение, поворот, цвет"));
  arrangementSwitch_ = new PanelSwitch(QStringLiteral("Раскладка"));
  column->addWidget(switchRow(QStringLiteral("Разрешение, поворот, цвет"), modeSwitch_));
  column->addWidget(switchRow(QStringLiteral("Раскладка"), arrangementSwitch_));
  if (anchors) {
    anchorRow_ = new LayoutAnchorRow(*anchors, display_, protection_->isArrangementProtected(display_));
    column->addWidget(anchorRow_);
  }
  connect(modeSwitch_, &PanelSwitch::clicked, this,
          [this](bool on) { protection_->setModeProtected(on, display_); });
  connect(arrangementSwitch_, &PanelSwitch::clicked, this,
          [this](bool on) { protection_->setArrangementProtected(on, display_); });
  connect(protection_, &ProtectionModel::flagsChanged, this, &ProtectionToggles::reflectModel);
  reflectModel();
}

// The row is created without a parent; adding it to the column, whose layout is already installed,
// hands it to this widget. The caption takes the spare width, which keeps the switch at the far
// end.
QWidget* ProtectionToggles::switchRow(const QString& title, PanelSwitch* control) {
  auto* row = new QWidget;
  row->setMinimumHeight(minimumRowHeight);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  // One line: the caption shrinks to 85 % of its size, then ends in "…".
  auto* caption = new ShrinkingLabel(title, captionShrinkLimit, Qt::ElideRight);
  Panel::styleAsCaption(*caption);
  line->addWidget(caption, 1);
  line->addWidget(control, 0, Qt::AlignVCenter);
  return row;
}

// The signal does not say which display changed, so both switches are read again each time.
void ProtectionToggles::reflectModel() {
  modeSwitch_->setChecked(protection_->isModeProtected(display_));
  arrangementSwitch_->setChecked(protection_->isArrangementProtected(display_));
  if (anchorRow_) anchorRow_->setProtected(protection_->isArrangementProtected(display_));
}

}  // namespace tarnivox

/*
 * Builds a compact desk panel over the shared arrangement model: a header with a scale chip and an
 * open button, and a small map below. A click on the chip changes the model, and the chip's look
 * follows from the model's signal through reflectModel, so a change made elsewhere shows here as
 * well. The open button goes through the router.
 */
#include "Widgets/DisplayMap/DeskMiniMap.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/Panel.hpp"
#include "Widgets/DisplayMap/DisplayMap.hpp"

namespace tarnivox {

DeskMiniMap::DeskMiniMap(ArrangementModel& arrangement, MainWindowRouter* router,
                         MainWindowRouter::OpenWindow openWindow, QWidget* parent)
    : QWidget(parent),
      arrangement_(arrangement),
      router_(router),
      openWindow_(std::move(openWindow)),
      scaleChip_(new PanelChip(QStringLiteral("Физ. масштаб"))),
      openButton_(new PanelChip(QString())),
      map_(new DisplayMap(arrangement, DisplayMap::Style::mini, false)) {
  auto* title = new QLabel(QStringLiteral("Стол"));
  title->setFont(Panel::nameFont());
  scaleChip_->setCheckable(true);
  // Icon only: the title names it for assistive tools and in its tooltip.
  openButton_->setSymbol(QStringLiteral("arrow.up.left.and.arrow.down.right"));
  openButton_->setAccessibleName(QStringLiteral("Открыть Стол"));
  openButton_->setToolTip(openButton_->accessibleName());
  usePointingHandWhileEnabled(*scaleChip_);
  usePointingHandWhileEnabled(*openButton_);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(4, 0, 4, 0);
  header->setSpacing(6);
  header->addWidget(title);
  header->addStretch(1);
  header->addWidget(scaleChip_);
  header->addWidget(openButton_);
  map_->setFixedHeight(mapHeight);
  // The title, chips and map were made without a parent; adding them to a layout installed on this
  // widget makes them its children, which it then deletes.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  column->addLayout(header);
  column->addWidget(map_);

  // The new value is the opposite of the model's, not of the chip's own checked state, so the
  // model decides what is on.
  connect(scaleChip_, &PanelChip::clicked, this, [this] { arrangement_.setPhysicalScale(!arrangement_.physicalScale()); });
  connect(openButton_, &PanelChip::clicked, this, [this] { openDesk(); });
  connect(&arrangement_, &ArrangementModel::physicalScaleChanged, this, [this] { reflectModel(); });
  // The model may already be in physical scale, and no signal comes for that, so the chip is set
  // once by hand.
  reflectModel();
}

void DeskMiniMap::reflectModel() {
  const bool physical = arrangement_.physicalScale();
  scaleChip_->setKind(physical ? PanelChip::Kind::selected : PanelChip::Kind::plain);
  scaleChip_->setChecked(physical);
}

void DeskMiniMap::openDesk() {
  if (!router_) return;
  router_->show(MainSection::desk, openWindow_);
}

}  // namespace tarnivox

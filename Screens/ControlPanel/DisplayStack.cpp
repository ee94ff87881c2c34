#include "Screens/ControlPanel/DisplayStack.hpp"

#include "Features/Studio/StudioModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "App/ViewEnvironment.hpp"
#include "Features/AdjustDDC/DDCControlsModel.hpp"
#include "Features/AdjustDDC/VolumeSlider.hpp"
#include "Features/Brightness/BrightnessSlider.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {
constexpr int kSpacing = 12;
constexpr double kNamePoints = 13;
}  // namespace

DisplayStack::DisplayStack(DisplayListModel& displayList, BrightnessModel& brightness, QWidget* parent)
    : QWidget(parent), displayList_(displayList), brightness_(brightness), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(kSpacing);
  connect(&displayList_, &DisplayListModel::displaysChanged, this, [this] { rebuild(); });
  rebuild();
}

int DisplayStack::cardCount() const { return layout_->count(); }

// The environment is found through the parents, which are known once the stack is shown.
void DisplayStack::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  rebuild();
}

void DisplayStack::rebuild() {
  while (auto* item = layout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  auto* ddc = environmentModel<DDCControlsModel>(this);
  auto* hiDPI = environmentModel<HiDPIModel>(this);
  auto* studio = environmentModel<StudioModel>(this);
  if (hiDPI && !followsHiDPI_) {
    followsHiDPI_ = true;
    connect(hiDPI, &HiDPIModel::backingDisplaysChanged, this, [this] { rebuild(); });
  }
  if (studio && !followsStudio_) {
    followsStudio_ = true;
    connect(studio, &StudioModel::tilesChanged, this, [this] { rebuild(); });
  }
  for (const auto& display : displayList_.displays()) {
    // A HiDPI backing or a studio tile is shown through the display it stands for.
    if ((hiDPI && hiDPI->isBacking(display.id())) || (studio && studio->tiles().contains(display.id()))) continue;
    auto* card = new QWidget(this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(card);
    name->setTextFormat(Qt::PlainText);  // the system's or the user's name, never markup
    name->setText(QString::fromStdString(display.name()));
    name->setFont(Panel::systemFont(kNamePoints, QFont::DemiBold));
    column->addWidget(name);
    column->addWidget(new BrightnessSlider(display.id(), brightness_, true, card));
    // The slider follows the model's controls itself, hidden while the monitor has no volume.
    if (ddc) column->addWidget(new VolumeSlider(display.id(), ddc, card));
    layout_->addWidget(card);
  }
}

}  // namespace tarnivox

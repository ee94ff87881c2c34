/*
 * Keeps a column of cards in step with the display list. The constructor fills it at once, and
 * each change of the list, each show and each change in the two optional models fills it again. A
 * refill retires the old cards, looks the optional models up, subscribes to those it finds and
 * makes a new card for each display that neither model claims.
 */
#include "Screens/ControlPanel/DisplayStack.hpp"

#include <QVBoxLayout>

#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Shared/Controls/ViewEnvironment.hpp"
#include "Widgets/DisplayCard/DisplayCard.hpp"

namespace tarnivox {

namespace {
constexpr int kSpacing = 12;
}  // namespace

DisplayStack::DisplayStack(DisplayListModel& displayList, BrightnessModel& brightness, DisplayModesModel& modes,
                           QWidget* parent)
    : QWidget(parent), displayList_(displayList), brightness_(brightness), modes_(modes), layout_(new QVBoxLayout(this)) {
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
  rebuilding_.run([this] { rebuildNow(); });
}

void DisplayStack::rebuildNow() {
  // A card's own control (turning its display off) may have led here.
  retireLayoutItems(*layout_);
  auto* hiDPI = environmentModel<HiDPIModel>(this);
  auto* studio = environmentModel<StudioModel>(this);
  // The lookup can give null before the stack has its parents, so it is tried on every refill. The
  // flag keeps the connection single: without it each refill would add one more, and one signal
  // would start several refills.
  if (hiDPI && !followsHiDPI_) {
    followsHiDPI_ = true;
    connect(hiDPI, &HiDPIModel::backingDisplaysChanged, this, [this] { rebuild(); });
  }
  if (studio && !followsStudio_) {
    followsStudio_ = true;
    connect(studio, &StudioModel::tilesChanged, this, [this] { rebuild(); });
  }
  for (const auto& display : displayList_.displays()) {
    // A model that was not found filters nothing. With displays 1, 2 and 3, where 2 is a HiDPI
    // backing and 3 a studio tile, only 1 gets a card.
    if ((hiDPI && hiDPI->isBacking(display.id())) || (studio && studio->tiles().contains(display.id()))) continue;
    layout_->addWidget(new DisplayCard(display, brightness_, modes_, this));
  }
}

}  // namespace tarnivox

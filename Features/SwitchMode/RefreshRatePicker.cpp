/*
 * Lists the refresh rates available at the display's current resolution and switches to the one
 * clicked. The rates come from the group that holds the current mode, so choosing one keeps to
 * that group. The tiles are rebuilt when the groups change or a new display is handed in; the
 * current mode is read from the stored display, so it is only as recent as the last setDisplay.
 */
#include "Features/SwitchMode/RefreshRatePicker.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include <QVBoxLayout>

#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchMode/RateTile.hpp"
#include "Features/SwitchMode/ResolutionChoice.hpp"
#include "Features/SwitchMode/TileGrid.hpp"
#include "Shared/Controls/TuneGroup.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

RefreshRatePicker::RefreshRatePicker(Display display, DisplayModesModel& model, QWidget* parent)
    : QWidget(parent), display_(std::move(display)), model_(model) {
  grid_ = new TileGrid(TileGrid::Columns::adaptive(tileMinimumWidth), spacing, spacing);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new TuneGroup(QStringLiteral("Частота обновления"), QStringLiteral("waveform.path"),
                                  Panel::cyan(), grid_));
  setToolTip(QStringLiteral("Сколько раз в секунду обновляется картинка: больше — плавнее движение"));
  connect(&model_, &DisplayModesModel::groupsChanged, this, &RefreshRatePicker::reflectModel);
  reflectModel();
}

void RefreshRatePicker::setDisplay(Display display) {
  display_ = std::move(display);
  reflectModel();
}

// Rates are compared in whole hundredths of a hertz, which absorbs tiny floating-point differences
// but keeps near rates apart: 59.94 becomes 5994 and 60 becomes 6000.
std::int64_t RefreshRatePicker::rateKey(double hertz) { return std::llround(hertz * 100); }

// Empty when the current mode is unknown or lies in no group. Modes with a rate of 0 are skipped,
// and of several with the same key the first in the group is kept, so that is the mode a click
// selects.
std::vector<DisplayMode> RefreshRatePicker::rates(std::span<const ResolutionGroup> groups,
                                                  const std::optional<DisplayMode>& current) {
  if (!current) return {};
  const auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const ResolutionGroup& candidate) { return candidate.contains(*current); });
  if (group == groups.end()) return {};
  std::vector<DisplayMode> rates;
  std::set<std::int64_t> keys;
  for (const auto& mode : group->modes)
    if (mode.refreshRate > 0 && keys.insert(rateKey(mode.refreshRate)).second) rates.push_back(mode);
  std::stable_sort(rates.begin(), rates.end(),
                   [](const DisplayMode& a, const DisplayMode& b) { return a.refreshRate < b.refreshRate; });
  return rates;
}

void RefreshRatePicker::reflectModel() {
  const auto shown = rates(model_.groups(display_.id()), display_.currentMode());
  grid_->clear();
  tiles_.clear();
  // A single rate leaves nothing to choose, so the card is offered from two upwards.
  hiding_.offer(shown.size() >= 2);
  if (shown.size() < 2) return;
  // The current mode is known to exist here: without one, rates returns nothing and the function
  // has already left.
  const auto currentKey = rateKey(display_.currentMode()->refreshRate);
  for (const auto& mode : shown) {
    auto* tile = new RateTile(mode.refreshRate, rateKey(mode.refreshRate) == currentKey);
    // The mode is captured by value because shown is gone by the time of a click.
    connect(tile, &QAbstractButton::clicked, this, [this, mode] { model_.select(mode, display_); });
    tiles_.push_back(tile);
    grid_->addTile(tile);
  }
}

}  // namespace tarnivox

#pragma once
// The refresh rates of the display's current resolution as tiles in a titled card. Shows
// nothing without a current mode, without its group, or with fewer than two rates. The caller
// hands in the display again when it changes; the groups follow the model.

#include <vector>

#include <QWidget>

#include "Entities/Display/Display.hpp"
#include "Entities/Display/ResolutionGroup.hpp"
#include "Shared/Controls/SelfHiding.hpp"

namespace tarnivox {

class DisplayModesModel;
class RateTile;
class TileGrid;

class RefreshRatePicker : public QWidget {
  Q_OBJECT

 public:
  RefreshRatePicker(Display display, DisplayModesModel& model, QWidget* parent = nullptr);

  void setDisplay(Display display);

  // The modes of the current group, one per rate rounded to the hundredth of a hertz (the
  // first of the group's order), slowest first; no rate of 0 or less.
  static std::vector<DisplayMode> rates(std::span<const ResolutionGroup> groups,
                                        const std::optional<DisplayMode>& current);
  // The rate in hundredths of a hertz, halves away from zero.
  static std::int64_t rateKey(double hertz);

  const std::vector<RateTile*>& tiles() const { return tiles_; }

  static constexpr int tileMinimumWidth = 92;
  static constexpr int spacing = 6;

 private:
  void reflectModel();

  Display display_;
  DisplayModesModel& model_;
  TileGrid* grid_;
  std::vector<RateTile*> tiles_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox

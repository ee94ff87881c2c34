#pragma once
// A handful of resolutions of the panel's shape as miniature desktops, on an axis from larger
// text ("Крупнее") to more space ("Больше места"). Shows nothing with fewer than two steps.
// `panel` is the page's display, `display` the modes display; the caller hands in new values.

#include <vector>

#include <QWidget>

#include "Entities/Display/Display.hpp"
#include "Entities/Display/ResolutionGroup.hpp"
#include "Shared/Controls/SelfHiding.hpp"

namespace tarnivox {

class DisplayModesModel;
class ScaleTile;
class TileGrid;

class ResolutionScaleTiles : public QWidget {
  Q_OBJECT

 public:
  ResolutionScaleTiles(Display panel, Display display, DisplayModesModel& model, QWidget* parent = nullptr);

  void setDisplays(Display panel, Display display);

  // The steps of one redraw, and the shape of the pictures.
  struct Steps {
    std::vector<ResolutionGroup> groups;
    std::optional<PixelSize> native;
    double aspect = 16.0 / 9.0;
    int columns = 3;
  };
  static Steps steps(std::span<const ResolutionGroup> groups, std::span<const ResolutionGroup> panelGroups,
                     const std::optional<DisplayMode>& current);

  const std::vector<ScaleTile*>& tiles() const { return tiles_; }

  static constexpr int spacing = 8;
  static constexpr int limit = 5;

 private:
  void reflectModel();

  Display panel_;
  Display display_;
  DisplayModesModel& model_;
  TileGrid* grid_ = nullptr;
  std::vector<ScaleTile*> tiles_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox

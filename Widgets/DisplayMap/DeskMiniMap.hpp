#pragma once
// The small form of the desk for places outside the main window: the title "Стол", the chip
// that turns the physical scale on and off, the button that opens the desk in the main window,
// above a 100-point map in the mini style. Everything it shows and changes is the arrangement
// model's; it opens the desk through the main window's router, when there is one.

#include <QWidget>

#include "Features/MainWindow/MainWindowRouter.hpp"

namespace tarnivox {

class ArrangementModel;
class DisplayMap;
class PanelChip;

class DeskMiniMap : public QWidget {
  Q_OBJECT

 public:
  // `router` may be absent: the open button then does nothing. `openWindow` brings the main
  // window up when the router has no `open` hook.
  DeskMiniMap(ArrangementModel& arrangement, MainWindowRouter* router, MainWindowRouter::OpenWindow openWindow,
              QWidget* parent = nullptr);

  PanelChip& scaleChip() const { return *scaleChip_; }
  PanelChip& openButton() const { return *openButton_; }
  DisplayMap& map() const { return *map_; }

  static constexpr int mapHeight = 100;
  static constexpr int spacing = 8;

 private:
  void reflectModel();
  void openDesk();

  ArrangementModel& arrangement_;
  MainWindowRouter* router_;
  MainWindowRouter::OpenWindow openWindow_;
  PanelChip* scaleChip_;
  PanelChip* openButton_;
  DisplayMap* map_;
};

}  // namespace tarnivox

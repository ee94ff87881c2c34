#pragma once
// The view of one control-panel widget: the presets menu, the desk map (while the arrangement has
// placements), the displays' cards with the disconnected displays, a colour tile, the virtual
// screens, the studio's card. Controls that lead into the main window go through
// `openSection`, which does nothing without a router.

#include <functional>

#include <QWidget>

#include "Entities/Panel/PanelWidget.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"

namespace tarnivox {

class BrightnessModel;
class DisplayListModel;
class DisplayModesModel;
class SettingsStore;
class URLOpener;

class PanelBlock : public QWidget {
  Q_OBJECT

 public:
  struct Inputs {
    DisplayListModel& displayList;
    BrightnessModel& brightness;
    DisplayModesModel& modes;
    SettingsStore& defaults;
    std::function<void(MainSection)> openSection;
    // Brings the main window up where the router has no hook of its own.
    MainWindowRouter::OpenWindow openWindow;
    // Opens the system's settings and help pages; without it the studio block is empty.
    URLOpener* opener = nullptr;
  };

  // `parent` must be inside the root view whose environment holds the optional models.
  PanelBlock(PanelWidget widget, const Inputs& inputs, QWidget* parent);

  PanelWidget widget() const { return widget_; }
  // The hosted view; null for a widget drawn as nothing.
  QWidget* content() const { return content_; }

  static constexpr int displaysSpacing = 8;

 private:
  PanelWidget widget_;
  QWidget* content_ = nullptr;
};

}  // namespace tarnivox

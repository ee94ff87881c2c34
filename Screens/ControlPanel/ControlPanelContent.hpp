#pragma once
// What the control panel shows, worked out from the settings and the models: the widgets in
// order (the stored list, or the older flags without one, with the studio and grayscale added
// while they are on and the colour tiles this machine lacks left out), each widget's face, and
// the height the scrolling rows may take. The panel widget only draws these.

#include <optional>
#include <string>

#include <QColor>
#include <QString>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Panel/PanelLayout.hpp"

namespace tarnivox {

class SettingsStore;
class SystemColorModel;

namespace ControlPanelContent {

// The widgets "panelWidgets" names; without it, the older flags (each read only as a Boolean).
PanelLayout storedLayout(const SettingsStore& defaults);
// Without the colour tiles the model does not have; all three without a model.
PanelLayout available(const PanelLayout& layout, const SystemColorModel* systemColor);
// The widgets shown now. Nothing is written back.
PanelLayout shownLayout(const SettingsStore& defaults, bool studioActive, const SystemColorModel* systemColor);

// The height of the scrolling rows at most: the main screen's visible height less the panel's
// other parts, at least 200; 606 without a main screen.
double scrollCap(const std::optional<Rect>& visibleFrame);
inline constexpr double reservedHeight = 194;
inline constexpr double smallestCap = 200;
inline constexpr double capWithoutScreen = 606;

struct Face {
  QString title;
  QString caption;
  QColor tint;
  std::string symbol;
};
Face face(PanelWidget widget);

}  // namespace ControlPanelContent

}  // namespace tarnivox

#pragma once
// The notch card of the display page: no hiding, the black menu bar, or the reduced screen, as
// tiles with a preview each. It shows nothing where the notch model offers nothing (an external
// display, or a panel without a notch that does not show the shorter mode). The caller knows
// the screens: it says whether the display's screen reports a notch, and hands in the display
// again when it changes.

#include <vector>

#include <QWidget>

#include "Entities/Display/Display.hpp"
#include "Features/SwitchMode/NotchHidingModel.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QHBoxLayout;

namespace tarnivox {

class DisplayModesModel;
class NotchTile;

class NotchHidingPicker : public QWidget {
  Q_OBJECT

 public:
  NotchHidingPicker(Display display, bool hasNotch, DisplayModesModel& modes, NotchHidingModel& model,
                    QWidget* parent = nullptr);

  void setDisplay(Display display, bool hasNotch);

  const std::vector<NotchTile*>& tiles() const { return tiles_; }

  static QString help(NotchChoice choice, const std::optional<std::string>& shortSize);

  static constexpr int spacing = 8;

 private:
  void reflectModel();

  Display display_;
  bool hasNotch_;
  DisplayModesModel& modes_;
  NotchHidingModel& model_;
  QWidget* row_;
  QHBoxLayout* rowLayout_;
  std::vector<NotchTile*> tiles_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox

#pragma once
// One resolution group offered on one display, with what the pickers tell about it: whether the
// display shows it, whether it is the panel's native size, whether it is pinned, the user's
// custom resolution it stands for, and its tooltip. Rows, favourite chips, scale tiles and the
// chips of the display card share it, and its context menu.

#include <optional>

#include <QString>

#include "Entities/Common/PixelSize.hpp"
#include "Entities/Display/CustomResolution.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/Display/ResolutionGroup.hpp"

class QMenu;
class QWidget;
class QPoint;

namespace tarnivox {

class DisplayModesModel;

// "1920×1080".
QString sizeText(std::int64_t width, std::int64_t height);
// Whether the display's current mode lies in the group (the refresh rate plays no part).
bool isCurrentGroup(const ResolutionGroup& group, const Display& display);

struct ResolutionChoice {
  ResolutionGroup group;
  Display display;  // the modes display the group belongs to
  DisplayModesModel* model = nullptr;
  std::optional<PixelSize> native;  // the panel's native pixel size

  bool isCurrent() const { return isCurrentGroup(group, display); }
  // A plain group of the panel's native size; never a HiDPI one.
  bool isNative() const;
  bool isPinned() const;
  std::optional<CustomResolution> custom() const;
  // The native note, else the pixels behind the group's first mode.
  QString help() const;
  // Switches to the group unless the display shows it already.
  void select() const;

  static constexpr const char* nativeHelp = "Родное разрешение панели: пиксель в пиксель";
};

// The context menu of a row, chip or tile: pin or unpin, and delete a custom resolution that is
// not in use. Built afresh when asked for.
void fillResolutionMenu(QMenu& menu, const ResolutionChoice& choice);
void showResolutionMenu(const ResolutionChoice& choice, QWidget& owner, const QPoint& globalPosition);

}  // namespace tarnivox

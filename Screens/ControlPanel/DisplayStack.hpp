#pragma once
// The displays of the display list, one `DisplayCard` each. Rebuilt whenever the display list,
// the HiDPI backings or the studio's tiles change; a HiDPI backing display and a studio tile get
// no card (they are shown through the display they stand for).

#include <QWidget>

#include "Shared/Controls/ReflectionGuard.hpp"

class QVBoxLayout;

namespace tarnivox {

class BrightnessModel;
class DisplayListModel;
class DisplayModesModel;

class DisplayStack : public QWidget {
  Q_OBJECT

 public:
  DisplayStack(DisplayListModel& displayList, BrightnessModel& brightness, DisplayModesModel& modes,
               QWidget* parent = nullptr);

  // The number of display cards shown.
  int cardCount() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void rebuildNow();

  DisplayListModel& displayList_;
  BrightnessModel& brightness_;
  DisplayModesModel& modes_;
  QVBoxLayout* layout_;
  bool followsHiDPI_ = false;
  bool followsStudio_ = false;
  ReflectionGuard rebuilding_;
};

}  // namespace tarnivox

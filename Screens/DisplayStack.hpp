#pragma once
// The displays of the display list, one `DisplayCard` each (a HiDPI backing and the studio's
// tiles are shown through their monitor). Rebuilt whenever the display list changes. Shared by
// the control panel and the main window.

#include <QWidget>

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

  DisplayListModel& displayList_;
  BrightnessModel& brightness_;
  DisplayModesModel& modes_;
  QVBoxLayout* layout_;
};

}  // namespace tarnivox

#pragma once
// The displays of the display list, one card each: the display's name, its brightness and,
// where the environment offers the DDC controls model, the monitor's volume, shown while the
// model holds a volume for the display (the monitors answer after the cards are built).
// Rebuilt whenever the display list, the HiDPI backings or the studio's tiles change; a HiDPI
// backing display and a studio tile get no card.

#include <QWidget>

class QVBoxLayout;

namespace tarnivox {

class BrightnessModel;
class DisplayListModel;

class DisplayStack : public QWidget {
  Q_OBJECT

 public:
  DisplayStack(DisplayListModel& displayList, BrightnessModel& brightness, QWidget* parent = nullptr);

  // The number of display cards shown.
  int cardCount() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();

  DisplayListModel& displayList_;
  BrightnessModel& brightness_;
  QVBoxLayout* layout_;
  bool followsHiDPI_ = false;
  bool followsStudio_ = false;
};

}  // namespace tarnivox

#pragma once
// The control panel's root view: the displays with their controls. It receives the display list
// and the brightness model as arguments and every other model through its environment.

#include <QString>
#include <QWidget>

#include "App/ViewEnvironment.hpp"

namespace tarnivox {

class BrightnessModel;
class DisplayListModel;
class DisplayModesModel;
class DisplayStack;
class PresetMenu;

class ControlPanelScreen : public QWidget, public EnvironmentHost {
  Q_OBJECT

 public:
  ControlPanelScreen(DisplayListModel& displayList, BrightnessModel& brightness, DisplayModesModel& modes,
                     QString donationURL,
                     ViewEnvironment environment, QWidget* parent = nullptr);

  DisplayStack* displays() const { return displays_; }
  // The presets chip; none without the presets model.
  PresetMenu* presets() const { return presets_; }
  const QString& donationURL() const { return donationURL_; }

  static constexpr int width = 340;

 private:
  QString donationURL_;
  DisplayStack* displays_;
  PresetMenu* presets_ = nullptr;
};

}  // namespace tarnivox

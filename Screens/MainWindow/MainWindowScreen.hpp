#pragma once
// The main window's root view: the displays with their controls. It receives the router, the
// display list, the brightness model and the Dock-icon choice as arguments and every other model
// through its environment.

#include <functional>

#include <QString>
#include <QWidget>

#include "App/ViewEnvironment.hpp"

namespace tarnivox {

class BrightnessModel;
class DisplayListModel;
class DisplayStack;
class MainWindowRouter;

class MainWindowScreen : public QWidget, public EnvironmentHost {
  Q_OBJECT

 public:
  MainWindowScreen(MainWindowRouter& router, DisplayListModel& displayList, BrightnessModel& brightness,
                   QString donationURL, ViewEnvironment environment, QWidget* parent = nullptr);

  MainWindowRouter& router() const { return router_; }
  DisplayStack* displays() const { return displays_; }

  // The window's default size, in points.
  static constexpr QSize defaultSize{980, 620};
  // Around the content, and the widest the column of displays grows.
  static constexpr int margin = 32;
  static constexpr int columnWidth = 560;

 private:
  MainWindowRouter& router_;
  QString donationURL_;
  DisplayStack* displays_;
};

}  // namespace tarnivox

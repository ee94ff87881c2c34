/*
 * Builds the panel as one fixed-width column: the presets chip when its model exists, an update
 * notice when that model exists, then the displays. The environment base is set up before the body
 * runs, so the optional models can be looked up there.
 */
#include "Screens/ControlPanelScreen.hpp"

#include <QVBoxLayout>

#include "Features/UpdateApp/UpdateNotice.hpp"
#include "Features/UpdateApp/UpdatesModel.hpp"
#include "Features/ApplyPreset/PresetMenu.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Screens/DisplayStack.hpp"

namespace tarnivox {

namespace {
constexpr int kMargin = 14;
}  // namespace

ControlPanelScreen::ControlPanelScreen(DisplayListModel& displayList, BrightnessModel& brightness,
                                       QString donationURL, ViewEnvironment environment, QWidget* parent)
    : QWidget(parent),
      EnvironmentHost(std::move(environment)),
      donationURL_(std::move(donationURL)),
      displays_(new DisplayStack(displayList, brightness, this)) {
  setObjectName(QStringLiteral("pult"));
  setFixedWidth(width);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  // Without the model presets_ stays null and no chip is added. The router is looked up once,
  // here, and a null one makes the callback do nothing.
  if (auto* presets = environmentModel<PresetsModel>(this)) {
    // The composition root gives the router its `open` hook, which brings the main window up.
    presets_ = new PresetMenu(*presets, [router = environmentModel<MainWindowRouter>(this)] {
      if (router) router->show(MainSection::presets, {});
    }, this);
    layout->addWidget(presets_, 0, Qt::AlignLeft);
  }
  // A version found in the background waits above the displays.
  if (auto* updates = this->environment().find<UpdatesModel>()) layout->addWidget(new UpdateNotice(*updates));
  layout->addWidget(displays_);
  // The stretch takes the spare height, so the displays stay at the top instead of spreading out.
  layout->addStretch();
}

}  // namespace tarnivox

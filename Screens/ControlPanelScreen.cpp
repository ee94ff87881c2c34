#include "Screens/ControlPanelScreen.hpp"

#include <QVBoxLayout>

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
  layout->addWidget(displays_);
  layout->addStretch();
}

}  // namespace tarnivox

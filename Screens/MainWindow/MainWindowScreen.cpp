#include "Screens/MainWindowScreen.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Screens/DisplayStack.hpp"

namespace tarnivox {

MainWindowScreen::MainWindowScreen(MainWindowRouter& router, DisplayListModel& displayList,
                                   BrightnessModel& brightness, QString donationURL, ViewEnvironment environment,
                                   QWidget* parent)
    : QWidget(parent),
      EnvironmentHost(std::move(environment)),
      router_(router),
      donationURL_(std::move(donationURL)),
      displays_(new DisplayStack(displayList, brightness, this)) {
  setObjectName(QString::fromUtf8(MainWindowRouter::windowID.data(), MainWindowRouter::windowID.size()));
  setWindowTitle(QStringLiteral("Tarnivox"));
  resize(defaultSize);
  // The column of displays sits at the top with the window's margins around it: as wide as the
  // window allows up to its own width, the room left over split evenly on both sides. (The
  // spacers take no share until the column has reached its width.)
  displays_->setMaximumWidth(columnWidth);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(0);
  row->addWidget(displays_, 1);
  row->addStretch(0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->addLayout(row);
  layout->addStretch(1);
}

}  // namespace tarnivox

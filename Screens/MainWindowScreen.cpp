/*
 * Sets up the main window's widget, its name, title and starting size, and places a single column
 * of displays at its top left.
 */
#include "Screens/MainWindowScreen.hpp"

#include <QVBoxLayout>

#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Screens/DisplayStack.hpp"

namespace tarnivox {

namespace {
constexpr int kMargin = 24;
// With both margins the content needs a width of 608: 24 + 560 + 24.
constexpr int kColumnWidth = 560;
}  // namespace

MainWindowScreen::MainWindowScreen(MainWindowRouter& router, DisplayListModel& displayList,
                                   BrightnessModel& brightness, QString donationURL, ViewEnvironment environment,
                                   QWidget* parent)
    : QWidget(parent),
      EnvironmentHost(std::move(environment)),
      router_(router),
      donationURL_(std::move(donationURL)),
      displays_(new DisplayStack(displayList, brightness, this)) {
  // The length is passed along, so the identifier need not end in a zero.
  setObjectName(QString::fromUtf8(MainWindowRouter::windowID.data(), MainWindowRouter::windowID.size()));
  setWindowTitle(QStringLiteral("Tarnivox"));
  resize(defaultSize);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  displays_->setFixedWidth(kColumnWidth);
  layout->addWidget(displays_, 0, Qt::AlignLeft);
  // Spare height goes below the column, which keeps it at the top.
  layout->addStretch();
}

}  // namespace tarnivox

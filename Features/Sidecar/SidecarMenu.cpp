#include "Features/Sidecar/SidecarMenu.hpp"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/Sidecar/SidecarModel.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

SidecarMenu::SidecarMenu(SidecarModel* model, SettingsStore& defaults, QWidget* parent)
    : QWidget(parent), model_(model), defaults_(defaults) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  error_ = Panel::captionLabel(QString());
  error_->setWordWrap(false);
  error_->setContentsMargins(10, 6, 10, 6);
  column->addWidget(error_, 0, Qt::AlignRight);
  button_ = new PanelChip(QStringLiteral("iPad как монитор"));
  button_->setMinimumHeight(30);
  button_->setToolTip(QStringLiteral("Использовать iPad как ещё один экран (Sidecar)"));
  button_->setAccessibleName(QStringLiteral("iPad как монитор"));
  button_->setCursor(Qt::PointingHandCursor);
  button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  column->addWidget(button_, 0, Qt::AlignRight);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(button_, &PanelChip::clicked, this, [this] {
    auto* menu = buildMenu();
    menu->popup(button_->mapToGlobal(QPoint(0, button_->height())));
  });
  defaults_.observe(Experimental::defaultsKey, this, [this] { reflectModel(); });
  if (model_) {
    connect(model_, &SidecarModel::busyChanged, this, &SidecarMenu::reflectModel);
    connect(model_, &SidecarModel::errorChanged, this, &SidecarMenu::reflectModel);
  }
  reflectModel();
}

SidecarMenu::~SidecarMenu() { delete menu_; }

bool SidecarMenu::offers() const {
  return model_ && defaults_.boolValue(Experimental::defaultsKey) && model_->isSupported();
}

void SidecarMenu::reflectModel() {
  const bool offered = offers();
  if (!offered) refreshing_.reset();
  hiding_.offer(offered);
  if (!model_) return;
  const auto& error = model_->error();
  error_->setVisible(error.has_value());
  error_->setText(error ? QString::fromStdString(*error) : QString());
  // While a switch runs the symbol turns into the working one.
  button_->setSymbol(model_->busy() ? QStringLiteral("arrow.triangle.2.circlepath") : QStringLiteral("ipad.landscape"));
}

void SidecarMenu::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (offers() && !refreshing_) refreshing_ = model_->keepRefreshed();
}

void SidecarMenu::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  refreshing_.reset();
}

QMenu* SidecarMenu::buildMenu() {
  delete menu_;
  menu_ = new QMenu(this);
  if (!model_) return menu_;
  const QColor ink = Panel::primary(palette());
  const auto& devices = model_->devices();
  if (devices.empty()) menu_->addAction(QStringLiteral("Рядом нет iPad с тем же Apple ID"))->setEnabled(false);
  for (const auto& device : devices) {
    const QString name = QString::fromStdString(device.name);
    auto* action = device.isConnected
                       ? menu_->addAction(Symbols::icon("xmark.circle", 13, ink), QStringLiteral("Отключить «%1»").arg(name))
                       : menu_->addAction(Symbols::icon("ipad.landscape", 13, ink), QStringLiteral("Подключить «%1»").arg(name));
    action->setEnabled(!model_->busy());
    connect(action, &QAction::triggered, this, [model = model_, device] {
      if (model) (void)model->toggle(device);
    });
  }
  menu_->addSeparator();
  menu_->addAction(Symbols::icon("arrow.clockwise", 13, ink), QStringLiteral("Обновить список"), this, [this] {
    if (model_) model_->refresh();
  });
  return menu_;
}

}  // namespace tarnivox

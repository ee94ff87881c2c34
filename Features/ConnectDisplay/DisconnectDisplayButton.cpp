/*
 * Builds its controls once, in the constructor, and afterwards only shows, hides or updates them.
 * Data comes in through one pass, reflectModel, which rereads the model and the experimental
 * setting after a change to either, so no state is kept here between passes. Clicks go the other
 * way, straight to the model, and their outcome returns through the model's signals. Without a
 * model the widget stays empty and is not offered.
 */
#include "Features/ConnectDisplay/DisconnectDisplayButton.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

DisconnectDisplayButton::DisconnectDisplayButton(Display display, std::string hardwareKey, ConnectionModel* model,
                                                 SettingsStore& defaults, QWidget* parent)
    : QWidget(parent),
      display_(std::move(display)),
      hardwareKey_(std::move(hardwareKey)),
      model_(model),
      defaults_(defaults) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  // The control pointers stay null in this case, and so do the accessors that return them. Nothing
  // is connected either, so no later change can bring the widget up.
  if (!model_) {
    hiding_.offer(false);
    return;
  }
  // Created without a parent: adding it to the column, whose layout belongs to this widget, makes
  // this widget its owner. The other controls get their owners the same way.
  buttons_ = new QWidget;
  auto* row = new QHBoxLayout(buttons_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(buttonSpacing);
  disconnect_ = new PanelChip(QStringLiteral("Отключить экран"));
  disconnect_->setSymbol(QStringLiteral("power"));
  disconnect_->setToolTip(QStringLiteral("Экран погаснет, как будто кабель вынули. Вернуть можно здесь или в «Пульте»"));
  connect(disconnect_, &PanelChip::clicked, this, [this] {
    // The model may be destroyed before this widget, which turns the guarded pointer null, so each
    // click checks it. Passing true asks for the countdown if this is the main display.
    if (model_) model_->disconnect(display_.id(), display_.name(), hardwareKey_, true);
  });
  keepOnly_ = new PanelChip(QStringLiteral("Только этот экран"));
  keepOnly_->setSymbol(QStringLiteral("rectangle.inset.filled"));
  keepOnly_->setToolTip(QStringLiteral("Остальные экраны погаснут, как будто кабель вынули"));
  connect(keepOnly_, &PanelChip::clicked, this, [this] {
    if (model_) model_->keepOnly(display_.id());
  });
  row->addWidget(disconnect_);
  row->addWidget(keepOnly_);
  row->addStretch(1);
  column->addWidget(buttons_);

  onlyOne_ = new QLabel(QStringLiteral("Это единственный включённый экран — его нельзя отключить"));
  onlyOne_->setTextFormat(Qt::PlainText);
  onlyOne_->setWordWrap(true);
  Panel::styleAsCaption(*onlyOne_);
  column->addWidget(onlyOne_);

  bringBack_ = new PanelChip(QStringLiteral("Вернуть остальные"));
  bringBack_->setSymbol(QStringLiteral("rectangle.on.rectangle"));
  connect(bringBack_, &PanelChip::clicked, this, [this] {
    if (model_) model_->bringBackOthers();
  });
  column->addWidget(bringBack_, 0, Qt::AlignLeft);

  const QString autoOffText = QStringLiteral("Выключать встроенный экран, когда подключён внешний");
  autoOffRow_ = new QWidget;
  auto* autoOffLayout = new QHBoxLayout(autoOffRow_);
  autoOffLayout->setContentsMargins(0, autoOffGap, 0, 0);
  auto* autoOffCaption = new QLabel(autoOffText);
  autoOffCaption->setTextFormat(Qt::PlainText);
  autoOffCaption->setWordWrap(true);
  Panel::styleAsCaption(*autoOffCaption);
  autoOff_ = new PanelSwitch(autoOffText);
  connect(autoOff_, &PanelSwitch::clicked, this, [this](bool on) {
    if (model_) model_->setAutoOffBuiltIn(on);
  });
  autoOffLayout->addWidget(autoOffCaption, 1);
  autoOffLayout->addWidget(autoOff_, 0, Qt::AlignVCenter);
  column->addWidget(autoOffRow_);

  error_ = new SymbolCaption(QStringLiteral("exclamationmark.triangle"), QString());
  column->addWidget(error_);

  // The countdown's signal is left out because nothing shown here depends on it.
  connect(model_, &ConnectionModel::disconnectedChanged, this, &DisconnectDisplayButton::reflectModel);
  connect(model_, &ConnectionModel::errorsChanged, this, &DisconnectDisplayButton::reflectModel);
  connect(model_, &ConnectionModel::availabilityChanged, this, &DisconnectDisplayButton::reflectModel);
  connect(model_, &ConnectionModel::autoOffBuiltInChanged, this, &DisconnectDisplayButton::reflectModel);
  // The experimental setting lives outside the model, whose signals do not report it, so it is
  // observed separately.
  defaults_.observe(Experimental::defaultsKey, this, [this] { reflectModel(); });
  // The connections report only later changes, so the first state has to be read by hand.
  reflectModel();
}

void DisconnectDisplayButton::reflectModel() {
  // The model is tested first, since the later operands and the rest of the pass dereference it.
  const bool offered = model_ && defaults_.boolValue(Experimental::defaultsKey) && model_->isSupported();
  hiding_.offer(offered);
  // While not offered, the controls keep their last state; the pass that offers the widget again
  // refreshes them.
  if (!offered) return;
  const bool can = model_->canDisconnect(display_.id());
  // The two buttons share one condition and the caption takes its opposite, so exactly one of the
  // two is set visible.
  buttons_->setVisible(can);
  onlyOne_->setVisible(!can);
  bringBack_->setVisible(model_->canBringBackOthers());
  autoOffRow_->setVisible(model_->hasBuiltIn());
  autoOff_->setChecked(model_->autoOffBuiltIn());
  error_->showEntry(model_->errors(), display_.id());
}

}  // namespace tarnivox

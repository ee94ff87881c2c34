/*
 * Builds the switch row and the error line once, then lets reflectModel copy the model's state
 * into them. Clicks go to HDRModel::set, and the model's signals and the experimental setting lead
 * back to reflectModel, so the widget keeps no HDR state of its own. Without a model nothing is
 * built and the widget stays hidden.
 */
#include "Features/ForceHDR/HDRToggle.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/ForceHDR/HDRModel.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

HDRToggle::HDRToggle(DisplayID display, HDRModel* model, SettingsStore& defaults, QWidget* parent)
    : QWidget(parent), display_(display), model_(model), defaults_(defaults) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  if (!model_) {
    // switch_ and error_ stay null from here on; reflectModel returns before using them when there
    // is no model.
    hiding_.offer(false);
    return;
  }
  // Created without a parent: the layouts hand these widgets to this one once the row joins the
  // column.
  auto* title = new QLabel(QStringLiteral("HDR"));
  title->setFont(Panel::nameFont());
  auto* caption = new QLabel(QStringLiteral(
      "Яркие блики и насыщенные цвета в HDR-видео и играх. Обычная картинка может стать тусклее или бледнее. "
      "При выходе из приложения HDR выключится"));
  caption->setTextFormat(Qt::PlainText);
  caption->setWordWrap(true);
  Panel::styleAsCaption(*caption);
  auto* text = new QVBoxLayout;
  text->setContentsMargins(0, 0, 0, 0);
  text->setSpacing(lineSpacing);
  text->addWidget(title);
  text->addWidget(caption);

  switch_ = new PanelSwitch(QStringLiteral("HDR"));
  connect(switch_, &PanelSwitch::clicked, this, [this](bool on) {
    if (model_) model_->set(on, display_);
    // Needed even though the model signals changes: a failed set leaves enabled_ as it was, while
    // the click has already moved the switch.
    reflectModel();  // a refused switch springs back
  });
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(switchGap);
  row->addLayout(text, 1);
  row->addWidget(switch_, 0, Qt::AlignTop);
  column->addLayout(row);

  error_ = new SymbolCaption(QStringLiteral("exclamationmark.triangle"), QString());
  column->addWidget(error_);

  connect(model_, &HDRModel::stateChanged, this, &HDRToggle::reflectModel);
  connect(model_, &HDRModel::errorsChanged, this, &HDRToggle::reflectModel);
  defaults_.observe(Experimental::defaultsKey, this, [this] { reflectModel(); });
  reflectModel();
}

void HDRToggle::reflectModel() {
  // model_ is tested first, as the QPointer turns null once the model is destroyed.
  const bool offered = model_ && defaults_.boolValue(Experimental::defaultsKey) && model_->isSupported(display_);
  hiding_.offer(offered);
  if (!offered) return;
  switch_->setChecked(model_->isOn(display_));
  error_->showEntry(model_->errors(), display_);
}

}  // namespace tarnivox

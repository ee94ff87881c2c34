/*
 * Connects a button to a popup menu of inputs. A click runs open(), the menu's aboutToShow signal
 * runs fill(), and a chosen item passes its input to the request object, which may ask first.
 * Items are rebuilt from the model at each opening, so changes in between need no signal.
 */
#include "Features/AdjustDDC/InputSwitcher.hpp"

#include <QAbstractButton>
#include <QActionGroup>
#include <QMenu>

#include "Features/AdjustDDC/InputSwitchRequest.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Shared/Common/TitleText.hpp"

namespace tarnivox {

InputSwitcher::InputSwitcher(QAbstractButton* label, DisplayID display, MonitorControlsModel& model)
    : QObject(label), label_(label), display_(display), model_(model), menu_(new QMenu(label)),
      request_(new InputSwitchRequest(label, display, model)) {
  menu_->setTitle(QStringLiteral("Вход"));
  connect(menu_, &QMenu::aboutToShow, this, &InputSwitcher::fill);
  connect(label_, &QAbstractButton::clicked, this, &InputSwitcher::open);
}

// With no state for the display the menu stays empty.
void InputSwitcher::fill() {
  menu_->clear();
  const auto it = model_.states().find(display_);
  if (it == model_.states().end()) return;
  const auto& state = it->second;
  auto* group = new QActionGroup(menu_);
  group->setExclusive(true);
  for (const auto input : state.inputs) {
    auto* action = menu_->addAction(literalTitle(model_.name(input, display_)));
    action->setCheckable(true);
    // An unknown current input equals no listed one, leaving every item unchecked.
    action->setChecked(state.input == input);
    action->setData(input);
    group->addAction(action);
    connect(action, &QAction::triggered, this, [this, input] { request_->request(input); });
  }
}

void InputSwitcher::open() { menu_->popup(label_->mapToGlobal(QPoint(0, label_->height()))); }

}  // namespace tarnivox

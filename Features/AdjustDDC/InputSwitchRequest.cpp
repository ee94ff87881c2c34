/*
 * Switches a monitor's input either at once or after a popover has been answered. request()
 * decides which; setPending() swaps the pending input and its popover, and answer() takes the
 * result back and starts the switch. pending_ decides which popover's answer counts.
 */
#include "Features/AdjustDDC/InputSwitchRequest.hpp"

#include <QWidget>

#include "Features/AdjustDDC/ConfirmPopover.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"

namespace tarnivox {

InputSwitchRequest::InputSwitchRequest(QWidget* anchor, DisplayID display, MonitorControlsModel& model)
    : QObject(anchor), anchor_(anchor), display_(display), model_(model) {}

void InputSwitchRequest::request(std::uint8_t input) {
  const auto it = model_.states().find(display_);
  if (it != model_.states().end() && it->second.input == input) return;
  if (model_.confirmsInputSwitch()) {
    setPending(input);
    return;
  }
  (void)model_.selectInput(input, display_);
}

void InputSwitchRequest::setPending(std::optional<std::uint8_t> input) {
  if (pending_ == input) return;
  // Must precede cancel(), which calls answer() for the old input before returning: with 3 pending
  // and 5 requested, answer() for 3 finds 5 here and leaves the new request alone.
  pending_ = input;
  if (popover_) popover_->cancel();  // closes the popover of the input asked about before
  if (input) {
    const QString message = QStringLiteral("Монитор переключится на ") +
                            QString::fromStdString(model_.name(*input, display_)) +
                            QStringLiteral(" — этот компьютер пропадёт с него, вернуть можно кнопками монитора");
    const std::uint8_t asked = *input;
    popover_ = new ConfirmPopover(message, QStringLiteral("Переключить"),
                                  [this, asked](std::optional<bool> dontAsk) { answer(asked, dontAsk); }, anchor_);
    popover_->showAbove(anchor_);
  }
  emit pendingChanged();
}

void InputSwitchRequest::answer(std::uint8_t input, std::optional<bool> dontAskAgain) {
  // The popover of an input that is no longer pending reports its own closing: nothing to do.
  if (pending_ != input) return;
  popover_ = nullptr;
  // Cleared before the signal and the switch, so listeners already see no pending input.
  pending_.reset();
  emit pendingChanged();
  if (!dontAskAgain) return;
  if (*dontAskAgain) model_.setConfirmsInputSwitch(false);
  (void)model_.selectInput(input, display_);
}

}  // namespace tarnivox

#pragma once
// The one rule by which every view switches a monitor's input, and the confirmation it asks
// for: switching to another input makes this computer vanish from that monitor. Choosing the
// current input does nothing; while the model asks for confirmation, the input becomes pending
// and a popover over the anchor asks; otherwise the switch starts at once (nobody waits for it).

#include <cstdint>
#include <optional>

#include <QObject>
#include <QPointer>

#include "Features/AdjustDDC/ConfirmPopover.hpp"

#include "Entities/Display/DisplayID.hpp"

class QWidget;

namespace tarnivox {

class ConfirmPopover;
class MonitorControlsModel;

class InputSwitchRequest : public QObject {
  Q_OBJECT

 public:
  // `anchor` is what the popover points at; it also owns this object.
  InputSwitchRequest(QWidget* anchor, DisplayID display, MonitorControlsModel& model);

  void request(std::uint8_t input);

  // The input waiting for confirmation; a popover is open exactly while there is one.
  std::optional<std::uint8_t> pending() const { return pending_; }
  void setPending(std::optional<std::uint8_t> input);
  ConfirmPopover* popover() const { return popover_; }

 signals:
  void pendingChanged();

 private:
  void answer(std::uint8_t input, std::optional<bool> dontAskAgain);

  QWidget* anchor_;
  DisplayID display_;
  MonitorControlsModel& model_;
  std::optional<std::uint8_t> pending_;
  QPointer<ConfirmPopover> popover_;
};

}  // namespace tarnivox

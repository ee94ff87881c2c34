#pragma once
// The small confirmation that the input switch and the power-off button share: a message, a
// "Больше не спрашивать" check box, "Отмена" (Escape) and the confirming button (Return).
// It is shown in a popover whose arrow points down at the control it was opened from; a click
// outside or Escape is a cancel.

#include <functional>
#include <optional>

#include <QFrame>
#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tarnivox {

class ConfirmPopover : public QFrame {
  Q_OBJECT

 public:
  // `done` gets nothing for a cancel, else whether "Больше не спрашивать" was ticked. It is
  // called once, after the popover has closed.
  using Done = std::function<void(std::optional<bool>)>;

  ConfirmPopover(const QString& message, const QString& action, Done done, QWidget* parent = nullptr);

  // Opens above `anchor`, centred on it, the arrow on the popover's bottom edge.
  void showAbove(QWidget* anchor);
  // What the buttons and the check box do, for the views that own a popover and for tests.
  void confirm();
  void cancel();
  QCheckBox* dontAskBox() const { return dontAsk_; }
  QPushButton* actionButton() const { return action_; }
  QPushButton* cancelButton() const { return cancel_; }
  QString message() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void finish(std::optional<bool> answer);

  QLabel* message_ = nullptr;
  QCheckBox* dontAsk_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* action_ = nullptr;
  Done done_;
  bool finished_ = false;
};

}  // namespace tarnivox

#pragma once
#include <QObject>
#include <QSocketNotifier>

namespace tarnivox {

// Turns SIGTERM and SIGINT into a Qt signal on the main thread, so that quitting runs the
// same orderly shutdown as a quit from the menu.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

 signals:
  void terminationRequested(int signalNumber);

 private:
  static void handle(int signalNumber);
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tarnivox

#pragma once
// A benchmark hook (benchmarks/startup.sh): when TARNIVOX_TRACE_FD names a descriptor the process
// inherited, each drawing of the main window is written to it as one line "paint <ns>", the
// steady clock (CLOCK_MONOTONIC) when the drawing began. Without the variable nothing is installed.

#include <QObject>

#include <chrono>

namespace tarnivox {

class PaintTrace : public QObject {
 public:
  // Installs the trace on the application when the variable names an open descriptor.
  static void installFromEnvironment();

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit PaintTrace(int descriptor);
  void write();

  int descriptor_;
  // The paints of one pass over the window's widgets are one drawing.
  bool drawing_ = false;
  std::chrono::steady_clock::time_point began_;
};

}  // namespace tarnivox

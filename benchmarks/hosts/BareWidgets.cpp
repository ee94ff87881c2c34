// The yardstick of the start-up benchmark: a bare Qt Widgets program that shows one window, then
// idles until it is terminated. On the descriptor TARNIVOX_TRACE_FD names (benchmarks/startup.sh
// runs it through bench_StartProbe) it writes "ready <ns>" once its event loop runs and
// "paint <ns>" for each drawing of its window, <ns> being the steady clock (CLOCK_MONOTONIC).
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

int traceDescriptor = -1;

void trace(const char* word, std::chrono::steady_clock::time_point when) {
  if (traceDescriptor < 0) return;
  char line[48];
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
  const int length = std::snprintf(line, sizeof line, "%s %lld\n", word, static_cast<long long>(nanoseconds));
  (void)::write(traceDescriptor, line, static_cast<std::size_t>(length));
}

// One line per drawing: the paints of one pass over the window's widgets.
class PaintTrace : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !drawing_) {
      drawing_ = true;
      const auto began = std::chrono::steady_clock::now();
      QMetaObject::invokeMethod(
          this,
          [this, began] {
            drawing_ = false;
            trace("paint", began);
          },
          Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool drawing_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (const char* variable = std::getenv("TARNIVOX_TRACE_FD")) traceDescriptor = std::atoi(variable);
  QApplication application(argc, argv);
  PaintTrace paints;
  application.installEventFilter(&paints);
  QWidget window;
  window.resize(980, 620);
  window.show();
  QTimer::singleShot(0, [] { trace("ready", std::chrono::steady_clock::now()); });
  return QApplication::exec();
}

// The yardstick of the start-up benchmark: a bare Qt Widgets program that shows one window and
// prints "ready" once its event loop runs, then idles until it is terminated.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.resize(980, 620);
  window.show();
  QTimer::singleShot(0, [] {
    std::puts("ready");
    std::fflush(stdout);
  });
  return QApplication::exec();
}

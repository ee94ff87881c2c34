// A window shown whole is drawn once on a real X server (Xvfb), the parts its page builds when
// it is shown included: counted in a child process of the test on the xcb platform. Shown the
// usual way, its first frame comes without them and it is drawn twice more.
#include "Shared/Controls/WholeShow.hpp"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPaintEvent>
#include <QPointer>
#include <QProcess>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include <iostream>
#include <set>

#include "Support/XvfbServer.hpp"

namespace tarnivox {
namespace {

// A page that builds its parts when it is shown, as the desk builds its inspector.
class BuildsOnShow : public QWidget {
 public:
  BuildsOnShow() : column_(new QVBoxLayout(this)) {}
  std::vector<QWidget*> parts;

 protected:
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    if (event->spontaneous() || !parts.empty()) return;
    auto* inspector = new QWidget;
    auto* rows = new QVBoxLayout(inspector);
    for (const char* text : {"Разрешение", "Частота", "Поворот", "Привязка"}) {
      auto* row = new QLabel(QString::fromUtf8(text));
      rows->addWidget(row);
      parts.push_back(row);
    }
    column_->addWidget(inspector);
    parts.push_back(inspector);
  }

 private:
  QVBoxLayout* column_;
};

// The drawings of one window: the paints of one pass over its widgets are one drawing.
class Drawings : public QObject {
 public:
  explicit Drawings(QWidget& window) : window_(window) { QCoreApplication::instance()->installEventFilter(this); }
  int count = 0;
  std::set<const QWidget*> painted;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    const auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != &window_) return false;
    painted.insert(widget);
    if (drawing_) return false;
    drawing_ = true;
    ++count;
    QMetaObject::invokeMethod(this, [this] { drawing_ = false; }, Qt::QueuedConnection);
    return false;
  }

 private:
  QWidget& window_;
  bool drawing_ = false;
};

bool waitFor(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(60'000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Run by the test below on its own X server; says how many drawings the window took.
TEST(WholeShowChild, DISABLED_DrawsTheWindowWithItsPageParts) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QWidget window;
  window.resize(480, 320);
  auto* column = new QVBoxLayout(&window);
  column->addWidget(new QLabel(QStringLiteral("Рабочий стол")));
  auto* page = new BuildsOnShow;
  column->addWidget(page);
  Drawings drawings(window);
  // As the application shows its window: from a call of the event loop, after which the X
  // server has mapped it (a round trip on Qt's own connection) and its exposure waits.
  QMetaObject::invokeMethod(
      &window,
      [&window] {
        showWhole(window);
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        ASSERT_TRUE(x11);
        auto* connection = x11->connection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
      },
      Qt::QueuedConnection);
  // Every part is on the screen: however many drawings it took, they are all done.
  ASSERT_TRUE(waitFor([&] {
    if (page->parts.empty()) return false;
    for (const auto* part : page->parts)
      if (!drawings.painted.contains(part)) return false;
    return true;
  })) << "the page's parts were never drawn";
  std::cout << "drawings " << drawings.count << std::endl;
}

TEST(WholeShow, AWindowWhosePageBuildsItsPartsWhenShownIsDrawnOnceOnAnXServer) {
  testing::XvfbServer server;
  if (!server.isRunning()) GTEST_SKIP() << "Xvfb is not installed";
  QProcess child;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "xcb");
  environment.insert("DISPLAY", QString::fromStdString(server.display()));
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=WholeShowChild.*"});
  ASSERT_TRUE(child.waitForFinished(120'000));
  const auto out = QString::fromUtf8(child.readAllStandardOutput());
  ASSERT_EQ(child.exitCode(), 0) << out.toStdString() << child.readAllStandardError().toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("\ndrawings 1\n"))) << out.toStdString();
}

}  // namespace
}  // namespace tarnivox

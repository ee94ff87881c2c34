// The pages of a stepped explanation: every frame of a change of page is drawn whole, whatever
// the window showed before it, also where the page that comes holds widgets that paint every
// pixel of their own (the welcome tour's scenes); the change is busy for assistive technologies.
#include <QAccessible>
#include <QBackingStore>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "Shared/Controls/StepPages.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox::testing {
namespace {

using namespace std::chrono_literals;

// An opaque widget: it draws every pixel of its own, in one colour.
class Solid : public QWidget {
 public:
  Solid(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(80, 60);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

 private:
  QColor colour_;
};

QWidget* pageWith(QColor colour) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->addWidget(new Solid(colour, page), 0, Qt::AlignCenter);
  return page;
}

// The window as the screen gets it: its backing store's pixels, after a whole repaint over
// `under`. Every pixel a frame leaves alone keeps `under`.
QImage frameOver(QWidget& window, QColor under) {
  auto* store = window.backingStore();
  const QRegion all(QRect(QPoint(), store->size()));
  store->beginPaint(all);
  {
    QPainter painter(store->paintDevice());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(all.boundingRect(), under);
  }
  store->endPaint();
  // Every widget: a window's own repaint leaves its opaque widgets as they are.
  for (auto* widget : window.findChildren<QWidget*>()) widget->update();
  window.repaint();
  return window.screen()->grabWindow(window.winId()).toImage();
}

TEST(StepPages, EveryFrameOfAChangeIsDrawnWhole) {
  if (QGuiApplication::platformName() != QLatin1String("offscreen"))
    GTEST_SKIP() << "reads the offscreen platform's backing store";
  VirtualClock clock;
  ScopedAnimationClock animations{clock};
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* pages = new StepPages(Motion::spring(0.35, 0.85), &window);
  pages->addPage(pageWith(Qt::blue));
  pages->addPage(pageWith(Qt::darkGreen));
  column->addWidget(pages);
  window.resize(240, 180);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  const auto sameFrames = [&](const char* when) {
    const QImage overRed = frameOver(window, Qt::red);
    const QImage overCyan = frameOver(window, Qt::cyan);
    ASSERT_FALSE(overRed.isNull());
    ASSERT_EQ(overRed.size(), overCyan.size());
    int differing = 0;
    QPoint first;
    for (int y = 0; y < overRed.height(); ++y)
      for (int x = 0; x < overRed.width(); ++x)
        if (overRed.pixel(x, y) != overCyan.pixel(x, y) && differing++ == 0) first = QPoint(x, y);
    EXPECT_EQ(differing, 0) << when << ": what the window showed before shows through, first at (" << first.x()
                            << ", " << first.y() << ")";
  };
  sameFrames("at rest");
  pages->setCurrent(1, true);
  for (const auto step : {30ms, 60ms, 120ms}) {
    clock.advance(step);
    ASSERT_GT(pages->presence(), 0);
    ASSERT_LT(pages->presence(), 1);
    sameFrames("during the change");
  }
  clock.advance(2s);
  ASSERT_EQ(pages->presence(), 1);
  sameFrames("after the change");
}

// A reader of the screen (and an on-screen test) can tell when the page has settled.
TEST(StepPages, IsABusyGroupWhileAChangeRuns) {
  VirtualClock clock;
  ScopedAnimationClock animations{clock};
  StepPages pages(Motion::spring(0.35, 0.85));
  pages.addPage(pageWith(Qt::blue));
  pages.addPage(pageWith(Qt::darkGreen));
  onScreen(&pages, QSize(240, 180));
  auto* face = QAccessible::queryAccessibleInterface(&pages);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::Grouping);
  EXPECT_FALSE(face->state().busy);
  pages.setCurrent(1, true);
  EXPECT_TRUE(face->state().busy);
  clock.advance(100ms);
  EXPECT_TRUE(face->state().busy);
  clock.advance(2s);
  EXPECT_FALSE(face->state().busy) << "settled";
  pages.setCurrent(0, false);
  EXPECT_FALSE(face->state().busy) << "a change without motion is over at once";
}

}  // namespace
}  // namespace tarnivox::testing

// The sidebar looks the same with the keyboard focus and without it (the focus ring, a widget of
// its own, shows it): the focus coming and going, as it does when the window is activated and
// when the tour's sheet takes over, repaints none of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Screens/MainWindow/MainWindowSidebar.hpp"

namespace tarnivox::testing {
namespace {

class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

TEST(MainWindowSidebar, TheFocusComingAndGoingRepaintsNothing) {
  MainWindowRouter router;
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* sidebar = new MainWindowSidebar(router, &window);
  auto* other = new QLineEdit(&window);
  column->addWidget(sidebar);
  column->addWidget(other);
  window.resize(260, 400);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  other->setFocus(Qt::OtherFocusReason);
  settle();
  PaintCounter counter(*sidebar);

  sidebar->setFocus(Qt::ActiveWindowFocusReason);
  settle();
  ASSERT_TRUE(sidebar->hasFocus());
  other->setFocus(Qt::ActiveWindowFocusReason);
  settle();
  ASSERT_FALSE(sidebar->hasFocus());
  EXPECT_EQ(counter.paints, 0) << "the focus repainted the sidebar";

  const int before = counter.paints;
  sidebar->update();  // what the count sees
  settle();
  EXPECT_EQ(counter.paints, before + 1);
}

}  // namespace
}  // namespace tarnivox::testing

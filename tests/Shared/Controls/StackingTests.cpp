// Overlays kept on top are raised only when their order is not already right: a raise draws the
// raised widget again, so a page that stacks its overlays on every layout pass would redraw them
// each time anything in them moved.
#include "Shared/Controls/Stacking.hpp"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace tarnivox {
namespace {

// Counts the drawings and stacking changes of the widgets it watches.
class Watch : public QObject {
 public:
  explicit Watch(std::vector<QWidget*> widgets) {
    for (auto* widget : widgets) widget->installEventFilter(this);
  }
  std::map<QObject*, int> paints, restacks;
  void reset() { paints.clear(), restacks.clear(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints[watched];
    if (event->type() == QEvent::ZOrderChange) ++restacks[watched];
    return false;
  }
};

std::vector<QObject*> order(QWidget& parent) {
  std::vector<QObject*> list;
  for (auto* child : parent.children())
    if (child->isWidgetType()) list.push_back(child);
  return list;
}

void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

TEST(StackOnTop, RaisesOnlyWhatIsOutOfOrder) {
  QWidget page;
  page.resize(300, 200);
  // Made in this order, the map last: it covers the overlays until they are stacked.
  auto* notice = new QWidget(&page);
  auto* inspector = new QWidget(&page);
  auto* map = new QWidget(&page);
  map->setGeometry(0, 0, 300, 200);
  notice->setGeometry(10, 150, 100, 40);
  inspector->setGeometry(200, 10, 90, 120);
  for (auto* widget : {notice, inspector, map}) widget->setAutoFillBackground(true);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  settle();
  Watch watch({notice, inspector, map});

  stackOnTop({notice, nullptr, inspector});  // a page without its sidecar menu passes null
  settle();
  EXPECT_EQ(order(page), (std::vector<QObject*>{map, notice, inspector}));
  EXPECT_GE(watch.paints[inspector], 1) << "a raised overlay is drawn over what covered it";

  // Already in order: nothing moves, nothing is drawn. Stacking on every layout pass did both.
  watch.reset();
  for (int pass = 0; pass < 3; ++pass) stackOnTop({notice, nullptr, inspector});
  settle();
  EXPECT_EQ(watch.restacks[notice] + watch.restacks[inspector], 0);
  EXPECT_EQ(watch.paints[notice] + watch.paints[inspector] + watch.paints[map], 0);

  // Another order is taken as asked, the last on top; a widget over them both is put under.
  watch.reset();
  map->raise();
  stackOnTop({inspector, notice});
  settle();
  EXPECT_EQ(order(page), (std::vector<QObject*>{map, inspector, notice}));
  EXPECT_GE(watch.restacks[notice], 1);
  stackOnTop({});  // nothing to stack
  EXPECT_EQ(order(page), (std::vector<QObject*>{map, inspector, notice}));
}

}  // namespace
}  // namespace tarnivox

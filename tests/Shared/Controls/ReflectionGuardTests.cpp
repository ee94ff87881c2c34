#include "Shared/Controls/ReflectionGuard.hpp"

#include <QAccessible>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tarnivox {
namespace {

// A reflection asked for again from inside its own pass (a model it refreshed, a control it set)
// never runs inside it: it runs once more after, as many times as it was asked, collapsed into
// one pass per pass that asked. Asked from outside, it runs at once.
TEST(ReflectionGuard, ARequestDuringAPassRunsOnceMoreAfterItAndNeverInsideIt) {
  const struct {
    const char* name;
    std::vector<int> requestsPerPass;  // how often each pass asks again
    int passes;
  } cases[] = {
      {"nobody asks again", {0}, 1},
      {"asked once", {1, 0}, 2},
      {"asked three times in one pass", {3, 0}, 2},
      {"each pass asks until the models settle", {1, 2, 1, 0}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReflectionGuard guard;
    int passes = 0;
    int depth = 0;
    int deepest = 0;
    std::function<void()> reflect;
    reflect = [&] {
      guard.run([&] {
        ++depth;
        deepest = std::max(deepest, depth);
        const int pass = passes++;
        EXPECT_TRUE(guard.isReflecting());
        for (int i = 0; pass < int(c.requestsPerPass.size()) && i < c.requestsPerPass[std::size_t(pass)]; ++i) reflect();
        --depth;
      });
    };
    reflect();
    EXPECT_EQ(passes, c.passes);
    EXPECT_EQ(deepest, 1);
    EXPECT_FALSE(guard.isReflecting());
    reflect();  // from outside: at once
    EXPECT_EQ(passes, c.passes + 1);
  }
}

// A pass that ends the view owning the guard asks for nothing more, even when it was asked again.
TEST(ReflectionGuard, APassThatEndsItsViewRunsNoFurtherPass) {
  auto guard = std::make_unique<ReflectionGuard>();
  int passes = 0;
  guard->run([&] {
    ++passes;
    guard->run([&] { ++passes; });
    guard.reset();
  });
  EXPECT_EQ(passes, 1);
}

// A button that retires the part it sits in from its own click, with a screen reader listening:
// the part is hidden and out of its layout at once, and deleted once control is back in the
// event loop; the button finishes its click.
TEST(ReflectionGuard, APartRetiredFromItsOwnButtonsClickGoesAfterTheClick) {
  QAccessible::setActive(true);
  const auto quiet = qScopeGuard([] { QAccessible::setActive(false); });
  for (const bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "in a nested layout" : "in the parent's layout");
    QWidget view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    auto* column = new QVBoxLayout(&view);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    QPointer<QWidget> part = new QWidget;
    auto* button = new QPushButton(QStringLiteral("Заменить"), part);
    button->setCheckable(true);
    (nested ? static_cast<QLayout*>(row) : column)->addWidget(part);
    view.show();
    QCoreApplication::sendPostedEvents();
    bool finished = false;
    QObject::connect(button, &QPushButton::toggled, &view, [&] { retireWidget(part); });
    QObject::connect(button, &QPushButton::clicked, &view, [&] { finished = true; });
    button->click();
    EXPECT_TRUE(finished);
    ASSERT_TRUE(part);
    EXPECT_FALSE(part->isVisibleTo(&view));
    EXPECT_EQ(column->indexOf(part), -1);
    EXPECT_EQ(row->indexOf(part), -1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(part);
  }
}

// A layout emptied at once: its widgets, those of the layouts inside it, and its spacers.
TEST(ReflectionGuard, RetiringALayoutsItemsEmptiesItAndItsNestedLayouts) {
  QWidget view;
  auto* column = new QVBoxLayout(&view);
  QPointer<QWidget> top = new QWidget;
  QPointer<QWidget> inner = new QWidget;
  column->addWidget(top);
  auto* row = new QHBoxLayout;
  row->addWidget(inner);
  column->addLayout(row);
  column->addStretch(1);
  retireLayoutItems(*column);
  EXPECT_EQ(column->count(), 0);
  ASSERT_TRUE(top && inner);
  EXPECT_TRUE(top->isHidden());
  EXPECT_TRUE(inner->isHidden());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(top);
  EXPECT_FALSE(inner);
}

// A window torn down before control is back in the event loop takes the parts retired anywhere
// inside it along as it starts to go: a part that changes a model as it goes reaches the window's
// other parts intact, never half torn down.
TEST(ReflectionGuard, ARetiredPartGoesAsItsWindowStartsToGoWhileTheRestIsWhole) {
  auto window = std::make_unique<QWidget>();
  auto* page = new QWidget(window.get());
  auto* column = new QVBoxLayout(page);
  QPointer<QWidget> retired = new QWidget;
  QPointer<QWidget> kept = new QWidget;
  column->addWidget(retired);
  column->addWidget(kept);
  bool wasWhole = false;
  QObject::connect(retired, &QObject::destroyed, [&, page, top = window.get()] {
    wasWhole = kept && kept->parentWidget() == page && page->parentWidget() == top;
  });
  retireWidget(retired);
  window.reset();
  EXPECT_FALSE(retired);
  EXPECT_TRUE(wasWhole);
}

}  // namespace
}  // namespace tarnivox

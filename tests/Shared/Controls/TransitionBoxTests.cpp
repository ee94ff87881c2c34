// The box that shows and hides a piece of a view: its height follows its content, also when
// the content's own layout changes after the box was placed.
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "Shared/Controls/TransitionBox.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox::testing {
namespace {

TEST(TransitionBox, GrowsWithARowItsContentGainsAfterPlacement) {
  QWidget host;
  auto* column = new QVBoxLayout(&host);
  column->setContentsMargins(0, 0, 0, 0);
  auto* content = new QWidget;
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(0, 0, 0, 0);
  auto* first = new QLabel(QStringLiteral("Первая строка, которая переносится на несколько строк в узкой колонке"));
  first->setWordWrap(true);
  rows->addWidget(first);
  auto* box = new TransitionBox(content, true, Motion::spring(0.3, 0.85), true);
  column->addWidget(box);
  fitToWidth(host, 160);
  const int before = box->height();
  ASSERT_GT(before, 0);

  auto* added = new QLabel(QStringLiteral("Вторая строка"), content);
  added->setFixedHeight(40);
  rows->addWidget(added);
  fitToWidth(host, 160);
  EXPECT_GE(box->height(), before + 40) << "the box took the new row's height";
  EXPECT_EQ(added->height(), 40);
}

}  // namespace
}  // namespace tarnivox::testing

// The console page over the composed application: commands typed in the field run through the
// control socket's handler and list their replies newest first; the history walks with the arrow
// keys; the log is read while the page shows, filtered by level and copied oldest first.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "../PagesDesk.hpp"
#include "Screens/MainWindow/Console/ConsolePage.hpp"
#include "Shared/Controls/CopyButton.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using Look = ConsoleContent::Reply::Look;

class ConsolePageTest : public testing::PagesDesk {
 protected:
  ConsolePage& page() {
    auto* page = open<ConsolePage>(MainSection::console);
    EXPECT_NE(page, nullptr);
    return *page;
  }
  // Types a line and presses Return; waits for its reply.
  void submit(ConsolePage& page, const QString& line) {
    QTest::keyClicks(page.field(), line);
    QTest::keyClick(page.field(), Qt::Key_Return);
    ASSERT_TRUE(settle([&] { return page.runs()->rowCount() > 0 && page.runs()->run(0).reply.has_value(); }));
  }
};

TEST_F(ConsolePageTest, ATypedLineRunsAndItsReplyIsListedNewestFirst) {
  start();
  auto& page = this->page();
  EXPECT_FALSE(page.runsGroup()->isVisibleTo(&page));  // no runs yet: no group

  submit(page, "TVX list");
  EXPECT_EQ(page.field()->text(), "");
  ASSERT_EQ(page.runs()->rowCount(), 1);
  EXPECT_TRUE(page.runsGroup()->isVisibleTo(&page));
  const auto listed = ConsoleContent::reply(page.runs()->run(0));
  EXPECT_EQ(listed.look, Look::primary);
  for (const auto* name : {"Built-in Display", "DELL U2720Q", "Office 24"}) EXPECT_TRUE(listed.text.contains(name)) << name;
  EXPECT_EQ(ConsoleContent::prompt(page.runs()->run(0)), "› TVX list");

  submit(page, "brigtness up");
  ASSERT_EQ(page.runs()->rowCount(), 2);
  EXPECT_EQ(page.runs()->run(0).line, "brigtness up");  // the newest on top
  EXPECT_EQ(page.runs()->run(0).reply->status, 2);
  EXPECT_EQ(ConsoleContent::reply(page.runs()->run(0)).look, Look::failure);
  EXPECT_FALSE(ConsoleContent::reply(page.runs()->run(0)).text.isEmpty());

  submit(page, "brightness \"DELL U2720Q\" 40");
  ASSERT_EQ(page.runs()->rowCount(), 3);
  ASSERT_TRUE(page.runs()->run(0).reply);
  EXPECT_EQ(page.runs()->run(0).reply->status, 0);
  EXPECT_EQ(page.runs()->run(0).reply->text, "");
  EXPECT_EQ(ConsoleContent::reply(page.runs()->run(0)), (ConsoleContent::Reply{"Готово", Look::primary}));
  // What assistive technologies read of a run: its two lines.
  EXPECT_EQ(page.runs()->data(page.runs()->index(0), Qt::DisplayRole).toString(),
            "› brightness \"DELL U2720Q\" 40\nГотово");
  testing::renderViews(*screen, "console");
}

TEST_F(ConsolePageTest, TheArrowKeysWalkTheTypedLines) {
  start();
  auto& page = this->page();
  auto* field = page.field();
  // Without runs Up does nothing.
  QTest::keyClicks(field, "x");
  QTest::keyClick(field, Qt::Key_Up);
  EXPECT_EQ(field->text(), "x");
  field->clear();
  model<ConsoleModel>().setInput("");

  submit(page, "a");
  submit(page, "b");
  // Down before any Up does nothing.
  QTest::keyClicks(field, "typed");
  QTest::keyClick(field, Qt::Key_Down);
  EXPECT_EQ(field->text(), "typed");

  const std::vector<std::pair<Qt::Key, QString>> steps{
      {Qt::Key_Up, "b"}, {Qt::Key_Up, "a"}, {Qt::Key_Up, "a"}, {Qt::Key_Down, "b"}, {Qt::Key_Down, ""}};
  for (const auto& [key, expected] : steps) {
    QTest::keyClick(field, key);
    EXPECT_EQ(field->text(), expected);
  }
}

TEST_F(ConsolePageTest, TheLogIsFilteredByLevelAndCopiedOldestFirst) {
  start();
  auto& page = this->page();
  screen->show();
  const Logger logger{"PageTest"};
  logger.debug("zero");
  logger.notice("one");
  logger.error("two");
  logger.fault("three");
  runFor(std::chrono::seconds(3));  // the page reads the log every 2 s while it shows
  ASSERT_TRUE(page.entriesView()->isVisibleTo(&page));
  ASSERT_GT(page.entries()->rowCount(), 3);
  // Newest first in the list.
  QStringList listed;
  for (int row = 0; row < page.entries()->rowCount(); ++row)
    if (const auto line = page.entries()->data(page.entries()->index(row), Qt::DisplayRole).toString();
        line.contains("[PageTest]"))
      listed << line.section(' ', 1);
  EXPECT_EQ(listed, (QStringList{"fault [PageTest] three", "error [PageTest] two", "notice [PageTest] one",
                                 "debug [PageTest] zero"}));

  const auto ours = [] {
    QStringList lines;
    for (const auto& line : clipboard().split('\n'))
      if (line.contains("[PageTest]")) lines << line.section(' ', 1);  // without the time
    return lines;
  };
  QTest::mouseClick(page.segment(LogLevel::notice), Qt::LeftButton);
  EXPECT_EQ(model<ConsoleModel>().minimumLevel(), LogLevel::notice);
  page.copyButton()->click();
  EXPECT_EQ(ours(), (QStringList{"notice [PageTest] one", "error [PageTest] two", "fault [PageTest] three"}));
  for (const auto& line : clipboard().split('\n')) EXPECT_FALSE(line.contains(" debug ") || line.contains(" info ")) << line.toStdString();
  QCoreApplication::processEvents();  // the layout the filter asked for, as before any paint
  testing::renderViews(*screen, "console-log");
}

TEST_F(ConsolePageTest, ErrorsOnlyWithoutErrorsShowsEmptyAndCopiesNothing) {
  start();
  auto& page = this->page();
  screen->show();
  Logger{"PageTest"}.notice("only a notice");
  runFor(std::chrono::seconds(3));
  ASSERT_TRUE(page.entriesView()->isVisibleTo(&page));
  QTest::mouseClick(page.segment(LogLevel::error), Qt::LeftButton);
  ASSERT_TRUE(model<ConsoleModel>().visibleEntries().empty()) << "an error was logged during start-up";
  EXPECT_TRUE(page.emptyLine()->isVisibleTo(&page));
  EXPECT_EQ(page.emptyLine()->text(), "Пока пусто");
  EXPECT_FALSE(page.entriesView()->isVisibleTo(&page));
  EXPECT_FALSE(page.readFailedLine()->isVisibleTo(&page));
  QGuiApplication::clipboard()->setText("earlier");
  page.copyButton()->click();
  EXPECT_EQ(clipboard(), "");
  EXPECT_TRUE(page.segment(LogLevel::error)->isChecked());
  EXPECT_FALSE(page.segment(LogLevel::debug)->isChecked());
}

}  // namespace
}  // namespace tarnivox

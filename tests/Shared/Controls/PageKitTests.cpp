// The pieces every main-window page is made of: sections that switch between side by side and
// stacked, row groups and their dividers, the copy button.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Shared/Controls/CopyButton.hpp"
#include "Shared/Controls/PageScaffold.hpp"
#include "Shared/Controls/PageSection.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Style/TilePalette.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// Returns a section without a parent, so the caller must own it: the tests hold it in a
// unique_ptr, give it a parent or add it to a layout. The content is passed in so that a test can
// choose its minimum width or look for it afterwards.
PageSection* section(QWidget* content) {
  return new PageSection({"Яркость", QStringLiteral("Как светит экран"), QStringLiteral("Подробный текст о разделе."),
                          std::string("sun.max.fill"), TilePalette::tileOrange()},
                         content);
}

TEST(PageSection, PutsTheLabelBesideTheContentFrom600PointsAndAboveItBelow) {
  struct Case {
    int width;
    bool wide;
  };
  // 600 and 599 are the two sides of the switch; 800 and 400 lie well clear of it.
  for (const Case test : {Case{600, true}, Case{599, false}, Case{800, true}, Case{400, false}}) {
    SCOPED_TRACE(test.width);
    auto* field = new QLineEdit;
    std::unique_ptr<PageSection> page(section(field));
    page->resize(test.width, 200);
    testing::renderWidget(*page, 1);  // laid out
    EXPECT_EQ(page->isWide(), test.wide);
    const QRect label = page->label()->geometry();
    const QRect content = page->content()->parentWidget()->geometry();
    if (test.wide) {
      EXPECT_EQ(label.width(), PageSection::labelWidth);
      // QRect::right() is left + width - 1, so the + 1 gives the real edge. A 180-point label at x
      // = 0 with a 24-point gap puts the content at 179 + 1 + 24 = 204. bottom() below needs the
      // same + 1.
      EXPECT_EQ(content.left(), label.right() + 1 + PageSection::wideSpacing);
      EXPECT_EQ(content.top(), label.top());
    } else {
      EXPECT_EQ(content.top(), label.bottom() + 1 + PageSection::narrowSpacing);
      EXPECT_EQ(content.left(), label.left());
    }
  }
}

TEST(PageSection, GoesAboveTheContentWhereTheContentWouldNotKeepItsLeastWidthBesideIt) {
  struct Case {
    int contentWidth;
    int width;
    bool wide;
  };
  // Beside the 180-point label and the 24-point gap, 600 leaves 396 for the content.
  for (const Case test : {Case{396, 600, true}, Case{397, 600, false}, Case{500, 704, true}, Case{500, 703, false}}) {
    // A minimum of 396 just fits into 600 - 180 - 24 = 396, and 397 does not. Likewise 704 leaves
    // 500 and 703 only 499, so a section well past 600 still stacks when its content would be
    // squeezed.
    SCOPED_TRACE(std::to_string(test.contentWidth) + " in " + std::to_string(test.width));
    auto* content = new QWidget;
    content->setMinimumWidth(test.contentWidth);
    // Inside a page, which gives it its width (a window of its own would grow to its minimum).
    QWidget holder;
    auto* page = section(content);
    page->setParent(&holder);
    holder.resize(test.width, 200);
    page->setGeometry(0, 0, test.width, 200);
    testing::renderWidget(holder, 1);  // laid out
    EXPECT_EQ(page->isWide(), test.wide);
    // If the hint counted the label and the gap as well, a layout honouring it would never give
    // the section a width at which it has to stack.
    EXPECT_LE(page->minimumSizeHint().width(), test.contentWidth);  // it can always go narrow
    EXPECT_GE(page->content()->width(), test.contentWidth);
  }
}

TEST(PageSection, WritesItsArrangementOnlyWhenItChangesAndKeepsTheContent) {
  auto* field = new QLineEdit;
  std::unique_ptr<PageSection> page(section(field));
  page->resize(500, 200);
  testing::renderWidget(*page, 1);
  ASSERT_FALSE(page->isWide());
  field->setText("typed");
  // The spy starts after the first layout, so it counts only the sweep below: one change on the
  // way up at 600 and one on the way down at 599, however many widths are passed.
  QSignalSpy writes(page.get(), &PageSection::wideChanged);
  for (int width = 500; width <= 800; ++width) page->resize(width, 200);
  for (int width = 800; width >= 500; --width) page->resize(width, 200);
  EXPECT_EQ(writes.count(), 2);
  EXPECT_EQ(page->content(), field);  // the same field, with what was typed in it
  EXPECT_EQ(field->text(), "typed");
}

TEST(PageSection, TheAboutTextStaysNarrowerThan620AndTheRuleCanBeSuppressed) {
  std::unique_ptr<PageSection> page(section(new QLabel("…")));
  page->resize(1400, 200);
  testing::renderWidget(*page, 1);
  EXPECT_LE(page->aboutText()->width(), PageSection::aboutMaximumWidth);
  EXPECT_TRUE(page->showsRule());
  testing::renderViews(*page, "page-section-wide");
  page->resize(460, 200);
  testing::renderViews(*page, "page-section-narrow");

  QWidget tabs;
  // The property is set on an ancestor, not on the section. Adding the section to the layout makes
  // tabs its parent, which is how showsRule() comes to depend on it.
  tabs.setProperty(PageSection::ruleProperty, false);
  auto* inner = section(new QLabel("…"));
  auto* layout = new QVBoxLayout(&tabs);
  layout->addWidget(inner);
  EXPECT_FALSE(inner->showsRule());
}

QWidget* paddedRow(const QString& text) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->addWidget(new QLabel(text));
  applyRowPadding(*row);
  return row;
}

TEST(RowGroup, DrawsADividerBeforeEveryShownRowButTheFirst) {
  struct Case {
    const char* name;
    int rows;
    int hidden;
    int dividers;
  };
  // The dividers are the shown rows less one: five rows with one hidden leave four shown and three
  // dividers.
  const std::vector<Case> cases{{"one row", 1, 0, 0}, {"five rows", 5, 0, 4}, {"five rows, one absent", 5, 1, 3}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    RowGroup group;
    for (int i = 0; i < test.rows; ++i) {
      auto* row = paddedRow(QStringLiteral("Строка %1").arg(i + 1));
      group.addRow(row);
      // The hidden row is the first one, and it is hidden after it was added, so the second row
      // becomes the first shown and must go without a divider.
      if (i < test.hidden) row->hide();
    }
    EXPECT_EQ(group.dividerCount(), test.dividers);
  }
}

TEST(RowGroup, RendersSettingRowsAndPaddedRows) {
  RowGroup group;
  group.addRow(new SettingRow("Запускать при входе", QStringLiteral("Tarnivox откроется после входа в систему"),
                              std::string("gearshape.fill"), TilePalette::tileGray(), new PanelSwitch("Запускать при входе")));
  group.addRow(new SettingRow("Без символа", std::nullopt, std::nullopt, {}, nullptr));
  group.addRow(paddedRow("tvx brightness up"));
  group.resize(480, group.sizeHint().height());
  testing::renderViews(group, "row-group");
  for (auto* row : group.findChildren<SettingRow*>()) EXPECT_GE(row->height(), SettingRow::minimumHeight);
  // A row without a symbol starts its title at the padding.
  auto* plain = group.findChildren<SettingRow*>().at(1);
  EXPECT_EQ(plain->title()->x(), SettingRow::horizontalPadding);
}

TEST(CopyButton, CopiesTheTextOfTheMomentAndShowsTheCheckmarkForOneAndAHalfSeconds) {
  VirtualClock clock;
  QString value = "первый";
  QWidget host;
  // The text comes from a function that reads value by reference, so a change to value reaches the
  // next click without touching the button.
  auto* button = new CopyButton("Скопировать", "Скопировать ссылку", [&] { return value; }, clock, &host);
  host.show();
  auto* clipboard = QGuiApplication::clipboard();
  clipboard->setText("прежнее");

  EXPECT_EQ(button->symbol(), "doc.on.doc");
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clipboard->text(), "первый");
  EXPECT_EQ(button->symbol(), "checkmark");

  // A second click at 1.0 s copies again but does not extend the checkmark.
  clock.advance(1s);
  value = "";
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(clipboard->text(), "");  // cleared even for an empty text
  // At 1000 + 499 = 1499 ms after the first click the checkmark still shows, and one more
  // millisecond ends it. Had the second click restarted the time, it would last until 2500 ms.
  clock.advance(499ms);
  EXPECT_EQ(button->symbol(), "checkmark");
  clock.advance(1ms);
  EXPECT_EQ(button->symbol(), "doc.on.doc");

  // Hidden while the checkmark shows: shown again, it is at rest.
  value = "третий";
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_EQ(button->symbol(), "checkmark");
  // Hiding ends the checkmark without any move of the clock; the 2 s below then pass the moment at
  // which its reset was due.
  button->hide();
  button->show();
  EXPECT_EQ(button->symbol(), "doc.on.doc");
  clock.advance(2s);  // the cancelled reset does nothing
  EXPECT_FALSE(button->isCopied());
}

TEST(PageScaffold, RendersTheHeaderAndTheSections) {
  // Declared first, so that the clock outlives the page and the copy button inside it.
  VirtualClock clock;
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* group = new RowGroup;
  group->addRow(new SettingRow("Ссылка", QStringLiteral("tarnivox://open/desk"), std::nullopt, {},
                               new CopyButton("Скопировать", "Скопировать ссылку", [] { return QString("x"); }, clock)));
  layout->addWidget(section(group));
  PageScaffold page("Интеграции", "Управление из других программ", nullptr, content);
  page.resize(760, 360);
  testing::renderViews(page, "page-scaffold");
  EXPECT_EQ(page.title()->text(), "Интеграции");
}

}  // namespace
}  // namespace tarnivox

// Every page of the main window, each display's page with each of its tabs, and the «Пульт», laid
// out at the window's smallest and default sizes in both appearances: no visible view lies
// outside its parent, no text is cut, and a text is shortened (with "…") only by the views that
// may shorten theirs. Each page is rendered to renders/page-layout-….png for review.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAbstractScrollArea>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <functional>

#include "Entities/Settings/Experimental.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/CommandLine/CommandLineModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "../PagesDesk.hpp"
#include "Screens/ControlPanel/ControlPanelScreen.hpp"
#include "Screens/MainWindow/Console/ConsolePage.hpp"
#include "Screens/MainWindow/Desk/DeskInspector.hpp"
#include "Screens/MainWindow/Desk/DeskScreen.hpp"
#include "Screens/MainWindow/Display/DisplayPage.hpp"
#include "Screens/MainWindow/General/AppIconTiles.hpp"
#include "Screens/MainWindow/General/GeneralPageContent.hpp"
#include "Screens/MainWindow/MainWindowSidebar.hpp"
#include "Screens/MainWindow/PageTabButton.hpp"
#include "Shared/Controls/PageScaffold.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/ShrinkingLabel.hpp"
#include "Shared/Style/Panel.hpp"
#include "Support/ViewTesting.hpp"
#include "Widgets/CopyRow/CopyRow.hpp"
#include "Widgets/HUDStylePicker/HUDStylePicker.hpp"

namespace tarnivox {
namespace {

using testing::RenderAppearance;

// A view's place in the tree, from the root down: class and, where it has one, its text.
QString describe(const QWidget* widget, const QWidget* root) {
  QStringList parts;
  for (auto* w = widget; w && w != root; w = w->parentWidget()) {
    QString part = QString::fromLatin1(w->metaObject()->className());
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
    else if (auto* tab = qobject_cast<const PageTabButton*>(w)) text = tab->title();
    if (!text.isEmpty()) part += QStringLiteral(" «%1»").arg(text.left(40));
    else if (!w->objectName().isEmpty()) part += "#" + w->objectName();
    parts.prepend(part);
    if (!text.isEmpty() && parts.size() > 1) break;  // a text names the view well enough
  }
  return parts.join(" > ");
}

QString rectText(const QRect& r) {
  return QStringLiteral("(%1, %2) %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The content of a scroll area: the view inside its viewport, which scrolls vertically.
const QAbstractScrollArea* scrolledBy(const QWidget* widget) {
  auto* viewport = widget->parentWidget();
  auto* area = viewport ? qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
  return area && area->viewport() == viewport ? area : nullptr;
}

// The width of a label's text as drawn on one line (each line of a text with line breaks).
double textWidth(const QLabel& label) {
  if (label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()))) {
    QTextDocument document;
    document.setDefaultFont(label.font());
    document.setDocumentMargin(0);
    document.setHtml(label.text());
    return document.idealWidth();
  }
  const QFontMetricsF metrics(label.font());
  double widest = 0;
  for (const auto& line : label.text().split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

// The widest word of a label's text (a word wrapped inside itself is cut in two).
double widestWord(const QLabel& label) {
  const QFontMetricsF metrics(label.font());
  double widest = 0;
  QString text = label.text();
  if (Qt::mightBeRichText(text) && label.textFormat() != Qt::PlainText) {
    QTextDocument document;
    document.setHtml(text);
    text = document.toPlainText();
  }
  for (const auto& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
    widest = std::max(widest, metrics.horizontalAdvance(word));
  return widest;
}

// What is wrong with how the views under `root` lie and show their texts.
// What is cut or shortened of the view's text; empty when it shows whole.
QString textFault(QWidget& widget, bool roomy) {
  if (auto* label = qobject_cast<QLabel*>(&widget)) {
    if (label->text().isEmpty() || qobject_cast<ShrinkingLabel*>(label)) return {};  // shrinks, then shortens
    const QRect room = label->contentsRect();
    if (!label->wordWrap()) {
      if (textWidth(*label) > room.width() + 0.5)
        return QStringLiteral("text cut: needs %1, has %2").arg(textWidth(*label)).arg(room.width());
      if (QFontMetrics(label->font()).height() > room.height())
        return QStringLiteral("text cut in height: %1 high").arg(room.height());
    } else {
      if (label->heightForWidth(label->width()) > label->height())
        return QStringLiteral("wrapped text cut: needs %1 high, has %2")
                          .arg(label->heightForWidth(label->width()))
                          .arg(label->height());
      if (widestWord(*label) > room.width() + 0.5)
        return QStringLiteral("a word broken: %1 wide in %2").arg(widestWord(*label)).arg(room.width());
    }
  } else if (auto* chip = qobject_cast<PanelChip*>(&widget)) {
    if (!chip->text().isEmpty() && chip->width() < chip->sizeHint().width())
      return QStringLiteral("label shortened: %1 wide, needs %2").arg(chip->width()).arg(chip->sizeHint().width());
  } else if (auto* tab = qobject_cast<PageTabButton*>(&widget)) {
    if (tab->width() < tab->sizeHint().width())
      return QStringLiteral("title shortened: %1 wide, needs %2").arg(tab->width()).arg(tab->sizeHint().width());
  } else if (auto* iconTile = qobject_cast<AppIconTile*>(&widget)) {
    // Its name may shrink to three quarters of its size, no further.
    QFont font = Panel::nameFont();
    font.setPointSizeF(font.pointSizeF() * AppIconTile::shrinkLimit);
    if (const double needs = QFontMetricsF(font).horizontalAdvance(iconTile->text()); needs > iconTile->width())
      return QStringLiteral("name cut: needs %1 at its smallest, has %2").arg(needs).arg(iconTile->width());
  } else if (auto* styleTile = qobject_cast<HUDStyleTile*>(&widget)) {
    const double needs = std::max(QFontMetricsF(Panel::nameFont()).horizontalAdvance(styleTile->text()),
                                  QFontMetricsF(Panel::captionFont()).horizontalAdvance(styleTile->caption()));
    if (needs > styleTile->width())
      return QStringLiteral("name cut: needs %1, has %2").arg(needs).arg(styleTile->width());
  } else if (auto* row = qobject_cast<SidebarRowView*>(&widget)) {
    // A display's name and summary (its description) wrap, and may give way in a narrow sidebar;
    // the titles never.
    const bool display = row->row().section && row->row().section->displayID();
    if ((roomy || !display) && row->shortensText()) {
      const auto lines = row->displayLines(row->width());
      return QStringLiteral("text shortened: %1 wide, shows «%2»")
          .arg(row->width())
          .arg((lines.title + lines.summary).join(QStringLiteral(" / ")));
    }
  } else if (auto* button = qobject_cast<QAbstractButton*>(&widget);
             button && (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))) {
    // A plain button's size is its text's; a drawn one tells its least width.
    if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
      return QStringLiteral("text shortened: %1 wide, needs %2").arg(button->width()).arg(button->sizeHint().width());
  }
  return {};
}

// Where the lines a text was wrapped into break a word that would have fitted on a line alone.
QStringList brokenWords(const QString& text, const QStringList& lines, const QFont& font, double width) {
  QStringList broken;
  const QFontMetricsF metrics(font);
  const auto isBreak = [](QChar c) { return c.isSpace(); };
  qsizetype at = 0;
  for (int i = 0; i < lines.size(); ++i) {
    if (text.mid(at, lines[i].size()) != lines[i]) return {QStringLiteral("lines that are not the text's")};
    at += lines[i].size();
    if (at >= text.size()) break;
    if (text[at] == QLatin1Char('\n')) {  // the text's own line ends here
      ++at;
      continue;
    }
    // A path may break after a slash, as the line-breaking rules allow.
    if (isBreak(text[at - 1]) || isBreak(text[at]) || text[at - 1] == QLatin1Char('/')) continue;
    qsizetype start = at, end = at;
    while (start > 0 && !isBreak(text[start - 1])) --start;
    while (end < text.size() && !isBreak(text[end])) ++end;
    const QString word = text.mid(start, end - start);
    if (metrics.horizontalAdvance(word) <= width) broken << word;
  }
  return broken;
}

// `roomy`: the window at its default size, where a display's row in the sidebar shows its name and
// summary whole.
QStringList layoutFaults(const QWidget& root, bool roomy) {
  QStringList faults;
  const auto fault = [&](const QWidget* widget, const QString& what) { faults << describe(widget, &root) + ": " + what; };
  const auto children = root.findChildren<QWidget*>();
  for (auto* widget : children) {
    if (widget->isWindow() || !widget->isVisibleTo(&root)) continue;
    auto* parent = widget->parentWidget();
    const QRect frame = widget->geometry();
    // Inside its parent: a scroll area's content may run past the viewport's bottom (it scrolls)
    // but never past its sides.
    if (auto* area = scrolledBy(widget)) {
      if (frame.left() < 0 || frame.right() > area->viewport()->width() - 1)
        fault(widget, QStringLiteral("wider than its scroll area: %1 in a viewport %2 wide")
                          .arg(rectText(frame))
                          .arg(area->viewport()->width()));
    } else if (!parent->rect().contains(frame)) {
      fault(widget, QStringLiteral("outside its parent: %1 in %2").arg(rectText(frame), rectText(parent->rect())));
    }
    // Given less room than it needs at least (a view whose height follows its width needs that
    // height at its width).
    const QSize least = widget->minimumSizeHint();
    const int leastHeight = widget->hasHeightForWidth() ? widget->heightForWidth(widget->width()) : least.height();
    if (least.isValid() && widget->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored &&
        (widget->width() < least.width() || widget->height() < leastHeight))
      fault(widget, QStringLiteral("smaller than it can be: %1×%2, needs %3×%4")
                        .arg(widget->width())
                        .arg(widget->height())
                        .arg(least.width())
                        .arg(leastHeight));
    if (const auto cut = textFault(*widget, roomy); !cut.isEmpty()) fault(widget, cut);
  }
  return faults;
}

// A desk of the values a real X server gives: outputs named by their connectors, a monitor named
// by the 13 characters its EDID holds at most, rates that are not round, an 8K mode, and one
// display mirroring the main one at another size.
std::string realValuesDesk() {
  return R"desk({"displays": [
    {"id": 1, "vendor": 7789, "model": 1, "serial": 1, "main": true, "screenName": "DUMMY0", "physicalSize": [0, 0],
     "modes": [{"id": 10, "width": 2560, "height": 1440, "refreshRate": 59.961},
               {"id": 11, "width": 1920, "height": 1080, "refreshRate": 59.963},
               {"id": 12, "width": 7680, "height": 4320, "refreshRate": 29.97}],
     "ddc": {"vcp": {"10": [100, 100]}, "capabilities": "(vcp(10))"}},
    {"id": 2, "vendor": 16652, "model": 2328, "serial": 7, "origin": [2560, 0], "screenName": "Philips 328E1",
     "physicalSize": [697, 392],
     "modes": [{"id": 20, "width": 7680, "height": 4320, "refreshRate": 143.981},
               {"id": 21, "width": 3840, "height": 2160, "refreshRate": 143.981},
               {"id": 22, "width": 2560, "height": 1440, "refreshRate": 59.951}],
     "ddc": {"vcp": {"10": [100, 100], "12": [100, 100]}, "capabilities": "(vcp(10 12))"}},
    {"id": 3, "vendor": 7789, "model": 3, "serial": 3, "mirrorOf": 1, "screenName": "DP-3-1-8",
     "physicalSize": [0, 0],
     "modes": [{"id": 30, "width": 1920, "height": 1080, "refreshRate": 59.963},
               {"id": 31, "width": 1280, "height": 720, "refreshRate": 60.002}],
     "ddc": {"vcp": {"10": [100, 100]}, "capabilities": "(vcp(10))"}}]})desk";
}

// The pages a sweep of the window opens: by default all of them.
struct Sweep {
  std::optional<QStringList> pages;  // by name; every page when absent
  // The displays whose pages are opened; each display's when absent.
  std::optional<std::vector<DisplayID>> displays;
  std::optional<std::vector<DisplayPageTab>> tabs;  // the tabs of their pages; each when absent
  bool scrolled = true;  // each tab also scrolled to its end
};

class PageLayoutTest : public testing::PagesDesk {
 protected:
  explicit PageLayoutTest(const std::string& deskText = std::string(DeskFile::builtInText())) : PagesDesk(deskText) {}

  void SetUp() override {
    PagesDesk::SetUp();
    defaults.setValue(GeneralPageContent::welcomeSeenKey, PropertyValue(true));
    defaults.setValue(Experimental::defaultsKey, PropertyValue(true));  // brings the integrations page
    defaults.setValue(CommandLineModel::enabledKey, PropertyValue(false));
    // Two presets, the first applied at the start: its name in the sidebar's footer; the other one's
    // row offers «Применить».
    const auto path = dir.path("support/Tarnivox/presets.json");
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"presets": [{"id": "0B7C4E7E-2D1B-4D0A-9E57-6A1A3E0F0001", "name": "Вечер", "displays": {}},
                               {"id": "0B7C4E7E-2D1B-4D0A-9E57-6A1A3E0F0002", "name": "Работа с двумя мониторами",
                                "displays": {}}],
                   "rules": []})");
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  }
  void TearDown() override {
    panel.reset();
    PagesDesk::TearDown();
    QLocale::setDefault(QLocale::c());
  }

  void settleViews() {
    runFor(std::chrono::milliseconds(600));
    for (int pass = 0; pass < 8; ++pass) QCoreApplication::processEvents();
  }

  // Collects the faults of `root` under `name` as it was opened (before anything else lays it out
  // again), then lays it out in each appearance, collects its faults again and renders it.
  void check(QWidget& root, const QString& name, bool roomy = false) {
    for (const auto& fault : layoutFaults(root, roomy)) faults << name + "-as-opened: " + fault;
    for (auto appearance : {RenderAppearance::light, RenderAppearance::dark}) {
      const bool dark = appearance == RenderAppearance::dark;
      testing::renderWidget(root, 1, appearance);  // applies the palette
      settleViews();
      const QImage image = testing::renderWidget(root, 1, appearance);
      const QString shown = name + (dark ? "-dark" : "");
      for (const auto& fault : layoutFaults(root, roomy)) faults << shown + ": " + fault;
      if (screen && &root == screen.get()) {
        checkConsole(shown);
        checkStats(shown, roomy);
      }
      QDir().mkpath(testing::rendersFolder());
      EXPECT_TRUE(image.save(testing::rendersFolder() + "/page-layout-" + shown + ".png"));
      if (screen && &root == screen.get() && !name.contains("-end-")) renderWhole(root, shown);
    }
  }

  // The console's replies and records wrap between words.
  void checkConsole(const QString& name) {
    auto* console = qobject_cast<ConsolePage*>(screen->page());
    if (!console) return;
    for (int row = 0; row < console->runs()->rowCount(); ++row)
      for (const auto& word : brokenWords(ConsoleContent::reply(console->runs()->run(row)).text, console->replyLines(row),
                                          monospacedFont(ConsolePage::runPoints), console->replyWidth()))
        faults << name + ": a reply breaks the word «" + word + "»";
    for (int row = 0; row < console->entries()->rowCount(); ++row)
      for (const auto& word : brokenWords(QString::fromStdString(console->entries()->entry(row).message),
                                          console->entryLines(row), monospacedFont(ConsolePage::entryPoints),
                                          console->messageWidth()))
        faults << name + ": a record breaks the word «" + word + "»";
  }

  // A display page's statistics show their values and titles whole in a roomy window; a narrower
  // one may cut them short once the values are at their smallest size.
  void checkStats(const QString& name, bool roomy) {
    auto* page = qobject_cast<DisplayPage*>(screen->page());
    if (!page) return;
    const auto stats = page->shownStats();
    const auto drawn = page->shownStatValues();
    for (std::size_t i = 0; i < std::min(stats.size(), drawn.size()); ++i) {
      if (drawn[i].value != stats[i].value && (roomy || drawn[i].scale > 0.7))
        faults << name + ": the statistic «" + stats[i].title + "» shows «" + drawn[i].value + "» of «" +
                      stats[i].value + "»";
      if (drawn[i].title != stats[i].title && (roomy || drawn[i].scale > 0.7))
        faults << name + ": the statistic's title «" + stats[i].title + "» shows as «" + drawn[i].title + "»";
    }
  }

  // The whole length of a page that scrolls, for review.
  void renderWhole(const QWidget& root, const QString& name) {
    auto* page = screen->page();
    auto* scroll = page ? page->findChild<QScrollArea*>() : nullptr;
    if (!scroll || !scroll->widget() || scroll->widget()->height() <= scroll->viewport()->height()) return;
    QImage whole(scroll->widget()->size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(root.palette().color(QPalette::Window));
    scroll->widget()->render(&whole, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(whole.save(testing::rendersFolder() + "/page-layout-" + name + "-whole.png"));
  }

  // Builds the application with its main window open (the window made off screen).
  void startShown() {
    start();
    app->presets().applyInBackground(*Uuid::parse("0B7C4E7E-2D1B-4D0A-9E57-6A1A3E0F0001"));
    ASSERT_TRUE(settle([&] { return app->presets().activePresetID().has_value(); }));
    screen->setAttribute(Qt::WA_DontShowOnScreen);
    screen->show();
    settleViews();
  }

  struct Size {
    QSize size;
    QString name;
    bool roomy;
  };
  // The sidebar at its least width beside the detail column's, and the window's default size.
  std::vector<Size> sizes() const {
    const QSize smallest(screen->sidebar()->minimumSizeHint().width() + MainWindowScreen::detailMinimumWidth,
                         MainWindowScreen::minimumHeight);
    EXPECT_LE(smallest.width(), MainWindowScreen::defaultSize.width());
    return {{smallest, "smallest", false}, {MainWindowScreen::defaultSize, "default", true}};
  }

  // Opens every page, each display's page with each of its tabs (at its top and, scrolled, at
  // its end), at each size, and checks each; renders are named "<prefix><page>-<size>".
  void checkEveryPage(const std::vector<Size>& sizes, const QString& prefix, const Sweep& sweep = {}) {
    struct Page {
      QString name;
      MainSection section;
      std::function<void()> prepare = nullptr;
    };
    std::vector<Page> pages{{"desk", MainSection::desk},
                            {"general", MainSection::general},
                            {"panel-editor", MainSection::panel},
                            {"presets", MainSection::presets},
                            {"rules", MainSection::rules},
                            {"integrations", MainSection::links},
                            {"hotkeys", MainSection::hotkeys},
                            {"virtual-screens", MainSection::virtualScreens},
                            {"studio", MainSection::studio},
                            {"console", MainSection::console, [&] {
                               // A reply of many lines, and the log below.
                               auto* console = qobject_cast<ConsolePage*>(screen->page());
                               ASSERT_NE(console, nullptr);
                               if (console->runs()->rowCount() > 0) return;
                               Logger("Layout").notice(
                                   "Restore: the arrangement of Office 24 and DELL U2720Q came back as it was left "
                                   "before the restart, and nothing else changed on either display");
                               QTest::keyClicks(console->field(), "help");
                               QTest::keyClick(console->field(), Qt::Key_Return);
                               settle([&] { return console->runs()->rowCount() > 0; });
                             }}};
    std::erase_if(pages, [&](const Page& page) { return sweep.pages && !sweep.pages->contains(page.name); });
    std::vector<DisplayID> displays;
    for (const auto& display : app->displayList().displays())
      if (!sweep.displays || std::ranges::find(*sweep.displays, display.id()) != sweep.displays->end())
        displays.push_back(display.id());
    const auto smallest = sizes.front().size;

    for (const auto& size : sizes) {
      screen->resize(size.size);
      for (const auto& page : pages) {
        app->router().setSection(page.section);
        settleViews();
        if (page.prepare) page.prepare();
        settleViews();
        check(*screen, prefix + page.name + "-" + size.name, size.roomy);
        EXPECT_LE(screen->minimumSizeHint().width(), smallest.width()) << page.name.toStdString();
      }
      for (auto id : displays) {
        app->router().setSection(MainSection::display(id));
        runFor(std::chrono::seconds(2));
        auto* shown = qobject_cast<DisplayPage*>(screen->page());
        if (!shown) continue;  // a backing display has no page
        const QString name = prefix + QStringLiteral("display-%1-").arg(id);
        check(*screen, name + size.name, size.roomy);
        for (auto tab : shown->tabs()) {
          if (sweep.tabs && std::ranges::find(*sweep.tabs, tab) == sweep.tabs->end()) continue;
          shown->show(tab);
          settleViews();
          check(*screen, name + DisplayPageContent::title(tab) + "-" + size.name, size.roomy);
          if (!sweep.scrolled) continue;
          // Scrolled to the end: the tab bar pinned over the top with the display's identity.
          auto* scroll = shown->scaffold()->verticalScrollBar();
          scroll->setValue(scroll->maximum());
          settleViews();
          check(*screen, name + DisplayPageContent::title(tab) + "-end-" + size.name, size.roomy);
        }
        EXPECT_LE(screen->minimumSizeHint().width(), smallest.width()) << name.toStdString();
      }
    }
  }

  // The «Пульт», at its own width and the height it opens at.
  void checkControlPanel(const QString& name) {
    panel.reset(app->controlPanelContent());
    testing::onScreen(panel.get(), QSize(ControlPanelScreen::width, 700));
    settleViews();
    panel->resize(ControlPanelScreen::width, panel->sizeHint().height());
    check(*panel, name);
  }

  void expectNoFaults() const {
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join("\n").toStdString();
  }

  QStringList faults;
  std::unique_ptr<QWidget> panel;
};

TEST_F(PageLayoutTest, EveryPageLiesInsideTheWindowFromItsSmallestSizeUp) {
  testing::ScopedAnimationClock animations(clock);
  start();
  // A page made while the window is closed lays out when the window opens.
  app->router().setSection(MainSection::links);
  settleViews();
  app->presets().applyInBackground(*Uuid::parse("0B7C4E7E-2D1B-4D0A-9E57-6A1A3E0F0001"));
  ASSERT_TRUE(settle([&] { return app->presets().activePresetID().has_value(); }));
  screen->setAttribute(Qt::WA_DontShowOnScreen);
  screen->show();
  settleViews();
  check(*screen, "integrations-made-before-shown", true);
  checkEveryPage(sizes(), "");
  checkControlPanel("pult");
  expectNoFaults();
}

// The desk page is made inside its window: its inspector is built once, with the window's models,
// and opening the window builds it no second time.
TEST_F(PageLayoutTest, TheDesksInspectorIsBuiltOnceInsideItsWindow) {
  start();
  auto* desk = open<DeskScreen>(MainSection::desk);
  ASSERT_TRUE(desk);
  const QPointer<DeskInspector> built = desk->inspector();
  ASSERT_TRUE(built);
  screen->setAttribute(Qt::WA_DontShowOnScreen);
  screen->show();
  settleViews();
  EXPECT_TRUE(built);
  EXPECT_EQ(desk->inspector(), built.data());
}

class PageLayoutOnRealValuesTest : public PageLayoutTest {
 protected:
  PageLayoutOnRealValuesTest() : PageLayoutTest(realValuesDesk()) {}
};

TEST_F(PageLayoutOnRealValuesTest, EveryPageShowsLongNamesAndOddRatesWhole) {
  testing::ScopedAnimationClock animations(clock);
  startShown();
  // The mirror set's banner and a display's inspector on the desk.
  app->arrangement().setSelection(2);
  checkEveryPage(sizes(), "real-");
  checkControlPanel("real-pult");
  expectNoFaults();
}

// Each switch that adds content to pages or takes it away, flipped while the window is open (a
// page made before the switch, or made hidden and shown after it, lays out its new content). After
// each switch the pages it changes are opened: experimental features add the integrations page,
// rows of the general and hotkeys pages, and rows of an external display's resolution and layout
// tabs; the tvx command adds rows to the integrations page.
TEST_F(PageLayoutTest, EveryPageLiesInsideTheWindowAfterEachSwitchThatChangesItsContent) {
  testing::ScopedAnimationClock animations(clock);
  defaults.setValue(Experimental::defaultsKey, PropertyValue(false));
  startShown();
  // The integrations page chosen while it is hidden, and each page seen once before the switches.
  app->router().setSection(MainSection::links);
  settleViews();
  const std::vector<Size> roomy{{MainWindowScreen::defaultSize, "default", true}};
  screen->resize(MainWindowScreen::defaultSize);
  const DisplayID external = 2;  // «DELL U2720Q», with DDC/CI
  ASSERT_TRUE(std::ranges::any_of(app->displayList().displays(), [](const Display& d) { return d.id() == external; }));
  const Sweep experimentalPages{QStringList{"general", "integrations", "hotkeys"}, std::vector{external},
                                std::vector{DisplayPageTab::resolution, DisplayPageTab::layout}, false};
  const Sweep commandLinePages{QStringList{"integrations"}, std::vector<DisplayID>{}, std::nullopt, false};
  checkEveryPage(roomy, "switches-before-", experimentalPages);
  // Each flipped where the user flips it: experimental features on the general page, the tvx
  // command on the integrations page.
  const auto experimental = [&](bool on) {
    return [this, on] {
      app->router().setSection(MainSection::general);
      settleViews();
      defaults.setValue(Experimental::defaultsKey, PropertyValue(on));
    };
  };
  const auto commandLine = [&](bool on) {
    return [this, on] {
      app->router().setSection(MainSection::links);
      settleViews();
      model<CommandLineModel>().setEnabled(on);
    };
  };
  struct Switch {
    QString name;
    std::function<void()> flip;
    const Sweep& pages;
  };
  const std::vector<Switch> switches{{"experimental-on", experimental(true), experimentalPages},
                                     {"tvx-on", commandLine(true), commandLinePages},
                                     {"tvx-off", commandLine(false), commandLinePages},
                                     {"experimental-off", experimental(false), experimentalPages},
                                     {"experimental-on-again", experimental(true), experimentalPages}};
  for (const auto& [name, flip, pages] : switches) {
    flip();
    settleViews();
    checkEveryPage(roomy, "switches-" + name + "-", pages);
  }
  expectNoFaults();
}
}  // namespace
}  // namespace tarnivox

// What the user reads names the system they have: no page, tab, menu, tooltip, accessible text,
// command answer or message names another platform or one of its programs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>

#include "CompositionDesk.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "App/StatusItemMenu.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Entities/XDR/XDRBoostBlock.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Features/OverrideDefaultResolution/DefaultResolutionSection.hpp"
#include "Features/Studio/StudioMainTileMap.hpp"
#include "Features/SwitchMode/NotchHidingPicker.hpp"
#include "Features/SwitchReferenceMode/ReferenceModeModel.hpp"
#include "Features/SystemColor/SystemColorFailureNote.hpp"
#include "Features/VideoFilters/VideoFilterSection.hpp"
#include "Platform/Display/LibraryDisplayOverrides.hpp"
#include "Screens/MainWindow/Display/DisplayPage.hpp"
#include "Screens/MainWindow/General/GeneralPageContent.hpp"
#include "Screens/MainWindow/MainWindowScreen.hpp"
#include "Screens/MainWindow/Tour/WelcomeTourContent.hpp"

namespace tarnivox {
namespace {

// Another platform's name, its machines, its programs and the places of its settings.
const QRegularExpression& foreignWords() {
  // The two raw literals join into one alternation, so the first has to end in "|". Only macOS,
  // Mac, Dock stand between word boundaries, which lets "Macintosh" and "Dockable" pass; the other
  // words match inside longer ones, so "меню-бар" also finds "меню-баре". The Unicode option makes
  // \w take Cyrillic letters: without it "Системн\w* настро" could not get across the "ых" of
  // "Системных настройках". Matching is case-sensitive.
  static const QRegularExpression words(
      QStringLiteral(R"(\bmacOS\b|\bMac\b|\bDock\b|Finder|Spotlight|Siri|меню-бар|строк[аеиу] меню|)"
                     R"(Системн\w* настро|Объекты входа|Универсальный доступ|open -a|Cmd\+Tab)"),
      QRegularExpression::UseUnicodePropertiesOption);
  return words;
}

// Each text with the place it was read from, for the failure message.
using Texts = std::vector<std::pair<QString, QString>>;

// Empty texts are dropped here, so callers need not check for them and the size of `texts` counts
// only what a user could read.
void add(Texts& texts, const QString& where, const QString& text) {
  if (!text.isEmpty()) texts.emplace_back(where, text);
}

// Walks submenus depth first, and the place grows with each level, so a failure shows the path to
// the entry. Qt gives an action without a tooltip of its own its text as tooltip, so many entries
// are added twice.
void addActions(Texts& texts, const QString& where, const QList<QAction*>& actions) {
  for (auto* action : actions) {
    add(texts, where + QStringLiteral(" action"), action->text());
    add(texts, where + QStringLiteral(" action tooltip"), action->toolTip());
    if (auto* menu = action->menu()) addActions(texts, where + QStringLiteral(" › ") + action->text(), menu->actions());
  }
}

// Every text `root` and its shown descendants offer: what they draw through Qt's own widgets,
// their tooltips and what assistive technologies read from them.
void collect(Texts& texts, const QString& where, QWidget& root) {
  // findChildren goes through the whole tree below `root` but leaves `root` out, so it is put in
  // front.
  auto widgets = root.findChildren<QWidget*>();
  widgets.prepend(&root);
  for (auto* widget : widgets) {
    // isVisibleTo asks whether the widget would show if `root` did, so a page that is not on
    // screen can still be read, while a hidden tab or sheet is skipped with its children. `root`
    // itself is exempt because a top-level widget that was never shown, such as the control
    // panel's content, counts as hidden.
    if (widget != &root && !widget->isVisibleTo(&root)) continue;
    const QString place = where + QStringLiteral(" / ") + QString::fromLatin1(widget->metaObject()->className());
    if (auto* label = qobject_cast<QLabel*>(widget)) add(texts, place, label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) add(texts, place, button->text());
    if (auto* field = qobject_cast<QLineEdit*>(widget)) add(texts, place, field->placeholderText());
    // Goes through all the entries, since the closed box draws just the current one.
    if (auto* combo = qobject_cast<QComboBox*>(widget))
      for (int index = 0; index < combo->count(); ++index) add(texts, place, combo->itemText(index));
    add(texts, place + QStringLiteral(" tooltip"), widget->toolTip());
    // Widgets that paint their own text have no text() to ask, so what they say can be caught
    // through the accessible name and description. The query gives null for a widget without an
    // accessible interface.
    if (auto* accessible = QAccessible::queryAccessibleInterface(widget)) {
      add(texts, place + QStringLiteral(" name"), accessible->text(QAccessible::Name));
      add(texts, place + QStringLiteral(" description"), accessible->text(QAccessible::Description));
    }
    addActions(texts, place, widget->actions());
  }
}

// EXPECT, not ASSERT, so one run lists every offending text with its place.
void expectNoForeignWords(const Texts& texts) {
  for (const auto& [where, text] : texts)
    EXPECT_FALSE(foreignWords().match(text).hasMatch()) << where.toStdString() << ": " << text.toStdString();
}

// The size is passed on because a string_view need not end in a null character.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Tests the pattern itself: one that matched nothing would let the other tests here pass. The
// second list holds near misses, such as "Machine", where a word boundary keeps "Mac" from
// matching. A word added to the pattern needs an example in the first list.
TEST(PlatformWords, TheCheckFindsEachWordOfAnotherPlatform) {
  for (const char* text : {"Окно macOS", "Mac не засыпает", "Значок в Dock", "из Finder или Spotlight", "спросите Siri",
                           "в меню-баре", "Значок в строке меню", "в Системных настройках", "open -a Music"})
    EXPECT_TRUE(foreignWords().match(QString::fromUtf8(text)).hasMatch()) << text;
  for (const char* text : {"Компьютер не засыпает", "Значок на панели задач", "Machine", "Dockable", "Macintosh"})
    EXPECT_FALSE(foreignWords().match(QString::fromUtf8(text)).hasMatch()) << text;
}

// Failures, prompts and blocked states do not come up on a walk through the pages, so their texts
// are taken straight from the functions and constants that supply them.
TEST(PlatformWords, MessagesShownInStatesOfTheirOwn) {
  Texts texts;
  add(texts, "tvx", q(AppCommandExecutor::Failure::unavailable().text()));
  add(texts, "system colour", SystemColorFailureNote::text());
  add(texts, "reference mode", q(ReferenceModeModel::refusedText));
  add(texts, "administrator prompt", q(LibraryDisplayOverrides::promptText));
  add(texts, "default resolution", DefaultResolutionSection::confirmTitle);
  add(texts, "default resolution", DefaultResolutionSection::confirmMessage);
  add(texts, "video filter", QString::fromUtf8(VideoFilterSection::permissionText));
  // These cases are listed by hand, as are the edges and notch choices below: a new enumerator is
  // read only once it is added here. The tour's steps come from allSteps and follow by themselves.
  for (const auto block : {XDRBoostBlock::sleep, XDRBoostBlock::locked, XDRBoostBlock::lowPower,
                           XDRBoostBlock::thermal, XDRBoostBlock::disconnected})
    add(texts, "extra brightness", q(userMessage(block)));
  for (const auto edge : {DockEdge::bottom, DockEdge::left, DockEdge::right})
    add(texts, "studio", StudioMainTileMap::blockedReason(edge));
  for (const auto choice : {NotchChoice::off, NotchChoice::menuBar, NotchChoice::resolution})
    add(texts, "notch", NotchHidingPicker::help(choice, "1512 × 945"));
  add(texts, "menu-bar icon", GeneralPageContent::hiddenIconCaption(std::nullopt));
  add(texts, "menu-bar icon", GeneralPageContent::menuBarHelp(std::nullopt));
  for (const auto step : WelcomeTourContent::allSteps) {
    add(texts, "tour", WelcomeTourContent::heading(step).title);
    add(texts, "tour", WelcomeTourContent::heading(step).paragraph);
  }
  expectNoForeignWords(texts);
}

class PlatformWordsOnEveryPage : public testing::CompositionDesk {
 protected:
  PlatformWordsOnEveryPage() : CompositionDesk(std::string(DeskFile::builtInText())) {}
  void TearDown() override { finishExchanges(); }
};

// Reads the tour, then each section and each display's tabs, then the control panel and the status
// item's menu into one list, and checks it once at the end, so a foreign word on an early page
// does not keep the later ones from being read.
TEST_F(PlatformWordsOnEveryPage, NoPageTabMenuOrPanelNamesAnotherPlatform) {
  // Set before build(), so the application is composed with the experimental setting already on.
  defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  // The test owns the window, and as a local it is destroyed before TearDown runs and before the
  // fixture lets go of the application.
  std::unique_ptr<MainWindowScreen> screen(static_cast<MainWindowScreen*>(app->mainWindow()));
  // With this attribute show() still lays out and polishes the widgets, but no window appears on
  // the desktop.
  screen->setAttribute(Qt::WA_DontShowOnScreen);
  screen->resize(MainWindowScreen::defaultSize);
  screen->show();
  Texts texts;
  auto* tour = screen->tourSheet();
  ASSERT_NE(tour, nullptr);
  collect(texts, QStringLiteral("tour"), *tour);
  tour->hide();  // read once, not with every page under it

  std::vector<std::pair<QString, MainSection>> sections{
      {"desk", MainSection::desk},       {"presets", MainSection::presets},
      {"rules", MainSection::rules},     {"links", MainSection::links},
      {"hotkeys", MainSection::hotkeys}, {"virtual screens", MainSection::virtualScreens},
      {"studio", MainSection::studio},   {"general", MainSection::general},
      {"console", MainSection::console}, {"panel", MainSection::panel}};
  // The displays' pages depend on the desk, so they are taken from the model and not listed.
  for (const auto& display : app->displayList().displays())
    sections.emplace_back(QString::fromStdString(display.name()), MainSection::display(display.id()));
  for (const auto& [name, section] : sections) {
    app->router().setSection(section);
    runFor(std::chrono::milliseconds(100));
    // Fetched anew after each switch and never kept from one section to the next.
    auto* page = screen->page();
    ASSERT_NE(page, nullptr) << name.toStdString();
    if (auto* display = qobject_cast<DisplayPage*>(page)) {
      // collect skips hidden widgets, so each tab has to be brought up before it can be read. The
      // whole screen is read and not just the page, which takes in what the window shows around
      // it.
      for (const auto tab : display->tabs()) {
        display->show(tab);
        runFor(std::chrono::milliseconds(100));
        collect(texts, name + QStringLiteral(" tab ") + QString::number(int(tab)), *screen);
      }
    } else {
      collect(texts, name, *screen);
    }
  }
  const std::unique_ptr<QWidget> panel(app->controlPanelContent());
  collect(texts, QStringLiteral("pult"), *panel);
  const auto menu = app->statusItemMenu().menu();
  addActions(texts, QStringLiteral("status item menu"), menu->actions());
  // Guards against a walk that reads almost nothing and so finds nothing wrong. The size counts
  // repeats, since the window's surroundings are read again with each page; it is a floor, not a
  // number of distinct texts.
  EXPECT_GT(texts.size(), 500u) << "every page was read";
  expectNoForeignWords(texts);
}

}  // namespace
}  // namespace tarnivox

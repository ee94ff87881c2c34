// The display page over the composed models on the built-in desk: header, statistics and facts,
// the capability tiles, the tabs with their keys and the pinned bar, the picture tab, renaming.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <nlohmann/json.hpp>

#include "CompositionDesk.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/Brightness/BrightnessFollowControls.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/BrightnessSyncControls.hpp"
#include "Features/Brightness/DeepDimModel.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Features/PictureInPicture/PictureInPictureButton.hpp"
#include "Features/PictureInPicture/PictureInPictureModel.hpp"
#include "Features/VideoFilters/VideoFilterModel.hpp"
#include "Features/VideoFilters/VideoFilterSection.hpp"
#include "Features/Sidecar/SidecarModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Features/VirtualScreens/VirtualScreensModel.hpp"
#include "Screens/MainWindow/Display/MonitorHero.hpp"
#include "Widgets/DisplayCard/DisplayCard.hpp"
#include "Screens/MainWindow/General/GeneralPageContent.hpp"
#include "Screens/MainWindow/Display/DisplayPage.hpp"
#include "Screens/MainWindow/Display/DisplayRenameDialog.hpp"
#include "Screens/MainWindow/Display/DisplayTabBar.hpp"
#include "Screens/MainWindow/MainWindowScreen.hpp"
#include "Screens/MainWindow/PageTabButton.hpp"
#include "Screens/MainWindow/UnavailablePage.hpp"
#include "Features/ToggleHiDPI/SmoothScaleSlider.hpp"
#include "Shared/Controls/FeatureTile.hpp"
#include "Shared/Controls/LinkButton.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelDisclosureGroup.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include <QClipboard>
#include "Shared/Controls/PageScaffold.hpp"
#include "Shared/Controls/PageSection.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/SliderBase.hpp"
#include "Shared/Common/NumberText.hpp"
#include "System/Power/ProcessPower.hpp"
#include "Shared/Animation/AnimationDriver.hpp"
#include "Support/Doubles/FakePictureServices.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

namespace Content = DisplayPageContent;
using Content::Stat;
using Tab = DisplayPageTab;
using Content::TileKind;

// The built-in panel's display ID; the two monitors' IDs come from the shared test helpers below.
constexpr DisplayID panel = 1;
using testing::dell;
using testing::office;
using testing::percent;

// Runs the real main window over the composed application. A test first sets up its facilities,
// then calls start(), then page() to go to a display. The static helpers turn what a page offers
// into plain title lists, so that one comparison checks content and order together. Widgets belong
// to the window, so pointers from page() are good only while that window and page live.
class DisplayPageTest : public testing::CompositionDesk {
 protected:
  explicit DisplayPageTest(const std::string& text = std::string(DeskFile::builtInText())) : CompositionDesk(text) {}
  // The expected texts are Russian, percent signs and number formats included, so the default
  // locale is set to match. It is global to the process, which is why TearDown puts the C locale
  // back for the tests that follow.
  void SetUp() override {
    CompositionDesk::SetUp();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  }
  // The window goes first because its pages read the application's models. The wait then lets a
  // running DDC refresh end, and ten more seconds on the test clock let delayed work run out. app
  // may already be null here: a test whose service doubles are local resets it itself.
  void TearDown() override {
    screen_.reset();
    if (app) settle([&] { return !app->ddcRefresh() || app->ddcRefresh()->isSet(); });
    runFor(std::chrono::seconds(10));
    QLocale::setDefault(QLocale::c());
  }

  // Composes the application and opens its window. It is not part of SetUp so that a test can
  // still change the facilities, the services or the defaults, which must be in place before
  // build() reads them.
  void start() {
    // The first-run tour would lie over the window and take its keys.
    defaults.setValue(GeneralPageContent::welcomeSeenKey, PropertyValue(true));
    build();
    ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
    // screen_ takes ownership of the window that mainWindow() hands out as a plain pointer. The
    // cast is unchecked and relies on the main window being a MainWindowScreen.
    screen_.reset(static_cast<MainWindowScreen*>(app->mainWindow()));
    // With this attribute Qt treats the window as shown, so layout, visibility and mouse events
    // work, but nothing appears on the desktop. It has to be set before show().
    screen_->setAttribute(Qt::WA_DontShowOnScreen);
    screen_->resize(MainWindowScreen::defaultSize);
    screen_->show();
  }

  // Shows the display's page and lets its loads finish.
  DisplayPage* page(DisplayID display) {
    // Goes through the router, as a click in the sidebar would. The result is null if the window
    // ends up on a page of another type, and it should be fetched again after a visit to another
    // display.
    app->router().setSection(MainSection::display(display));
    runFor(std::chrono::seconds(2));
    return qobject_cast<DisplayPage*>(screen_->page());
  }

  // Dereferences at once, so the model must be one that the main window's environment holds.
  template <class Model>
  Model& model() {
    return *screen_->environment().find<Model>();
  }

  // Sends one command line to the executor and waits for its answer. keep() writes the answer into
  // the local optional once the task ends, and settle() drives the event loop until then. If no
  // answer comes, the status is -1, so a check for 0 fails instead of reading an empty optional.
  ControlProtocol::Reply run(std::vector<std::string> words) {
    std::optional<ControlProtocol::Reply> reply;
    auto task = keep(app->commands().handle(std::move(words)), &reply);
    EXPECT_TRUE(settle([&] { return reply.has_value(); }));
    return reply.value_or(ControlProtocol::Reply{-1, "no reply"});
  }

  static QStringList factTitles(const DisplayPage& page) {
    QStringList titles;
    for (const auto& fact : page.shownFacts()) titles << fact.title;
    return titles;
  }
  static QStringList tabTitles(const DisplayPage& page) {
    QStringList titles;
    for (auto* button : page.tabBar()->buttons()) titles << button->title();
    return titles;
  }
  static QStringList tileTitles(const DisplayPage& page) {
    QStringList titles;
    for (const auto& tile : Content::tiles(page.sources())) titles << tile.title;
    return titles;
  }
  // Looks up one tile as the content functions compute it from the page's sources, without going
  // through the widgets. The tiles live in a static vector that the next call overwrites, so use
  // the pointer at once and never hold two of them. Null means that the display does not offer the
  // tile.
  static const Content::Tile* tile(const DisplayPage& page, TileKind kind) {
    static std::vector<Content::Tile> tiles;
    tiles = Content::tiles(page.sources());
    for (const auto& tile : tiles)
      if (tile.kind == kind) return &tile;
    return nullptr;
  }

  std::unique_ptr<MainWindowScreen> screen_;

 private:
  // A static coroutine that takes the task by value: the task moves into the coroutine's own frame
  // and lives there until it is done. The optional that the pointer leads to must still exist when
  // the answer is written.
  static QCoro::Task<> keep(QCoro::Task<ControlProtocol::Reply> task, std::optional<ControlProtocol::Reply>* reply) {
    *reply = co_await std::move(task);
  }
};

TEST_F(DisplayPageTest, TheHeaderShowsTheKindTheStatisticsAndTheFactsOfEachDisplay) {
  start();
  // One display with what its header should show. An empty stats list means that the statistics
  // are not compared, as for the panel below.
  struct Case {
    DisplayID display;
    QString kind;
    std::vector<Stat> stats;
    QStringList facts;
  };
  // The DELL looks like 1920×1080 on a panel of 3840×2160, two pixels for each point both ways,
  // hence its HiDPI fact. The panel is also the main display, which adds a second fact.
  const std::vector<Case> cases{
      {dell,
       "Внешний монитор",
       {{"Выглядит как", "1920×1080"}, {"Частота", "60 Гц"}, {"Яркость", percent(60)},
        {"Пикселей на панели", "3840×2160"}},
       {"HiDPI"}},
      {panel, "Встроенный экран", {}, {"HiDPI", "Основной"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.display);
    auto* shown = page(test.display);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->scaffold()->subtitle()->text(), test.kind);
    if (!test.stats.empty()) {
      EXPECT_EQ(shown->shownStats(), test.stats);
    }
    EXPECT_EQ(factTitles(*shown), test.facts);
  }
  // The tabs of a monitor, each on its Ctrl key.
  auto* shown = page(dell);
  EXPECT_EQ(tabTitles(*shown), (QStringList{"Картинка", "Разрешение", "Фильтры", "Расположение", "Сведения"}));
  // Keys count from 1 while the index counts from 0: the first tab has number 1 and Ctrl+1 in its
  // tooltip, the fifth Ctrl+5.
  for (std::size_t i = 0; i < shown->tabBar()->buttons().size(); ++i) {
    auto* button = shown->tabBar()->buttons()[i];
    EXPECT_EQ(button->number(), int(i) + 1);
    EXPECT_EQ(button->toolTip(), button->title() + QStringLiteral("  Ctrl+") + QString::number(i + 1));
  }
  // Qt delivers shortcuts to the active window, and a window kept off the screen does not become
  // active by itself, so it is made active before the keys are sent.
  screen_->activateWindow();
  QApplication::setActiveWindow(screen_.get());
  // The fourth tab is the layout one. Going there and back to the first shows that the keys really
  // switch, since the page starts on the picture tab.
  QTest::keyClick(screen_.get(), Qt::Key_4, Qt::ControlModifier);
  EXPECT_EQ(shown->currentTab(), Tab::layout);
  QTest::keyClick(screen_.get(), Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(shown->currentTab(), Tab::picture);
  testing::renderViews(*screen_, "display-page-dell");
}

TEST_F(DisplayPageTest, ANarrowHeaderShrinksTheStatisticsBeforeCuttingAnyShort) {
  start();
  // "1920×1080", "60 Гц", "100 %", "1920×1080": wider than the row at the window's usual size.
  auto* shown = page(office);
  ASSERT_NE(shown, nullptr);
  const auto stats = shown->shownStats();
  ASSERT_EQ(stats.size(), 4u);
  // Every width from roomy to narrow: a value is either whole, at a size from 70 % up, or cut
  // short at 70 % only.
  int shrunk = 0;
  // Steps of 6 give 64 widths, from 1200 down to 822. Events are processed after each resize so
  // that the row is laid out anew before its values are read.
  for (int windowWidth = 1200; windowWidth >= 820; windowWidth -= 6) {
    SCOPED_TRACE(windowWidth);
    screen_->resize(windowWidth, MainWindowScreen::defaultSize.height());
    QCoreApplication::processEvents();
    const auto values = shown->shownStatValues();
    ASSERT_EQ(values.size(), stats.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      EXPECT_GE(values[i].scale, 0.7);
      EXPECT_LE(values[i].scale, 1);
      // A shown text that differs from the full one has been cut short, and that is allowed at the
      // smallest scale alone: shrinking comes first, cutting last.
      if (values[i].value != stats[i].value) {
        EXPECT_DOUBLE_EQ(values[i].scale, 0.7) << values[i].value.toStdString();
      }
    }
    // At the widest step the first value must still have its full size; otherwise the later
    // shrinking would prove nothing about the width.
    if (windowWidth == 1200) {
      EXPECT_DOUBLE_EQ(values.front().scale, 1);
    }
    shrunk += values.front().scale < 1;
  }
  EXPECT_GT(shrunk, 0);
  screen_->resize(MainWindowScreen::defaultSize);
}

TEST_F(DisplayPageTest, WithHiDPIOnTheLookComesFromTheBackingAndTheBrightnessFromTheMonitor) {
  start();
  // Turns HiDPI on through the command line's own path. The reply does not stand for the finished
  // switch here: the test still waits until the monitor has a backing display.
  ASSERT_EQ(run({"scale", "Office 24", "1440"}).status, 0);
  ASSERT_TRUE(settle([&] { return app->hiDPI().backingDisplay(office).has_value(); }));
  auto* shown = page(office);
  ASSERT_NE(shown, nullptr);
  const auto backing = *app->hiDPI().backingDisplay(office);
  ASSERT_TRUE(backing.currentMode().has_value());
  const auto& look = *backing.currentMode();
  const auto level = app->brightness().level(office);
  ASSERT_TRUE(level.has_value());
  // The first statistic is built from the backing's mode, whatever size the command led to, while
  // the last stays at the monitor's own 1920×1080. The brightness is asked of the monitor's ID,
  // with a level such as 0.6 shown as 60 percent.
  std::vector<Stat> expected{{"Выглядит как", QString::number(look.width) + "×" + QString::number(look.height)},
                             {"Частота", "60 Гц"},
                             {"Яркость", percent(int(std::lround(level->value() * 100)))},
                             {"Пикселей на панели", "1920×1080"}};
  EXPECT_EQ(shown->shownStats(), expected);
  // The backing's mode is sharp; the monitor's own is not.
  EXPECT_TRUE(factTitles(*shown).contains("HiDPI"));
  EXPECT_FALSE(app->displayList().displays().empty());
  // The monitor mirrors its own backing: no mirror fact.
  for (const auto& fact : factTitles(*shown)) EXPECT_FALSE(fact.startsWith("Повторяет"));
  EXPECT_EQ(Content::modeLine(shown->sources()),
            QString::number(look.width) + "×" + QString::number(look.height) + " · 60 Гц");
}

TEST_F(DisplayPageTest, MirrorsNameTheirMasterAndTheMasterItsMirrorsAsWritten) {
  start();
  auto& arrangement = model<ArrangementModel>();
  // The second name is made of format placeholders. If the fact were built by replacing
  // placeholders in turn, %1 and %2 inside the name would be taken for them, so the text must come
  // out exactly as typed.
  app->displayList().rename(office, "A");
  app->displayList().rename(panel, "%1 %2 %s");
  arrangement.reload();
  arrangement.mirror(office, dell);
  // Mirroring takes effect later, and the placement can be missing while the arrangement reloads,
  // so the pointer is tested on each try before it is read.
  ASSERT_TRUE(settle([&] {
    const auto* placement = arrangement.placement(office);
    return placement && placement->mirrorOf == dell;
  }));
  runFor(std::chrono::seconds(1));
  EXPECT_TRUE(factTitles(*page(office)).contains("Повторяет «DELL U2720Q»"));
  EXPECT_TRUE(factTitles(*page(dell)).contains("Его повторяет: A"));
  arrangement.mirror(panel, dell);
  ASSERT_TRUE(settle([&] {
    const auto* placement = arrangement.placement(panel);
    return placement && placement->mirrorOf == dell;
  }));
  runFor(std::chrono::seconds(1));
  // The panel was mirrored second and is still named first, so the list does not follow the order
  // in which the mirrors were made.
  EXPECT_TRUE(factTitles(*page(dell)).contains("Его повторяет: %1 %2 %s и A"));
}

TEST_F(DisplayPageTest, RenamingStoresTheTrimmedNameAndABlankOneGoesBackToTheSystemName) {
  start();
  auto* shown = page(dell);
  ASSERT_NE(shown, nullptr);
  // The display carries its system name: nothing to go back to.
  shown->rename();
  ASSERT_NE(shown->renameDialog(), nullptr);
  EXPECT_EQ(shown->renameDialog()->buttonTitles(), (QStringList{"Сохранить", "Отмена"}));
  EXPECT_EQ(shown->renameDialog()->field()->placeholderText(), "DELL U2720Q");
  testing::renderViews(*shown->renameDialog(), "display-rename");
  // The spaces around the name must be gone in all three places checked below: the placement, the
  // stored custom names and the page's title.
  shown->renameDialog()->field()->setText("  Рабочий  ");
  shown->renameDialog()->saveButton()->click();
  ASSERT_TRUE(settle([&] { return model<ArrangementModel>().placement(dell)->name == "Рабочий"; }));
  runFor(std::chrono::seconds(1));
  // Custom names are filed under the display's key and not under its ID.
  EXPECT_EQ(app->displayList().customNames().at("4268-16816-1112687436"), "Рабочий");
  // The page is taken from the window again after the rename instead of trusting the old pointer.
  shown = qobject_cast<DisplayPage*>(screen_->page());
  EXPECT_EQ(shown->scaffold()->title()->text(), "Рабочий");

  shown->rename();
  // Now that a custom name is stored, the dialog has a third button between the two from before,
  // which goes back to the system name.
  EXPECT_EQ(shown->renameDialog()->buttonTitles(), (QStringList{"Сохранить", "Вернуть системное имя", "Отмена"}));
  shown->renameDialog()->field()->setText("   ");
  shown->renameDialog()->saveButton()->click();
  // Saving only spaces removes the stored entry instead of keeping an empty name, so the system
  // name shows through again.
  ASSERT_TRUE(settle([&] { return model<ArrangementModel>().placement(dell)->name == "DELL U2720Q"; }));
  EXPECT_FALSE(app->displayList().customNames().contains("4268-16816-1112687436"));
}

TEST_F(DisplayPageTest, TheTilesFollowTheFeaturesOfEachDisplay) {
  start();
  auto* shown = page(panel);
  // The panel has the tile for dimming below the minimum right away and no HiDPI tile; the monitor
  // below is the other way round until it is dimmed.
  EXPECT_EQ(tileTitles(*shown), (QStringList{"Экстра-яркость", "Темнее минимума", "Защита", "Погасить экран"}));
  EXPECT_EQ(tile(*shown, TileKind::extraBrightness)->caption, "Ярче обычного максимума");
  testing::renderViews(*shown->tileView(TileKind::extraBrightness)->parentWidget(), "display-page-tiles-panel");

  // The 1080p monitor is dimmed in software: below the minimum only while dimmed.
  shown = page(office);
  EXPECT_EQ(tileTitles(*shown), (QStringList{"Экстра-яркость", "HiDPI", "Защита", "Погасить экран"}));
  // Deep dim at 0.3 makes the tile appear between HiDPI and protection, and the same number is its
  // caption, as 30 percent.
  model<DeepDimModel>().set(0.3f, office);
  runFor(std::chrono::milliseconds(100));
  EXPECT_EQ(tileTitles(*shown),
            (QStringList{"Экстра-яркость", "HiDPI", "Темнее минимума", "Защита", "Погасить экран"}));
  EXPECT_EQ(tile(*shown, TileKind::deepDim)->caption, percent(30));
  EXPECT_TRUE(tile(*shown, TileKind::deepDim)->isOn);
  // Its link leads to the picture tab.
  shown->show(Tab::layout);
  QTest::mouseClick(shown->tileView(TileKind::deepDim), Qt::LeftButton);
  EXPECT_EQ(shown->currentTab(), Tab::picture);
  QTest::mouseClick(shown->tileView(TileKind::protection), Qt::LeftButton);
  EXPECT_EQ(shown->currentTab(), Tab::layout);
}

// A world whose screen capture cannot leave the filter windows out offers no filters: the filters
// tab says so in the world's words, not the reason the studio is missing.
TEST_F(DisplayPageTest, TheFiltersTabOfAWorldWhoseCaptureShowsEveryWindowSaysWhyThereAreNone) {
  const QString studio = QStringLiteral("«Студия» пока не работает в сеансе GNOME");
  const QString filters =
      QStringLiteral("GNOME не умеет убирать окна из захвата экрана, а фильтр поверх экрана показывал бы сам себя");
  // The hook runs inside start(), when the facilities are made, so it has to be set before.
  // Capturing the two texts by reference is fine because both outlive that call.
  adjustFacilities = [&](PlatformFacilities& made) {
    made.videoFilters = nullptr;
    made.screenCaptureUnavailable = studio.toStdString();
    made.videoFiltersUnavailable = filters.toStdString();
  };
  start();
  auto* shown = page(dell);
  ASSERT_NE(shown, nullptr);
  shown->show(Tab::filters);
  runFor(std::chrono::milliseconds(500));
  QStringList texts;
  // Looks at labels that would be visible with the page. Labels on hidden tabs also exist as
  // children and would spoil the check that the studio's reason is absent.
  for (auto* label : shown->findChildren<QLabel*>())
    if (label->isVisibleTo(shown)) texts << label->text();
  EXPECT_TRUE(texts.contains(filters)) << texts.join(" | ").toStdString();
  EXPECT_FALSE(texts.contains(studio));
  testing::renderViews(*screen_, "display-page-filters-unavailable");
}

// The page with the filter and picture-in-picture windows composed.
class DisplayPagePictureTest : public DisplayPageTest {
 protected:
  // The doubles are handed over before start(), so the composition offers both features and their
  // tiles appear.
  void SetUp() override {
    DisplayPageTest::SetUp();
    videoFilters = &filterWindows;
    pictureInPicture = &pictures;
  }
  // The models let go of the windows services before the doubles go.
  void TearDown() override {
    DisplayPageTest::TearDown();
    app.reset();
  }
  // These members are destroyed before the base fixture's, where app lives. Without the reset in
  // TearDown the application would outlive the services that it still points to.
  testing::FakeVideoFilterService filterWindows;
  testing::FakePictureInPictureService pictures;
};

// Where the world offers picture-in-picture but not the filter windows (its capture cannot leave
// their own windows out), the filters tab gives the filters' own reason, and the studio its own.
TEST_F(DisplayPageTest, TheFiltersTabGivesItsOwnReasonWhereOnlyTheFiltersAreMissing) {
  // A local of the test body, gone before TearDown runs. That is why the window and then the
  // application are reset at the end of this test and not left to the fixture.
  testing::FakePictureInPictureService pictures;
  pictureInPicture = &pictures;
  adjustFacilities = [](PlatformFacilities& facilities) {
    facilities.screenCaptureUnavailable = "Нужен виртуальный экран";
    facilities.videoFiltersUnavailable =
        "Захват экрана в этом сеансе снимает и окна Tarnivox, а фильтрам нужен экран без них";
  };
  start();
  auto* shown = page(office);
  ASSERT_NE(shown, nullptr);
  shown->show(Tab::filters);
  runFor(std::chrono::seconds(1));
  EXPECT_EQ(shown->currentTab(), Tab::filters);
  QStringList reasons;
  // Collects the reason from each page titled after the filters. Comparing with a list of one text
  // checks the wording and also that there is a single such page.
  for (auto* unavailable : shown->findChildren<UnavailablePage*>())
    if (unavailable->title() == "Фильтры") {
      reasons << unavailable->descriptionLabel()->text();
      testing::renderViews(*unavailable, "display-page-filters-unavailable");
    }
  EXPECT_EQ(reasons,
            QStringList{"Захват экрана в этом сеансе снимает и окна Tarnivox, а фильтрам нужен экран без них"});
  // The studio gives the other of the two reasons, so the texts are not mixed up in either
  // direction.
  app->router().setSection(MainSection::studio);
  runFor(std::chrono::seconds(1));
  const auto* studio = qobject_cast<UnavailablePage*>(screen_->page());
  ASSERT_NE(studio, nullptr);
  EXPECT_EQ(studio->descriptionLabel()->text(), "Нужен виртуальный экран");
  // The models let go of the picture-in-picture service before it goes.
  screen_.reset();
  app.reset();
}

TEST_F(DisplayPagePictureTest, TheWindowAndFilterTilesFollowTheirModelsAndTheFilterTileLeadsToItsTab) {
  start();
  auto* shown = page(office);
  ASSERT_NE(shown, nullptr);
  // Compared with the same monitor without the two services, the window and filter tiles join
  // between HiDPI and protection.
  EXPECT_EQ(tileTitles(*shown), (QStringList{"Экстра-яркость", "HiDPI", "Показать в окне", "Фильтры", "Защита",
                                             "Погасить экран"}));
  EXPECT_EQ(tile(*shown, TileKind::pictureInPicture)->caption, "Весь экран или одно окно");
  EXPECT_EQ(tile(*shown, TileKind::filters)->caption, "Резкость, цвет и 3D LUT");
  EXPECT_FALSE(tile(*shown, TileKind::pictureInPicture)->isOn);
  EXPECT_FALSE(tile(*shown, TileKind::filters)->isOn);
  EXPECT_FALSE(shown->tabBar()->button(Tab::filters)->isMarked());

  // The window tile carries the window control; showing the picture turns the tile on.
  ASSERT_NE(shown->pictureInPictureButton(), nullptr);
  EXPECT_TRUE(shown->tileView(TileKind::pictureInPicture)->isAncestorOf(shown->pictureInPictureButton()));
  // Clicks the real control inside the tile. The model reports the picture as shown some time
  // later, and after that both the computed tile and its widget must be on.
  shown->pictureInPictureButton()->mainButton()->click();
  ASSERT_TRUE(settle([&] { return model<PictureInPictureModel>().isShown(office); }));
  EXPECT_TRUE(tile(*shown, TileKind::pictureInPicture)->isOn);
  EXPECT_TRUE(shown->tileView(TileKind::pictureInPicture)->isOn());

  // The filters tile leads to the filters tab and its section, which draws no rule under the bar.
  QTest::mouseClick(shown->tileView(TileKind::filters), Qt::LeftButton);
  EXPECT_EQ(shown->currentTab(), Tab::filters);
  auto* section = shown->sectionView("Фильтры");
  ASSERT_NE(section, nullptr);
  EXPECT_FALSE(section->showsRule());
  EXPECT_EQ(section->aboutText()->text(),
            "Действуют в «Студии», в «Показать в окне» и на самом экране, если включить это ниже");
  EXPECT_FALSE(section->findChildren<VideoFilterSection*>().isEmpty());

  // A filter that changes the picture: the tile is on and the tab carries its dot.
  VideoFilter filter;
  // Contrast 1.2 differs from a new filter's, so this filter changes the picture, and that is what
  // marks the tile and the tab.
  filter.contrast = 1.2;
  model<VideoFilterModel>().set(filter, office);
  runFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(tile(*shown, TileKind::filters)->isOn);
  EXPECT_TRUE(shown->tileView(TileKind::filters)->isOn());
  auto* tabButton = shown->tabBar()->button(Tab::filters);
  EXPECT_TRUE(tabButton->isMarked());
  // The dot on the tab can only be seen, so its state must also reach screen readers, as the value
  // of the button's accessible interface.
  auto* accessible = QAccessible::queryAccessibleInterface(tabButton);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Value), "вкл.");
  // Other displays keep their own state.
  EXPECT_FALSE(tile(*page(dell), TileKind::filters)->isOn);
  // The check above moved the window to the DELL's page, so the monitor's page has to be opened
  // and fetched again.
  shown = page(office);
  testing::renderViews(*shown->tileView(TileKind::filters)->parentWidget(), "display-page-tiles-office");
  shown->show(Tab::filters);
  runFor(std::chrono::seconds(1));
  testing::renderViews(*shown, "display-page-office-filters");
}

TEST_F(DisplayPageTest, TheHiDPISwitchIsDisabledWhileItsSwitchRunsAndOnlyIt) {
  start();
  auto* shown = page(office);
  auto* toggle = shown->hiDPISwitch();
  ASSERT_NE(toggle, nullptr);
  // The three checks after the click run without any waiting: the page must mark the switch as
  // running and lock it within the click itself, so that a second click cannot start another. The
  // protection tile stays usable meanwhile.
  toggle->click();
  EXPECT_TRUE(shown->isSwitchingHiDPI());
  EXPECT_FALSE(toggle->isEnabled());
  EXPECT_TRUE(shown->tileView(TileKind::protection)->isEnabled());
  ASSERT_TRUE(settle([&] { return !shown->isSwitchingHiDPI(); }));
  // The switch is asked of the page again instead of through the earlier pointer.
  EXPECT_TRUE(shown->hiDPISwitch()->isEnabled());
  EXPECT_TRUE(app->hiDPI().isOn(office));
  EXPECT_TRUE(shown->hiDPISwitch()->isChecked());
}

TEST_F(DisplayPageTest, TheTabBarPinsOnceScrolledPastAndAChosenTabStartsUnderIt) {
  start();
  screen_->resize(MainWindowScreen::defaultSize);
  auto* shown = page(dell);
  ASSERT_NE(shown, nullptr);
  // Counts the page's pin changes, to show that plain scrolling on one side of the threshold emits
  // nothing.
  QSignalSpy flips(shown, &DisplayPage::tabBarPinnedChanged);
  auto* bar = shown->scaffold()->verticalScrollBar();
  EXPECT_FALSE(shown->isTabBarPinned());
  // Scrolling by 10 and 20 pixels leaves the tab bar in view, so nothing pins and no signal is
  // sent.
  bar->setValue(10);
  bar->setValue(20);
  EXPECT_FALSE(shown->isTabBarPinned());
  EXPECT_EQ(flips.count(), 0);
  bar->setValue(bar->maximum());
  ASSERT_TRUE(shown->isTabBarPinned());
  // One pixel back from the end is still past the bar, so the count stays at 1.
  bar->setValue(bar->maximum() - 1);
  EXPECT_EQ(flips.count(), 1);  // written once per flip
  EXPECT_TRUE(shown->pinnedBar()->isVisible());
  EXPECT_EQ(shown->pinnedBar()->nameLabel()->text(), "DELL U2720Q");
  EXPECT_EQ(shown->pinnedBar()->modeLabel()->text(), "1920×1080 · 60 Гц");
  AnimationDriver::shared().finishAll();  // the identity in its place for the render
  testing::renderViews(*shown, "display-page-dell-pinned");
  // A tab chosen while pinned starts right under the bar.
  shown->pinnedBar()->button(Tab::resolution)->press();
  EXPECT_EQ(shown->currentTab(), Tab::resolution);
  EXPECT_EQ(shown->tabBar()->mapTo(shown->scaffold()->viewport(), QPoint(0, 0)).y(), 0);
  // The pinned copy leaves the keys to the bar in the page.
  for (auto* button : shown->pinnedBar()->buttons()) EXPECT_FALSE(button->isShortcutEnabled());
  for (auto* button : shown->tabBar()->buttons()) EXPECT_TRUE(button->isShortcutEnabled());
  bar->setValue(0);
  EXPECT_FALSE(shown->isTabBarPinned());
  // One flip for pinning and one for coming back. Choosing a tab while pinned added none.
  EXPECT_EQ(flips.count(), 2);
}

TEST_F(DisplayPageTest, ThePinnedIdentityComesInFromTheLeadingEdgeAndGoesOutBeforeTheCopyLeaves) {
  start();
  // Ties the animations to the fixture's clock, so they move only when the test advances it and
  // can be caught halfway.
  testing::ScopedAnimationClock animations{clock};
  auto* shown = page(dell);
  ASSERT_NE(shown, nullptr);
  auto* bar = shown->scaffold()->verticalScrollBar();
  auto* pinned = shown->pinnedBar();
  bar->setValue(bar->maximum());
  ASSERT_TRUE(shown->isTabBarPinned());
  EXPECT_TRUE(pinned->isVisible());
  // On its way in: left of its place and faded.
  clock.advance(std::chrono::milliseconds(40));
  EXPECT_GT(pinned->identityReveal(), 0);
  EXPECT_LT(pinned->identityReveal(), 1);
  EXPECT_LT(pinned->identity()->x(), 0);
  // The bar's top padding grows with it.
  const int midway = pinned->height();
  clock.advance(std::chrono::seconds(1));
  EXPECT_DOUBLE_EQ(pinned->identityReveal(), 1);
  EXPECT_EQ(pinned->identity()->x(), 0);
  EXPECT_LT(midway, pinned->height());
  EXPECT_EQ(pinned->layout()->contentsMargins().top(), DisplayTabBar::pinnedTop);
  // Unpinned: the state flips at once, the copy stays until its identity is out.
  bar->setValue(0);
  EXPECT_FALSE(shown->isTabBarPinned());
  clock.advance(std::chrono::milliseconds(40));
  EXPECT_TRUE(pinned->isVisible());
  EXPECT_LT(pinned->identityReveal(), 1);
  clock.advance(std::chrono::seconds(1));
  EXPECT_FALSE(pinned->isVisible());
  // Without motion it comes and goes at once.
  AnimationDriver::shared().setReducedMotion(true);
  bar->setValue(bar->maximum());
  EXPECT_DOUBLE_EQ(pinned->identityReveal(), 1);
  EXPECT_TRUE(pinned->isVisible());
  bar->setValue(0);
  EXPECT_FALSE(pinned->isVisible());
  AnimationDriver::shared().setReducedMotion(false);
}

TEST_F(DisplayPageTest, ThePictureTabDrivesTheMonitorsContrast) {
  start();
  auto* shown = page(dell);
  // The contrast row appears once the monitor has answered, so it is waited for and not expected
  // right after the page opens.
  ASSERT_TRUE(settle([&] { return shown->contrastRow() != nullptr; }));
  auto* slider = qobject_cast<SliderBase*>(shown->contrastRow());
  ASSERT_NE(slider, nullptr);
  // The slider runs from 0 to 1, so a contrast of 75 out of 100 is 0.75. Rounding takes away what
  // floating point adds.
  EXPECT_DOUBLE_EQ(std::round(slider->value() * 100), 75);
  auto* section = shown->sectionViews().front();
  EXPECT_FALSE(section->showsRule());
  EXPECT_EQ(section->aboutText()->text(), "Монитор управляется по DDC — меняется подсветка, а не картинка");
  // Dragged to its end: 100 of 100 reaches the monitor.
  const int y = slider->height() / 2;
  // Presses in the middle and drags to 40 pixels beyond the right edge. The position must be
  // clamped, giving exactly 1 and not more.
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, y));
  QTest::mouseMove(slider, QPoint(slider->width() + 40, y));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() + 40, y));
  EXPECT_DOUBLE_EQ(slider->value(), 1);
  // The slider moves at once but the command reaches the monitor later, so the simulated monitor
  // is polled. Its contrast is VCP code 0x12, where a slider value of 1 has to arrive as 100.
  ASSERT_TRUE(settle([&] {
    return desk.read([](const Desk& d) { return d.display(dell)->ddc->vcp.at(0x12).current; }) == 100;
  }));
}

// The platform's reason why a monitor cannot be controlled reaches its page's brightness section
// (and no other display's).
TEST_F(DisplayPageTest, TheBrightnessSectionOfAMonitorThatCannotBeControlledSaysWhy) {
  const std::string reason =
      "Монитором нельзя управлять: нет доступа к /dev/i2c-7. Вступите в группу i2c (sudo usermod -aG i2c $USER) "
      "и войдите в систему заново";
  // The reason is captured by value in both lambdas, since the inner one stays with the facilities
  // and is called after this statement has ended. It answers for one monitor and gives nothing for
  // the others.
  adjustFacilities = [reason](PlatformFacilities& facilities) {
    facilities.uncontrollableReason = [reason](DisplayID display) -> std::optional<std::string> {
      if (display == office) return reason;
      return std::nullopt;
    };
  };
  start();
  auto* shown = page(office);
  ASSERT_NE(shown, nullptr);
  ASSERT_FALSE(shown->sectionViews().empty());
  auto* section = shown->sectionViews().front();
  // Compares the beginning only, because the caption of a display dimmed in software goes on after
  // the reason.
  EXPECT_TRUE(section->aboutText()->text().startsWith(QString::fromStdString(reason)))
      << section->aboutText()->text().toStdString();
  testing::renderViews(*section, "display-page-office-uncontrollable-brightness");
  shown = page(dell);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->sectionViews().front()->aboutText()->text(),
            "Монитор управляется по DDC — меняется подсветка, а не картинка");
}

TEST_F(DisplayPageTest, ExtraBrightnessExplainsABlockAndShowsItsFactorWhenOn) {
  start();
  auto* shown = page(panel);
  auto& xdr = model<XDRBoostModel>();
  // Low power mode is what blocks extra brightness here. The click must then leave the model off
  // and the tile must give the reason in place of its usual caption.
  ProcessPower(desk).setLowPowerMode(true);
  runFor(std::chrono::seconds(1));
  shown->extraBrightnessSwitch()->click();
  runFor(std::chrono::seconds(1));
  EXPECT_FALSE(xdr.isEnabled(panel));
  EXPECT_EQ(tile(*shown, TileKind::extraBrightness)->caption, "Экстра-яркость недоступна в режиме энергосбережения");
  // With the block gone the same switch works, and the caption becomes the boost factor as a
  // percentage.
  ProcessPower(desk).setLowPowerMode(false);
  runFor(std::chrono::seconds(1));
  shown->extraBrightnessSwitch()->click();
  ASSERT_TRUE(settle([&] { return xdr.isEnabled(panel); }));
  EXPECT_EQ(tile(*shown, TileKind::extraBrightness)->caption, percentText(xdr.factor(panel)));
  // One toggle per change: a second click turns it off again.
  shown->extraBrightnessSwitch()->click();
  ASSERT_TRUE(settle([&] { return !xdr.isEnabled(panel); }));
}

TEST_F(DisplayPageTest, TheExperimentalSectionsShowOnlyWhileTheSwitchIsOn) {
  start();
  auto* shown = page(dell);
  shown->show(Tab::resolution);
  runFor(std::chrono::seconds(1));
  // The switch has not been set yet, so the sections are missing from both tabs visited before it
  // is turned on.
  EXPECT_EQ(shown->sectionView("Разрешение по умолчанию"), nullptr);
  shown->show(Tab::layout);
  EXPECT_EQ(shown->sectionView("Подключение"), nullptr);
  // Written straight to the defaults while the page is open on the layout tab: the page has to
  // notice the change itself and add the section without being opened again.
  defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  runFor(std::chrono::seconds(1));
  EXPECT_NE(shown->sectionView("Подключение"), nullptr);
  shown->show(Tab::resolution);
  EXPECT_NE(shown->sectionView("Разрешение по умолчанию"), nullptr);
  EXPECT_NE(shown->sectionView("Переопределение EDID"), nullptr);
  // The built-in panel never shows the monitor's hardware overrides.
  shown = page(panel);
  shown->show(Tab::resolution);
  EXPECT_EQ(shown->sectionView("Разрешение по умолчанию"), nullptr);
  EXPECT_EQ(shown->sectionView("Переопределение EDID"), nullptr);
}

// Finds the first widget of a type by its accessible name or its text property, and returns null
// if there is none. A widget without such a property gives an empty text, so it is passed over for
// any name that is not empty.
template <class Widget>
Widget* child(QWidget& parent, const QString& name) {
  for (auto* widget : parent.findChildren<Widget*>())
    if (widget->accessibleName() == name || widget->property("text").toString() == name) return widget;
  return nullptr;
}

TEST_F(DisplayPageTest, TheInformationTabListsTheIdentifiersBehindAClosedDisclosure) {
  start();
  auto* shown = page(dell);
  shown->show(Tab::info);
  runFor(std::chrono::seconds(1));
  ASSERT_NE(shown->technicalGroup(), nullptr);
  EXPECT_FALSE(static_cast<PanelDisclosureGroup*>(shown->technicalGroup())->isExpanded());
  EXPECT_NE(shown->sectionView("Для команд и поддержки"), nullptr);
  // The clipboard is filled with another text first, so that finding the key in it afterwards
  // proves that the button put it there.
  auto* copy = child<SymbolButton>(*shown, "Скопировать");
  ASSERT_NE(copy, nullptr);
  QApplication::clipboard()->setText("before");
  copy->click();
  EXPECT_EQ(QApplication::clipboard()->text(), "4268-16816-1112687436");
  // The group starts closed, as checked above, and is opened here so that the render shows the
  // identifiers.
  static_cast<PanelDisclosureGroup*>(shown->technicalGroup())->setExpanded(true);
  runFor(std::chrono::milliseconds(500));
  testing::renderViews(*shown, "display-page-dell-info");
}

TEST_F(DisplayPageTest, TheLayoutTabOffersMainMirroringAndTheDesk) {
  start();
  auto* shown = page(dell);
  shown->show(Tab::layout);
  runFor(std::chrono::milliseconds(500));
  auto* makeMain = child<PanelChip>(*shown, "Сделать основным");
  ASSERT_NE(makeMain, nullptr);
  EXPECT_TRUE(makeMain->isEnabled());
  EXPECT_NE(child<PanelChip>(*shown, "Повторять экран…"), nullptr);
  testing::renderViews(*shown, "display-page-dell-layout");

  auto& arrangement = model<ArrangementModel>();
  // The second half looks at one mirror from both sides: the DELL's page, still open, gains a row
  // naming the monitor that repeats it, and the monitor's page names the DELL.
  arrangement.mirror(office, dell);
  ASSERT_TRUE(settle([&] { return arrangement.placement(office) && arrangement.placement(office)->mirrorOf == dell; }));
  runFor(std::chrono::seconds(1));
  bool mirrored = false;
  for (auto* row : shown->findChildren<SettingRow*>()) mirrored |= row->title()->text() == "Его повторяет: Office 24";
  EXPECT_TRUE(mirrored);
  shown = page(office);
  shown->show(Tab::layout);
  runFor(std::chrono::milliseconds(500));
  bool repeats = false;
  for (auto* row : shown->findChildren<SettingRow*>()) repeats |= row->title()->text() == "Повторяет «DELL U2720Q»";
  EXPECT_TRUE(repeats);
  makeMain = child<PanelChip>(*shown, "Сделать основным");
  ASSERT_NE(makeMain, nullptr);
  // A display that repeats another cannot be made the main one, so the chip stays in place but is
  // disabled.
  EXPECT_FALSE(makeMain->isEnabled());
  auto* desk = child<LinkButton>(*shown, "Открыть «Стол»");
  ASSERT_NE(desk, nullptr);
  // The link changes the router's section, and so leaves the display's page for the desk.
  desk->click();
  EXPECT_EQ(app->router().section(), MainSection::desk);
}

TEST_F(DisplayPageTest, TheResolutionTabOffersSmoothScaleWhereHiDPIIsOffered) {
  start();
  auto* shown = page(office);
  shown->show(Tab::resolution);
  runFor(std::chrono::milliseconds(500));
  EXPECT_NE(shown->sectionView("Разрешение"), nullptr);
  // The monitor is offered HiDPI and therefore gets the smooth scale slider; the panel gets the
  // same section without it.
  EXPECT_FALSE(shown->findChildren<SmoothScaleSlider*>().isEmpty());
  shown = page(panel);
  shown->show(Tab::resolution);
  runFor(std::chrono::milliseconds(500));
  EXPECT_NE(shown->sectionView("Разрешение"), nullptr);
  EXPECT_TRUE(shown->findChildren<SmoothScaleSlider*>().isEmpty());  // the panel has sharp modes of its own
  testing::renderViews(*shown, "display-page-panel-resolution");
}

// The built-in desk with two more displays: a virtual screen of this application and the desk's
// iPad connected through Sidecar.
class SpareDisplaysTest : public DisplayPageTest {
 protected:
  // Adds the two displays to a started window and fills in their IDs. It waits at three points,
  // because a new display becomes known to its own model, to the display list and to the
  // arrangement at different times, and the pages under test read from several of these.
  void startWithSpareDisplays() {
    start();
    auto& screens = *app->mainWindowEnvironment().find<VirtualScreensModel>();
    screens.add(1920, 1080, false);
    ASSERT_TRUE(settle([&] { return !screens.displays().empty(); }));
    virtualDisplay = screens.displays().begin()->second;
    app->sidecar().refresh();
    ASSERT_EQ(app->sidecar().devices().size(), 1u);
    // The connection task is held in a local while settle() drives it. The iPad is then recognised
    // in the display list by its Sidecar mark, and an ID of 0 means that it has not come yet.
    auto connecting = keepRunning(app->sidecar().toggle(app->sidecar().devices().front()));
    ASSERT_TRUE(settle([&] {
      for (const auto& display : app->displayList().displays())
        if (display.isSidecar()) iPad = display.id();
      return iPad != 0;
    }));
    auto& arrangement = model<ArrangementModel>();
    ASSERT_TRUE(settle([&] {
      const auto* placement = arrangement.placement(virtualDisplay);
      return placement && placement->isVirtual && arrangement.placement(iPad);
    }));
    runFor(std::chrono::seconds(2));
  }

  // The control panel's card of a display, in a panel shown off screen.
  DisplayCard* card(DisplayID display) {
    // The panel is made on the first call and reused after that. Cards are looked up anew each
    // time, so ask again after a change to the display instead of keeping the pointer. Null means
    // that the display has no card.
    if (!panel_) {
      panel_.reset(app->controlPanelContent());
      panel_->setAttribute(Qt::WA_DontShowOnScreen);
      panel_->show();
      runFor(std::chrono::seconds(1));
    }
    for (auto* card : panel_->findChildren<DisplayCard*>())
      if (card->display().id() == display) return card;
    return nullptr;
  }

  // The panel shows the application's models just as the window does, so it has to go before the
  // base fixture winds the application down.
  void TearDown() override {
    panel_.reset();
    DisplayPageTest::TearDown();
  }

  // Takes the task by value and awaits it, so the work lives in this coroutine's frame and not in
  // the caller's expression.
  static QCoro::Task<> keepRunning(QCoro::Task<void> task) { co_await std::move(task); }

  DisplayID virtualDisplay = 0;
  DisplayID iPad = 0;
  std::unique_ptr<QWidget> panel_;
};

TEST_F(SpareDisplaysTest, AVirtualScreensPageAndCardLeaveOutWhatOnlyHardwareHas) {
  startWithSpareDisplays();
  // The experimental switch is on, so the sections found missing below are left out because of the
  // kind of display and not because of the switch.
  defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  // A screen of this application is dimmed in software.
  ASSERT_EQ(Content::backend(page(virtualDisplay)->sources()), BrightnessBackend::software);
  auto* shown = page(virtualDisplay);
  EXPECT_EQ(shown->scaffold()->subtitle()->text(), "Виртуальный экран");
  // Neither the studio nor a black cover for a screen that only exists here.
  EXPECT_EQ(tile(*shown, TileKind::studio), nullptr);
  EXPECT_EQ(tile(*shown, TileKind::blackout), nullptr);
  EXPECT_EQ(tabTitles(*shown), (QStringList{"Картинка", "Разрешение", "Фильтры", "Расположение", "Сведения"}));
  // The brightness section, but no colour section.
  EXPECT_NE(shown->sectionView("Яркость"), nullptr);
  EXPECT_EQ(shown->sectionView("Цвет"), nullptr);
  // No hardware overrides and no disconnecting a screen without a cable.
  shown->show(Tab::resolution);
  runFor(std::chrono::milliseconds(500));
  EXPECT_NE(shown->sectionView("Разрешение"), nullptr);
  EXPECT_EQ(shown->sectionView("Переопределение EDID"), nullptr);
  EXPECT_EQ(shown->sectionView("Разрешение по умолчанию"), nullptr);
  shown->show(Tab::layout);
  runFor(std::chrono::milliseconds(500));
  EXPECT_EQ(shown->sectionView("Подключение"), nullptr);
  // The information tab draws it as virtual, without hardware facts.
  shown->show(Tab::info);
  runFor(std::chrono::milliseconds(500));
  auto* hero = shown->findChild<MonitorHero*>();
  ASSERT_NE(hero, nullptr);
  // The drawing gets no hardware information at all for such a screen, so its first fact says what
  // the screen is.
  EXPECT_TRUE(hero->input().isVirtual);
  EXPECT_FALSE(hero->input().info.has_value());
  ASSERT_FALSE(MonitorHero::facts(hero->input()).isEmpty());
  EXPECT_EQ(MonitorHero::facts(hero->input()).front(), "Виртуальный экран этого приложения");
  EXPECT_EQ(shown->sectionView("Подключение"), nullptr);
  // Drawn with a dashed bezel and no stand.
  using Shape = MonitorHero::Shape;
  // The shapes are counted because the loop alone would also pass on an empty drawing: there must
  // be exactly one bezel, and it must be dashed.
  int bezels = 0;
  for (const auto& shape : MonitorHero::drawing(hero->input(), MonitorHero::drawingSize)) {
    EXPECT_NE(shape.kind, Shape::Kind::neck);
    EXPECT_NE(shape.kind, Shape::Kind::foot);
    EXPECT_NE(shape.kind, Shape::Kind::plate);
    if (shape.kind == Shape::Kind::bezel) {
      ++bezels;
      EXPECT_TRUE(shape.dashed);
    }
  }
  EXPECT_EQ(bezels, 1);
  testing::renderViews(*shown, "display-page-virtual-info");

  // Its card: the dashed symbol, no blackout chip, the slider while it has a backend.
  auto* virtualCard = card(virtualDisplay);
  ASSERT_NE(virtualCard, nullptr);
  EXPECT_EQ(virtualCard->shownSymbol(), "rectangle.dashed");
  EXPECT_EQ(virtualCard->blackoutChip(), nullptr);
  EXPECT_NE(virtualCard->slider(), nullptr);
  testing::renderViews(*virtualCard, "display-card-virtual");

  // Mirroring the DELL, the screen has no brightness of its own: no picture tab, and the
  // resolution tab takes the first key; the card loses its slider.
  auto& arrangement = model<ArrangementModel>();
  arrangement.mirror(virtualDisplay, dell);
  // Mirroring takes the screen's brightness backend away some time after the call. The tabs and
  // the card's slider depend on that backend, so it is what the test waits for.
  ASSERT_TRUE(settle([&] { return !app->brightness().backends().contains(virtualDisplay); }));
  runFor(std::chrono::seconds(1));
  shown = page(virtualDisplay);
  EXPECT_EQ(tabTitles(*shown), (QStringList{"Разрешение", "Фильтры", "Расположение", "Сведения"}));
  // The picture tab chosen stands for the first one there is.
  shown->show(Tab::picture);
  EXPECT_EQ(shown->currentTab(), Tab::resolution);
  EXPECT_TRUE(shown->tabBar()->button(Tab::resolution)->isOn());
  EXPECT_EQ(shown->tabBar()->buttons().front()->toolTip(), "Разрешение  Ctrl+1");
  EXPECT_EQ(shown->tabBar()->button(Tab::filters)->toolTip(), "Фильтры  Ctrl+2");
  virtualCard = card(virtualDisplay);
  ASSERT_NE(virtualCard, nullptr);
  EXPECT_EQ(virtualCard->slider(), nullptr);
  EXPECT_EQ(virtualCard->blackoutChip(), nullptr);
  EXPECT_EQ(virtualCard->shownSymbol(), "rectangle.dashed");

  // On its own again it has a backend: the slider and the picture tab come back, no blackout.
  arrangement.stopMirroring(virtualDisplay);
  ASSERT_TRUE(settle([&] { return app->brightness().backends().contains(virtualDisplay); }));
  runFor(std::chrono::seconds(1));
  virtualCard = card(virtualDisplay);
  ASSERT_NE(virtualCard, nullptr);
  EXPECT_NE(virtualCard->slider(), nullptr);
  EXPECT_EQ(virtualCard->blackoutChip(), nullptr);
  shown = page(virtualDisplay);
  // The picture tab was the last one asked for, and once it is offered again it is the current one
  // without another choice.
  EXPECT_EQ(shown->currentTab(), Tab::picture);
}

TEST_F(SpareDisplaysTest, AnIPadsPageAndCardExplainThatItsBrightnessStaysOnTheIPad) {
  startWithSpareDisplays();
  // The page's section and the control panel's card must carry the same sentence, so it is written
  // once.
  const QString iPadText = "Яркость планшета меняется только на самом планшете: с компьютера ей не управлять";
  auto* shown = page(iPad);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->scaffold()->subtitle()->text(), "Внешний монитор");
  // Unlike the mirroring virtual screen, the iPad keeps its picture tab although it has no
  // backend, because the tab holds this explanation.
  EXPECT_EQ(shown->currentTab(), Tab::picture);
  auto* section = shown->sectionView("Яркость");
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->aboutText()->text(), iPadText);
  // No brightness block: no slider, deep dim or volume for the iPad.
  EXPECT_EQ(section->findChild<QWidget*>("brightnessBlock"), nullptr);
  EXPECT_EQ(shown->contrastRow(), nullptr);
  // Sidecar gives no brightness at all: nothing to follow or sync either.
  EXPECT_FALSE(app->brightness().backends().contains(iPad));
  EXPECT_TRUE(section->findChildren<BrightnessFollowControls*>().isEmpty());
  EXPECT_TRUE(section->findChildren<BrightnessSyncControls*>().isEmpty());
  testing::renderViews(*shown, "display-page-ipad");

  auto* iPadCard = card(iPad);
  ASSERT_NE(iPadCard, nullptr);
  EXPECT_EQ(iPadCard->shownSymbol(), "ipad.landscape");
  EXPECT_EQ(iPadCard->slider(), nullptr);
  bool explains = false;
  for (auto* label : iPadCard->findChildren<QLabel*>()) explains |= label->text() == iPadText;
  EXPECT_TRUE(explains);
  testing::renderViews(*iPadCard, "display-card-ipad");
}

TEST(DisplayPageContentTest, TheBrightnessSectionExplainsEachBackend) {
  const Display builtIn(1, "Panel", true, std::nullopt, false, "Panel", false, false);
  const Display monitor(2, "Monitor", false, std::nullopt, false, "Monitor", false, false);
  const Display sidecar(3, "iPad", false, std::nullopt, false, "iPad", true, false);
  // The display is held by reference, so the three objects above have to outlive the list of
  // cases. An empty caption means that the section says nothing.
  struct Case {
    const Display& display;
    std::optional<BrightnessBackend> backend;
    std::optional<QString> caption;
  };
  // For the iPad the backend makes no difference: with software dimming or with none the text is
  // the same. Hardware control has two texts, one for the built-in screen and one for a monitor. A
  // monitor without a backend gets no caption.
  const std::vector<Case> cases{
      {sidecar, BrightnessBackend::software,
       "Яркость планшета меняется только на самом планшете: с компьютера ей не управлять"},
      {sidecar, std::nullopt, "Яркость планшета меняется только на самом планшете: с компьютера ей не управлять"},
      {monitor, std::nullopt, std::nullopt},
      {builtIn, BrightnessBackend::hardware, "Меняется подсветка экрана — так же, как клавишами яркости"},
      {monitor, BrightnessBackend::hardware, "Меняется подсветка монитора — так же, как его собственными кнопками"},
      {monitor, BrightnessBackend::ddc, "Монитор управляется по DDC — меняется подсветка, а не картинка"},
      {monitor, BrightnessBackend::software,
       "Экран не принимает команды яркости — картинка затемняется программно, подсветка остаётся прежней"},
      {monitor, BrightnessBackend::pending, "Проверяем, умеет ли монитор менять яркость сам…"},
  };
  for (const auto& test : cases) EXPECT_EQ(Content::backendCaption(test.display, test.backend), test.caption);
}

// Where the platform says why a monitor cannot be controlled, the caption of a display dimmed in
// software (or without a backend yet) leads with it; a display the platform can drive keeps its own.
TEST(DisplayPageContentTest, TheBrightnessSectionSaysWhyAMonitorCannotBeControlled) {
  const Display monitor(2, "Monitor", false, std::nullopt, false, "Monitor", false, false);
  const std::optional<std::string> reason =
      "Монитором нельзя управлять: нет устройства /dev/i2c-5. Загрузите модуль ядра i2c-dev: sudo modprobe i2c-dev";
  const QString reasonText = QString::fromStdString(*reason);
  struct Case {
    std::optional<BrightnessBackend> backend;
    std::optional<QString> caption;
  };
  // The reason replaces the usual text for software dimming, with a sentence on the dimming added,
  // and stands alone where there is no backend. DDC and a check still running ignore it, since
  // neither means that control has failed.
  const std::vector<Case> cases{
      {BrightnessBackend::software, reasonText + ". Пока картинка затемняется программно, подсветка остаётся прежней"},
      {std::nullopt, reasonText},
      {BrightnessBackend::ddc, "Монитор управляется по DDC — меняется подсветка, а не картинка"},
      {BrightnessBackend::pending, "Проверяем, умеет ли монитор менять яркость сам…"},
  };
  for (const auto& test : cases) EXPECT_EQ(Content::backendCaption(monitor, test.backend, reason), test.caption);
}

TEST(DisplayPageContentTest, ATabThatIsNotOfferedFallsBackToTheFirstAndTheHelpNamesItsKey) {
  const std::vector<Tab> withoutPicture{Tab::resolution, Tab::filters, Tab::layout, Tab::info};
  const std::vector<Tab> fixed{Tab::filters, Tab::layout, Tab::info};
  // A tab that is offered is kept as it is, as the layout one below; the fallback applies when the
  // wanted tab is missing from the list.
  EXPECT_EQ(Content::currentTab(Tab::picture, withoutPicture), Tab::resolution);
  EXPECT_EQ(Content::currentTab(Tab::resolution, fixed), Tab::filters);
  EXPECT_EQ(Content::currentTab(Tab::layout, fixed), Tab::layout);
  EXPECT_EQ(Content::tabHelp("Картинка", 1), "Картинка  Ctrl+1");
  // The second column starts at a width of exactly 448, so 447 still gives one. A width of 0 gives
  // one column too, never none.
  EXPECT_EQ(Content::tileColumns(220), 1);
  EXPECT_EQ(Content::tileColumns(447), 1);
  EXPECT_EQ(Content::tileColumns(448), 2);
  EXPECT_EQ(Content::tileColumns(0), 1);
}

}  // namespace
}  // namespace tarnivox

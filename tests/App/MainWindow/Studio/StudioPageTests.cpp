// The studio page over the studio model on the built-in desk (fake compositor and Dock): what
// its presenter works out, in tables, and what the page shows in each state, with renders.
#include <gtest/gtest.h>

#include <cmath>

#include <QAccessible>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTest>

#include <nlohmann/json.hpp>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/Studio/StudioAutoStartNoticeRow.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/Studio/StudioSection.hpp"
#include "Platform/Arrangement/CGDisplayArrangementService.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/VirtualDisplay/CGVirtualDisplayBridge.hpp"
#include "Screens/MainWindow/Studio/StudioAutoStartCard.hpp"
#include "Screens/MainWindow/Studio/StudioPage.hpp"
#include "Screens/MainWindow/Studio/StudioPageContent.hpp"
#include "Screens/MainWindow/Studio/StudioPageParts.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Controls/RowSwitch.hpp"
#include "Shared/Controls/ShrinkingLabel.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Style/Panel.hpp"
#include "Support/Doubles/FakePictureServices.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"
#include "Support/ListedDisplays.hpp"
#include "Support/ViewTesting.hpp"
#include "System/Desk/DeskFile.hpp"
#include "Widgets/DisplayCard/DisplayThumbnail.hpp"
#include "Widgets/DisplayCard/DisplayWallpaper.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
namespace Content = StudioPageContent;
using State = StudioModel::State;

// Builds a mode whose pixel height follows from the width's scale: 3440 wide with 6880 pixels
// gives 6880 / 3440 = 2, so 1440 becomes 2880. The division is between integers, so a fractional
// scale would lose its fraction. A width of 0 takes the factor 1, which keeps the empty mode from
// dividing by zero.
DisplayMode mode(std::int64_t width, std::int64_t height, std::int64_t pixelWidth, double rate = 60) {
  DisplayMode m;
  m.width = width;
  m.height = height;
  m.pixelWidth = pixelWidth;
  m.pixelHeight = height * (width > 0 ? pixelWidth / width : 1);
  m.refreshRate = rate;
  return m;
}

// Runs each mode through target() and then layoutCaption(). An absent mode and a zero-sized one
// both fall back to 1920×1080 at scale 1. The caption counts points, so the two 3440×1440 rows
// read the same at scales 1 and 2.
TEST(StudioPageContentSizes, TargetCanvasScaleAndCardCaptions) {
  struct Case {
    std::optional<DisplayMode> mode;
    Size canvas;
    double scale;
    bool fallback;
    StudioLayout layout;
    const char* caption;
  };
  // The expected sizes leave 12 pt at each edge and between neighbours. Two columns on 3440×1440:
  // (3440 - 36) / 2 = 1702 wide and 1440 - 24 = 1416 high. Three on 1920: (1920 - 48) / 3 = 624.
  // The grid also splits the height: (1080 - 36) / 2 = 522.
  const Case cases[] = {
      {mode(3440, 1440, 3440), {3440, 1440}, 1, false, StudioLayout::two, "2 × 1702×1416 pt"},
      {mode(3440, 1440, 6880), {3440, 1440}, 2, false, StudioLayout::two, "2 × 1702×1416 pt"},
      {mode(0, 0, 0), {1920, 1080}, 1, true, StudioLayout::two, nullptr},
      {std::nullopt, {1920, 1080}, 1, true, StudioLayout::two, nullptr},
      {mode(1920, 1080, 3840), {1920, 1080}, 2, false, StudioLayout::two, "2 × 942×1056 pt"},
      {mode(1920, 1080, 3840), {1920, 1080}, 2, false, StudioLayout::three, "3 × 624×1056 pt"},
      {mode(1920, 1080, 3840), {1920, 1080}, 2, false, StudioLayout::grid, "4 × 942×522 pt"},
  };
  for (const Case& c : cases) {
    const auto target = Content::target(c.mode);
    EXPECT_EQ(target.canvas, c.canvas);
    EXPECT_EQ(target.scale, c.scale);
    EXPECT_EQ(target.isFallback, c.fallback);
    // The fallback rows have a null caption and check only the target; building a std::string from
    // null is undefined, so they must skip this.
    if (c.caption) {
      EXPECT_EQ(Content::layoutCaption(c.layout, target).toStdString(), std::string(c.caption));
    }
  }
}

// The first argument of startButton says whether the studio is already on or starting, the second
// whether there is a target. A missing target disables only the starting side, never the stopping
// one.
TEST(StudioPageContentTexts, StartButtonAndTheSixtyHertzRow) {
  EXPECT_EQ(Content::startButton(false, true).title, QStringLiteral("Включить «Студию»"));
  EXPECT_FALSE(Content::startButton(false, false).enabled);
  EXPECT_TRUE(Content::startButton(true, false).enabled) << "a starting studio can be stopped without a target";
  EXPECT_TRUE(Content::startButton(true, true).destructive);
  EXPECT_EQ(Content::startButton(true, true).title, QStringLiteral("Выключить"));

  // The rate is rounded for the reader, so 119.88 is spoken of as 120. The row appears for a
  // display faster than 60 Hz or while the limit is switched on; at 60 Hz with the limit on it
  // stays, so that the setting can still be seen, but says it has no effect.
  const auto fast = Content::rateRow(119.88, false);
  EXPECT_TRUE(fast.shown);
  EXPECT_EQ(fast.caption, QStringLiteral("Вместо 120 Гц: меньше нагрузка на батарею"));
  EXPECT_TRUE(fast.help.contains(QStringLiteral("а не 120: ")));
  const auto limited = Content::rateRow(60, true);
  EXPECT_TRUE(limited.shown);
  EXPECT_EQ(limited.caption, QStringLiteral("Сейчас не влияет: экран «Студии» работает не быстрее 60 Гц"));
  EXPECT_EQ(limited.help, limited.caption);
  EXPECT_FALSE(Content::rateRow(60, false).shown);
}

// The key serves as both hardware key and name, so a test can tell triggers apart by either. With
// no modes given, the trigger accepts the display in whatever mode it connects.
StudioAutoStart::Trigger trigger(const std::string& key, std::vector<ModeCondition> modes = {}) {
  return {DisplayIdentity(key, key, false), std::move(modes)};
}

// The wording depends on the number of triggers and on their modes: a single trigger spells out
// its modes, while several share one general phrase as soon as one of them has a mode. A layout of
// the auto start's own wins over the page's, which is passed as three in a row.
TEST(StudioPageContentTexts, AutoStartCaption) {
  const auto modes = std::vector<ModeCondition>{ModeCondition::resolution(1920, 1080), ModeCondition::resolution(2560, 1440)};
  struct Case {
    bool enabled;
    std::vector<StudioAutoStart::Trigger> triggers;
    std::optional<StudioLayout> layout;
    const char* text;  // none: no caption
    bool warns;
  };
  const Case cases[] = {
      {false, {trigger("a")}, std::nullopt, nullptr, false},
      {true, {}, std::nullopt, "Экран не выбран — автозапуск не сработает", true},
      {true, {trigger("a")}, std::nullopt,
       "«Студия» включится автоматически, когда подключится этот экран. Раскладка — «3 в ряд»", false},
      {true, {trigger("a", modes)}, std::nullopt,
       "«Студия» включится автоматически, когда этот экран подключится в режиме 1920 × 1080 или 2560 × 1440 или "
       "перейдёт в него. Раскладка — «3 в ряд»",
       false},
      {true, {trigger("a")}, StudioLayout::grid,
       "«Студия» включится автоматически, когда подключится этот экран. Раскладка — «2×2»", false},
      {true, {trigger("a"), trigger("b", modes)}, std::nullopt,
       "«Студия» включится автоматически, когда подключится один из этих экранов или перейдёт в выбранный режим. "
       "Раскладка — «3 в ряд»",
       false},
      {true, {trigger("a"), trigger("b")}, std::nullopt,
       "«Студия» включится автоматически, когда подключится один из этих экранов. Раскладка — «3 в ряд»", false},
  };
  for (const Case& c : cases) {
    StudioAutoStart autoStart;
    autoStart.isEnabled = c.enabled;
    autoStart.triggers = c.triggers;
    autoStart.layout = c.layout;
    const auto caption = Content::autoStartCaption(autoStart, StudioLayout::three);
    // This also guards the lines below: once it holds, a caption that exists has a non-null
    // expected text. A mismatch ends the whole test, so the rows after it are not tried.
    ASSERT_EQ(caption.has_value(), c.text != nullptr);
    if (!caption) continue;
    EXPECT_EQ(caption->text.toStdString(), std::string(c.text));
    EXPECT_EQ(caption->warns, c.warns);
  }
}

// Covers the helpers behind the trigger tiles: their order, the triggers whose display is absent,
// the tooltips, and the two texts of the mode menu.
TEST(StudioPageContentTexts, TriggerTilesTheirHelpAndModeMenu) {
  const auto display = [](DisplayID id) { return Display(id, "D" + std::to_string(id), false, std::nullopt, false, std::nullopt, false, false); };
  const std::vector<Display> connected{display(1), display(2), display(3)};
  const auto ids = [](const std::vector<Display>& list) {
    std::vector<DisplayID> out;
    for (const auto& d : list) out.push_back(d.id());
    return out;
  };
  // The target moves to the front and the others keep their order, so {1, 2, 3} with target 2
  // becomes {2, 1, 3}. No target, or an id that is not connected such as 9, leaves the list as it
  // was.
  EXPECT_EQ(ids(Content::triggerOrder(connected, 2)), (std::vector<DisplayID>{2, 1, 3}));
  EXPECT_EQ(ids(Content::triggerOrder(connected, std::nullopt)), (std::vector<DisplayID>{1, 2, 3}));
  EXPECT_EQ(ids(Content::triggerOrder(connected, 9)), (std::vector<DisplayID>{1, 2, 3}));

  StudioAutoStart autoStart;
  autoStart.triggers = {trigger("a"), trigger("gone"), trigger("b")};
  // The second argument holds the connected displays, here in another order than the triggers.
  // Only the trigger that matches none of them is left, so order plays no part in the matching.
  const auto remembered = Content::rememberedTriggers(autoStart, {trigger("b"), trigger("a")});
  ASSERT_EQ(remembered.size(), 1u);
  EXPECT_EQ(remembered.front().display.hardwareKey, "gone");

  // The arguments are whether the display is connected, whether it is a trigger, and its modes. A
  // connected display's help tells what a click would do; an absent one's tells what the studio is
  // waiting for.
  EXPECT_EQ(Content::triggerHelp(true, false, {}),
            QStringLiteral("Нажмите, чтобы «Студия» включалась, когда этот экран подключается"));
  EXPECT_EQ(Content::triggerHelp(true, true, {}), QStringLiteral("Нажмите, чтобы не запускать «Студию» с этим экраном"));
  EXPECT_EQ(Content::triggerHelp(false, true, {}), QStringLiteral("Не подключён. «Студия» включится, когда он подключится"));
  EXPECT_EQ(Content::triggerHelp(false, true, {ModeCondition::resolution(2560, 1440)}),
            QStringLiteral("Не подключён. «Студия» включится, когда он подключится в режиме 2560 × 1440 или перейдёт в него"));

  const std::vector<ModeCondition> three{ModeCondition::resolution(1920, 1080), ModeCondition::resolution(2560, 1440),
                                         ModeCondition::resolution(3840, 2160)};
  // The label has to fit the chip, so it names the first mode and counts the rest: three modes
  // give the first and "+2". The value, which is what assistive technologies read, names the modes
  // in full.
  EXPECT_EQ(Content::modeMenuLabel({}), QStringLiteral("Любой режим"));
  EXPECT_EQ(Content::modeMenuLabel({three.front()}), QStringLiteral("1920 × 1080"));
  EXPECT_EQ(Content::modeMenuLabel(three), QStringLiteral("1920 × 1080 +2"));
  EXPECT_EQ(Content::modeMenuValue({}), QStringLiteral("Любой режим"));
  EXPECT_EQ(Content::modeMenuValue({three[0], three[1]}), QStringLiteral("1920 × 1080 или 2560 × 1440"));
}

// Puts a real model and page over services that share one in-memory desk, with the compositor, the
// Dock and time replaced by doubles. A test sets up the doubles first, then calls makePage(), acts
// through clicks, and advances the clock to let delayed work and animations happen.
class StudioPageTest : public ::testing::Test {
 protected:
  // The desk text is a parameter so that a derived fixture can supply an altered desk. It has to
  // come in here, because the services below are constructed from the desk before a test body
  // runs.
  explicit StudioPageTest(const std::string& deskText = std::string(DeskFile::builtInText()))
      : desk(DeskFile::parse(deskText, "/tmp")) {}

  // The delay handed to the model, measured on the virtual clock, so it costs no real time. Tests
  // that start the studio advance 5 s, ten times as much.
  static constexpr Duration settle = 500ms;

  // Runs while the model and the page still exist, since members are destroyed only after
  // TearDown. Work still due on the clock within these 30 s therefore fires on live objects.
  void TearDown() override { clock.advance(30s); }

  // The model is given the display list by hand, as nothing in the fixture announces it. Call this
  // directly only when a test must change the model before the page is built; calling it after
  // makePage() would destroy the model that page was built on.
  StudioModel& makeModel() {
    model = std::make_unique<StudioModel>(bridge, arrangement, repository, compositor, dock, defaults, clock, settle);
    model->displaysChanged(repository.displays());
    return *model;
  }
  // Keeps a model the test has already prepared and makes one only if there is none. The
  // connection model is optional, and without it the page has one reason fewer to show its
  // options.
  StudioPage& makePage(ConnectionModel* connection = nullptr) {
    if (!model) makeModel();
    page = std::make_unique<StudioPage>(*model, opener, connection);
    // The detail column of a main window at its default size.
    page->resize(680, 1600);
    testing::fitToWidth(*page, 680);
    // Comes after the fit, so the page ends up 680 by 1900 whatever size the fit leaves it with.
    // The renders depend on this.
    page->resize(680, 1900);
    return *page;
  }
  // Asks whether the widget would be visible once its window is, so the answer does not depend on
  // the window being on screen. A null widget counts as not shown.
  static bool shown(QWidget* widget) { return widget && widget->isVisibleTo(widget->window()); }
  // The names come in the page's own tile order, so comparing the list checks the order along with
  // the names.
  QStringList tileNames() const {
    QStringList names;
    for (auto* tile : page->targetTiles()) names << tile->accessibleName();
    return names;
  }
  // The second on the clock lets running animations move on before the picture is taken; without
  // it a render could catch a fade halfway.
  void render(const QString& name) {
    clock.advance(1s);
    testing::renderViews(*page, name);
  }

  // The order of these members matters. The desk comes before the services built from it, and the
  // repository before the arrangement that takes it. Destruction runs backwards, so the page goes
  // first, then the model, and only then the services and the clock they were given.
  DeskState desk;
  CGVirtualDisplayBridge bridge{desk};
  CGDisplayRepository repository{desk};
  CGDisplayArrangementService arrangement{desk, repository};
  testing::FakeStudioCompositor compositor;
  testing::FakeDockService dock;
  MemorySettingsStore defaults;
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  testing::RecordingURLOpener opener;
  std::unique_ptr<StudioModel> model;
  std::unique_ptr<StudioPage> page;
};

// Checks what the page offers before anything is started, then that a click on a card or a tile
// reaches the model. The tile indices used below rely on the order checked here: 1 is the DELL, 2
// is Office 24.
TEST_F(StudioPageTest, TargetsLayoutsAndOptionsOnTheBuiltInDesk) {
  auto& studio = makePage();
  ASSERT_TRUE(model->target());
  EXPECT_EQ(model->target()->name(), "DELL U2720Q");
  // Every display that does not mirror another can be split, the built-in one too.
  EXPECT_EQ(tileNames(), (QStringList{QStringLiteral("Built-in Display"), QStringLiteral("DELL U2720Q"),
                                      QStringLiteral("Office 24")}));
  EXPECT_TRUE(studio.targetTiles()[1]->isSelected());
  EXPECT_FALSE(studio.targetTiles()[2]->isSelected());
  // The resolution is the last label in a tile, as the size caption is in a layout card. Adding a
  // label after it would break these lookups.
  EXPECT_EQ(studio.targetTiles()[1]->findChildren<QLabel*>().last()->text(), QStringLiteral("3840×2160"));
  EXPECT_EQ(studio.targetTiles()[2]->findChildren<QLabel*>().last()->text(), QStringLiteral("1920×1080"));
  const auto cards = studio.layoutCards();
  ASSERT_EQ(cards.size(), 3);
  const QStringList captions{QStringLiteral("2 × 942×1056 pt"), QStringLiteral("3 × 624×1056 pt"),
                             QStringLiteral("4 × 942×522 pt")};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(cards[i]->findChildren<QLabel*>().last()->text() == captions[i]) << i;
    // On a narrow page a card's texts shrink, then end in "…"; they never run past the card.
    for (auto* text : cards[i]->findChildren<ShrinkingLabel*>()) {
      const auto shown = text->shown();
      EXPECT_TRUE(shown.text == text->text() || shown.text.endsWith(QChar(0x2026))) << shown.text.toStdString();
      // Measured in the font actually shown, not the label's own, because the text may have been
      // shrunk to fit.
      EXPECT_LE(QFontMetricsF(shown.font).horizontalAdvance(shown.text), text->contentsRect().width());
      // Shrinking stops at 80 percent of the label's font: a 10 pt label may go down to 8 pt and
      // no further. The 0.01 absorbs rounding.
      EXPECT_GE(shown.font.pointSizeF(), text->font().pointSizeF() * 0.8 - 0.01);
    }
  }
  // Makes sure the loop above had texts to check; with no shrinking labels it would pass without
  // testing anything.
  EXPECT_EQ(cards[0]->findChildren<ShrinkingLabel*>().size(), 2);
  EXPECT_FALSE(shown(studio.fallbackNote()));
  EXPECT_FALSE(shown(studio.options())) << "60 Hz target, limit off, no connection model";
  EXPECT_EQ(studio.startButton()->text(), QStringLiteral("Включить «Студию»"));
  EXPECT_TRUE(studio.startButton()->isEnabled());
  EXPECT_FALSE(shown(studio.badge()));
  QTest::mouseClick(cards[1], Qt::LeftButton);
  EXPECT_EQ(model->layout(), StudioLayout::three);
  EXPECT_TRUE(cards[1]->isSelected());
  QTest::mouseClick(studio.targetTiles()[2], Qt::LeftButton);
  EXPECT_EQ(model->target()->name(), "Office 24");
  ASSERT_EQ(studio.notes().size(), 5);
  const QStringList noteTitles{QStringLiteral("Как выйти"), QStringLiteral("Запись экрана"), QStringLiteral("Курсор"),
                               QStringLiteral("Расположение"), QStringLiteral("Автозапуск")};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(studio.notes()[i]->text(), noteTitles[i]);
  render("studio-page-off");
}

TEST_F(StudioPageTest, RunningLocksTheChoicesAndTheButtonStops) {
  auto& studio = makePage();
  QTest::mouseClick(studio.startButton(), Qt::LeftButton);
  // Starting is not finished by the click itself: the model reaches the running state only as the
  // clock moves.
  clock.advance(5s);
  ASSERT_EQ(model->state(), State::running);
  EXPECT_EQ(studio.startButton()->text(), QStringLiteral("Выключить"));
  EXPECT_TRUE(shown(studio.badge()));
  EXPECT_EQ(studio.badgeText()->text(), QStringLiteral("Работает"));
  EXPECT_TRUE(shown(studio.runningMark())) << "the check mark beside \"Работает\"";
  for (auto* card : studio.layoutCards()) EXPECT_FALSE(card->isEnabled());
  for (auto* tile : studio.targetTiles()) {
    EXPECT_FALSE(tile->isEnabled());
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(tile->graphicsEffect());
    ASSERT_TRUE(fade) << "a tile that cannot be chosen now is faded";
    EXPECT_DOUBLE_EQ(fade->opacity(), 0.45);
  }
  render("studio-page-running");
  // No clock advance follows, because stopping takes effect within the click. The tiles then lose
  // their opacity effect altogether, rather than keeping one at full opacity.
  QTest::mouseClick(studio.startButton(), Qt::LeftButton);
  EXPECT_EQ(model->state(), State::off);
  EXPECT_FALSE(shown(studio.runningMark()));
  for (auto* tile : studio.targetTiles()) EXPECT_EQ(tile->graphicsEffect(), nullptr);
}

TEST_F(StudioPageTest, PermissionBlockThenTheErrorAndTheNotesPopover) {
  // Both flags are needed: the first denies the permission, the second keeps the request made on
  // start from granting it. The start then ends in needsPermission within the click, with no time
  // passing.
  compositor.permission.granted = false;
  compositor.permission.grantsOnRequest = false;
  auto& studio = makePage();
  QTest::mouseClick(studio.startButton(), Qt::LeftButton);
  ASSERT_EQ(model->state(), State::needsPermission);
  EXPECT_TRUE(shown(studio.permissionBlock()));
  EXPECT_TRUE(studio.permissionButton()->isHidden()) << "no settings page of this desktop to open";
  EXPECT_EQ(studio.startButton()->text(), QStringLiteral("Включить «Студию»"));
  // Its heading: the warning symbol and the text in orange, in the name font.
  auto* heading = studio.permissionBlock()->findChild<SymbolCaption*>();
  ASSERT_TRUE(heading);
  EXPECT_EQ(heading->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
  EXPECT_EQ(heading->label()->palette().color(QPalette::WindowText), Panel::orange());
  EXPECT_EQ(heading->label()->font(), Panel::nameFont());
  render("studio-page-permission");

  StudioNoteChip* note = studio.notes().front();
  {
    // A note lies on a dark ground: darker than a plain chip of the same title.
    PanelChip plain(note->text(), PanelChip::Kind::plain);
    // Symbol, title and size are made equal to the note's, so the two chips differ only in their
    // ground. The sample is taken at mid-width, 3 pixels below the top.
    plain.setSymbol(QStringLiteral("power"));
    plain.resize(note->size());
    const QColor noteColour = testing::pixelAt(testing::renderWidget(*note, 1), note->width() / 2.0, 3);
    const QColor plainColour = testing::pixelAt(testing::renderWidget(plain, 1), note->width() / 2.0, 3);
    EXPECT_LT(noteColour.lightness(), plainColour.lightness());
  }
  QTest::mouseClick(note, Qt::LeftButton);
  ASSERT_TRUE(note->isShown());
  EXPECT_EQ(note->kind(), PanelChip::Kind::selected);
  note->popover()->close();
  // A plain test body has no event loop running to carry out deferred deletes, so they are flushed
  // here before the note is asked about its popover.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(note->isShown());
  EXPECT_EQ(note->kind(), PanelChip::Kind::plain) << "closing the note unselects its chip";
}

// The built-in desk with Office 24 showing the DELL's picture.
std::string mirroringDesk() {
  auto text = nlohmann::json::parse(DeskFile::builtInText());
  // The loop takes each display by reference, so the edit lands in the parsed document that is
  // dumped afterwards. Assigning through the key adds it if the display has none.
  for (auto& display : text["displays"])
    if (display["id"] == 3) display["mirrorOf"] = 2;
  return text.dump();
}

class StudioPageMirrorTest : public StudioPageTest {
 protected:
  StudioPageMirrorTest() : StudioPageTest(mirroringDesk()) {}
};

// Clicking the mirroring tile must leave the target on the DELL. The rest compares pixels of one
// render of the whole page, so positions inside a tile are mapped to the page first.
TEST_F(StudioPageMirrorTest, AMirroringDisplayIsGreyLastAndInert) {
  auto& studio = makePage();
  const auto tiles = studio.targetTiles();
  ASSERT_EQ(tiles.size(), 3);
  EXPECT_EQ(tiles.back()->accessibleName(), QString::fromStdString(testing::listedDisplay(repository, 3).name()));
  EXPECT_EQ(tiles.back()->toolTip(), QStringLiteral("Показывает другой экран. Выключите зеркалирование, чтобы выбрать его"));
  QLabel* badge = tiles.back()->findChildren<QLabel*>().last();
  EXPECT_TRUE(badge->text() == QStringLiteral("Зеркало"));
  EXPECT_EQ(badge->height(), 16);
  EXPECT_EQ(badge->font(), Panel::systemFont(10.5, QFont::Medium)) << "the badge's own small font";
  QTest::mouseClick(tiles.back(), Qt::LeftButton);
  EXPECT_EQ(model->target()->name(), "DELL U2720Q");
  const QImage image = testing::renderViews(studio, "studio-page-mirror");

  // Each tile pictures its display; the chosen one carries the check mark; the mirror is grey.
  for (auto* tile : tiles) {
    auto* thumbnail = tile->findChild<DisplayThumbnail*>();
    ASSERT_TRUE(thumbnail) << tile->accessibleName().toStdString();
    EXPECT_EQ(thumbnail->width(), 104);
    // Compared for each tile, so this catches a mark missing from the chosen one as well as a mark
    // on one that is not chosen.
    EXPECT_EQ(tile->findChild<StudioMarkedPicture*>()->isOn(), tile->isSelected());
  }
  EXPECT_EQ(tiles[1]->findChild<DisplayThumbnail*>()->wallpaper()->display(), model->target()->id());
  const auto colourAt = [&](StudioCardButton* tile) {
    auto* thumbnail = tile->findChild<DisplayThumbnail*>();
    const QPoint centre = thumbnail->mapTo(&studio, thumbnail->rect().center());
    return testing::pixelAt(image, centre.x(), centre.y());
  };
  const QColor live = colourAt(tiles[1]);
  const QColor grey = colourAt(tiles[2]);
  // A live picture must have red and blue more than 20 apart. For grey, the two channel
  // differences may add up to 3, enough for rounding: (100, 101, 100) gives 1 + 1 = 2 and passes,
  // while (120, 118, 115) gives 2 + 3 = 5 and fails.
  EXPECT_GT(std::abs(live.red() - live.blue()), 20) << "a display that can be chosen keeps its colours";
  EXPECT_LE(std::abs(grey.red() - grey.green()) + std::abs(grey.green() - grey.blue()), 3) << "the mirror is grey";
}

TEST_F(StudioPageTest, TheLastErrorIsRedPlainTextWithItsSymbol) {
  // The markup is deliberate: a QLabel left to detect the format would take it for rich text and
  // swallow the tags. The error must appear letter for letter.
  compositor.failStartWith = "<b>Нет</b> кадра";
  auto& studio = makePage();
  EXPECT_FALSE(shown(studio.errorLine()));
  QTest::mouseClick(studio.startButton(), Qt::LeftButton);
  clock.advance(5s);
  ASSERT_TRUE(model->lastError());
  SymbolCaption* error = studio.errorLine();
  EXPECT_TRUE(shown(error));
  EXPECT_EQ(error->symbol(), QStringLiteral("exclamationmark.octagon.fill"));
  EXPECT_EQ(error->text(), *model->lastError());
  EXPECT_EQ(error->label()->textFormat(), Qt::PlainText);
  EXPECT_EQ(error->label()->palette().color(QPalette::WindowText), Panel::red());
  render("studio-page-error");
}

// Time stands still between clock advances, so a check right after a click sees an animation at
// its start and one after 2 s sees it finished.
TEST_F(StudioPageTest, TheAutoStartRowsFadeAndATriggerMarkSpringsOnTheClock) {
  auto& studio = makePage();
  StudioAutoStartCard* card = studio.autoStartCard();
  EXPECT_EQ(card->rowsOpacity(), 0);
  QTest::mouseClick(card->enabledSwitch(), Qt::LeftButton);
  EXPECT_TRUE(shown(card->triggerArea()));
  EXPECT_LT(card->rowsOpacity(), 1) << "the rows fade in";
  clock.advance(2s);
  EXPECT_EQ(card->rowsOpacity(), 1);

  // DELL is the trigger the switch added; Office 24 is not, until clicked.
  ASSERT_EQ(card->triggerTiles().size(), 2);
  EXPECT_EQ(card->triggerShown(0), 1);
  EXPECT_EQ(card->triggerShown(1), 0);
  auto* menu = card->triggerTiles()[0]->findChild<PanelChip*>();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->toolTip(), QStringLiteral("Режим экрана: «Студия» включится, только когда экран в этом режиме — при "
                                            "подключении или переключении"));
  QTest::mouseClick(card->triggerTiles()[1]->findChild<StudioCardButton*>(), Qt::LeftButton);
  ASSERT_EQ(model->autoStart().triggers.size(), 2u);
  EXPECT_LT(card->triggerShown(1), 1) << "the mark springs on from the ring";
  clock.advance(2s);
  EXPECT_EQ(card->triggerShown(1), 1);

  // Switched off, the rows stay while they fade out.
  QTest::mouseClick(card->enabledSwitch(), Qt::LeftButton);
  EXPECT_TRUE(shown(card->triggerArea()));
  clock.advance(2s);
  EXPECT_FALSE(shown(card->triggerArea()));
  EXPECT_EQ(card->rowsOpacity(), 0);

  // Without motion, at once.
  AnimationDriver::shared().setReducedMotion(true);
  QTest::mouseClick(card->enabledSwitch(), Qt::LeftButton);
  const double opacity = card->rowsOpacity();
  QTest::mouseClick(card->triggerTiles()[1]->findChild<StudioCardButton*>(), Qt::LeftButton);
  const double untoggled = card->triggerShown(1);
  AnimationDriver::shared().setReducedMotion(false);
  EXPECT_EQ(opacity, 1);
  EXPECT_EQ(untoggled, 0);
}

// Assistive technologies read a trigger tile's face as one button: the display's name, whether it
// is connected, selected while a trigger; a remembered one offers "Убрать". The mode menu is valued
// by its conditions.
TEST_F(StudioPageTest, TriggerTilesSpeakAsOneButtonWithTheirStatusAndActions) {
  // The auto start is set before the page exists, so the card is built with the remembered trigger
  // already in place. Its hardware key matches no display of the desk, which is what makes it
  // remembered.
  makeModel();
  auto value = model->autoStart();
  value.isEnabled = true;
  value.triggers = {{DisplayIdentity("9-9-9", "Старый монитор", false), {}}};
  model->setAutoStart(value);
  auto& studio = makePage();
  StudioAutoStartCard* card = studio.autoStartCard();
  const auto tiles = card->triggerTiles();
  ASSERT_EQ(tiles.size(), 3);  // DELL, Office 24, the remembered one

  QAccessibleInterface* connected = QAccessible::queryAccessibleInterface(tiles[0]->findChild<StudioCardButton*>());
  ASSERT_TRUE(connected);
  EXPECT_EQ(connected->text(QAccessible::Name), QStringLiteral("DELL U2720Q"));
  EXPECT_EQ(connected->text(QAccessible::Value), QStringLiteral("подключён"));
  EXPECT_FALSE(connected->state().selected);
  // With no children, the labels inside the face are not read out a second time as separate
  // elements.
  EXPECT_EQ(connected->childCount(), 0);
  connected->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_EQ(model->autoStart().triggers.size(), 2u) << "pressing it makes the display a trigger";

  // The press changed the triggers and the card made new tiles, so the list is fetched again; the
  // pointers in the earlier one must not be used from here on.
  const auto after = card->triggerTiles();
  QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(after[0]->findChild<PanelChip*>());
  EXPECT_EQ(menu->text(QAccessible::Name), QStringLiteral("Режим экрана"));
  EXPECT_EQ(menu->text(QAccessible::Value), QStringLiteral("Любой режим"));
  QAccessibleInterface* trigger = QAccessible::queryAccessibleInterface(after[0]->findChild<StudioCardButton*>());
  EXPECT_TRUE(trigger->state().selected);

  // Hovered, a connected tile is shaded as a whole, its menu's row included; a remembered one is not, but
  // shows its remove button.
  const auto shadeUnderMenu = [](QWidget* tile) {
    // Sampled 2 pixels above the bottom edge at mid-width, where the menu's row lies, because
    // shading only the button face would miss it.
    return testing::pixelAt(testing::renderWidget(*tile, 1), tile->width() / 2.0, tile->height() - 2);
  };
  // The card has just made these tiles: their layouts settle first, as they would before any paint.
  QCoreApplication::sendPostedEvents();
  // Index 0 is the connected DELL and 2 the remembered display, so each comparison with i expects
  // opposite results from them. The hover events are sent straight to the tile and need no real
  // pointer.
  for (int i : {0, 2}) {
    QWidget* tile = after[i];
    const QColor rest = shadeUnderMenu(tile);
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QCoreApplication::sendEvent(tile, &enter);
    EXPECT_EQ(shadeUnderMenu(tile) != rest, i == 0) << i;
    EXPECT_EQ(tile->findChild<SymbolButton*>() != nullptr && tile->findChild<SymbolButton*>()->isVisibleTo(tile), i == 2);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tile, &leave);
    EXPECT_EQ(shadeUnderMenu(tile), rest) << i;
  }

  QAccessibleInterface* remembered = QAccessible::queryAccessibleInterface(after[2]->findChild<StudioCardButton*>());
  EXPECT_EQ(remembered->text(QAccessible::Name), QStringLiteral("Старый монитор"));
  EXPECT_EQ(remembered->text(QAccessible::Value), QStringLiteral("не подключён"));
  EXPECT_TRUE(remembered->state().selected);
  EXPECT_EQ(remembered->actionInterface()->actionNames(), QStringList{QStringLiteral("Убрать")});
  remembered->actionInterface()->doAction(QStringLiteral("Убрать"));
  ASSERT_EQ(model->autoStart().triggers.size(), 1u);
  EXPECT_EQ(model->autoStart().triggers.front().display.name, "DELL U2720Q");
  // The removed tile fades out where it stood, then goes.
  const auto shownTiles = [&] {
    // Counts the visible tiles by object name, so a tile that is fading out is included, unlike in
    // triggerTiles(). Right after the removal that makes 2 current and 1 leaving, 3 in all.
    int count = 0;
    for (auto* tile : card->findChildren<QWidget*>(QStringLiteral("triggerTile"))) count += tile->isVisibleTo(card);
    return count;
  };
  QCoreApplication::sendPostedEvents();  // the new tiles show
  EXPECT_EQ(card->triggerTiles().size(), 2);
  EXPECT_EQ(card->leavingTiles(), 1);
  EXPECT_EQ(shownTiles(), 3);
  clock.advance(2s);
  QCoreApplication::sendPostedEvents();
  // Deferred deletes are asked for by type, since the plain call before this one does not deliver
  // them outside an event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(card->leavingTiles(), 0);
  EXPECT_EQ(shownTiles(), 2);
}

TEST_F(StudioPageTest, TheAutoStartCardAddsTheTargetAndShowsItFirst) {
  auto& studio = makePage();
  StudioAutoStartCard* card = studio.autoStartCard();
  EXPECT_FALSE(shown(card->caption()));
  EXPECT_FALSE(shown(card->triggerArea()));
  QTest::mouseClick(card->enabledSwitch(), Qt::LeftButton);
  ASSERT_TRUE(model->autoStart().isEnabled);
  ASSERT_EQ(model->autoStart().triggers.size(), 1u);
  EXPECT_EQ(model->autoStart().triggers.front().display.name, "DELL U2720Q");
  EXPECT_TRUE(shown(card->triggerArea()));
  EXPECT_TRUE(card->caption()->text().startsWith(QStringLiteral("«Студия» включится автоматически, когда подключится этот экран.")));
  const auto tiles = card->triggerTiles();
  // Two tiles, although the page offers three displays as targets: the built-in one is not offered
  // as a trigger.
  ASSERT_EQ(tiles.size(), 2);
  EXPECT_EQ(tiles.front()->findChild<StudioCardButton*>()->accessibleName(), QStringLiteral("DELL U2720Q"));
  // Chip 0 is the selected one while the auto start has no layout of its own. The layouts follow
  // it, so the grid is chip 3 here but card 2 on the page.
  EXPECT_EQ(card->layoutChip(0)->kind(), PanelChip::Kind::selected);
  QTest::mouseClick(card->layoutChip(3), Qt::LeftButton);
  EXPECT_EQ(model->autoStart().layout, StudioLayout::grid);
  EXPECT_TRUE(card->caption()->text().endsWith(QStringLiteral("«2×2»")));
  render("studio-page-autostart");
}

}  // namespace
}  // namespace tarnivox

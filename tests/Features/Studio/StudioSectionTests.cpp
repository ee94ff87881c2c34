// The studio's control-panel card over the studio model on the test desk: its texts, what it
// shows in each state, the permission and notice actions, and renders of each state.
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "Features/Studio/StudioAutoStartNoticeRow.hpp"
#include "Features/Studio/StudioMainTileGlyph.hpp"
#include "Features/Studio/StudioSection.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelDisclosureButton.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Controls/TransitionBox.hpp"
#include "Shared/Style/Panel.hpp"
#include "StudioDesk.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox::testing {
namespace {

using namespace std::chrono_literals;
using State = StudioModel::State;
using Notice = StudioModel::AutoStartNotice;

constexpr int cardWidth = 320;

// The model, clock and compositor used here come from StudioDesk. Derived members are destroyed
// before the base class, so the section goes away before the model whose raw pointer it was given.
class StudioSectionTest : public StudioDesk {
 protected:
  // Builds a model only when the test has not made one, so a test that needs other displays or
  // stored settings calls makeModel first and prepares it. The returned reference stays good until
  // the next makeSection call, which replaces the section.
  StudioSection& makeSection(std::function<void()> onMore = {}) {
    if (!model) makeModel();
    section = std::make_unique<StudioSection>(model.get(), opener, std::move(onMore));
    fitToWidth(*section, cardWidth);
    return *section;
  }
  // Lets the section's transitions end and lays it out again for the state it shows now.
  void relayout() {
    // Time moves before the layout is taken, because fitting the card in the middle of a
    // transition would measure an in-between height.
    clock.advance(1s);
    fitToWidth(*section, cardWidth);
  }
  // Goes through relayout, so each render also moves the shared test clock on by a second; a test
  // that depends on exact times has to count that in.
  void render(const QString& name) {
    relayout();
    renderViews(*section, name);
  }
  // Asks whether the widget would be visible once its window is, so the card itself need not be
  // shown. A null widget counts as not shown, which means a false result does not prove that the
  // widget exists.
  static bool shown(QWidget* widget) { return widget && widget->isVisibleTo(widget->window()); }

  // Declared before the section, so it is in place when the card is built and is destroyed only
  // after the card.
  ScopedAnimationClock animations{clock};
  RecordingURLOpener opener;
  std::unique_ptr<StudioSection> section;
};

// An empty list of modes gives a trigger that reacts to the display being connected; a filled one
// limits it to those resolutions, and the help text words the two differently.
StudioAutoStart::Trigger trigger(const std::string& key, const std::string& name, std::vector<ModeCondition> modes) {
  return {DisplayIdentity(key, name, false), std::move(modes)};
}

// Tiles count from zero, while the texts count from one or use positions: tile 2 of the grid reads
// as screen 3. The same index can mean different places, as tile 1 is the centre of three screens
// but the right one of two.
TEST(StudioSectionTexts, LayoutNamesAndMainTileLines) {
  EXPECT_EQ(StudioSection::name(StudioLayout::two), QStringLiteral("Два экрана"));
  EXPECT_EQ(StudioSection::name(StudioLayout::three), QStringLiteral("Три экрана"));
  EXPECT_EQ(StudioSection::name(StudioLayout::grid), QStringLiteral("Четыре экрана, 2×2"));
  struct Case {
    StudioLayout layout;
    int tile;
    const char* text;
  };
  for (const Case& c : {Case{StudioLayout::grid, 2, "Панель задач и переключатель окон — на экране 3 студии"},
                        Case{StudioLayout::three, 1, "Панель задач и переключатель окон — на центральном экране студии"},
                        Case{StudioLayout::three, 2, "Панель задач и переключатель окон — на правом экране студии"},
                        Case{StudioLayout::two, 1, "Панель задач и переключатель окон — на правом экране студии"},
                        Case{StudioLayout::two, 0, "Панель задач и переключатель окон — на левом экране студии"}})
    EXPECT_EQ(StudioSection::mainTileText(c.layout, c.tile), QString::fromUtf8(c.text)) << c.tile;
}

// A name found by key wins over the one stored in the trigger: "1-2-3" is shown as "Office 24" and
// "Stored" appears nowhere. The key "9-9-9" is unknown to the source, so its stored name is the
// fallback.
TEST(StudioSectionTexts, AutoStartHelpNamesEachTriggerWithItsModes) {
  const StudioSection::NameSource names = [](const std::string& key) -> std::optional<std::string> {
    if (key == "1-2-3") return "Office 24";
    return std::nullopt;
  };
  const auto modes = std::vector<ModeCondition>{ModeCondition::resolution(1920, 1080), ModeCondition::resolution(2560, 1440)};
  struct Case {
    std::vector<StudioAutoStart::Trigger> triggers;
    const char* text;
  };
  // One trigger with modes is enough to change the opening of the whole sentence to mention a mode
  // change, even though the other trigger in the third case has none.
  const Case cases[] = {
      {{trigger("1-2-3", "Stored", {})}, "Автозапуск при подключении «Office 24»"},
      {{trigger("9-9-9", "DELL U2720Q", {}), trigger("1-2-3", "Stored", {})},
       "Автозапуск при подключении «DELL U2720Q» или «Office 24»"},
      {{trigger("9-9-9", "DELL U2720Q", {}), trigger("1-2-3", "Stored", modes)},
       "Автозапуск при подключении или смене режима: «DELL U2720Q» или «Office 24» в режиме 1920 × 1080 или "
       "2560 × 1440"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StudioSection::autoStartHelp(c.triggers, names).toStdString(), std::string(c.text));
}

TEST(StudioSectionTexts, NoticeTexts) {
  EXPECT_EQ(StudioAutoStartNoticeRow::text(Notice::needsPermission("Wide 49")),
            QStringLiteral("Не запустилась: нужна «Запись экрана»"));
  EXPECT_EQ(StudioAutoStartNoticeRow::text(Notice::started("Wide 49", std::nullopt)),
            QStringLiteral("Включилась автоматически — подключён «Wide 49»"));
  // The name comes back character for character, with its angle brackets neither escaped nor
  // removed. With a mode given, the text names that mode instead of saying that the display was
  // connected.
  EXPECT_EQ(StudioAutoStartNoticeRow::text(Notice::started("<b>Wide</b>", ModeCondition::resolution(5120, 1440))),
            QStringLiteral("Включилась автоматически — «<b>Wide</b>» в режиме 5120 × 1440"));
}

TEST(StudioSectionWithoutModel, ShowsNothing) {
  RecordingURLOpener opener;
  QWidget host;
  auto* section = new StudioSection(nullptr, opener, {}, &host);
  // The host has to be shown, because a child of a hidden parent is invisible anyway and the check
  // below would prove nothing. This attribute lets it count as shown without a window appearing on
  // screen.
  host.setAttribute(Qt::WA_DontShowOnScreen);
  host.show();
  EXPECT_FALSE(section->isVisible());
  // Being hidden is not the only condition: the ignored vertical policy keeps the section's size
  // hint from claiming height in the panel.
  EXPECT_EQ(section->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
}

// Follows one card from folded to unfolded and then through a layout change. The relayout after
// the disclosure click is needed because the details open through a transition.
TEST_F(StudioSectionTest, FoldedWhileOffUnfoldsToTheLayoutsAndCaption) {
  auto& card = makeSection();
  EXPECT_FALSE(shown(card.helpButton()));
  EXPECT_TRUE(shown(card.disclosure()));
  EXPECT_FALSE(card.details()->isShown());
  EXPECT_TRUE(card.powerSwitch()->isEnabled());
  EXPECT_FALSE(shown(card.autoStartMark()));
  render("studio-section-folded");
  QTest::mouseClick(card.disclosure(), Qt::LeftButton);
  relayout();
  EXPECT_TRUE(card.isExpanded());
  EXPECT_TRUE(shown(card.helpButton()));
  EXPECT_TRUE(card.details()->isShown());
  EXPECT_EQ(card.statusCaption()->text(), QStringLiteral("Один широкий экран — несколько отдельных"));
  EXPECT_TRUE(shown(card.statusCaption()));
  // The current layout is the main-tile glyph; the others are chips named for the screen reader.
  EXPECT_TRUE(shown(card.mainTileGlyph()));
  // Two screens is the layout the model starts with, so it has no chip of its own while it is
  // current.
  EXPECT_FALSE(shown(card.layoutChip(StudioLayout::two)));
  EXPECT_EQ(card.layoutChip(StudioLayout::three)->accessibleName(), QStringLiteral("Три экрана"));
  // Two displays to choose from: a menu of them, not a caption.
  EXPECT_TRUE(shown(card.targetMenuChip()));
  EXPECT_EQ(card.targetMenuChip()->text(), QStringLiteral("Wide 49"));
  render("studio-section-unfolded");
  // Choosing the grid swaps the roles: the grid loses its chip and the two-screen layout gains
  // one. Both hold right after the click, with no clock advance in between.
  QTest::mouseClick(card.layoutChip(StudioLayout::grid), Qt::LeftButton);
  EXPECT_EQ(model->layout(), StudioLayout::grid);
  EXPECT_TRUE(shown(card.layoutChip(StudioLayout::two)));
  EXPECT_FALSE(shown(card.layoutChip(StudioLayout::grid)));
}

TEST_F(StudioSectionTest, AnErrorKeepsTheDetailsOpenInRed) {
  compositor.failStartWith = "stream refused";
  auto& card = makeSection();
  // This only begins the start. The five seconds of test time below carry it to its end, which is
  // the refusal set on the compositor above.
  auto task = startRunning();
  clock.advance(5s);
  ASSERT_EQ(model->state(), State::off);
  // Has to be an assertion that stops the test, since the error is dereferenced further down.
  ASSERT_TRUE(model->lastError());
  relayout();
  EXPECT_TRUE(card.details()->isShown());
  // With the disclosure button gone the user cannot fold the error out of sight; the details are
  // open although nobody expanded the card.
  EXPECT_FALSE(shown(card.disclosure()));
  EXPECT_TRUE(shown(card.helpButton()));
  EXPECT_FALSE(shown(card.statusCaption())) << "no off caption beside an error";
  EXPECT_TRUE(shown(card.errorLine()));
  EXPECT_EQ(card.errorLine()->text(), *model->lastError());
  EXPECT_EQ(card.errorLine()->palette().color(QPalette::WindowText), Panel::red());
  render("studio-section-error");
}

TEST_F(StudioSectionTest, NeedsPermissionAsksForScreenRecordingWithNoSettingsToOpen) {
  compositor.permission.granted = false;
  // Refuses the request as well as the initial check, so the click on the switch ends in
  // needsPermission instead of going on to start.
  compositor.permission.grantsOnRequest = false;
  auto& card = makeSection();
  QTest::mouseClick(card.powerSwitch(), Qt::LeftButton);
  ASSERT_EQ(model->state(), State::needsPermission);
  relayout();
  // No settings page of this desktop grants it: the row asks, with no button that would open nothing.
  ASSERT_TRUE(card.settingsButton()->parentWidget());
  // The button's parent is the permission row. Checking both separately tells a visible row
  // without a button from a row that is missing altogether.
  EXPECT_TRUE(shown(card.settingsButton()->parentWidget()));
  EXPECT_FALSE(shown(card.settingsButton()));
  render("studio-section-permission");
}

TEST_F(StudioSectionTest, WithoutATargetTheSwitchIsOffAndDisabled) {
  makeModel();
  // The built-in display alone is not taken as a target, so the model is left with none.
  model->displaysChanged({display(builtIn)});
  ASSERT_FALSE(model->target());
  auto& card = makeSection();
  EXPECT_FALSE(card.powerSwitch()->isEnabled());
  card.setExpanded(true);
  relayout();
  // There is a single display here too, yet the menu appears, because that display is not the
  // target and the user still has to choose it.
  EXPECT_TRUE(shown(card.targetMenuChip()));
  EXPECT_EQ(card.targetMenuChip()->text(), QStringLiteral("Выберите экран"));
}

TEST_F(StudioSectionTest, OneDisplayThatIsTheTargetIsACaption) {
  makeModel();
  // The list is narrowed before the card is built. With one display that is already the target
  // there is nothing to choose, so plain text replaces the menu.
  model->displaysChanged({display(wide)});
  auto& card = makeSection();
  card.setExpanded(true);
  relayout();
  EXPECT_TRUE(shown(card.targetCaption()));
  EXPECT_FALSE(shown(card.targetMenuChip()));
  EXPECT_EQ(card.targetCaption()->text(), QStringLiteral("Wide 49"));
}

TEST_F(StudioSectionTest, RunningShowsWhereTheDockIsAndLocksTheChoices) {
  makeModel();
  model->setLayout(StudioLayout::grid);
  // The choice of main tile is kept per layout. Tile 2 of the grid, counted from zero, is what the
  // line below calls screen 3.
  model->setMainChoices({{StudioLayout::grid, 2}});
  auto& card = makeSection();
  auto task = startRunning();
  clock.advance(5s);
  ASSERT_EQ(model->state(), State::running);
  relayout();
  EXPECT_TRUE(card.powerSwitch()->isChecked());
  EXPECT_EQ(card.statusCaption()->text(),
            QStringLiteral("Работает. Выключить — этим переключателем, Super+Alt+D открывает «Пульт»"));
  EXPECT_TRUE(shown(card.mainTileLine()));
  EXPECT_EQ(card.mainTileLine()->text(), QStringLiteral("Панель задач и переключатель окон — на экране 3 студии"));
  EXPECT_FALSE(card.layoutChip(StudioLayout::two)->isEnabled());
  EXPECT_FALSE(card.targetMenuChip()->isEnabled());
  EXPECT_TRUE(card.mainTileGlyph()->isEnabled()) << "the current layout's glyph stays usable while running";
  render("studio-section-running");
  // Stopping needs no clock advance: the state is off as soon as the click returns.
  QTest::mouseClick(card.powerSwitch(), Qt::LeftButton);
  EXPECT_EQ(model->state(), State::off);
}

TEST_F(StudioSectionTest, TheMarkAndTheNoticeOfAnAutomaticStart) {
  // Without the permission the automatic start cannot go through, and the model leaves a notice in
  // its place.
  compositor.permission.granted = false;
  StudioAutoStart settings;
  settings.isEnabled = true;
  settings.atLaunch = true;
  settings.triggers.push_back(
      trigger(repository.hardwareKey(side), display(side).systemName(), {}));
  settings.triggers.push_back(trigger(repository.hardwareKey(wide), display(wide).systemName(),
                                      {ModeCondition::resolution(5120, 1440)}));
  // The settings go into the store before makeModel, so that the model finds them there like ones
  // saved in an earlier run.
  defaults.setJsonData(StudioModel::autoStartKey, settings.toJson());
  makeModel();
  // Only the wide display is resolved by key; the side display falls back to the name stored in
  // its trigger.
  model->knownName = [this](const std::string& key) -> std::optional<std::string> {
    if (key == repository.hardwareKey(wide)) return "Wide 49";
    return std::nullopt;
  };
  auto& card = makeSection();
  auto settled = model->restoreSettled();
  // The start at launch waits for the displays to settle, so the clock has to pass that delay
  // before a notice can exist.
  clock.advance(settle + 1s);
  ASSERT_TRUE(model->autoStartNotice());
  relayout();
  EXPECT_TRUE(shown(card.autoStartMark()));
  // The opening mentions a mode change because the wide display's trigger has a resolution,
  // although the side display's has none.
  EXPECT_TRUE(card.autoStartMark()->toolTip().startsWith(QStringLiteral("Автозапуск при подключении или смене режима: ")))
      << card.autoStartMark()->toolTip().toStdString();
  EXPECT_EQ(card.autoStartMark()->accessibleName(), card.autoStartMark()->toolTip());
  ASSERT_TRUE(card.noticeRow());
  EXPECT_TRUE(card.details()->isShown());
  // No settings page of this desktop grants screen recording: the notice offers no button for it.
  EXPECT_TRUE(card.noticeRow()->actionButton()->isHidden());
  render("studio-section-notice");
  // Closing clears the notice in the model, and the card drops its row in the same step. The row
  // is therefore fetched from the card each time and not kept in a variable.
  QTest::mouseClick(card.noticeRow()->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(model->autoStartNotice());
  EXPECT_FALSE(card.noticeRow());
}

TEST_F(StudioSectionTest, AStartedNoticeOffersToStop) {
  makeModel();
  // The notice is made by hand and the row is built without a card, so the model only has to be
  // running for the button to have something to stop.
  StudioModel::AutoStartNotice notice = Notice::started("Wide 49", ModeCondition::resolution(5120, 1440));
  RecordingURLOpener rowOpener;
  auto task = startRunning();
  clock.advance(5s);
  ASSERT_EQ(model->state(), State::running);
  StudioAutoStartNoticeRow row(notice, *model, rowOpener);
  fitToWidth(row, cardWidth);
  EXPECT_EQ(row.actionButton()->text(), QStringLiteral("Выключить"));
  renderViews(row, "studio-notice-started");
  QTest::mouseClick(row.actionButton(), Qt::LeftButton);
  EXPECT_EQ(model->state(), State::off);
  // The row's button acts on the model here; nothing was sent to the opener.
  EXPECT_TRUE(rowOpener.opened.empty());
}

}  // namespace
}  // namespace tarnivox::testing

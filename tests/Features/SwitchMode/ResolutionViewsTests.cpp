// The resolution views over the display modes model and the built-in desk's display server.
// Every test renders what it shows to the build folder's renders/.

#include <functional>

#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchMode/NotchHidingModel.hpp"
#include "Features/SwitchMode/NotchHidingPicker.hpp"
#include "Features/SwitchMode/NotchTile.hpp"
#include "Features/SwitchMode/RateTile.hpp"
#include "Features/SwitchMode/RefreshRatePicker.hpp"
#include "Features/SwitchMode/ResolutionChips.hpp"
#include "Features/SwitchMode/ResolutionScaleTiles.hpp"
#include "Features/SwitchMode/ScaleTile.hpp"
#include "Features/SwitchMode/PinButton.hpp"
#include "Features/SwitchMode/ResolutionList.hpp"
#include "Features/SwitchMode/ResolutionRow.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelDisclosureGroup.hpp"
#include "Shared/Style/Panel.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/ViewTesting.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

// Checks that the views for choosing a resolution, a refresh rate and a notch treatment show what
// the model holds and hand clicks back to it. The fixture chains a simulated desk, a repository
// and one model; a click travels down that chain and is confirmed by reading the display from the
// repository again, or by counting onApplied calls. Animated cases install a virtual clock before
// they build a view, then look shortly after the start, again once the motion has settled, and
// once more with reduced motion. A view is fitted again after its content changes, so that
// positions and renders match the new layout.
constexpr DisplayID kPanel = 1;
constexpr DisplayID kDell = 2;  // "DELL U2720Q", 27 inches, at 1920×1080 HiDPI

// Gives the widget its height for the width, as a layout would.
void fit(QWidget& widget, int width) { testing::fitToWidth(widget, width); }

std::vector<QString> texts(const std::vector<ResolutionRow*>& rows) {
  std::vector<QString> out;
  for (const auto* row : rows) out.push_back(row->text());
  return out;
}

class ResolutionViews : public ::testing::Test {
 protected:
  // Reads the modes of both displays up front; without this the model has no groups for the views
  // to list or for group() to find.
  ResolutionViews() {
    model.refresh(kPanel);
    model.refresh(kDell);
  }
  // Asks the repository afresh on each call and returns a copy. A Display taken before a click
  // therefore keeps its old mode, and a test has to call this again to see the switch.
  Display display(DisplayID id) const {
    for (const auto& display : repository.displays())
      if (display.id() == id) return display;
    ADD_FAILURE() << "no display " << id;
    return {};
  }
  // Looks a group up by its id, which is written with a Latin x and an "@hidpi" suffix, as in
  // "2560x1440@hidpi". A plain group has no suffix: "1280x720". The texts on screen use × instead.
  const ResolutionGroup& group(DisplayID id, const std::string& groupID) {
    const auto& groups = model.groups(id);
    const auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.id() == groupID; });
    EXPECT_NE(it, groups.end()) << groupID;
    return *it;
  }

  // The order of these members matters: the repository is built on the desk, and the model on the
  // repository and the settings, so each has to exist before the next and outlive it.
  DeskState desk{DeskFile::builtIn("/tmp")};
  CGDisplayRepository repository{desk};
  MemorySettingsStore defaults;
  DisplayModesModel model{repository, defaults};
};

TEST_F(ResolutionViews, TheMonitorsListIsFoldedUnderAllResolutionsWithItsCount) {
  const auto dell = display(kDell);
  ResolutionList list(dell, dell, model);
  fit(list, 420);
  ASSERT_NE(list.disclosure(), nullptr);
  EXPECT_FALSE(list.disclosure()->isExpanded());
  // The badge counts groups, not distinct sizes: three HiDPI and four plain ones make 7, although
  // 2560×1440 and 1920×1080 occur in both kinds.
  EXPECT_EQ(list.badgeText(), QStringLiteral("7"));
  EXPECT_TRUE(list.favouriteChips().empty());
  testing::renderViews(list, "resolution-list-folded");

  list.disclosure()->setExpanded(true);
  fit(list, 420);
  // HiDPI sizes come first, then the plain ones, each run from large to small. The text holds the
  // size alone, so equal strings at 1 and 4, and at 2 and 5, are different groups.
  EXPECT_EQ(texts(list.rows()), (std::vector<QString>{"3008×1692", "2560×1440", "1920×1080", "3840×2160",
                                                      "2560×1440", "1920×1080", "1280×720"}));
  // The current row is 1920×1080 HiDPI; the native tag only on the plain 3840×2160.
  std::vector<QString> tags;
  for (const auto* row : list.rows()) tags.push_back(row->tag());
  EXPECT_EQ(tags, (std::vector<QString>{"", "", "", "родное", "", "", ""}));
  EXPECT_TRUE(list.rows()[2]->isChecked());
  // A HiDPI row tells its pixel size in the tooltip: 1920×1080 at two pixels a point is 3840×2160.
  // That sets it apart from the plain 1920×1080 row.
  EXPECT_EQ(list.rows()[2]->toolTip(), QStringLiteral("3840×2160"));
  EXPECT_EQ(list.rows()[3]->toolTip(), QStringLiteral("Родное разрешение панели: пиксель в пиксель"));
  testing::renderViews(list, "resolution-list");
}

TEST_F(ResolutionViews, PinnedResolutionsComeFirstAsChipsAndTheFoldStaysOpen) {
  const auto dell = display(kDell);
  ResolutionList list(dell, dell, model);
  list.disclosure()->setExpanded(true);
  // The pins go to the model after the list was built, so the list has to follow the model's
  // change by itself and carry the open state of the fold through it.
  model.togglePin(group(kDell, "2560x1440@hidpi"), kDell);
  model.togglePin(group(kDell, "1920x1080@hidpi"), kDell);
  fit(list, 420);
  ASSERT_EQ(list.favouriteChips().size(), 2U);
  // In the order of the groups, not of pinning; the current one selected.
  EXPECT_EQ(list.favouriteChips()[0]->text(), QStringLiteral("2560×1440"));
  EXPECT_EQ(list.favouriteChips()[1]->kind(), PanelChip::Kind::selected);
  ASSERT_NE(list.disclosure(), nullptr);
  EXPECT_TRUE(list.disclosure()->isExpanded());
  // Pinning adds a chip but takes no row away: 2560×1440 HiDPI is still row 1, below the unpinned
  // 3008×1692 at row 0.
  EXPECT_TRUE(list.rows()[1]->pin()->isOffered());   // pinned: the star always shows
  EXPECT_FALSE(list.rows()[0]->pin()->isOffered());  // unpinned: only under the pointer
  testing::renderViews(list, "resolution-list-pinned");

  // The star unpins.
  QTest::mouseClick(list.rows()[1]->pin(), Qt::LeftButton);
  EXPECT_EQ(model.pinnedIDs(kDell), (std::set<std::string>{"1920x1080@hidpi"}));
}

TEST_F(ResolutionViews, ARowSwitchesTheDisplayAndTheCurrentRowDoesNothing) {
  const auto dell = display(kDell);
  int applied = 0;
  model.onApplied = [&] { ++applied; };
  ResolutionList list(dell, dell, model);
  list.disclosure()->setExpanded(true);
  fit(list, 420);
  // Row 2 is the mode already in use, so nothing may be applied. The explicit point keeps the
  // click near the row's left end; without one QTest would aim at the centre.
  QTest::mouseClick(list.rows()[2], Qt::LeftButton, {}, QPoint(20, 14));
  EXPECT_EQ(applied, 0);
  QTest::mouseClick(list.rows()[1], Qt::LeftButton, {}, QPoint(20, 14));
  EXPECT_EQ(applied, 1);
  // Mode 12 is the HiDPI 2560×1440 of row 1. It is read through display() because dell still
  // describes the state before the click.
  EXPECT_EQ(display(kDell).currentMode()->id, 12);
}

TEST_F(ResolutionViews, ADisplayWithoutGroupsShowsNothing) {
  // An id the model was not refreshed for, and no current mode, so there is nothing to list.
  const Display none(9, "None", false, std::nullopt, false, std::nullopt, false, false);
  QWidget parent;
  // The parent gives isHidden() its meaning: a top-level widget counts as hidden until it is
  // shown, while a child of an unshown parent does so only when it was hidden explicitly. The
  // parent also deletes the list.
  auto* list = new ResolutionList(none, none, model, &parent);
  EXPECT_TRUE(list->isHidden());
  EXPECT_TRUE(list->rows().empty());
}

TEST_F(ResolutionViews, TheMonitorsScaleTilesRunFromLargerTextToMoreSpace) {
  const auto dell = display(kDell);
  ResolutionScaleTiles tiles(dell, dell, model);
  fit(tiles, 520);
  std::vector<QString> sizes;
  std::vector<QStringList> tags;
  for (const auto* tile : tiles.tiles()) {
    sizes.push_back(tile->text());
    tags.push_back(tile->tags());
  }
  // The reverse of the list's order, and a shorter choice: the three HiDPI sizes and the native
  // one. The plain 2560×1440, 1920×1080 and 1280×720 get no tile.
  EXPECT_EQ(sizes, (std::vector<QString>{"1920×1080", "2560×1440", "3008×1692", "3840×2160"}));
  EXPECT_EQ(tags, (std::vector<QStringList>{{"HiDPI"}, {"HiDPI"}, {"HiDPI"}, {"родное"}}));
  EXPECT_TRUE(tiles.tiles()[0]->isChecked());
  // Four tiles fill one row, each in the panel's 16:9 shape.
  const QRectF picture = tiles.tiles()[3]->pictureRect();
  // The tolerance leaves room for rounding to whole points: 16:9 is about 1.778, so anything from
  // about 1.758 to 1.798 passes.
  EXPECT_NEAR(picture.width() / picture.height(), 16.0 / 9.0, 0.02);
  EXPECT_EQ(tiles.tiles()[0]->y(), tiles.tiles()[3]->y());
  testing::renderViews(tiles, "resolution-scale-tiles");

  QTest::mouseClick(tiles.tiles()[1], Qt::LeftButton, {}, QPoint(20, 20));
  // Tile 1 is 2560×1440 HiDPI and leads to the same mode 12 as that size's row in the list.
  EXPECT_EQ(display(kDell).currentMode()->id, 12);
}

// Rows, scale tiles and rate tiles fade their hover look in over 0.12 s; the empty star with them.
TEST_F(ResolutionViews, HoverFadesInOnTheAnimationClockAndJumpsWithReducedMotion) {
  // The clock is declared first because the scoped animation clock refers to it, and both come
  // before the views so that their animations run on virtual time from the start.
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  const auto dell = display(kDell);
  ResolutionList list(dell, dell, model);
  list.disclosure()->setExpanded(true);
  fit(list, 420);
  ResolutionScaleTiles tiles(dell, dell, model);
  fit(tiles, 420);
  RateTile rate(60, false);
  ASSERT_FALSE(list.rows().empty());
  ASSERT_FALSE(tiles.tiles().empty());
  ResolutionRow& row = *list.rows()[0];
  ScaleTile& tile = *tiles.tiles()[0];
  struct Case {
    const char* name;
    QWidget* widget;
    std::function<double()> hover;
  };
  // The values are read through callbacks because they change with the clock. A row and its star
  // share one widget, as do a tile and its star, so each pass has to leave the widget at 0 for the
  // next.
  const std::vector<Case> cases{
      {"row", &row, [&] { return row.hover(); }},
      {"row's star", &row, [&] { return row.pin()->emptyStarOpacity(); }},
      {"scale tile", &tile, [&] { return tile.hover(); }},
      {"scale tile's star", &tile, [&] { return tile.pin()->emptyStarOpacity(); }},
      {"rate tile", &rate, [&] { return rate.hover(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The event is sent straight to the widget, so the test depends on no real pointer. The three
    // points are the local, scene and global positions.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(c.widget, &enter);
    // Still 0: entering starts the fade but shows nothing until the clock moves. After 40 ms of
    // 120 the value lies in between, and at 240 ms the fade is over.
    EXPECT_EQ(c.hover(), 0);
    clock.advance(std::chrono::milliseconds(40));
    EXPECT_GT(c.hover(), 0);
    EXPECT_LT(c.hover(), 1);
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(c.hover(), 1);

    // With reduced motion the leave takes effect without any clock step. This also returns the
    // widget to 0 before the next case checks its start.
    AnimationDriver::shared().setReducedMotion(true);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(c.widget, &leave);
    EXPECT_EQ(c.hover(), 0);
    AnimationDriver::shared().setReducedMotion(false);
  }
}

// A click on "Все разрешения" opens the rows with the disclosure group's spring; reduced motion
// opens them at once.
TEST_F(ResolutionViews, AllResolutionsUnfoldOnTheAnimationClock) {
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  const auto dell = display(kDell);
  ResolutionList list(dell, dell, model);
  fit(list, 420);
  auto& group = *list.disclosure();
  // The height for a fixed width measures how far the group is open, and it can be asked at any
  // moment of the animation.
  const int folded = group.heightForWidth(420);
  // Aimed at the label row, since the centre of an open group can lie among its rows.
  QTest::mouseClick(&group, Qt::LeftButton, {}, group.labelRow().center());
  EXPECT_TRUE(group.isExpanded());
  clock.advance(std::chrono::milliseconds(40));
  const int opening = group.heightForWidth(420);
  // Two seconds is far more than the spring needs, so this height serves as the fully open one.
  clock.advance(std::chrono::seconds(2));
  const int open = group.heightForWidth(420);
  EXPECT_GT(opening, folded);
  EXPECT_LT(opening, open);

  AnimationDriver::shared().setReducedMotion(true);
  QTest::mouseClick(&group, Qt::LeftButton, {}, group.labelRow().center());
  EXPECT_EQ(group.heightForWidth(420), folded);
  QTest::mouseClick(&group, Qt::LeftButton, {}, group.labelRow().center());
  // Opening at once has to end at exactly the height the spring settled on, so both ways share one
  // final layout.
  EXPECT_EQ(group.heightForWidth(420), open);
  // The driver is shared, so the setting is put back rather than left on for other tests.
  AnimationDriver::shared().setReducedMotion(false);
}

TEST(RefreshRateTiles, DotsGrowWithTheRateBetweenTwoAndTwentyFour) {
  // The counts fit one dot per 10 Hz, rounded to the nearest and then held to 2...24: 59.94 gives
  // 5.994 and so 6, 144 gives 14.4 and so 14, 500 gives 50 and so 24.
  const std::vector<std::pair<double, std::size_t>> cases = {{60, 6}, {120, 12}, {240, 24}, {500, 24}, {24, 2},
                                                             {59.94, 6}, {144, 14}};
  for (const auto& [hertz, count] : cases) {
    const auto dots = RateTile::dots(hertz, 100);
    // Has to stop the test on a mismatch, because front() and back() below need a dot to exist.
    ASSERT_EQ(dots.size(), count) << hertz;
    // Whatever the count, the dots span the full width of 100, and the opacity climbs from 0.12 at
    // the left to 0.8 at the right.
    EXPECT_DOUBLE_EQ(dots.front().rect.left(), 0);
    EXPECT_DOUBLE_EQ(dots.back().rect.right(), 100);
    EXPECT_DOUBLE_EQ(dots.front().opacity, 0.12);
    EXPECT_DOUBLE_EQ(dots.back().opacity, 0.8);
  }
}

TEST(RefreshRateTiles, RatesOfTheCurrentGroupOnePerHundredthOfAHertz) {
  testing::FakeDisplayRepository repository;
  const auto at = [](std::int32_t id, double rate) { return DisplayMode{id, 2560, 1440, 2560, 1440, rate, true}; };
  // Six modes that should leave three tiles. 59.94 and 59.9401 agree to the hundredth and count
  // once, a rate of 0 is dropped, and the 50 Hz mode belongs to another size.
  repository.modeLists[4] = {at(1, 60), at(2, 59.94), at(3, 59.9401), at(4, 0), at(5, 240),
                             DisplayMode{6, 1920, 1080, 1920, 1080, 50, true}};
  MemorySettingsStore defaults;
  DisplayModesModel model(repository, defaults);
  model.refresh(4);
  int applied = 0;
  model.onApplied = [&] { ++applied; };
  // The current mode comes from this Display, not from the fake repository: mode 1 at 60 Hz marks
  // the middle tile.
  const Display monitor(4, "Monitor", false, at(1, 60), false, std::nullopt, false, false);
  RefreshRatePicker picker(monitor, model);
  fit(picker, 420);
  std::vector<QString> texts;
  for (const auto* tile : picker.tiles()) texts.push_back(tile->text());
  EXPECT_EQ(texts.size(), 3U);
  // The tiles run by rising rate, although the modes were given with 60 before 59.94.
  EXPECT_EQ(picker.tiles()[0]->hertz(), 59.94);
  EXPECT_EQ(picker.tiles()[1]->hertz(), 60);
  EXPECT_EQ(picker.tiles()[2]->hertz(), 240);
  EXPECT_FALSE(picker.tiles()[0]->isCurrent());
  EXPECT_TRUE(picker.tiles()[1]->isCurrent());
  testing::renderViews(picker, "refresh-rate-tiles");

  QTest::mouseClick(picker.tiles()[1], Qt::LeftButton);
  EXPECT_EQ(applied, 0);
  QTest::mouseClick(picker.tiles()[0], Qt::LeftButton);
  EXPECT_EQ(applied, 1);

  // A single rate shows no tiles.
  QWidget parent;
  // At 1920×1080 the repository has just the 50 Hz mode, which leaves nothing to choose. As in the
  // test without groups, the unshown parent makes isHidden() tell of an explicit hide.
  auto* single = new RefreshRatePicker(
      Display(4, "Monitor", false, DisplayMode{6, 1920, 1080, 1920, 1080, 50, true}, false, std::nullopt, false, false),
      model, &parent);
  EXPECT_TRUE(single->isHidden());
}

TEST_F(ResolutionViews, TheMonitorsChipsShowSixAndMoreShowsAllSeven) {
  const auto dell = display(kDell);
  ResolutionChips chips(dell, model);
  fit(chips, 360);
  // While folded, the current resolution stands alone in the header, and unfolding takes that chip
  // away again.
  ASSERT_NE(chips.headerChip(), nullptr);
  EXPECT_EQ(chips.headerChip()->text(), QStringLiteral("1920×1080"));
  EXPECT_EQ(chips.headerChip()->trailingTag(), QStringLiteral("HiDPI"));
  // The button shows a chevron symbol, so its state is read from the accessible name: "Ещё…" while
  // folded, "Свернуть" while open.
  EXPECT_EQ(chips.foldButton()->accessibleName(), QStringLiteral("Ещё…"));
  testing::renderViews(chips, "resolution-chips-folded");

  QTest::mouseClick(chips.foldButton(), Qt::LeftButton);
  fit(chips, 360);
  EXPECT_TRUE(chips.isExpanded());
  EXPECT_EQ(chips.headerChip(), nullptr);
  EXPECT_EQ(chips.foldButton()->accessibleName(), QStringLiteral("Свернуть"));
  std::vector<QString> shown;
  for (const auto* chip : chips.chips()) shown.push_back(chip->text());
  EXPECT_EQ(shown.size(), 6U);
  // The size held back is the smallest one, which is also last in the order of the groups.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), QStringLiteral("1280×720")), 0);
  ASSERT_NE(chips.moreButton(), nullptr);
  EXPECT_EQ(chips.moreButton()->text(), QStringLiteral("Ещё…"));
  AnimationDriver::shared().finishAll();  // rendered at rest
  testing::renderViews(chips, "resolution-chips");

  QTest::mouseClick(chips.moreButton(), Qt::LeftButton);
  fit(chips, 360);
  EXPECT_EQ(chips.chips().size(), 7U);
  ASSERT_NE(chips.moreButton(), nullptr);
  // The same button now leads back to the short list, so it stays in place with a new text instead
  // of disappearing.
  EXPECT_EQ(chips.moreButton()->text(), QStringLiteral("Свернуть"));
  AnimationDriver::shared().finishAll();  // rendered at rest
  testing::renderViews(chips, "resolution-chips-all");

  // A pin moves the chip to the front and marks it.
  model.togglePin(group(kDell, "1280x720"), kDell);
  // The pin puts the last of the seven chips first. No fit is needed, since order and symbols are
  // checked here and not positions.
  EXPECT_EQ(chips.chips().front()->text(), QStringLiteral("1280×720"));
  EXPECT_EQ(chips.chips().front()->trailingSymbols(), QStringList{"star.fill"});
}

// The list comes in on a spring, scaling and fading, while the chevron turns; it goes out the
// same way and hides at the end. "Ещё…" fades the added chips in. Reduced motion jumps.
TEST_F(ResolutionViews, TheChipsListUnfoldsOnItsSpringAndTheChevronTurns) {
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  const auto dell = display(kDell);
  ResolutionChips chips(dell, model);
  fit(chips, 360);
  EXPECT_FALSE(chips.isListShown());
  EXPECT_EQ(chips.foldButton()->symbol(), QStringLiteral("chevron.down"));

  QTest::mouseClick(chips.foldButton(), Qt::LeftButton);
  // 60 ms is early enough to catch the spring on its way: the reveal is strictly between 0 and 1
  // and the chevron between 0 and 180 degrees.
  clock.advance(std::chrono::milliseconds(60));
  EXPECT_TRUE(chips.isListShown());
  EXPECT_GT(chips.listReveal(), 0);
  EXPECT_LT(chips.listReveal(), 1);
  EXPECT_GT(chips.foldButton()->symbolRotation(), 0);
  EXPECT_LT(chips.foldButton()->symbolRotation(), 180);
  fit(chips, 360);
  // The current chip's accent is drawn faded part of the way in.
  const QPoint current = chips.chips()[4]->mapTo(&chips, QPoint(6, chips.chips()[4]->height() / 2));
  const QColor entering = testing::pixelAt(testing::renderViews(chips, "resolution-chips-unfolding"), current.x(),
                                           current.y());
  clock.advance(std::chrono::seconds(2));
  EXPECT_EQ(chips.listReveal(), 1);
  EXPECT_EQ(chips.foldButton()->symbolRotation(), 180);
  EXPECT_EQ(chips.foldButton()->symbol(), QStringLiteral("chevron.down"));  // turned, not swapped
  const QColor in = testing::pixelAt(testing::renderWidget(chips, 2), current.x(), current.y());
  // At rest the pixel is the plain accent colour. The earlier sample must differ from it, which
  // proves that the fade reaches the drawing and not just the reported number.
  EXPECT_EQ(in.rgb(), Panel::accent().rgb());
  EXPECT_NE(entering.rgb(), in.rgb());

  ASSERT_NE(chips.moreButton(), nullptr);
  QTest::mouseClick(chips.moreButton(), Qt::LeftButton);
  clock.advance(std::chrono::milliseconds(60));
  EXPECT_GT(chips.newcomersReveal(), 0);
  EXPECT_LT(chips.newcomersReveal(), 1);
  clock.advance(std::chrono::seconds(2));
  EXPECT_EQ(chips.newcomersReveal(), 1);

  // Folding: the list stays while it goes out.
  QTest::mouseClick(chips.foldButton(), Qt::LeftButton);
  clock.advance(std::chrono::milliseconds(60));
  // The list has to remain shown until the spring ends, or there would be nothing left to draw
  // going out. isListShown() turns false only after the full two seconds.
  EXPECT_TRUE(chips.isListShown());
  EXPECT_LT(chips.listReveal(), 1);
  clock.advance(std::chrono::seconds(2));
  EXPECT_FALSE(chips.isListShown());
  EXPECT_EQ(chips.foldButton()->symbolRotation(), 0);

  AnimationDriver::shared().setReducedMotion(true);
  // The list comes back with all seven chips, since folding does not reset the choice made with
  // the other button. Hence two clicks on that button below: one to shorten the list, one to bring
  // in newcomers again.
  QTest::mouseClick(chips.foldButton(), Qt::LeftButton);
  EXPECT_TRUE(chips.isListShown());
  EXPECT_EQ(chips.listReveal(), 1);
  EXPECT_EQ(chips.foldButton()->symbolRotation(), 180);
  ASSERT_NE(chips.moreButton(), nullptr);
  QTest::mouseClick(chips.moreButton(), Qt::LeftButton);  // back to the short list
  QTest::mouseClick(chips.moreButton(), Qt::LeftButton);
  EXPECT_EQ(chips.newcomersReveal(), 1);
  QTest::mouseClick(chips.foldButton(), Qt::LeftButton);
  EXPECT_FALSE(chips.isListShown());
  EXPECT_EQ(chips.foldButton()->symbolRotation(), 0);
  AnimationDriver::shared().setReducedMotion(false);
}

// Picks an item of a chip's context menu.
void pickFromMenu(PanelChip& chip, const QString& item) {
  emit chip.customContextMenuRequested(QPoint(4, 4));
  auto* menu = chip.findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  bool found = false;
  for (auto* action : menu->actions())
    if (action->text() == item) {
      found = true;
      action->trigger();
    }
  EXPECT_TRUE(found) << item.toStdString();
}

// Unfolds the chips and lets the list come in.
void unfold(ResolutionChips& chips, VirtualClock& clock) {
  fit(chips, 360);
  QTest::mouseClick(chips.foldButton(), Qt::LeftButton);
  clock.advance(std::chrono::seconds(2));
  fit(chips, 360);
}

// A pin from the menu moves the chip to the front: it slides there from where it was on the
// pin spring; unpinned with reduced motion, it is back at its place at once.
TEST_F(ResolutionViews, AChipPinnedFromItsMenuSlidesToTheFront) {
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  const auto dell = display(kDell);
  ResolutionChips chips(dell, model);
  unfold(chips, clock);
  ASSERT_GE(chips.chips().size(), 4U);
  const QString text = chips.chips()[3]->text();
  // Taken before the pin, as the start of the slide; the layout forgets it as soon as the chip
  // moves.
  const QPoint was = chips.chips()[3]->pos();

  pickFromMenu(*chips.chips()[3], QStringLiteral("В избранное"));
  fit(chips, 360);
  PanelChip* front = chips.chips().front();
  ASSERT_EQ(front->text(), text);
  // The layout puts the chip at its final place at once. The slide is just an offset added when
  // drawing, so pos() alone would not show the motion.
  const QPoint home = front->pos();
  ASSERT_NE(home, was);
  clock.advance(std::chrono::milliseconds(60));
  const QPointF drawn = QPointF(home) + chips.slideOf(front);
  // What remains of the way must be more than 1 point but less than the whole distance, so the
  // chip has neither arrived nor stayed where it was.
  EXPECT_GT((drawn - QPointF(home)).manhattanLength(), 1);
  EXPECT_LT((drawn - QPointF(home)).manhattanLength(), QPointF(was - home).manhattanLength());
  testing::renderViews(chips, "resolution-chips-pinning");
  clock.advance(std::chrono::seconds(2));
  EXPECT_EQ(chips.slideOf(front), QPointF());

  AnimationDriver::shared().setReducedMotion(true);
  // The menu's wording follows the pin state, so the same chip now offers removal instead of
  // adding.
  pickFromMenu(*front, QStringLiteral("Убрать из избранного"));
  fit(chips, 360);
  EXPECT_EQ(chips.chips()[3]->text(), text);
  // Chips that merely make room must not slide either, so the offset of each one is checked.
  for (const auto* chip : chips.chips()) EXPECT_EQ(chips.slideOf(chip), QPointF()) << chip->text().toStdString();
  AnimationDriver::shared().setReducedMotion(false);
}

// Folding and unfolding, the current chip travels between the header and the list on the fold
// spring, while the real one waits unseen at its new place. Reduced motion puts it there at once.
TEST_F(ResolutionViews, TheCurrentChipTravelsBetweenTheHeaderAndTheList) {
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  const auto dell = display(kDell);
  ResolutionChips chips(dell, model);
  fit(chips, 360);
  ASSERT_NE(chips.headerChip(), nullptr);
  // Header and list positions are both mapped into the outer widget, so that their y values can be
  // compared with the travelling chip's.
  const QPoint header = chips.headerChip()->mapTo(&chips, QPoint());
  // Searches anew on each call, because the chips of the list may change with every fold.
  const auto currentChip = [&]() -> PanelChip* {
    for (auto* chip : chips.chips())
      if (chip->isChecked()) return chip;
    return nullptr;
  };

  QTest::mouseClick(chips.foldButton(), Qt::LeftButton);
  // Fitted before the clock moves, so that the place the chip travels to is already laid out.
  fit(chips, 360);
  clock.advance(std::chrono::milliseconds(60));
  PanelChip* target = currentChip();
  ASSERT_NE(target, nullptr);
  ASSERT_NE(chips.travellingChip(), nullptr);
  EXPECT_EQ(chips.travellingChip()->text(), target->text());
  const QPoint inList = target->mapTo(&chips, QPoint());
  ASSERT_GT(inList.y(), header.y());
  EXPECT_GT(chips.travellingChip()->y(), header.y());
  EXPECT_LT(chips.travellingChip()->y(), inList.y());
  // The real chip holds its place in the layout but is fully transparent, otherwise the current
  // resolution would be seen twice. It reaches 1 once the travelling chip is gone.
  EXPECT_EQ(chips.fadeOf(target), 0);
  testing::renderViews(chips, "resolution-chips-current-travelling");
  clock.advance(std::chrono::seconds(2));
  EXPECT_EQ(chips.travellingChip(), nullptr);
  EXPECT_EQ(chips.fadeOf(target), 1);

  QTest::mouseClick(chips.foldButton(), Qt::LeftButton);
  fit(chips, 360);
  clock.advance(std::chrono::milliseconds(60));
  ASSERT_NE(chips.travellingChip(), nullptr);
  ASSERT_NE(chips.headerChip(), nullptr);
  // On the way back the bounds are the same two places: below the header's chip and above the old
  // place in the list.
  EXPECT_LT(chips.travellingChip()->y(), inList.y());
  EXPECT_GT(chips.travellingChip()->y(), chips.headerChip()->mapTo(&chips, QPoint()).y());
  ASSERT_NE(currentChip(), nullptr);
  EXPECT_EQ(chips.fadeOf(currentChip()), 0);  // it has left the list going out
  testing::renderViews(chips, "resolution-chips-current-returning");
  clock.advance(std::chrono::seconds(2));
  EXPECT_EQ(chips.travellingChip(), nullptr);

  AnimationDriver::shared().setReducedMotion(true);
  QTest::mouseClick(chips.foldButton(), Qt::LeftButton);
  EXPECT_EQ(chips.travellingChip(), nullptr);
  ASSERT_NE(currentChip(), nullptr);
  EXPECT_EQ(chips.fadeOf(currentChip()), 1);
  AnimationDriver::shared().setReducedMotion(false);
}

// Back to the short list, the chips only the full list had fade out where they were; with
// reduced motion they are gone at once.
TEST_F(ResolutionViews, ChipsLeavingTheShortListFadeOut) {
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  const auto dell = display(kDell);
  ResolutionChips chips(dell, model);
  unfold(chips, clock);
  ASSERT_NE(chips.moreButton(), nullptr);
  QTest::mouseClick(chips.moreButton(), Qt::LeftButton);
  clock.advance(std::chrono::seconds(2));
  fit(chips, 360);
  ASSERT_EQ(chips.chips().size(), 7U);

  QTest::mouseClick(chips.moreButton(), Qt::LeftButton);
  fit(chips, 360);
  // The leaving chip no longer counts among chips(); leavingChips() holds it until its fade ends.
  EXPECT_EQ(chips.chips().size(), 6U);
  ASSERT_EQ(chips.leavingChips().size(), 1U);
  PanelChip* leaving = chips.leavingChips().front();
  EXPECT_EQ(leaving->text(), QStringLiteral("1280×720"));
  clock.advance(std::chrono::milliseconds(60));
  EXPECT_GT(chips.fadeOf(leaving), 0);
  EXPECT_LT(chips.fadeOf(leaving), 1);
  testing::renderViews(chips, "resolution-chips-leaving");
  clock.advance(std::chrono::seconds(2));
  // The pointer taken above is not used past this point, since the chip has been dropped from the
  // view.
  EXPECT_TRUE(chips.leavingChips().empty());

  AnimationDriver::shared().setReducedMotion(true);
  QTest::mouseClick(chips.moreButton(), Qt::LeftButton);
  EXPECT_EQ(chips.chips().size(), 7U);
  QTest::mouseClick(chips.moreButton(), Qt::LeftButton);
  EXPECT_EQ(chips.chips().size(), 6U);
  EXPECT_TRUE(chips.leavingChips().empty());
  AnimationDriver::shared().setReducedMotion(false);
}

// Covers nothing; the picker only needs the switch.
class NoCovers : public NotchCoverService {
 public:
  void cover(const std::set<DisplayID>&) override {}
};

TEST_F(ResolutionViews, ThePanelsNotchTilesOfferTheReducedScreen) {
  NoCovers covers;
  NotchHidingModel notch(covers, defaults);
  NotchHidingPicker picker(display(kPanel), true, model, notch);
  fit(picker, 460);
  std::vector<QString> titles;
  for (const auto* tile : picker.tiles()) titles.push_back(tile->text());
  EXPECT_EQ(titles, (std::vector<QString>{"Нет", "Чёрная верхняя панель", "Уменьшить экран"}));
  EXPECT_TRUE(picker.tiles()[0]->isSelected());
  // The tooltip names the size the tile would switch to: 1512×945, which is exactly 16:10.
  EXPECT_TRUE(picker.tiles()[2]->toolTip().endsWith(QStringLiteral(" (1512×945)")));
  testing::renderViews(picker, "notch-tiles");

  QTest::mouseClick(picker.tiles()[1], Qt::LeftButton);
  EXPECT_TRUE(notch.coversMenuBar());
  EXPECT_TRUE(picker.tiles()[1]->isSelected());
  QTest::mouseClick(picker.tiles()[2], Qt::LeftButton);
  // The choices exclude each other: going to the reduced screen has to switch the black menu bar
  // off again.
  EXPECT_FALSE(notch.coversMenuBar());
  const auto reduced = display(kPanel);
  EXPECT_EQ(reduced.currentMode()->height, 945);
  // Besides the height, the rate is checked, so the switch must pick the 120 Hz mode of the
  // reduced size.
  EXPECT_EQ(reduced.currentMode()->refreshRate, 120);
  // The reduced panel reports no notch; its tile stays selected.
  picker.setDisplay(reduced, false);
  // The flag is now false where the constructor was given true. The tiles must stay regardless, or
  // there would be no way back from the reduced screen.
  ASSERT_EQ(picker.tiles().size(), 3U);
  EXPECT_TRUE(picker.tiles()[2]->isSelected());
}

TEST_F(ResolutionViews, ExternalDisplaysGetNoNotchPicker) {
  NoCovers covers;
  NotchHidingModel notch(covers, defaults);
  QWidget parent;
  // Even with the flag set to true, as for the panel, the monitor gets no tiles.
  auto* picker = new NotchHidingPicker(display(kDell), true, model, notch, &parent);
  EXPECT_TRUE(picker->isHidden());
  EXPECT_TRUE(picker->tiles().empty());
}

TEST(NotchPreview, TheBlackMenuBarTurnsTheItemsWhiteAndTheReducedScreenMovesThemDown) {
  // Recognises a menu item by its height of 3 and returns the top of the first one, or -1 when
  // there is none, which matches no expected value.
  const auto itemTop = [](NotchChoice choice) {
    for (const auto& shape : NotchTile::preview(choice, 120))
      if (shape.rect.height() == 3) return shape.rect.top();
    return -1.0;
  };
  EXPECT_EQ(itemTop(NotchChoice::off), 6.5);
  EXPECT_EQ(itemTop(NotchChoice::menuBar), 6.5);
  // 16 points further down than in the other two previews: 22.5 − 6.5.
  EXPECT_EQ(itemTop(NotchChoice::resolution), 22.5);
  // Left items end before 0.4 w: at 120 points only the first (8...18) and second (24...46).
  std::size_t items = 0;
  for (const auto& shape : NotchTile::preview(NotchChoice::off, 120)) items += shape.rect.height() == 3 ? 1 : 0;
  // The limit on the left is 0.4 × 120 = 48. The second item ends at 46, and a third after the
  // same gap of 6 would start at 52, already past it.
  EXPECT_EQ(items, 4U);  // two on the left, two on the right (from 112 down: 98...112, 82...92)
}

}  // namespace
}  // namespace tarnivox

// The editor of the «Пульт» in the composed main window on the built-in desk: drags from the
// gallery and from the preview, clicks, remove buttons, the move actions and "Сбросить", each
// writing "panelWidgets" once; the gallery's tiles, the preview's marks and the renders.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QTest>

#include "App/Composition/CompositionDesk.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Screens/ControlPanel/ControlPanelContent.hpp"
#include "Screens/ControlPanel/PanelBlock.hpp"
#include "Screens/ControlPanel/PanelGrid.hpp"
#include "Screens/MainWindow/General/GeneralPageContent.hpp"
#include "Screens/MainWindow/MainWindowScreen.hpp"
#include "Screens/MainWindow/PanelEditor/DragChip.hpp"
#include "Screens/MainWindow/PanelEditor/DropTail.hpp"
#include "Screens/MainWindow/PanelEditor/EditableWidget.hpp"
#include "Screens/MainWindow/PanelEditor/GalleryTile.hpp"
#include "Screens/MainWindow/PanelEditor/PanelEditorPage.hpp"
#include "Shared/Animation/AnimationDriver.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/TilePalette.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using W = PanelWidget;
using Rows = std::vector<std::vector<PanelWidget>>;
// The exact text "Сбросить" stores. Grayscale is not part of it, so a list with that tile is never
// the standard one.
constexpr std::string_view standardList = "presets,desk,displays,nightShift,trueTone,virtualScreens,studio";

// Replaces the whole "trueTone" object of the built-in desk and leaves the rest of the text's
// content as it was.
std::string deskWithoutTrueTone() {
  auto desk = Json::parse(DeskFile::builtInText());
  desk["trueTone"] = {{"supported", false}, {"available", false}};
  return desk.dump();
}

// A test calls open() once, then acts on the returned page through synthetic mouse events, buttons
// or accessibility actions, and checks the result in stored() and `writes`. The defaults are the
// shared ground: the page writes its edits there, and a test may write there too, to hand the open
// page a new list.
class PanelEditor : public testing::CompositionDesk {
 protected:
  explicit PanelEditor(const std::string& text = std::string(DeskFile::builtInText())) : CompositionDesk(text) {}
  void TearDown() override {
    // The window goes first, while the animation clock and the application are still there. Left
    // to the destructor it would outlive `animations`, which is declared after it and so destroyed
    // before it.
    screen.reset();
    finishExchanges();
  }

  // Opens the page with `stored` under "panelWidgets" (none: nothing stored) and counts the writes.
  PanelEditorPage* open(std::optional<std::string> stored) {
    // Stored before build(), so the application starts with this list in place.
    if (stored) defaults.setValue(PanelLayout::defaultsKey, PropertyValue(*stored));
    defaults.setValue(GeneralPageContent::welcomeSeenKey, PropertyValue(true));
    build();
    EXPECT_TRUE(settle([&] { return traced("chain 1: ends"); }));
    // Counting starts after the seeding and the application's start, but before the page is
    // opened, so a write caused by opening would show. The observer also counts what a test stores
    // itself, which is why tests set `writes` back to 0 after changing the list.
    defaults.observe(PanelLayout::defaultsKey, &counter, [this] { ++writes; });
    // The fixture takes ownership of the window here and deletes it in TearDown().
    screen.reset(static_cast<MainWindowScreen*>(app->mainWindow()));
    app->router().setSection(MainSection::panel);
    testing::onScreen(screen.get(), QSize(1100, 900));
    // Lets the layout and animations come to rest, as the drag points are worked out from the
    // widgets' actual frames.
    runFor(std::chrono::seconds(1));
    // Null when another kind of page is open, so each test asserts the result before using it.
    return qobject_cast<PanelEditorPage*>(screen->page());
  }

  // The fallback tells "nothing was ever stored" from a stored empty string, which is a valid list
  // without widgets.
  std::string stored() const { return defaults.stringValue(PanelLayout::defaultsKey, "(none)"); }

  // A point in the page: a fraction of a widget's frame.
  static QPoint inside(PanelEditorPage& page, QWidget& widget, double x, double y) {
    // For a block 332 wide and 100 high, the fractions 0.5 and 0.25 give the point (166, 25) from
    // its corner, then moved into the page's coordinates.
    return widget.mapTo(&page, QPoint(int(widget.width() * x), int(widget.height() * y)));
  }

  // The mouse as the window sends it to the widget that took the press. Points are the page's.
  static void send(PanelEditorPage& page, QWidget& source, QEvent::Type type, QPoint point) {
    // The point goes through global coordinates into those of `source`, because the pressed widget
    // keeps receiving the mouse after the pointer has left it. The local position may then be
    // negative or beyond its size.
    const QPointF global = page.mapToGlobal(QPointF(point));
    // Follows Qt's convention: a move names no button that caused it but reports the left one as
    // held, and a release names the left button while none is held any more.
    QMouseEvent event(type, source.mapFromGlobal(global), global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // Delivered synchronously, so the page's state can be checked as soon as the call returns.
    QApplication::sendEvent(&source, &event);
  }
  // A press on `source`, moves to each point and, unless told to hold, a release there.
  static void drag(PanelEditorPage& page, QWidget& source, QPoint from, const std::vector<QPoint>& path,
                   bool release = true) {
    // The press alone starts no drag; that takes a move of at least 4 points. An empty path is
    // therefore a plain click.
    send(page, source, QEvent::MouseButtonPress, from);
    for (const auto point : path) send(page, source, QEvent::MouseMove, point);
    // Releases at the last point of the path, since the page decides the drop by where the pointer
    // is. With `release` false the button stays down, and the test sends the release itself once
    // it has looked at the drag.
    if (release) send(page, source, QEvent::MouseButtonRelease, path.empty() ? from : path.back());
  }

  std::unique_ptr<MainWindowScreen> screen;
  // Ties animations to the desk's virtual clock, so runFor() moves them on without real waiting.
  testing::ScopedAnimationClock animations{clock};
  QObject counter;
  int writes = 0;
};

// The same fixture on a machine that lacks True Tone, for entries that are stored but cannot be
// shown.
class PanelEditorWithoutTrueTone : public PanelEditor {
 protected:
  PanelEditorWithoutTrueTone() : PanelEditor(deskWithoutTrueTone()) {}
};

// One page goes through several drags in turn. Each part starts from the list the previous one
// left, or from a list stored anew with the counter set back.
TEST_F(PanelEditor, DragsMoveAddAndRemoveWidgetsWithOneWritePerDrop) {
  auto* page = open("presets,desk,displays");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(writes, 0);  // opening writes nothing
  // The presets are in the list but not in the grid's rows, because they sit in the title row.
  // They still have an editable widget of their own, checked below.
  EXPECT_EQ(page->grid()->rows(), (Rows{{W::desk}, {W::displays}}));
  auto* desk = page->editable(W::desk);
  auto* displays = page->editable(W::displays);
  ASSERT_TRUE(desk && displays && page->editable(W::presets));
  EXPECT_GT(desk->height(), 0);

  // Экраны onto the upper half of Стол: the mark above Стол, the chip under the pointer, Экраны dimmed.
  const QPoint deskTop = inside(*page, *desk, 0.5, 0.25);
  // The first move stays inside the block and the second reaches the desk's upper half. The button
  // is held, so that the marks can be checked in the middle of the drag.
  drag(*page, *displays, inside(*page, *displays, 0.5, 0.5), {inside(*page, *displays, 0.5, 0.45), deskTop}, false);
  ASSERT_TRUE(page->drag());
  EXPECT_EQ(page->drag()->widget, W::displays);
  // The same nested optional that PanelEditorContent::insertion() gives: a target exists, and it
  // is "before the desk".
  EXPECT_EQ(page->insertion(), std::make_optional(std::optional(W::desk)));
  EXPECT_TRUE(desk->isInsertion());
  EXPECT_FALSE(desk->insertionMark()->isHidden());
  EXPECT_TRUE(displays->isDragged());
  EXPECT_DOUBLE_EQ(displays->contentOpacity(), EditableWidget::draggedOpacity);
  EXPECT_FALSE(displays->removeButton()->isHidden());  // the button keeps full opacity, apart from the block
  EXPECT_FALSE(page->chip()->isHidden());
  // Two points of slack leave room for whole-pixel rounding of the chip's centre.
  EXPECT_LE((page->chip()->geometry().center() - deskTop).manhattanLength(), 2);
  EXPECT_FALSE(page->dropTail()->isTargeted());
  // The mark lies in the gap above the block, as wide as it.
  const QRect mark = desk->insertionMark()->geometry();
  EXPECT_EQ(mark.width(), desk->width());
  EXPECT_EQ(mark.height(), int(EditableWidget::markThickness));
  // Both corners are mapped into the page before they are compared, because geometry() counts from
  // each widget's own parent.
  EXPECT_NEAR(desk->mapTo(page, QPoint(0, 0)).y() - desk->insertionMark()->mapTo(page, QPoint(0, 0)).y(),
              EditableWidget::markShift, 0.5);
  testing::renderViews(*page, QStringLiteral("panel-editor-dragging"));
  EXPECT_EQ(writes, 0);  // nothing while dragging
  send(*page, *displays, QEvent::MouseButtonRelease, deskTop);
  EXPECT_EQ(stored(), "presets,displays,desk");
  EXPECT_EQ(writes, 1);
  EXPECT_FALSE(page->drag());
  EXPECT_TRUE(page->chip()->isHidden());
  // Looked up again, so the check does not depend on the earlier pointers surviving the drop.
  EXPECT_FALSE(page->editable(W::desk)->isInsertion());
  EXPECT_FALSE(page->editable(W::displays)->isDragged());
  // The rows travel to their new places over time. Without the wait the next drag would aim at
  // frames still in motion.
  runFor(std::chrono::seconds(1));

  // Стол out over the gallery: removed.
  desk = page->editable(W::desk);
  auto* gallery = page->galleryTile(W::studio);
  // The gallery lies outside the preview, so this drop has no insertion, and a block that came
  // from the preview is taken out.
  drag(*page, *desk, inside(*page, *desk, 0.5, 0.5), {inside(*page, *gallery, 0.5, 0.5)});
  EXPECT_EQ(stored(), "presets,displays");
  EXPECT_EQ(writes, 2);
  runFor(std::chrono::seconds(1));

  // Unchanged: a tile released over the gallery, a block on its own upper half, a compact tile on
  // its own left half.
  defaults.setValue(PanelLayout::defaultsKey, PropertyValue("presets,displays,nightShift,grayscale"));
  runFor(std::chrono::seconds(1));
  // The setValue() above was counted as a write too, so the counter starts over for the drags that
  // must leave it at 0.
  writes = 0;
  auto* tile = page->galleryTile(W::studio);
  drag(*page, *tile, inside(*page, *tile, 0.5, 0.5), {inside(*page, *page->galleryTile(W::desk), 0.5, 0.5)});
  displays = page->editable(W::displays);
  // Landing on its own upper half means "before itself". PanelEditorContent::drop() does return a
  // change for that, but the list comes out the same and no write may be seen.
  drag(*page, *displays, inside(*page, *displays, 0.5, 0.2), {inside(*page, *displays, 0.3, 0.1)});
  auto* grayscale = page->editable(W::grayscale);
  ASSERT_NE(grayscale, nullptr);
  // Compact tiles split left and right rather than top and bottom, so the move to 0.2 of the width
  // is again "before itself".
  drag(*page, *grayscale, inside(*page, *grayscale, 0.7, 0.5), {inside(*page, *grayscale, 0.2, 0.5)});
  EXPECT_EQ(stored(), "presets,displays,nightShift,grayscale");
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(page->galleryTile(W::studio)->isPlaced(), false);

  // Ч/б's tile released below the last block: the drop tail lit meanwhile, no mark; appended.
  defaults.setValue(PanelLayout::defaultsKey, PropertyValue("presets,desk,displays"));
  runFor(std::chrono::seconds(1));
  writes = 0;
  tile = page->galleryTile(W::grayscale);
  const QPoint below = inside(*page, *page->dropTail(), 0.5, 0.5);
  drag(*page, *tile, inside(*page, *tile, 0.5, 0.5), {inside(*page, *tile, 0.6, 0.6), below}, false);
  EXPECT_TRUE(page->dropTail()->isTargeted());
  // The end of the list comes before no block, so the lit drop tail is the sole sign of where the
  // tile will land.
  for (const auto widget : {W::presets, W::desk, W::displays}) EXPECT_FALSE(page->editable(widget)->isInsertion());
  EXPECT_EQ(page->chip()->widget(), W::grayscale);
  EXPECT_EQ(writes, 0);
  send(*page, *tile, QEvent::MouseButtonRelease, below);
  EXPECT_EQ(stored(), "presets,desk,displays,grayscale");
  EXPECT_EQ(writes, 1);
  EXPECT_FALSE(page->dropTail()->isTargeted());
}

// Escape ends the drag while the button is still down. Chip, mark and dimming must go at once, and
// the release that comes later must find no drag to finish.
TEST_F(PanelEditor, ALostDragChangesNothingAndClearsChipAndMarks) {
  auto* page = open("presets,desk,displays");
  ASSERT_NE(page, nullptr);
  auto* displays = page->editable(W::displays);
  auto* desk = page->editable(W::desk);
  const QPoint deskTop = inside(*page, *desk, 0.5, 0.25);
  drag(*page, *displays, inside(*page, *displays, 0.5, 0.5), {deskTop}, false);
  ASSERT_TRUE(desk->isInsertion());
  QTest::keyClick(page, Qt::Key_Escape);
  EXPECT_FALSE(page->drag());
  EXPECT_TRUE(page->chip()->isHidden());
  EXPECT_FALSE(desk->isInsertion());
  EXPECT_FALSE(displays->isDragged());
  // The release that follows is no drop.
  send(*page, *displays, QEvent::MouseButtonRelease, deskTop);
  EXPECT_EQ(stored(), "presets,desk,displays");
  EXPECT_EQ(writes, 0);
  // A press that travels less than 4 points is a click: on a placed widget it does nothing.
  drag(*page, *displays, inside(*page, *displays, 0.5, 0.5), {inside(*page, *displays, 0.5, 0.5) + QPoint(2, 2)});
  // Two points each way make a distance of about 2.83, under the threshold of 4, so no drag began.
  EXPECT_FALSE(page->drag());
  EXPECT_EQ(writes, 0);
}

TEST_F(PanelEditor, ClicksRemoveButtonsAndResetEditTheStoredList) {
  auto* page = open("presets,desk,displays");
  ASSERT_NE(page, nullptr);
  auto* tile = page->galleryTile(W::grayscale);
  // A click is a press that does not travel 4 points.
  drag(*page, *tile, inside(*page, *tile, 0.5, 0.5), {inside(*page, *tile, 0.5, 0.5) + QPoint(3, 0)});
  // The press travelled 3 points, which still counts as a click, and a click on an unplaced tile
  // appends its widget.
  EXPECT_EQ(stored(), "presets,desk,displays,grayscale");
  EXPECT_TRUE(page->galleryTile(W::grayscale)->isPlaced());
  // The second click finds the widget placed and takes it out, so the list is back where it began
  // after two writes.
  drag(*page, *tile, inside(*page, *tile, 0.5, 0.5), {});
  EXPECT_EQ(stored(), "presets,desk,displays");
  EXPECT_EQ(writes, 2);
  EXPECT_TRUE(page->resetButton()->isEnabled());

  // Every remove button: the empty string, the title row and the drop tail stay.
  for (const auto widget : {W::presets, W::desk, W::displays}) {
    // Looked up anew for each widget, since the earlier removals have already changed the preview.
    auto* block = page->editable(widget);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->removeButton()->accessibleName().toStdString(), "Убрать");
    EXPECT_EQ(block->removeButton()->toolTip().toStdString(), "Убрать");
    EXPECT_EQ(block->removeButton()->size(), QSize(EditableWidget::removeSize, EditableWidget::removeSize));
    block->removeButton()->click();
    runFor(std::chrono::seconds(1));
  }
  // The emptied list is kept as an empty string and not as a missing value, so the page stays
  // empty instead of going back to the older flags.
  EXPECT_EQ(stored(), "");
  // Two writes from the clicks on the tile and one for each of the three remove buttons.
  EXPECT_EQ(writes, 5);
  EXPECT_EQ(page->grid()->rows(), Rows{});
  EXPECT_EQ(page->editable(W::presets), nullptr);
  EXPECT_FALSE(page->dropTail()->isHidden());
  EXPECT_GE(page->dropTail()->height(), DropTail::minimumHeight);
  EXPECT_TRUE(page->resetButton()->isEnabled());
  testing::renderViews(*page, QStringLiteral("panel-editor-empty"));

  page->resetButton()->click();
  EXPECT_EQ(stored(), standardList);
  // Checked without runFor(): the button follows the stored list as soon as it changes.
  EXPECT_FALSE(page->resetButton()->isEnabled());
  // The same widgets with the first two swapped. Stored past the page, this must still reach it
  // and enable the reset again.
  defaults.setValue(PanelLayout::defaultsKey, PropertyValue("desk,presets,displays,nightShift,trueTone,virtualScreens,studio"));
  EXPECT_TRUE(page->resetButton()->isEnabled());
}

TEST_F(PanelEditor, NothingStoredShowsTheOlderFlagsAndWritesNothingUntilTheFirstEdit) {
  // Stored before open(), as the older flags have to be in place when the application starts.
  defaults.setValue("panelShowsDesk", PropertyValue(false));
  auto* page = open(std::nullopt);
  ASSERT_NE(page, nullptr);
  runFor(std::chrono::seconds(2));
  // Showing a list worked out from the flags must not store it: the key still has no value after
  // two more seconds.
  EXPECT_EQ(stored(), "(none)");
  EXPECT_EQ(writes, 0);
  // The standard list without the desk that the flag turned off. Night Shift and True Tone are
  // compact and share a row.
  EXPECT_EQ(page->grid()->rows(), (Rows{{W::displays}, {W::nightShift, W::trueTone}, {W::virtualScreens}, {W::studio}}));
  EXPECT_NE(page->editable(W::presets), nullptr);
  // The reset has something to do although the user has edited nothing, because the standard list
  // is not what is stored.
  EXPECT_TRUE(page->resetButton()->isEnabled());
  page->editable(W::studio)->removeButton()->click();
  // The first edit stores the whole list as it was shown, less the removed studio. From here on
  // the list no longer rests on the flags.
  EXPECT_EQ(stored(), "presets,displays,nightShift,trueTone,virtualScreens");
}

TEST_F(PanelEditor, TheMoveActionsShiftAWidgetInTheFullList) {
  auto* page = open("desk,presets,displays");
  ASSERT_NE(page, nullptr);
  // Performs a move the way assistive technology does, through the block's accessible interface. A
  // failed ASSERT leaves just this lambda and not the test, so the checks after the call still
  // run.
  const auto act = [&](W widget, const QString& action) {
    auto* accessible = QAccessible::queryAccessibleInterface(page->editable(widget));
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), ControlPanelContent::face(widget).title);
    EXPECT_EQ(accessible->childCount(), 0);  // the block's own controls are not reached
    ASSERT_NE(accessible->actionInterface(), nullptr);
    EXPECT_EQ(accessible->actionInterface()->actionNames(), (QStringList{QStringLiteral("Выше"), QStringLiteral("Ниже")}));
    accessible->actionInterface()->doAction(action);
  };
  // A widget at either end of the list has nowhere to go, and the move leaves the list as it is.
  act(W::desk, EditableWidget::moveUpAction);  // the first
  EXPECT_EQ(stored(), "desk,presets,displays");
  act(W::displays, EditableWidget::moveDownAction);  // the last
  EXPECT_EQ(stored(), "desk,presets,displays");
  // Kept for comparison: moving the desk past the presets changes the stored order but not the
  // grid, where the presets take no row. It stays at the desk, then the displays.
  const auto rows = page->grid()->rows();
  act(W::desk, EditableWidget::moveDownAction);  // over the presets, which sit in the title row
  EXPECT_EQ(stored(), "presets,desk,displays");
  EXPECT_EQ(page->grid()->rows(), rows);
}

TEST_F(PanelEditor, TheGalleryShowsEveryWidgetAsAButtonSelectedWhilePlaced) {
  auto* page = open("presets,desk,displays");
  ASSERT_NE(page, nullptr);
  std::vector<std::string> titles;
  for (const auto& group : page->galleryGroups()) titles.push_back(group.title.toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{"Экраны", "Цвет", "Пресеты"}));
  for (const auto widget : kAllPanelWidgets) {
    SCOPED_TRACE(int(widget));
    auto* tile = page->galleryTile(widget);
    ASSERT_NE(tile, nullptr);
    // Must match the list given to open() above; the expected selection, fill and border all
    // follow from it.
    const bool placed = widget == W::presets || widget == W::desk || widget == W::displays;
    EXPECT_EQ(tile->isPlaced(), placed);
    auto* accessible = QAccessible::queryAccessibleInterface(tile);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), ControlPanelContent::face(widget).title);
    EXPECT_EQ(bool(accessible->state().selected), placed);
    EXPECT_GE(tile->height(), GalleryTile::minimumHeight);
    EXPECT_GE(tile->width(), GalleryTile::minimumWidth);
    const auto tint = ControlPanelContent::face(widget).tint;
    // A placed tile is filled with its widget's own tint and has no border. An unplaced one is the
    // reverse: an empty fill and a faint border in the secondary colour.
    if (placed) {
      EXPECT_EQ(tile->fill(), Panel::withOpacity(tint, GalleryTile::placedOpacity));
      EXPECT_EQ(tile->border().alpha(), 0);
    } else {
      EXPECT_EQ(tile->fill().alpha(), 0);
      EXPECT_EQ(tile->border(), Panel::withOpacity(Panel::secondary(tile->palette()), GalleryTile::borderOpacity));
    }
  }
  // Hovering raises the tint and the border.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  // Enter events are sent directly, so hovering does not depend on where the real pointer is. One
  // placed and one unplaced tile cover both looks.
  QApplication::sendEvent(page->galleryTile(W::desk), &enter);
  QApplication::sendEvent(page->galleryTile(W::studio), &enter);
  EXPECT_EQ(page->galleryTile(W::desk)->fill(),
            Panel::withOpacity(TilePalette::tileBlue(), GalleryTile::placedHoverOpacity));
  // Only the opacity is compared here, since hovering is expected to strengthen the border.
  EXPECT_EQ(page->galleryTile(W::studio)->border().alphaF(),
            Panel::withOpacity(Panel::secondary(page->palette()), GalleryTile::borderHoverOpacity).alphaF());
  // The press action of assistive technologies is the click.
  QAccessible::queryAccessibleInterface(page->galleryTile(W::studio))
      ->actionInterface()
      ->doAction(QAccessibleActionInterface::pressAction());
  // The same result as a mouse click on an unplaced tile: the widget joins at the end of the list.
  EXPECT_EQ(stored(), "presets,desk,displays,studio");
  // The preview: 408 wide, its card 360.
  EXPECT_EQ(page->previewColumn()->width(), PanelEditorPage::previewWidth);
  EXPECT_EQ(page->previewCard()->width(), 360);
  runFor(std::chrono::seconds(1));
  testing::renderViews(*page, QStringLiteral("panel-editor-standard"));
  // The parent holds the gallery's tiles, so they can be rendered apart from the preview.
  auto* tiles = page->galleryTile(W::desk)->parentWidget();
  testing::renderViews(*tiles, QStringLiteral("panel-editor-tiles"));
}

// All eight widgets are placed, so each kind of block is checked in the real layout.
TEST_F(PanelEditor, TheRemoveButtonsAndMarksSitOverTheirBlocksCorners) {
  auto* page = open("presets,desk,displays,nightShift,trueTone,grayscale,virtualScreens,studio");
  ASSERT_NE(page, nullptr);
  for (const auto widget : kAllPanelWidgets) {
    SCOPED_TRACE(int(widget));
    auto* block = page->editable(widget);
    ASSERT_NE(block, nullptr);
    const QPoint corner = block->mapTo(page, QPoint(0, 0));
    // The difference of two positions in the page, which makes it independent of how deeply the
    // button is nested. The expected offset comes from the same function that
    // PanelEditorContentTests.cpp pins to numbers.
    EXPECT_EQ(block->removeButton()->mapTo(page, QPoint(0, 0)) - corner,
              PanelEditorContent::removeOffset(widget).toPoint());
    // Compact tiles stand side by side, so their mark is a vertical bar on the left; other blocks
    // get a horizontal one above. It is 3 thick and starts 5.5 before the edge, which leaves 2.5
    // free between mark and block.
    EXPECT_EQ(block->insertionMarkRect(), isCompact(widget) ? QRectF(-5.5, 0, 3, block->height())
                                                          : QRectF(0, -5.5, block->width(), 3));
  }
  // The presets keep their own width; the grayscale tile shares Night Shift's row.
  EXPECT_LT(page->editable(W::presets)->width(), page->editable(W::desk)->width());
  // Index 2 is the third grid row, after the desk and the displays. The presets take none.
  EXPECT_EQ(page->grid()->rows()[2], (std::vector<W>{W::nightShift, W::trueTone, W::grayscale}));
}

TEST_F(PanelEditor, RowsTravelOnASpringAndJumpUnderReducedMotion) {
  auto* page = open("presets,desk,displays");
  ASSERT_NE(page, nullptr);
  // The block's parent is its row, and the row is what moves.
  auto* deskRow = page->editable(W::desk)->parentWidget();
  const int deskTop = deskRow->y();
  page->editable(W::desk)->shift(+1);  // the desk goes below the displays
  ASSERT_EQ(stored(), "presets,displays,desk");
  // The list is already stored, yet the row has not jumped: it has to travel from its old place as
  // the clock runs.
  EXPECT_EQ(deskRow->y(), deskTop);  // it starts where it stood
  runFor(std::chrono::seconds(1));
  EXPECT_GT(deskRow->y(), deskTop);
  // At rest the row must sit exactly where the layout puts the second row, so the animation leaves
  // no offset behind.
  EXPECT_EQ(deskRow->geometry(), page->grid()->layout()->itemAt(1)->geometry());

  AnimationDriver::shared().setReducedMotion(true);
  page->editable(W::desk)->shift(-1);
  // Checked without running the clock: under reduced motion the row is back at the top at once.
  EXPECT_EQ(deskRow->y(), deskTop);
  // The driver is shared by the whole process, so the setting has to be put back for the tests
  // that follow. The check above is an EXPECT, which lets this line run even if it fails.
  AnimationDriver::shared().setReducedMotion(false);
}

// Showing and storing are separate: the page hides a widget the machine lacks, while edits work on
// the full stored list. On a machine that has True Tone the entry would still be there.
TEST_F(PanelEditorWithoutTrueTone, TrueToneHasNoTileAndAStoredEntrySurvivesEdits) {
  auto* page = open("presets,trueTone,desk");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->galleryTile(W::trueTone), nullptr);
  EXPECT_NE(page->galleryTile(W::nightShift), nullptr);
  EXPECT_EQ(page->editable(W::trueTone), nullptr);
  EXPECT_EQ(page->grid()->rows(), Rows{{W::desk}});
  page->editable(W::desk)->removeButton()->click();
  auto* tile = page->galleryTile(W::studio);
  // An empty path makes this a click, which appends the studio.
  drag(*page, *tile, inside(*page, *tile, 0.5, 0.5), {});
  // The desk is gone and the studio is at the end, while the hidden True Tone entry kept its place
  // after the presets through both edits.
  EXPECT_EQ(stored(), "presets,trueTone,studio");
}

}  // namespace
}  // namespace tarnivox

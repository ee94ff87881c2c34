// The studio's small drawings and its help: the layout glyph's cells, the split art in both
// states, the help's pages, buttons and keys, and the split scene's loop on a virtual clock.
#include <algorithm>
#include <vector>

#include <QTest>

#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/Studio/RecordingArt.hpp"
#include "Features/Studio/SplitArt.hpp"
#include "Features/Studio/StudioHelp.hpp"
#include "Features/Studio/StudioLayoutGlyph.hpp"
#include "Shared/Animation/SceneLoop.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/StepDots.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox::testing {
namespace {

using namespace std::chrono_literals;
using Step = StudioHelp::Step;

// The cells share what the gaps of 1.5 leave. Two columns: (24 - 1.5) / 2 = 11.25 wide, the second
// at 12.75. Three: (24 - 3) / 3 = 7 wide, the last at 2 × 8.5 = 17. The grid also splits the
// height: (11 - 1.5) / 2 = 4.75, the lower row at 6.25.
TEST(StudioLayoutGlyphCells, RowsAndColumnsShareTheSize) {
  struct Case {
    StudioLayout layout;
    int cells;
    QRectF last;
  };
  const QRectF area(0, 0, 24, 11);
  for (const Case& c : {Case{StudioLayout::two, 2, {12.75, 0, 11.25, 11}},
                        Case{StudioLayout::three, 3, {17, 0, 7, 11}},
                        Case{StudioLayout::grid, 4, {12.75, 6.25, 11.25, 4.75}}}) {
    EXPECT_EQ(c.layout.count(), c.cells);
    // Cells are counted from 0, so this is the last one. Its position depends on the size and gaps
    // of those before it, so an error there shows up here.
    const QRectF cell = StudioLayoutGlyph::cellRect(c.layout, c.cells - 1, area, 1.5);
    EXPECT_NEAR(cell.x(), c.last.x(), 1e-9) << int(c.layout);
    EXPECT_NEAR(cell.y(), c.last.y(), 1e-9) << int(c.layout);
    EXPECT_NEAR(cell.width(), c.last.width(), 1e-9) << int(c.layout);
    EXPECT_NEAR(cell.height(), c.last.height(), 1e-9) << int(c.layout);
  }
  StudioLayoutGlyph glyph(StudioLayout::grid);
  EXPECT_EQ(glyph.size(), QSize(24, 11));
  renderViews(glyph, "studio-layout-glyph-grid");
  StudioLayoutGlyph three(StudioLayout::three);
  renderViews(three, "studio-layout-glyph-three");
}

TEST(SplitArtTiles, WholeThenSplitWithGapsCornersAndBars) {
  const QRectF screen(0, 0, 206, 86);
  // The second argument runs from 0, one whole screen, to 1, fully split. At 0 the tiles touch and
  // have square corners, and only the first shows its bar, so together they look like a single
  // window.
  const auto whole = SplitArt::tiles(StudioLayout::grid, 0, screen);
  ASSERT_EQ(whole.size(), 4u);
  EXPECT_EQ(whole[0].rect.right(), whole[1].rect.left()) << "unsplit tiles touch";
  EXPECT_EQ(whole[0].rect.bottom(), whole[2].rect.top());
  EXPECT_EQ(whole[0].barOpacity, 1);
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(whole[i].barOpacity, 0) << i;
  for (const auto& tile : whole) EXPECT_EQ(tile.radius, 0);
  // Fully split, the tiles stand 6 apart with corners of radius 6. In the grid, tile 1 lies to the
  // right of tile 0 and tile 2 below it.
  const auto split = SplitArt::tiles(StudioLayout::grid, 1, screen);
  EXPECT_EQ(split[1].rect.left() - split[0].rect.right(), 6);
  EXPECT_EQ(split[2].rect.top() - split[0].rect.bottom(), 6);
  for (const auto& tile : split) {
    EXPECT_EQ(tile.barOpacity, 1);
    EXPECT_EQ(tile.radius, 6);
  }
  // Halfway the values are halfway too: a gap of 3 out of 6 and the later bars at opacity 0.5.
  const auto half = SplitArt::tiles(StudioLayout::three, 0.5, screen);
  EXPECT_EQ(half[1].rect.left() - half[0].rect.right(), 3);
  EXPECT_EQ(half[2].barOpacity, 0.5);

  for (const double flag : {0.0, 1.0}) {
    SplitArt art(StudioLayout::grid, flag);
    art.resize(200, 80);
    renderViews(art, QStringLiteral("split-art-grid-%1").arg(int(flag)));
  }
}

class StudioHelpTest : public ::testing::Test {
 protected:
  // An empty function for onMore is how the help is told that there is no leading button. The
  // callbacks count into the fixture, so the help must not outlive the test.
  std::unique_ptr<StudioHelp> makeHelp(bool animates, bool more) {
    auto help = std::make_unique<StudioHelp>(animates, more ? std::function<void()>([this] { ++mores; })
                                                            : std::function<void()>(),
                                             [this] { ++closes; });
    return help;
  }
  // Compares with the widget's own window, so it works for a help that has not been shown on
  // screen.
  static bool shown(QWidget* widget) { return widget->isVisibleTo(widget->window()); }

  VirtualClock clock;
  ScopedAnimationClock animations{clock};
  int mores = 0;
  int closes = 0;
};

TEST_F(StudioHelpTest, PagesButtonsAndKeys) {
  auto plain = makeHelp(false, false);
  EXPECT_FALSE(shown(plain->backButton()));
  EXPECT_FALSE(shown(plain->moreButton())) << "no leading button without onMore";
  auto help = makeHelp(false, true);
  EXPECT_EQ(help->step(), Step::what);
  EXPECT_FALSE(shown(help->backButton()));
  EXPECT_TRUE(shown(help->moreButton()));
  EXPECT_TRUE(shown(help->nextButton()));
  renderViews(*help, "studio-help-what");
  QTest::mouseClick(help->moreButton(), Qt::LeftButton);
  EXPECT_EQ(mores, 1);
  // A step before the first page is ignored and does not wrap round to the last.
  help->go(-1);
  EXPECT_EQ(help->step(), Step::what) << "nothing before the first page";
  // Return does what the main button of the page does: it goes on from the first pages and,
  // further down, closes the help on the last one.
  QTest::keyClick(help.get(), Qt::Key_Return);
  EXPECT_EQ(help->step(), Step::needs);
  EXPECT_TRUE(shown(help->backButton()));
  EXPECT_FALSE(shown(help->moreButton()));
  EXPECT_EQ(help->dots().current(), 1);
  renderViews(*help, "studio-help-needs");
  help->go(1);
  EXPECT_EQ(help->step(), Step::exit);
  EXPECT_TRUE(shown(help->doneButton()));
  EXPECT_FALSE(shown(help->nextButton()));
  renderViews(*help, "studio-help-exit");
  // From page 2 these offsets lead to 3 and to -1. Both are dropped, not cut to the nearest page:
  // the second would otherwise end on the first page.
  help->go(1);
  help->go(-3);
  EXPECT_EQ(help->step(), Step::exit) << "offsets past the pages do nothing";
  EXPECT_EQ(closes, 0);
  QTest::keyClick(help.get(), Qt::Key_Return);
  // Closing is left to the callback; the help itself stays on its last page.
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(help->step(), Step::exit);
  EXPECT_FALSE(StudioHelp::step(3));
  EXPECT_EQ(StudioHelp::step(2), Step::exit);
}

TEST_F(StudioHelpTest, TheSplitSceneLoopsWhileShownAndStandsStillWithoutMotion) {
  auto still = onScreen(makeHelp(false, false).release(), StudioHelp::fixedSize);
  // The help was released to be put on screen, so ownership is taken back here at once.
  std::unique_ptr<StudioHelp> owned(still);
  EXPECT_EQ(still->splitArt().split(), 1);
  EXPECT_FALSE(still->splitLoop().isLooping());
  EXPECT_FALSE(still->pulse().isLooping());
  // Destroyed before the count is taken: a help without motion must leave nothing waiting on the
  // clock. Without motion the drawing stands at its split state, the one that explains something.
  owned.reset();
  EXPECT_EQ(clock.pendingCount(), 0u);

  std::unique_ptr<StudioHelp> help(onScreen(makeHelp(true, false).release(), StudioHelp::fixedSize));
  ASSERT_TRUE(help->splitLoop().isLooping());
  EXPECT_EQ(help->splitArt().split(), 0);
  clock.advance(790ms);
  EXPECT_EQ(help->splitArt().split(), 0) << "the split waits 0.8 s";
  // The clock is now at 1.09 s, which is 0.29 s into the spring that began at 0.8 s.
  clock.advance(300ms);
  EXPECT_GT(help->splitArt().split(), 0.2);
  // The spring settles, then the screen stays split 2.2 s before it closes in 0.6 s.
  const auto seconds = [](double s) { return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s)); };
  const double rise = Motion::spring(0.8, 0.75).duration();
  // The target is 2.1 s into the 2.2 s hold, counted from the start of the loop; the 1090 ms
  // already spent are taken off.
  clock.advance(seconds(0.8 + rise + 2.1) - 1090ms);
  EXPECT_NEAR(help->splitArt().split(), 1, 0.01);
  // Now 0.1 s into the closing, which takes 0.6 s.
  clock.advance(200ms);
  EXPECT_NEAR(help->splitArt().split(), 1, 0.05) << "the closing starts gently";
  // The closing ended 0.2 s ago. The next round has begun with its wait of 0.8 s, so the screen is
  // whole.
  clock.advance(700ms);
  EXPECT_EQ(help->splitArt().split(), 0);
  // Leaving the page stops the loop; coming back starts it from the whole screen.
  help->go(1);
  // The pages need time to change places, so the loop is checked after a second.
  clock.advance(1s);
  EXPECT_FALSE(help->splitLoop().isLooping());
  help->go(-1);
  EXPECT_TRUE(help->splitLoop().isLooping());
  EXPECT_EQ(help->splitArt().split(), 0);

  // The driver is shared by the whole process, so the setting has to be taken back at the end or
  // it would reach the tests that run later. With it on, a help made to animate behaves like one
  // made without motion.
  AnimationDriver::shared().setReducedMotion(true);
  std::unique_ptr<StudioHelp> reduced(onScreen(makeHelp(true, false).release(), StudioHelp::fixedSize));
  EXPECT_FALSE(reduced->splitLoop().isLooping());
  EXPECT_EQ(reduced->splitArt().split(), 1);
  AnimationDriver::shared().setReducedMotion(false);
}

// The recording symbol pulses only while its page shows in a window that is not minimised, and
// a frame of it copies pictures made once: made again for a new palette, never for a frame.
TEST_F(StudioHelpTest, TheRecordingPulseRunsOnlyWhileSeenAndItsPictureIsMadeOnce) {
  std::unique_ptr<StudioHelp> help(onScreen(makeHelp(true, false).release(), StudioHelp::fixedSize));
  RecordingArt& art = help->recording();
  EXPECT_FALSE(help->pulse().isLooping()) << "its page is not shown yet";
  EXPECT_EQ(art.opacity(), 1);
  help->go(1);
  clock.advance(1s);  // the page has come in
  ASSERT_TRUE(help->pulse().isLooping());
  std::vector<double> seen;
  // Fourteen frames of 100 ms cover 1.4 s, enough to see the opacity both at its lowest and at its
  // highest. Each frame is really painted, or the count of pictures made would prove nothing.
  for (int frame = 0; frame < 14; ++frame) {
    clock.advance(100ms);
    seen.push_back(art.opacity());
    art.repaint();
  }
  EXPECT_NEAR(*std::min_element(seen.begin(), seen.end()), 0.5, 0.05) << "down to a half";
  EXPECT_NEAR(*std::max_element(seen.begin(), seen.end()), 1, 0.05) << "and back up";
  EXPECT_EQ(art.symbolBuilds(), 1) << "the symbol is drawn once, not for each frame";
  EXPECT_EQ(art.backdropBuilds(), 1);

  // A minimised window still has its page selected, so the pulse has to follow the window's state
  // as well as the page. The opacity goes back to 1, so the symbol is not left half faded.
  help->setWindowState(Qt::WindowMinimized);
  EXPECT_FALSE(help->pulse().isLooping()) << "minimised";
  EXPECT_EQ(art.opacity(), 1);
  help->setWindowState(Qt::WindowNoState);
  EXPECT_TRUE(help->pulse().isLooping()) << "restored";
  help->go(1);
  clock.advance(1s);
  EXPECT_FALSE(help->pulse().isLooping()) << "its page has gone";
  EXPECT_EQ(art.opacity(), 1);
  help->go(-1);
  clock.advance(1s);
  EXPECT_TRUE(help->pulse().isLooping()) << "its page is back";

  // Counted again just before the palette changes, so the one more expected for each picture comes
  // from the new colours and not from the window and page changes above.
  const int symbols = art.symbolBuilds(), backdrops = art.backdropBuilds();
  art.setPalette(darkPalette());
  art.repaint();
  EXPECT_EQ(art.symbolBuilds(), symbols + 1) << "not made again for the dark palette";
  EXPECT_EQ(art.backdropBuilds(), backdrops + 1);
}

}  // namespace
}  // namespace tarnivox::testing

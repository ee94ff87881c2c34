// The control panel's display cards over the composed models on the built-in desk, and the
// texts a card builds itself.
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>

#include "CompositionDesk.hpp"
#include "Features/Brightness/BrightnessSyncModel.hpp"
#include "Screens/ControlPanel/DisplayStack.hpp"
#include "Support/ViewTesting.hpp"
#include "Widgets/DisplayCard/DisplayCard.hpp"

namespace tarnivox {
namespace {

// A display with fixed id and names, so that only the mode and the two kind flags can make a
// difference to the texts.
Display withMode(DisplayMode mode, bool builtIn = false, bool sidecar = false) {
  return Display(2, "Monitor", builtIn, mode, false, "Monitor", sidecar, false);
}

// Gives a mode from its size in points, its pixel width and its rate. The pixel height is derived,
// so width must not be 0.
DisplayMode mode(std::int64_t width, std::int64_t height, std::int64_t pixelWidth, double rate) {
  DisplayMode mode;
  mode.width = width;
  mode.height = height;
  mode.pixelWidth = pixelWidth;
  // Keeps the proportions, multiplying before the integer division: 900 × 2880 / 1440 gives 1800
  // for a 1440×900 mode with 2880 pixels across.
  mode.pixelHeight = height * pixelWidth / width;
  mode.refreshRate = rate;
  return mode;
}

TEST(DisplayCardTest, TheSubtitleCaptionAndSymbolFollowTheDisplay) {
  // HiDPI is named when there are more pixels than points across, 2880 against 1440 here. With
  // equal widths the word is left out, a rate of 0 drops the rate, and a display without a mode
  // has no subtitle at all.
  EXPECT_EQ(DisplayCard::subtitle(withMode(mode(1440, 900, 2880, 60))), "1440×900 HiDPI · 60 Гц");
  EXPECT_EQ(DisplayCard::subtitle(withMode(mode(1440, 900, 1440, 60))), "1440×900 · 60 Гц");
  EXPECT_EQ(DisplayCard::subtitle(withMode(mode(1920, 1080, 1920, 0))), "1920×1080");
  EXPECT_EQ(DisplayCard::subtitle(Display(2, "Monitor", false, std::nullopt, false, "Monitor", false, false)),
            std::nullopt);

  const auto external = withMode(mode(1920, 1080, 1920, 60));
  const auto builtIn = withMode(mode(1512, 982, 3024, 120), true);
  // Only an external display driven over DDC gets a caption. Software control, an unknown backend
  // and a built-in display each give none.
  EXPECT_EQ(DisplayCard::backendCaption(external, BrightnessBackend::ddc), "DDC · подсветка панели");
  EXPECT_EQ(DisplayCard::backendCaption(external, BrightnessBackend::software), std::nullopt);
  EXPECT_EQ(DisplayCard::backendCaption(external, std::nullopt), std::nullopt);
  EXPECT_EQ(DisplayCard::backendCaption(builtIn, BrightnessBackend::ddc), std::nullopt);

  const auto sidecar = withMode(mode(1366, 1024, 2732, 60), true, true);
  // The order of precedence shows here: sidecar wins although the built-in flag and the second
  // argument are both true. The second argument decides next for an external display, and without
  // it the built-in flag picks the symbol.
  EXPECT_EQ(DisplayCard::symbol(sidecar, true), "ipad.landscape");
  EXPECT_EQ(DisplayCard::symbol(external, true), "rectangle.dashed");
  EXPECT_EQ(DisplayCard::symbol(builtIn, false), "laptopcomputer");
  EXPECT_EQ(DisplayCard::symbol(external, false), "display");
}

// Fixture for cards inside the real panel. showPanel() must have succeeded before cardOf() is
// used, because the search starts from panel.
class DisplayCardDesk : public testing::CompositionDesk {
 protected:
  DisplayCardDesk() : CompositionDesk(std::string(DeskFile::builtInText())) {}
  // The panel is destroyed before the exchanges are finished, so no card is left to react to their
  // results.
  void TearDown() override {
    panel.reset();
    finishExchanges();
  }
  // Builds the application and shows its control panel off screen.
  void showPanel() {
    build();
    ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
    panel.reset(app->controlPanelContent());
    // Set before show(): the widgets are then laid out and count as visible, but no window appears
    // on the desktop.
    panel->setAttribute(Qt::WA_DontShowOnScreen);
    panel->show();
    runFor(std::chrono::seconds(1));
  }
  // Searches the panel afresh on each call and returns null when no card has this display, so
  // callers check the result first.
  DisplayCard* cardOf(DisplayID display) const {
    for (auto* card : panel->findChildren<DisplayCard*>())
      if (card->display().id() == display) return card;
    return nullptr;
  }
  std::unique_ptr<QWidget> panel;
};

TEST_F(DisplayCardDesk, TheMonitorsCardShowsItsModeLevelAndBackendWhenExpanded) {
  // An ASSERT inside showPanel() leaves only that function. The wrapper ends the test too, before
  // a null panel could be used.
  ASSERT_NO_FATAL_FAILURE(showPanel());
  auto* dell = cardOf(2);
  ASSERT_NE(dell, nullptr);
  EXPECT_EQ(panel->findChild<DisplayStack*>()->cardCount(), 3);
  EXPECT_EQ(dell->shownSubtitle(), "1920×1080 HiDPI · 60 Гц");
  // The number and the percent sign are joined by a no-break space, U+00A0; an ordinary space
  // would not compare equal.
  EXPECT_EQ(dell->percentLine()->text(), QStringLiteral("60") + QChar(0x00A0) + "%");
  EXPECT_EQ(dell->shownSymbol(), "display");
  ASSERT_NE(dell->captionLine(), nullptr);
  // The caption line exists in a collapsed card as well and is merely hidden, so expanding has
  // only to show it.
  EXPECT_TRUE(dell->captionLine()->isHidden());
  testing::renderViews(*dell, "display-card-dell");
  dell->setExpanded(true);
  EXPECT_FALSE(dell->captionLine()->isHidden());
  EXPECT_EQ(dell->captionLine()->text(), "DDC · подсветка панели");
  testing::renderViews(*dell, "display-card-dell-expanded");
}

TEST_F(DisplayCardDesk, ASyncedDisplaysChipsStartWithTheLink) {
  ASSERT_NO_FATAL_FAILURE(showPanel());
  ASSERT_NE(cardOf(2), nullptr);
  EXPECT_EQ(cardOf(2)->syncMark(), nullptr);
  // Taken from the panel's own environment, so the test changes the same model that the cards
  // follow.
  auto& sync = *app->controlPanelEnvironment().find<BrightnessSyncModel>();
  sync.setSynced(true, 2);
  runFor(std::chrono::milliseconds(100));
  // Looked up again after the change, so the checks hold even if the card was replaced by a new
  // one.
  auto* dell = cardOf(2);
  ASSERT_NE(dell, nullptr);
  ASSERT_NE(dell->syncMark(), nullptr);
  EXPECT_EQ(dell->chipsRow()->layout()->itemAt(0)->widget(), dell->syncMark());
  EXPECT_EQ(dell->syncMark()->accessibleName(), "Синхронизация яркости");
  EXPECT_EQ(dell->syncMark()->toolTip(), "Синхронизация яркости");
  // The others are not synced: no mark.
  EXPECT_EQ(cardOf(3)->syncMark(), nullptr);
  testing::renderViews(*dell, "display-card-dell-synced");
}

}  // namespace
}  // namespace tarnivox

/*
 * Follows a HUD event from state to pixels. NotchHUDLayout turns a HUDState, a look and an
 * optional notch into measures, texts and fills; NotchHUDView animates towards that layout, and
 * NotchHUDPanel places the view in a window on the screen of the event's display. The layout and
 * shape tests are plain calculations on fixed input. The view and panel tests give the model and
 * the animations one VirtualClock, so display times and springs move on only through advance, and
 * the exact times in the tests matter.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <string>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/HUD/HUDModel.hpp"
#include "Screens/HUD/NotchHUDLayout.hpp"
#include "Screens/HUD/NotchHUDPanel.hpp"
#include "Screens/HUD/NotchHUDView.hpp"
#include "Support/ViewTesting.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"
#include "System/WindowServer/ServerWindow.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::pixelAt;
using testing::renderViews;
using testing::ScopedAnimationClock;

// The same band that the panel tests find on the built-in display, so widths worked out here can
// be compared with theirs.
constexpr NotchMetrics notch202{202, 32};

HUDState visible(HUDEvent event) {
  HUDState state;
  state.present(std::move(event));
  return state;
}

// Expires the event by the generation that present returned for it. The result is a state that has
// shown something and then hidden it, which differs from the fresh HUDState{} used further down.
HUDState hidden(HUDEvent event) {
  HUDState state;
  const auto generation = state.present(std::move(event));
  state.expire(generation);
  return state;
}

HUDEvent brightness(float level) { return HUDEvent::brightness(1, Brightness(level)); }
// Levels are multiples of normal brightness, so 1.5 of at most 2 reads as 150 percent. A block
// says why the boost is off and leads to a warning caption.
HUDEvent extra(double level, double maxLevel, std::optional<XDRBoostBlock> block = std::nullopt) {
  return HUDEvent::extraBrightness(1, ExtraBrightness(level, maxLevel, block));
}
// The pixel height keeps the mode's aspect ratio, multiplying before dividing because these are
// integers: 1470×956 with 2940 pixels across gives 956 * 2940 / 1470 = 1912. The width must not be
// zero.
HUDEvent resolution(std::int64_t width, std::int64_t height, std::int64_t pixelWidth) {
  DisplayMode mode;
  mode.width = width;
  mode.height = height;
  mode.pixelWidth = pixelWidth;
  mode.pixelHeight = height * pixelWidth / width;
  return HUDEvent::resolution(1, mode);
}

// ---- The island's measures -------------------------------------------------------------------

TEST(NotchHUDLayout, IslandMeasuresFollowTheEventTheLookAndTheNotch) {
  struct Case {
    const char* name;
    HUDEvent event;
    std::optional<HUDLook> look;
    std::optional<NotchMetrics> notch;
    double side;
    QSizeF frame;
    double radius;
    double scaleRow;
    bool barBeside;
    double topPadding;
  };
  // With a notch the frame's width is 12 + 2 * (14 + side) + notch width: a side of 72 gives 12 +
  // 172 + 202 = 386, and a side of 52 gives 346. Without one the expected widths are 36 plus both
  // sides, so 72 gives 180. Only brightness in the scale look under a notch gains a second row,
  // which adds 18 to the height of 32 and moves the bar down from beside the glyph.
  const Case cases[] = {
      {"brightness compact", brightness(0.5), HUDLook::compact, notch202, 72, {386, 32}, 14, 0, true, 0},
      {"brightness scale", brightness(0.5), HUDLook::scale, notch202, 52, {346, 50}, 20, 174, false, 0},
      {"extra compact", extra(1.5, 2), std::nullopt, notch202, 84, {410, 32}, 14, 0, true, 0},
      {"resolution scale", resolution(1920, 1080, 1920), HUDLook::scale, notch202, 150, {542, 32}, 14, 0, false, 0},
      {"message", HUDEvent::message(1, "x"), HUDLook::scale, notch202, 20, {282, 32}, 14, 0, false, 0},
      {"brightness no notch", brightness(0.5), HUDLook::scale, std::nullopt, 72, {180, 32}, 14, 0, true, 6},
      {"extra no notch", extra(1.5, 2), HUDLook::scale, std::nullopt, 84, {204, 32}, 14, 0, true, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto layout = NotchHUDLayout::of(visible(c.event), c.look, c.notch);
    EXPECT_EQ(layout.sideWidth, c.side);
    EXPECT_EQ(layout.frame(), c.frame);
    EXPECT_EQ(layout.bottomRadius, c.radius);
    EXPECT_EQ(layout.scaleRowWidth, c.scaleRow);
    EXPECT_EQ(layout.barBesideGlyph, c.barBeside);
    EXPECT_EQ(layout.topPadding, c.topPadding);
    EXPECT_EQ(layout.contentOpacity, 1);
    EXPECT_EQ(layout.islandOpacity, 1);
  }
}

// A collapsed island under a notch stays opaque and takes exactly the notch's size, with its
// content faded and blurred. Without a notch there is nothing to blend into, so the island itself
// becomes transparent as well.
TEST(NotchHUDLayout, HiddenIslandShrinksToTheNotchOrAnInvisiblePill) {
  const auto notched = NotchHUDLayout::of(hidden(brightness(0.5)), HUDLook::scale, notch202);
  EXPECT_EQ(notched.frame(), QSizeF(202, 32));
  EXPECT_EQ(notched.bottomRadius, 14);
  EXPECT_EQ(notched.islandOpacity, 1);
  EXPECT_EQ(notched.contentOpacity, 0);
  EXPECT_EQ(notched.contentBlur, 4);
  // The scale row stays in the layout while collapsed; only the extra height goes.
  EXPECT_EQ(notched.scaleRowWidth, 174);
  const auto plain = NotchHUDLayout::of(hidden(brightness(0.5)), std::nullopt, std::nullopt);
  EXPECT_EQ(plain.frame(), QSizeF(32, 32));
  EXPECT_EQ(plain.islandOpacity, 0);
  // Before the first event: collapsed, nothing to draw.
  const auto empty = NotchHUDLayout::of(HUDState{}, std::nullopt, notch202);
  EXPECT_EQ(empty.frame(), QSizeF(202, 32));
  EXPECT_TRUE(empty.glyph.empty());
}

// The scale row is the notch width less 28, as 202 gives 174. Widths of -40 and 20 would make it
// negative, so both must end at zero.
TEST(NotchHUDLayout, AnyNotchWidthGivesMeasuresOfZeroOrMore) {
  // A desk may describe a band narrower than nothing, or narrower than the scale row's inset.
  const auto negative = NotchHUDLayout::of(hidden(brightness(0.5)), HUDLook::scale, NotchMetrics{-40, 32});
  EXPECT_EQ(negative.bodyWidth, 0);
  EXPECT_EQ(negative.scaleRowWidth, 0);
  const auto narrow = NotchHUDLayout::of(visible(brightness(0.5)), HUDLook::scale, NotchMetrics{20, 32});
  EXPECT_EQ(narrow.scaleRowWidth, 0);
  // A notch of 20 still widens the open island by its own 20, giving 164 in all; only the scale
  // row is cut to zero.
  EXPECT_EQ(narrow.frame().width(), 12 + 2 * (14 + 52) + 20);
}

// The ear is limited first, to between zero and half the width, and the radius then has to fit in
// what the ears leave. With an ear of 6 in a 40 by 50 rectangle the body is 28 wide, so a radius
// of 40 becomes 14.
TEST(NotchShape, EarAndRadiusStayInsideTheRectangle) {
  struct Case {
    QRectF rect;
    double ear, radius;
    double wantEar, wantRadius;
  };
  const Case cases[] = {
      {{0, 0, 386, 32}, 300, 14, 193, 0},  // the ear takes half; no body is left for a corner
      {{0, 0, 386, 32}, -1, 14, 0, 14},
      {{0, 0, 386, 32}, 6, 40, 6, 26},     // the height under the ears
      {{0, 0, 40, 50}, 6, 40, 6, 14},      // half the body
  };
  for (const auto& c : cases) {
    const auto measures = notchShapeMeasures(c.rect, c.ear, c.radius);
    EXPECT_EQ(measures.ear, c.wantEar);
    EXPECT_EQ(measures.radius, c.wantRadius);
  }
  // The outline flares into the top corners and rounds the bottom.
  const auto path = notchShape(QRectF(0, 0, 386, 32), 6, 14);
  // The ears make the outline widest at its top edge, and the body starts 6 further in. That is
  // why x = 5 is inside at y = 1, while x = 1 is already outside half a unit lower.
  EXPECT_TRUE(path.contains(QPointF(5, 1)));        // the ear, at the top edge
  EXPECT_FALSE(path.contains(QPointF(1, 1.5)));     // under the ear's curve
  EXPECT_FALSE(path.contains(QPointF(1, 20)));      // beside the body
  EXPECT_FALSE(path.contains(QPointF(7, 31.5)));    // cut by the bottom-left corner
  EXPECT_TRUE(path.contains(QPointF(193, 31)));
}

// ---- Glyph, value, bar and caption -----------------------------------------------------------

TEST(NotchHUDLayout, GlyphValueAndBarOfEachEvent) {
  struct Case {
    const char* name;
    HUDEvent event;
    const char* glyph;
    bool amber;
    QString value;
    NotchHUDLayout::Bar bar;
    double barLevel;
  };
  // Percentages carry a no-break space and the locale's own percent sign, so the expected text is
  // built from QLocale and the test does not depend on the machine's language.
  const QString pct = QString(QChar(0x00A0)) + QLocale().percent();
  // The volume rows sit on both sides of a glyph change: 0.33 still has one wave, 0.34 has two and
  // 0.67 three. Brightness changes its sun between 0.49 and 0.5. Muting empties the bar and
  // strikes out the speaker but keeps the stored level in the text, so a muted 0.5 still reads 50.
  // HiDPI is named when a mode has more pixels than points, as 2940 for 1470.
  const Case cases[] = {
      {"muted", HUDEvent::volume(1, 0.5f, true), "speaker.slash.fill", false, "50" + pct, NotchHUDLayout::Bar::level, 0},
      {"silent", HUDEvent::volume(1, 0, false), "speaker.slash.fill", false, "0" + pct, NotchHUDLayout::Bar::level, 0},
      {"0.33", HUDEvent::volume(1, 0.33f, false), "speaker.wave.1.fill", false, "33" + pct, NotchHUDLayout::Bar::level, 0.33f},
      {"0.34", HUDEvent::volume(1, 0.34f, false), "speaker.wave.2.fill", false, "34" + pct, NotchHUDLayout::Bar::level, 0.34f},
      {"0.67", HUDEvent::volume(1, 0.67f, false), "speaker.wave.3.fill", false, "67" + pct, NotchHUDLayout::Bar::level, 0.67f},
      {"dim", brightness(0.49f), "sun.min.fill", false, "49" + pct, NotchHUDLayout::Bar::level, 0.49f},
      {"bright", brightness(0.5f), "sun.max.fill", false, "50" + pct, NotchHUDLayout::Bar::level, 0.5f},
      {"HiDPI", resolution(1470, 956, 2940), "rectangle.expand.diagonal", false,
       QString::fromUtf8("1470×956 · HiDPI"), NotchHUDLayout::Bar::none, 0},
      {"plain mode", resolution(1920, 1080, 1920), "rectangle.expand.diagonal", false, QString::fromUtf8("1920×1080"),
       NotchHUDLayout::Bar::none, 0},
      {"message", HUDEvent::message(1, "Сбой"), "exclamationmark.triangle.fill", true, "", NotchHUDLayout::Bar::none, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto layout = NotchHUDLayout::of(visible(c.event), std::nullopt, notch202);
    EXPECT_EQ(layout.glyph, c.glyph);
    EXPECT_EQ(layout.amberGlyph, c.amber);
    EXPECT_EQ(layout.value, c.value);
    EXPECT_EQ(layout.bar, c.bar);
    // Levels enter as float and are kept as double, so both sides are narrowed back to float
    // before they are compared.
    EXPECT_FLOAT_EQ(float(layout.barLevel), float(c.barLevel));
  }
}

// The boost segment shows how far the level has gone from 1 to its maximum: 1.5 of 2 gives (1.5 -
// 1) / (2 - 1) = 0.5. Amber and the bounce need a level above 1, so exactly 1 fills the normal
// segment and nothing more.
TEST(NotchHUDLayout, ExtraBrightnessFillsTheBoostSegmentByItsShareOfTheRange) {
  const QString pct = QString(QChar(0x00A0)) + QLocale().percent();
  const auto boosted = NotchHUDLayout::of(visible(extra(1.5, 2)), std::nullopt, notch202);
  EXPECT_TRUE(boosted.amberGlyph);
  EXPECT_TRUE(boosted.bounces);
  EXPECT_EQ(boosted.value, "150" + pct);
  EXPECT_EQ(boosted.normalFill, 1);
  EXPECT_EQ(boosted.boostFill, 0.5);
  const auto normal = NotchHUDLayout::of(visible(extra(1, 2)), std::nullopt, notch202);
  EXPECT_FALSE(normal.amberGlyph);
  EXPECT_FALSE(normal.bounces);
  EXPECT_EQ(normal.normalFill, 1);
  EXPECT_EQ(normal.boostFill, 0);
  // A maximum of 1 leaves a boost range of zero width, where the share would be 0 / 0; the fill
  // has to be 0 there.
  EXPECT_EQ(NotchHUDLayout::of(visible(extra(1, 1)), std::nullopt, notch202).boostFill, 0);
  // The two segments share the width three to one after a gap of 1.5: 100 - 1.5 = 98.5, of which
  // 73.875 is normal and 24.625 is boost.
  EXPECT_EQ(NotchHUDLayout::normalWidth(100), 73.875);
  EXPECT_EQ(NotchHUDLayout::boostWidth(100), 24.625);
}

TEST(NotchHUDLayout, CaptionsNameTheBlockOrRepeatTheMessage) {
  struct Case {
    HUDEvent event;
    std::optional<QString> caption;
    bool warning;
  };
  const Case cases[] = {
      {extra(1, 2, XDRBoostBlock::thermal), QString::fromUtf8("Экстра-яркость выключена: компьютер перегрелся"), true},
      {extra(1, 2, XDRBoostBlock::sleep), QString::fromUtf8("Экстра-яркость выключена: сон или блокировка экрана"), true},
      {extra(1, 2, XDRBoostBlock::locked), QString::fromUtf8("Экстра-яркость выключена: сон или блокировка экрана"), true},
      {extra(1, 2, XDRBoostBlock::lowPower), QString::fromUtf8("Экстра-яркость недоступна в режиме энергосбережения"), true},
      {extra(1, 2, XDRBoostBlock::disconnected), QString::fromUtf8("Экстра-яркость выключена: экран отключён"), true},
      {extra(1, 2), std::nullopt, false},
      {brightness(0.5), std::nullopt, false},
      // Plain text: markup and format placeholders stay as they are.
      {HUDEvent::message(1, "<b>%1</b> & %s"), QString::fromUtf8("<b>%1</b> & %s"), false},
  };
  for (const auto& c : cases) {
    const auto layout = NotchHUDLayout::of(visible(c.event), std::nullopt, notch202);
    EXPECT_EQ(layout.caption, c.caption);
    EXPECT_EQ(layout.captionWarning, c.warning);
    // The caption goes as soon as the state is hidden, although the same event had one while
    // visible.
    EXPECT_FALSE(NotchHUDLayout::of(hidden(c.event), std::nullopt, notch202).caption.has_value());
  }
}

// ---- The view ---------------------------------------------------------------------------------

class NotchHUDViewTest : public ::testing::Test {
 protected:
  // The clock is declared first because the animation clock and the model are built on it and must
  // be destroyed before it.
  VirtualClock clock;
  ScopedAnimationClock animations{clock};
  HUDModel model{clock};
  MemorySettingsStore defaults;

  // The animation driver is shared by the whole process, so reduced motion set in one test would
  // otherwise carry over into the next.
  void TearDown() override { AnimationDriver::shared().setReducedMotion(false); }
};

TEST_F(NotchHUDViewTest, TheStoredLookIsFollowedAndOnlyScaleChangesTheDrawing) {
  NotchHUDView view(model, defaults, notch202);
  model.show(brightness(0.5));
  EXPECT_EQ(view.layout().sideWidth, 72);  // absent
  // The stored value is matched by its exact letters: SCALE keeps the compact side of 72, just as
  // a missing value does. The one view follows every write without a new event.
  defaults.setValue(HUDLook::defaultsKey, PropertyValue(std::string("SCALE")));
  EXPECT_EQ(view.layout().sideWidth, 72);
  defaults.setValue(HUDLook::defaultsKey, PropertyValue(std::string("scale")));
  EXPECT_EQ(view.layout().sideWidth, 52);
  defaults.setValue(HUDLook::defaultsKey, PropertyValue(std::string("compact")));
  EXPECT_EQ(view.layout().sideWidth, 72);
}

TEST_F(NotchHUDViewTest, OpensForItsDisplayTimeThenCollapses) {
  struct Case {
    HUDEvent event;
    Duration open;
  };
  for (const auto& c : {Case{brightness(0.5), 1500ms}, Case{HUDEvent::message(1, "Нет"), 3000ms}}) {
    NotchHUDView view(model, defaults, notch202);
    model.show(c.event);
    // Stopping 10 ms short and then advancing those 10 ms pins the limit: the state is visible at
    // 1490 ms and hidden at exactly 1500 ms, or at 2990 and 3000 for the message.
    clock.advance(c.open - 10ms);
    EXPECT_TRUE(model.state().isVisible);
    // The opening has settled by now, so the drawn rectangle equals the layout's frame, 386 wide
    // for brightness and 282 for the message.
    EXPECT_EQ(view.islandRect().size(), view.layout().frame());
    EXPECT_GT(view.islandRect().width(), 202);
    clock.advance(10ms);
    EXPECT_FALSE(model.state().isVisible);
    // Collapsing: still wider than the notch, on its way back into it.
    clock.advance(50ms);
    EXPECT_GT(view.islandRect().width(), 202);
    EXPECT_GT(view.contentBlur(), 0);
    clock.advance(2s);
    EXPECT_EQ(view.islandRect().size(), QSizeF(202, 32));
    EXPECT_EQ(view.contentBlur(), 4);
  }
}

TEST_F(NotchHUDViewTest, EnteringTheBoostRangeBouncesTheGlyphUnlessMotionIsReduced) {
  {
    NotchHUDView view(model, defaults, notch202);
    model.show(extra(1, 2));
    EXPECT_FALSE(view.isBouncing());
    // The bounce belongs to the step from the normal range into the boosted one, so a first event
    // at exactly 1 is needed before this one.
    model.show(extra(1.5, 2));
    EXPECT_TRUE(view.isBouncing());
    clock.advance(1s);
    EXPECT_FALSE(view.isBouncing());
    model.show(extra(1.6, 2));  // still boosted: no new bounce
    EXPECT_FALSE(view.isBouncing());
  }
  AnimationDriver::shared().setReducedMotion(true);
  // Shown before the view is made, so that the view starts from the brightness island of 386 and
  // has a known width to spring from towards the 410 of extra brightness.
  model.show(brightness(0.5));
  NotchHUDView view(model, defaults, notch202);
  model.show(extra(1.5, 2));
  EXPECT_FALSE(view.isBouncing());
  // The island still springs to its new size.
  clock.advance(50ms);
  EXPECT_LT(view.islandRect().width(), 410);
  EXPECT_GT(view.islandRect().width(), 386);
  clock.advance(1s);
  // Only 1.05 s have passed, so the HUD is still open and the 410 below is the settled open width,
  // not a stage of the collapse.
  EXPECT_TRUE(model.state().isVisible);
  EXPECT_EQ(view.islandRect().width(), 410);
}

TEST_F(NotchHUDViewTest, PercentagesRollAsNumericText) {
  NotchHUDView view(model, defaults, notch202);
  model.show(brightness(0.25));
  const QString pct = QString(QChar(0x00A0)) + QLocale().percent();
  EXPECT_EQ(view.percentText(), "25" + pct);
  model.show(HUDEvent::volume(1, 0.5f, true));
  EXPECT_EQ(view.percentText(), "50" + pct);
  model.show(resolution(1920, 1080, 1920));
  // A resolution is a text without a percentage, so the rolling number must empty and not keep the
  // 50 of the event before.
  EXPECT_TRUE(view.percentText().isEmpty());
}

// Renders of every row of the island, collapsed, and every caption, on a grey backdrop so the
// black island shows.
TEST_F(NotchHUDViewTest, Renders) {
  struct Case {
    const char* name;
    HUDEvent event;
    std::optional<HUDLook> look;
    std::optional<NotchMetrics> notch;
    bool hide;
  };
  const Case cases[] = {
      {"notch-hud-brightness-compact", brightness(0.62f), std::nullopt, notch202, false},
      {"notch-hud-brightness-scale", brightness(0.62f), HUDLook::scale, notch202, false},
      {"notch-hud-extra-compact", extra(1.5, 2), std::nullopt, notch202, false},
      {"notch-hud-resolution-scale", resolution(1470, 956, 2940), HUDLook::scale, notch202, false},
      {"notch-hud-message", HUDEvent::message(1, "Пресет «Тихо» не найден"), std::nullopt, notch202, false},
      {"notch-hud-brightness-none", brightness(0.3f), std::nullopt, std::nullopt, false},
      {"notch-hud-volume-muted", HUDEvent::volume(1, 0.5f, true), std::nullopt, notch202, false},
      {"notch-hud-collapsed", brightness(0.5f), std::nullopt, notch202, true},
      {"notch-hud-collapsed-none", brightness(0.5f), std::nullopt, std::nullopt, true},
      {"notch-hud-caption-thermal", extra(1, 2, XDRBoostBlock::thermal), std::nullopt, notch202, false},
      {"notch-hud-caption-sleep", extra(1, 2, XDRBoostBlock::sleep), std::nullopt, notch202, false},
      {"notch-hud-caption-lowpower", extra(1, 2, XDRBoostBlock::lowPower), std::nullopt, notch202, false},
      {"notch-hud-caption-disconnected", extra(1, 2, XDRBoostBlock::disconnected), std::nullopt, notch202, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The view takes its look from the store, not from an argument. A case without a look has to
    // remove the key, or it would be drawn with the look of the case before.
    if (c.look) defaults.setValue(HUDLook::defaultsKey, PropertyValue(std::string(c.look->rawValue())));
    else defaults.remove(HUDLook::defaultsKey);
    QWidget backdrop;
    backdrop.setAutoFillBackground(true);
    backdrop.setFixedSize(int(NotchHUDView::panelWidth), int(NotchHUDView::panelHeight));
    // The backdrop is the view's parent and deletes it at the end of each turn, so there is no
    // delete here.
    auto* view = new NotchHUDView(model, defaults, c.notch, &backdrop);
    model.show(c.event);
    // Five seconds cover the 1.5 s on screen and the whole collapse. One second is enough for the
    // opening to settle and still falls within the display time.
    clock.advance(c.hide ? 5s : 1s);
    const QImage image = renderViews(backdrop, c.name);
    const QRectF island = view->islandRect();
    if (c.hide) {
      // Collapsed, nothing of the content shows beside the notch, the percentage included.
      const QColor backdropColour = pixelAt(image, 600, 80);
      int marked = 0;
      // The notch is centred on 320 and ends at 421, while the open island of 386 reaches 513.
      // Columns 425 to 519 therefore cover the place of the percentage, and any pixel unlike the
      // backdrop there is content left behind.
      for (int x = 425; x < 520; ++x)
        for (int y = 2; y < 30; ++y) marked += pixelAt(image, x, y) != backdropColour;
      EXPECT_EQ(marked, 0);
      if (!c.notch) {
        EXPECT_EQ(pixelAt(image, 320, 20), backdropColour);
      }
    } else {
      // The row is counted from the island's own top because without a notch the island hangs 6
      // lower.
      EXPECT_EQ(pixelAt(image, 320, island.top() + 2), QColor(Qt::black));
    }
  }
}

// ---- The panel --------------------------------------------------------------------------------

std::string builtInWithOfficeMirroringDell() {
  // Display 3 becomes a mirror of display 2 by editing the built-in desk's JSON, so the rest of
  // the desk stays as in the other panel tests.
  auto desk = nlohmann::json::parse(DeskFile::builtInText());
  for (auto& display : desk["displays"])
    if (display["id"] == 3) display["mirrorOf"] = 2;
  return desk.dump();
}

class NotchHUDPanelTest : public ::testing::Test {
 protected:
  // The default argument lets the test macros create the fixture without arguments, while a
  // derived fixture can pass a desk of its own. The desk must be declared before the server, which
  // is built on it.
  explicit NotchHUDPanelTest(const std::string& text = std::string(DeskFile::builtInText()))
      : desk(DeskFile::parse(text, "/tmp")), server(desk) {}

  VirtualClock clock;
  ScopedAnimationClock animations{clock};
  DeskState desk;
  WindowServer server;
  HUDModel model{clock};
  MemorySettingsStore defaults;
};

TEST_F(NotchHUDPanelTest, IsAClearClickThroughPanelThatNeverTakesFocus) {
  NotchHUDPanel panel(model, server, defaults);
  const auto& window = panel.window();
  EXPECT_EQ(window.level(), 26);
  EXPECT_EQ(window.collectionBehavior(), 337u);
  EXPECT_TRUE(window.ignoresMouseEvents());
  EXPECT_FALSE(window.isOpaque());
  EXPECT_FALSE(window.hasShadow());
  EXPECT_EQ(window.backgroundColor().alpha(), 0);
  EXPECT_FALSE(window.canBecomeKey());
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_EQ(window.windowTitle(), "Tarnivox HUD");
  // Not shown before the first event.
  EXPECT_FALSE(window.isOnScreen());
}

// A start that shows no HUD makes no window for it: the first event makes it, and the event is
// shown in it as any later one.
TEST_F(NotchHUDPanelTest, MakesItsWindowWithTheFirstEvent) {
  // Counted before the panel exists, so the check after its construction would notice a window
  // made too early.
  const auto windows = server.windows().size();
  NotchHUDPanel panel(model, server, defaults);
  EXPECT_EQ(server.windows().size(), windows);
  model.show(brightness(0.5));
  ASSERT_EQ(server.windows().size(), windows + 1);
  EXPECT_EQ(server.windows().back(), &panel.window());
  EXPECT_TRUE(panel.window().isOnScreen());
  EXPECT_EQ(panel.window().frame(), Rect(436, 0, 640, 90));
}

TEST_F(NotchHUDPanelTest, StandsUnderTheNotchOrTheMenuBarOfTheEventsScreen) {
  NotchHUDPanel panel(model, server, defaults);
  model.show(brightness(0.5));
  EXPECT_EQ(panel.window().frame(), Rect(436, 0, 640, 90));
  EXPECT_TRUE(panel.window().isOnScreen());
  ASSERT_TRUE(panel.view().notch());
  EXPECT_EQ(*panel.view().notch(), (NotchMetrics{202, 32}));
  model.show(HUDEvent::brightness(2, Brightness(0.4f)));
  // The panel is centred on the display, below its menu bar: display 2 is 1920 wide and starts at
  // 1512, so x is 1512 + (1920 - 640) / 2 = 2152.
  EXPECT_EQ(panel.window().frame(), Rect(2152, 24, 640, 90));
  EXPECT_FALSE(panel.view().notch());
  EXPECT_EQ(panel.view().layout().topPadding, 6);
  // No screen of its own and mirroring nothing: the main screen.
  model.show(HUDEvent::brightness(99, Brightness(0.4f)));
  EXPECT_EQ(panel.window().frame(), Rect(436, 0, 640, 90));
}

class MirroredPanelTest : public NotchHUDPanelTest {
 protected:
  MirroredPanelTest() : NotchHUDPanelTest(builtInWithOfficeMirroringDell()) {}
};

TEST_F(MirroredPanelTest, AMirrorShowsTheHUDOnItsMastersScreen) {
  // A mirroring display has no screen of its own in the window server, so the panel has to find
  // the master's screen through the desk.
  ASSERT_FALSE(server.screen(3));
  NotchHUDPanel panel(model, server, defaults);
  model.show(HUDEvent::brightness(3, Brightness(0.4f)));
  EXPECT_EQ(panel.window().frame(), NotchHUDPanel::frame(*server.screen(2)));
}

TEST_F(NotchHUDPanelTest, EventsOnOneScreenMoveNothingButOrderTheWindowFront) {
  NotchHUDPanel panel(model, server, defaults);
  // A view is told apart by whether it still lives, not by its address: a new view may well
  // take the address of the one deleted before it.
  const QPointer<NotchHUDView> firstView = &panel.view();
  model.show(brightness(0.5));
  const QPointer<NotchHUDView> notchedView = &panel.view();
  // The built-in display's notch differs from what the first view was made for, so the first event
  // replaces the view. The QPointer turns null when its view is deleted.
  EXPECT_TRUE(firstView.isNull());
  const auto stamp = panel.window().orderStamp();
  model.show(brightness(0.6f));
  // The count is 1 after two events: the first placed the window and the second found it already
  // in place. The higher order stamp shows that the second event still brought it to the front.
  EXPECT_EQ(panel.frameChanges(), 1);
  ASSERT_FALSE(notchedView.isNull());
  EXPECT_EQ(&panel.view(), notchedView.data());
  EXPECT_GT(panel.window().orderStamp(), stamp);
}

TEST_F(NotchHUDPanelTest, GoesAwayOnceTheIslandHasCollapsedAndComesBackWithTheNextEvent) {
  NotchHUDPanel panel(model, server, defaults);
  // Both events go through one panel, so the second turn shows that a window taken away comes
  // back, and on another display.
  for (const auto& event : {HUDEvent::brightness(2, Brightness(0.4f)), HUDEvent::message(1, "Нет")}) {
    model.show(event);
    ASSERT_TRUE(panel.window().isOnScreen());
    EXPECT_TRUE(panel.window().isVisible());
    clock.advance(1400ms);
    EXPECT_TRUE(panel.window().isVisible()) << "within the HUD's time";
    clock.advance(200ms);  // hidden at 1.5 s (3 s for the message): the island collapses first
    if (model.state().isVisible) clock.advance(1500ms);
    ASSERT_FALSE(model.state().isVisible);
    EXPECT_TRUE(panel.window().isVisible()) << "while the island collapses";
    clock.advance(3s);
    EXPECT_FALSE(panel.window().isOnScreen());
    EXPECT_FALSE(panel.window().isVisible());
  }
}

TEST_F(NotchHUDPanelTest, AnEventWhileTheIslandCollapsesKeepsThePanel) {
  NotchHUDPanel panel(model, server, defaults);
  model.show(HUDEvent::brightness(2, Brightness(0.4f)));
  clock.advance(1550ms);
  ASSERT_FALSE(model.state().isVisible);
  // This arrives 50 ms into the collapse. The next second stays within the new event's own 1.5 s,
  // so only a hide left over from the first event could take the window away.
  model.show(HUDEvent::brightness(2, Brightness(0.5f)));
  clock.advance(1s);
  EXPECT_TRUE(panel.window().isVisible());
}

// Without a compositor a window cannot be see-through, so the panel is black and its mask has to
// cut away whatever is not island or caption.
TEST_F(NotchHUDPanelTest, WithoutACompositorItIsOpaqueAndShapedToTheIslandAndItsCaption) {
  struct Case {
    std::string name;
    HUDEvent event;
    bool caption;
  };
  const std::vector<Case> cases{
      {"a monitor's pill", HUDEvent::brightness(2, Brightness(0.4f)), false},
      {"the built-in display's notch", brightness(0.5f), false},
      {"a message with its caption", HUDEvent::message(2, "Пресет «Тихо» не найден"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NotchHUDPanel panel(model, server, defaults, false);
    EXPECT_TRUE(panel.window().isOpaque());
    EXPECT_EQ(panel.window().backgroundColor(), QColor(Qt::black));
    model.show(c.event);
    // At once, before the first frame: never a window without a shape.
    EXPECT_FALSE(panel.window().mask().isEmpty());
    clock.advance(1s);
    const QRegion shape = panel.window().mask();
    const QRect island = panel.view().islandRect().toAlignedRect();
    EXPECT_TRUE(shape.contains(island.center()));
    // Nothing beside the island; below it only the caption, when there is one.
    const QRect besideIsland = (shape & QRect(0, 0, 640, island.bottom() + 1)).boundingRect();
    EXPECT_TRUE(island.adjusted(-1, -1, 1, 1).contains(besideIsland))
        << besideIsland.x() << "," << besideIsland.y() << " " << besideIsland.width() << "×" << besideIsland.height();
    // The mask reaches more than 10 below the island exactly when the event has a caption.
    EXPECT_EQ(shape.boundingRect().bottom() > island.bottom() + 10, c.caption);
    // Neither the panel's corners nor its sides below the island.
    for (const QPoint point : {QPoint(2, 2), QPoint(637, 2), QPoint(2, 87), QPoint(637, 87)}) {
      EXPECT_FALSE(shape.contains(point));
    }
    clock.advance(5s);
    EXPECT_FALSE(panel.window().isVisible());
  }
}

TEST(NotchHUDPanelNotch, NeedsAnInsetAndBothAuxiliaryAreas) {
  Screen screen;
  screen.frame = Rect(0, 0, 1512, 982);
  screen.visibleFrame = Rect(0, 32, 1512, 950);
  screen.auxiliaryTopLeftArea = Rect(0, 0, 655, 32);
  screen.auxiliaryTopRightArea = Rect(857, 0, 655, 32);
  screen.safeAreaInsets.top = 32;
  // The notch is what the two top areas leave free: 1512 - 655 - 655 = 202, with the safe area's
  // 32 as its height. The panel's x is (1512 - 640) / 2 = 436.
  EXPECT_EQ(NotchHUDPanel::notch(screen), (NotchMetrics{202, 32}));
  EXPECT_EQ(NotchHUDPanel::frame(screen), Rect(436, 0, 640, 90));
  auto flat = screen;
  flat.safeAreaInsets.top = 0;
  EXPECT_FALSE(NotchHUDPanel::notch(flat));
  // Without a notch the panel starts at the top of the visible frame, 32 here, and no longer at
  // the screen's edge.
  EXPECT_EQ(NotchHUDPanel::frame(flat), Rect(436, 32, 640, 90));
  auto oneSided = screen;
  oneSided.auxiliaryTopRightArea.reset();
  EXPECT_FALSE(NotchHUDPanel::notch(oneSided));
  // Areas wider than the screen leave a band of no width, never less.
  auto overlapping = screen;
  overlapping.auxiliaryTopLeftArea = Rect(0, 0, 1000, 32);
  // The areas now leave 1512 - 1000 - 655 = -143, which is raised to zero, while the notch itself
  // is still reported.
  EXPECT_EQ(NotchHUDPanel::notch(overlapping), (NotchMetrics{0, 32}));
  // A Dock at the left does not shift the panel off the screen's centre.
  auto docked = flat;
  docked.visibleFrame = Rect(80, 32, 1432, 950);
  // 756 is half of the full 1512. Centring on the visible frame would give 80 + 716 = 796.
  EXPECT_EQ(NotchHUDPanel::frame(docked).midX(), 756);
}

TEST_F(NotchHUDPanelTest, NotchesDifferingOnlyInHeightReplaceTheView) {
  // Two notched screens: the built-in panel and a monitor 1920 wide whose band is as wide but
  // taller.
  auto text = nlohmann::json::parse(DeskFile::builtInText());
  // The band is 1920 - 859 - 859 = 202 wide, equal to the built-in one, so only the height of 40
  // against 32 tells the two notches apart. A panel comparing widths alone would keep the old
  // view.
  text["displays"][1]["notch"] = {{"leftAreaWidth", 859}, {"rightAreaWidth", 859}, {"safeAreaTop", 40}};
  DeskState twoNotches(DeskFile::parse(text.dump(), "/tmp"));
  WindowServer otherServer(twoNotches);
  const auto first = NotchHUDPanel::notch(*otherServer.screen(1));
  const auto second = NotchHUDPanel::notch(*otherServer.screen(2));
  ASSERT_EQ(first, (NotchMetrics{202, 32}));
  ASSERT_EQ(second, (NotchMetrics{202, 40}));
  NotchHUDPanel panel(model, otherServer, defaults);
  model.show(brightness(0.5));
  ASSERT_EQ(panel.view().notch(), first);
  model.show(HUDEvent::brightness(2, Brightness(0.5f)));
  EXPECT_EQ(panel.view().notch(), second);
}

}  // namespace
}  // namespace tarnivox

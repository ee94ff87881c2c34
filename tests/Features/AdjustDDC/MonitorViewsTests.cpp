// The monitor views over both models, the real transport and the desk's simulated monitors.
// Every test renders what it shows to the build folder's renders/.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "Features/AdjustDDC/ConfirmPopover.hpp"
#include "Features/AdjustDDC/ContrastSlider.hpp"
#include "Features/AdjustDDC/DDCControlsModel.hpp"
#include "Features/AdjustDDC/InputSwitchRequest.hpp"
#include "Features/AdjustDDC/InputSwitcher.hpp"
#include "Features/AdjustDDC/InputTiles.hpp"
#include "Features/AdjustDDC/MonitorControls.hpp"
#include "Features/AdjustDDC/MonitorInputChip.hpp"
#include "Features/AdjustDDC/VolumeSlider.hpp"
#include "Shared/Controls/NumericText.hpp"
#include "MonitorDesk.hpp"
#include "Shared/Controls/CapsuleSlider.hpp"
#include "Shared/Controls/LookTile.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelDisclosureGroup.hpp"
#include "Shared/Controls/TransitionBox.hpp"
#include "Shared/Controls/TuneSlider.hpp"
#include "Shared/Animation/AnimationDriver.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::MonitorDesk;
using testing::monitor;

// Gives the widget its height for the width, as a layout would.
void fit(QWidget& widget, int width) { testing::fitToWidth(widget, width); }

// The expected readout text: the number, a no-break space (U+00A0) and the percent sign. A readout
// with a plain space would not compare equal.
QString percent(int value) { return QString::number(value) + QStringLiteral("\u00a0%"); }

// Puts both models over the same simulated desk, so a test can act on a view and then look at the
// frames the monitor received. SetUp has both models read the monitor first, so each test body
// starts from loaded state rather than from the loading phase.
class MonitorViews : public ::testing::Test {
 protected:
  explicit MonitorViews(const std::string& monitors = testing::kAcceptanceMonitor)
      : desk(monitors), controls(desk.ddc, nullptr), model(makeModel()) {}
  // Every model made here shares the fixture's settings store. Calling it a second time therefore
  // acts like a relaunch: monitor state is read anew, while choices such as not asking again are
  // still there. The lambda goes through this, so the model must not outlive the fixture.
  std::unique_ptr<MonitorControlsModel> makeModel() {
    return std::make_unique<MonitorControlsModel>(
        desk.ddc, [this](DisplayID display) { return desk.hardwareKey(display); }, settings);
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a monitor
    // that was never read.
    ASSERT_TRUE(desk.settle(controls.refresh()));
    ASSERT_TRUE(desk.settle(model->refresh()));
  }
  // Runs the desk further while the models still exist; the members are destroyed only after
  // TearDown.
  void TearDown() override { desk.run(5s); }
  static QStringList texts(const std::vector<InputTile*>& tiles) {
    QStringList out;
    for (const auto* tile : tiles) out << tile->text();
    return out;
  }
  static QStringList texts(const std::vector<LookTile*>& tiles) {
    QStringList out;
    for (const auto* tile : tiles) out << tile->text();
    return out;
  }
  // Views are always made for display 2, the one the fixture's monitor has, and get their height
  // for a width of 420 before anything is checked or rendered.
  std::unique_ptr<MonitorControls> view(MonitorControls::Parts parts = MonitorControls::all) {
    auto made = std::make_unique<MonitorControls>(2, parts, model.get());
    fit(*made, 420);
    return made;
  }

  // The order of these members matters. The constructor calls makeModel(), which uses desk and
  // settings, so both have to be constructed before model; being destroyed in reverse order, they
  // also outlive it.
  MonitorDesk desk;
  MemorySettingsStore settings;
  DDCControlsModel controls;
  std::unique_ptr<MonitorControlsModel> model;
  VirtualClock animationClock;
  // Declared after animationClock because it refers to it, and so is destroyed before it.
  testing::ScopedAnimationClock animations{animationClock};
};

TEST_F(MonitorViews, TheAcceptanceMonitorShowsItsInputsPresetsGainsResetAndPower) {
  auto shown = view();
  EXPECT_EQ(texts(shown->inputTiles()->tiles()), (QStringList{"DisplayPort 1", "HDMI 1", "HDMI 2"}));
  // Index 1 is HDMI 1, input 17. Tiles follow the order of the listed inputs, so other tests also
  // reach HDMI 2 (18) as index 2 and DisplayPort 1 (15) as index 0.
  EXPECT_TRUE(shown->inputTiles()->tiles()[1]->isCurrent());
  EXPECT_EQ(texts(shown->presetTiles()), (QStringList{"sRGB", "6500 K", "Свой 1"}));
  EXPECT_TRUE(shown->presetTiles()[1]->isSelected());
  for (const auto code : MonitorControlsModel::gainCodes) {
    ASSERT_TRUE(shown->levelRow(code));
    EXPECT_EQ(shown->levelRow(code)->readout(), percent(50));
  }
  // A level the monitor does not offer has no row at all, so levelRow returns null instead of a
  // disabled row.
  EXPECT_FALSE(shown->levelRow(VCPCode::sharpness));
  ASSERT_TRUE(shown->resetButton());
  EXPECT_EQ(shown->resetButton()->text(), "Сбросить цвет к заводскому");
  ASSERT_TRUE(shown->powerButton());
  EXPECT_FALSE(shown->loadingLine());
  EXPECT_FALSE(shown->failureLine());
  // Expanding the names makes the content taller, so the view has to be fitted again before it is
  // rendered and before its height is compared with heightForWidth.
  shown->namesGroup()->setExpanded(true);
  fit(*shown, 420);
  testing::renderViews(*shown, "monitor-controls");
  EXPECT_EQ(shown->height(), shown->heightForWidth(420));

  VolumeSlider volume(2, &controls);
  volume.resize(260, volume.sizeHint().height());
  EXPECT_EQ(volume.readout()->text(), percent(30));
  EXPECT_EQ(volume.symbol(), "speaker.wave.2.fill");
  testing::renderViews(volume, "volume-slider");
  ContrastSlider contrast(2, &controls);
  contrast.resize(contrast.sizeHint());
  // The slider works on a 0 to 1 scale whatever the monitor's own range is; halfway is 0.5.
  EXPECT_DOUBLE_EQ(contrast.slider()->value(), 0.5);
  testing::renderViews(contrast, "contrast-slider");
  MonitorInputChip chip(2, model.get());
  chip.resize(chip.sizeHint());
  testing::renderViews(chip, "monitor-input-chip");
}

TEST_F(MonitorViews, DraggingTheVolumeOfAMutedMonitorUnmutesIt) {
  controls.setMuted(true, 2);
  // Lets the mute command reach the monitor by itself, so that it stands apart from what the drag
  // sends later.
  desk.run(1s);
  VolumeSlider volume(2, &controls);
  volume.resize(200, volume.sizeHint().height());
  volume.show();
  EXPECT_EQ(volume.symbol(), "speaker.slash.fill");
  auto* slider = volume.slider();
  // The view is 200 wide, so pressing at x = 100 picks the middle, which has to become volume 0.5.
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(100, slider->height() / 2));
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(100, slider->height() / 2));
  // Checked before the desk runs again: the model and the view show the new level at once and do
  // not wait for the monitor. Volume is 0.5, mute is off and contrast keeps its 0.5.
  EXPECT_EQ(controls.controls().at(2), (DDCControlsModel::Controls{0.5f, false, 0.5f}));
  EXPECT_EQ(volume.symbol(), "speaker.wave.2.fill");
  EXPECT_EQ(volume.readout()->text(), percent(50));
  desk.run(1s);
  // The frames read as hex code and decimal value. 8D=1 is the mute from the start of the test,
  // 8D=2 the unmute and 62=50 the volume. The unmute goes first, and the press and release
  // together cause just one volume write.
  EXPECT_EQ(desk.setFrames(2), (std::vector<std::string>{"8D=1", "8D=2", "62=50"}));
  testing::renderViews(volume, "volume-slider-half");
}

TEST_F(MonitorViews, TheVolumeReadsAsWholePercent) {
  VolumeSlider volume(2, &controls);
  // The two ends of the range have to read as 0 and 100. The readout follows setVolume directly,
  // without the desk being run in between.
  for (const auto& [level, text] : std::vector<std::pair<float, QString>>{{0, percent(0)}, {1, percent(100)}}) {
    controls.setVolume(level, 2);
    EXPECT_EQ(volume.readout()->text(), text);
  }
}

TEST(MonitorSliders, EachSliderShowsOnlyWhatTheMonitorReports) {
  // Display 2 reports only code 12, contrast, and display 3 only code 62, volume. Each slider thus
  // has one monitor where it belongs and one where it has to stay hidden.
  MonitorDesk desk(monitor(R"("12": [40, 100])", "(vcp(12))") + ", " +
                   monitor(R"("62": [40, 100])", "(vcp(62))", 3, R"("vendor": 7, "model": 8, "serial": 9)"));
  DDCControlsModel controls(desk.ddc, nullptr);
  ASSERT_TRUE(desk.settle(controls.refresh()));
  QWidget card;  // a view shows in the card it sits in, never as a window of its own
  // isHidden() is asked rather than isVisible(), because the card itself is never shown and
  // isVisible() would be false for every view in it.
  EXPECT_TRUE(VolumeSlider(2, &controls, &card).isHidden());
  EXPECT_FALSE(ContrastSlider(2, &controls, &card).isHidden());
  EXPECT_FALSE(VolumeSlider(3, &controls, &card).isHidden());
  EXPECT_TRUE(ContrastSlider(3, &controls, &card).isHidden());
  // A null model has to be accepted and leaves both sliders hidden.
  EXPECT_TRUE(VolumeSlider(2, nullptr).isHidden());
  EXPECT_TRUE(ContrastSlider(2, nullptr).isHidden());
  ContrastSlider contrast(2, &controls);
  contrast.show();
  // A click at x = 72 has to set contrast to 0.75, which goes out as 75 because this monitor's
  // maximum is 100.
  QTest::mouseClick(contrast.slider(), Qt::LeftButton, {}, QPoint(72, contrast.slider()->height() / 2));
  EXPECT_EQ(controls.controls().at(2).contrast, 0.75f);
  desk.run(1s);
  EXPECT_EQ(desk.writes(2, VCPCode::contrast), (std::vector<int>{75}));
}

// A click on a tile only creates a pending request with a popover; the write comes after
// confirmation. The test leaves that popover in two ways, by its cancel button and by hiding it,
// and each has to drop the request.
TEST_F(MonitorViews, AnInputSwitchAsksFirstAndCancellingWritesNothing) {
  auto shown = view();
  shown->show();
  auto& tiles = *shown->inputTiles();
  QTest::mouseClick(tiles.tiles()[1], Qt::LeftButton);  // the current input
  // Choosing the input that is already current changes nothing, so no question is asked.
  EXPECT_FALSE(tiles.request().pending());
  QTest::mouseClick(tiles.tiles()[2], Qt::LeftButton);
  // 18 is the value of HDMI 2, the third tile.
  ASSERT_EQ(tiles.request().pending(), 18);
  auto* popover = tiles.request().popover();
  ASSERT_TRUE(popover);
  EXPECT_EQ(popover->message(),
            "Монитор переключится на HDMI 2 — этот компьютер пропадёт с него, вернуть можно кнопками монитора");
  EXPECT_EQ(popover->actionButton()->text(), "Переключить");
  testing::renderViews(*popover, "input-switch-confirmation");
  QTest::mouseClick(popover->cancelButton(), Qt::LeftButton);
  EXPECT_FALSE(tiles.request().pending());

  // A click outside closes the popover the same way.
  QTest::mouseClick(tiles.tiles()[0], Qt::LeftButton);
  ASSERT_TRUE(tiles.request().popover());
  tiles.request().popover()->hide();
  EXPECT_FALSE(tiles.request().pending());
  // Gives a wrongly queued write the time to go out; without this the empty list below would prove
  // nothing.
  desk.run(1s);
  EXPECT_TRUE(desk.writes(2, VCPCode::input).empty());
  // Cancelling must not count as an answer to the "don't ask again" box.
  EXPECT_TRUE(model->confirmsInputSwitch());
}

// Ticking the box takes effect on confirmation: Return confirms, the switch is written and the
// model stops asking. The second half checks that a new model over the same settings store still
// knows this, and that the chip's menu obeys the same choice as the tiles.
TEST_F(MonitorViews, DontAskAgainSwitchesNowAndFromThenOnWithoutAsking) {
  auto shown = view();
  shown->show();
  auto& tiles = *shown->inputTiles();
  QTest::mouseClick(tiles.tiles()[2], Qt::LeftButton);
  auto* popover = tiles.request().popover();
  ASSERT_TRUE(popover);
  popover->dontAskBox()->setChecked(true);
  QTest::keyClick(popover, Qt::Key_Return);
  EXPECT_FALSE(tiles.request().pending());
  EXPECT_FALSE(model->confirmsInputSwitch());
  desk.run(1s);
  EXPECT_EQ(desk.current(2, VCPCode::input), 18);
  // The tile is marked current only after the desk has run and the monitor holds 18.
  EXPECT_TRUE(tiles.tiles()[2]->isCurrent());

  // The chip's menu, also after a relaunch, switches at once.
  model = makeModel();
  // The new model knows nothing about the monitor until it has been refreshed, so the chip is made
  // after this.
  ASSERT_TRUE(desk.settle(model->refresh()));
  MonitorInputChip chip(2, model.get());
  // The menu is never opened here, so it is filled by hand before its actions are indexed.
  chip.switcher()->fill();
  chip.switcher()->menu()->actions()[0]->trigger();
  EXPECT_FALSE(chip.switcher()->request().pending());
  desk.run(1s);
  // 18 comes from the tile and 15 from the menu's first entry, DisplayPort 1, which was sent
  // without a request ever being pending.
  EXPECT_EQ(desk.writes(2, VCPCode::input), (std::vector<int>{18, 15}));
}

TEST_F(MonitorViews, TheInputChipNamesTheCurrentInputAndListsEveryInput) {
  // Only HDMI 2 gets a name of its own. It has to show in the menu, while the chip keeps the
  // standard name of the current input, HDMI 1.
  model->rename(18, 2, "PS5");
  QWidget card;  // a view shows in the card it sits in, never as a window of its own
  MonitorInputChip chip(2, model.get(), &card);
  EXPECT_FALSE(chip.isHidden());
  EXPECT_EQ(chip.chip()->toolTip(), "Вход: HDMI 1");
  // The accessible name stays the same for every input, and the current one is given in the
  // description, so a screen reader can tell the control from its value.
  EXPECT_EQ(chip.chip()->accessibleName(), "Вход");
  EXPECT_EQ(chip.chip()->accessibleDescription(), "HDMI 1");
  chip.switcher()->fill();
  QStringList items;
  for (const auto* action : chip.switcher()->menu()->actions())
    items << action->text() + (action->isChecked() ? "✓" : "");
  EXPECT_EQ(items, (QStringList{"DisplayPort 1", "HDMI 1✓", "PS5"}));
  EXPECT_FALSE(MonitorInputChip(2, nullptr).isVisibleTo(nullptr));
  // There is no display 7 on this desk, so the model has nothing to show for it and the chip
  // hides.
  EXPECT_TRUE(MonitorInputChip(7, model.get()).isHidden());
}

// The list of inputs comes from the capabilities string, in hex, but the current input has to be
// read as a value. The value table here holds only code 16, so the list is known while reading
// code 60 fails, and the refresh in SetUp still has to settle.
class UnreadableInput : public MonitorViews {
 protected:
  // Inputs 15, 26 and 27 listed; the current input cannot be read.
  UnreadableInput() : MonitorViews(monitor(R"("16": [1, 2])", "(vcp(16 60(0F 1A 1B)))")) {}
};

TEST_F(UnreadableInput, WithoutACurrentInputNothingIsCheckedAndTheFirstCanBeChosen) {
  MonitorInputChip chip(2, model.get());
  // Without a current input the tooltip is the bare label, with no colon and no empty name after
  // it.
  EXPECT_EQ(chip.chip()->toolTip(), "Вход");
  EXPECT_EQ(chip.chip()->accessibleDescription(), "");
  chip.switcher()->fill();
  const auto actions = chip.switcher()->menu()->actions();
  ASSERT_EQ(actions.size(), 3);
  for (const auto* action : actions) EXPECT_FALSE(action->isChecked());
  // With no input known to be current, even the first entry counts as a change and asks like any
  // other.
  actions[0]->trigger();
  EXPECT_EQ(chip.switcher()->request().pending(), 15);
  // Confirms directly on the popover instead of through its button; the write must be the same
  // single 15.
  chip.switcher()->request().popover()->confirm();
  desk.run(1s);
  EXPECT_EQ(desk.writes(2, VCPCode::input), (std::vector<int>{15}));
}

// Input 15 is renamed to a text that begins with HDMI and still has to keep the DisplayPort glyph,
// which shows that the glyph comes from the input's number and not from the shown name. Input 26
// has no standard name and gets the plain connector.
TEST_F(UnreadableInput, TilesChooseTheirGlyphFromTheStandardName) {
  model->rename(15, 2, "HDMI от Mac");
  InputTiles tiles(2, *model);
  tiles.resize(520, tiles.heightForWidth(520));
  EXPECT_EQ(texts(tiles.tiles()), (QStringList{"HDMI от Mac", "Вход 1A", "USB-C"}));
  EXPECT_EQ(tiles.tiles()[0]->glyph(), InputGlyph::displayPort);
  EXPECT_EQ(tiles.tiles()[1]->glyph(), InputGlyph::connector);
  EXPECT_EQ(tiles.tiles()[2]->glyph(), InputGlyph::usb);
  EXPECT_EQ(InputTiles::plug(17), InputGlyph::hdmi);
  EXPECT_EQ(InputTiles::columns(520), 3);
  EXPECT_EQ(InputTiles::columns(155), 1);
  // The change from one column to two lies exactly between 319 and 320.
  EXPECT_EQ(InputTiles::columns(319), 1);
  EXPECT_EQ(InputTiles::columns(320), 2);
  testing::renderViews(tiles, "input-tiles-glyphs");
}

// A name the user gave an input is shown and read out as typed, and binds no key.
TEST_F(UnreadableInput, ARenamedInputsTileKeepsTheAmpersandOfItsName) {
  model->rename(26, 2, "Mac & PC");
  InputTiles tiles(2, *model);
  const auto* tile = tiles.tiles()[1];
  EXPECT_EQ(tile->text(), "Mac & PC");
  EXPECT_EQ(tile->accessibleName(), "Mac & PC");
  // Qt reads an ampersand in a button's text as the mark of a shortcut key. A name handed on as it
  // is could lose the character on screen and bind a key, so text, accessible name and shortcut
  // are all checked.
  EXPECT_TRUE(tile->shortcut().isEmpty());
}

TEST(MonitorControlsAvailability, FollowsTheStateAndTheLoadingMonitor) {
  MonitorDesk desk(monitor(R"("60": [17, 18], "16": [1, 2])", "(vcp(16 60(11)))"));
  MemorySettingsStore settings;
  // One fixed key is enough, since the desk has a single monitor.
  MonitorControlsModel model(desk.ddc, [](DisplayID) { return std::string("k"); }, settings);
  using P = MonitorControls::Part;
  EXPECT_FALSE(MonitorControls::isAvailable(2, P::all, nullptr));
  // The refresh is started but not settled, so that the test can stop in the middle of it.
  auto refreshing = model.refresh();
  // Advances in steps of 5 ms, at most 200 of them or one second, and stops at the first step
  // where a monitor is loading. A single long run would pass over this phase.
  for (int step = 0; step < 200 && model.loading().empty(); ++step) desk.run(5ms);
  ASSERT_TRUE(model.loading().contains(2));
  ASSERT_TRUE(model.states().empty());
  // While a monitor is loading and has no state yet, only the input part counts as available,
  // because that is where the loading line goes. Picture and power wait for the state.
  EXPECT_TRUE(MonitorControls::isAvailable(2, P::input, &model));
  EXPECT_FALSE(MonitorControls::isAvailable(2, P::picture | P::power, &model));
  MonitorControls loading(2, P::input, &model);
  EXPECT_TRUE(loading.loadingLine());
  fit(loading, 320);
  testing::renderViews(loading, "monitor-controls-loading");
  desk.run(5s);
  // A single input makes no input group; the gain makes a picture group.
  EXPECT_FALSE(MonitorControls::isAvailable(2, P::input, &model));
  EXPECT_TRUE(MonitorControls::isAvailable(2, P::picture, &model));
  EXPECT_FALSE(MonitorControls::isAvailable(2, P::power, &model));
  // This view was made during loading and is not rebuilt by the test, so it has to drop its line
  // by following the model.
  EXPECT_FALSE(loading.loadingLine());
  EXPECT_FALSE(loading.inputGroup());
}

// The box a part of the monitor controls comes and goes in.
TransitionBox* boxOf(QWidget* part) { return part ? qobject_cast<TransitionBox*>(part->parentWidget()) : nullptr; }

// Goes through the same change twice, first animated and then with reduced motion. The model
// finishes loading, so the loading line has to leave and the picture group to come in. The desk
// and the animations run on separate clocks, which lets the test finish the loading and then look
// at the transition halfway.
TEST(MonitorControlsChange, APartComesAndGoesWithTheSpringAndAtOnceWithReducedMotion) {
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "motion");
    VirtualClock animationClock;
    testing::ScopedAnimationClock animations{animationClock};
    // Set before the view is made, so that the whole round runs in one mode.
    AnimationDriver::shared().setReducedMotion(reduced);
    MonitorDesk desk(monitor(R"("60": [17, 18], "16": [1, 2])", "(vcp(16 60(11)))"));
    MemorySettingsStore settings;
    MonitorControlsModel model(desk.ddc, [](DisplayID) { return std::string("k"); }, settings);
    auto refreshing = model.refresh();
    for (int step = 0; step < 200 && model.loading().empty(); ++step) desk.run(5ms);
    ASSERT_TRUE(model.loading().contains(2));
    MonitorControls view(2, MonitorControls::all, &model);
    fit(view, 320);
    // Made while loading: the line stands in place at once.
    TransitionBox* loading = boxOf(view.loadingLine());
    ASSERT_NE(loading, nullptr);
    EXPECT_DOUBLE_EQ(loading->reveal(), 1);
    // A QPointer becomes null when its object is destroyed, so the test can ask later whether the
    // old box is gone without touching a dead pointer.
    QPointer<TransitionBox> going = loading;
    // This finishes the loading but does not advance animationClock, so in the animated round the
    // transition has yet to play.
    desk.run(5s);
    ASSERT_FALSE(view.loadingLine());
    TransitionBox* picture = boxOf(view.pictureGroup());
    ASSERT_NE(picture, nullptr);
    if (reduced) {
      // No transition: the new part is in and the old one gone.
      EXPECT_DOUBLE_EQ(picture->reveal(), 1);
      // Objects given to deleteLater() go away only when their deferred delete event is handled.
      // No event loop runs here, so these events are sent by hand.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(going.isNull());
    } else {
      // Halfway: the picture group opens while the loading line closes; both settle after the spring.
      animationClock.advance(100ms);
      EXPECT_GT(picture->reveal(), 0);
      EXPECT_LT(picture->reveal(), 1);
      ASSERT_FALSE(going.isNull());
      EXPECT_GT(going->reveal(), 0);
      EXPECT_LT(going->reveal(), 1);
      // isShown() already tells where the box is heading, while reveal() tells how far it has
      // come: here false, with a reveal still above 0.
      EXPECT_FALSE(going->isShown());
      animationClock.advance(2s);
      EXPECT_DOUBLE_EQ(picture->reveal(), 1);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(going.isNull());
    }
    // The parts keep their order: the picture group stands first.
    EXPECT_EQ(view.layout()->itemAt(0)->widget(), picture);
    // The driver is shared by the whole process, so the setting is put back for the tests that
    // follow.
    AnimationDriver::shared().setReducedMotion(false);
  }
}

TEST(MonitorControlsPicture, PresetTilesFollowTheCurrentPreset) {
  // One monitor and what its picture group has to show; what is printed on failure, since all rows
  // run in the same test.
  struct Case {
    const char* what;
    std::string vcp;
    std::string capabilities;
    QStringList tiles;
    bool reset;
  };
  // In the first row code 14 stands at 8 but only 01 and 05 are listed, so 9300 K is added after
  // sRGB and 6500 K. In the second, code 14 has no readable value, so its tiles are left out and
  // the gain, code 16, is what keeps the group there. In the third, listing code 08 is enough for
  // the reset button.
  const std::vector<Case> cases = {
      {"an unlisted current preset comes last, selected", R"("14": [8, 11])", "(vcp(14(01 05)))",
       {"sRGB", "6500 K", "9300 K"}, false},
      {"no current preset: no tiles", R"("16": [1, 2])", "(vcp(14(01 05) 16))", {}, false},
      {"only the factory reset", R"("10": [1, 2])", "(vcp(08))", {}, true},
  };
  for (const auto& c : cases) {
    MonitorDesk desk(monitor(c.vcp, c.capabilities));
    MemorySettingsStore settings;
    MonitorControlsModel model(desk.ddc, [](DisplayID) { return std::string("k"); }, settings);
    ASSERT_TRUE(desk.settle(model.refresh()));
    MonitorControls shown(2, MonitorControls::picture, &model);
    ASSERT_TRUE(shown.pictureGroup()) << c.what;
    QStringList tiles;
    for (const auto* tile : shown.presetTiles()) tiles << tile->text();
    EXPECT_EQ(tiles, c.tiles) << c.what;
    // Also keeps back() away from an empty list. The row that has tiles expects its current preset
    // at the end.
    if (!c.tiles.isEmpty()) {
      EXPECT_TRUE(shown.presetTiles().back()->isSelected()) << c.what;
    }
    EXPECT_EQ(shown.resetButton() != nullptr, c.reset) << c.what;
    fit(shown, 360);
    if (c.reset) testing::renderViews(shown, "monitor-picture-reset-only");
  }
}

TEST_F(MonitorViews, LevelRowsAndPresetTilesDriveTheModel) {
  auto shown = view(MonitorControls::picture);
  shown->levelRow(VCPCode::greenGain)->write(0.7);
  // The model takes the new gain at once, before the monitor has been written to.
  EXPECT_EQ(model->states().at(2).gains.at(VCPCode::greenGain), 0.7f);
  EXPECT_EQ(shown->levelRow(VCPCode::greenGain)->readout(), percent(70));
  shown->presetTiles()[2]->click();
  desk.run(1s);
  // 18 is the green gain in hex, set to 70 from the level 0.7. 14=11 selects preset 11, the third
  // tile, "Свой 1".
  EXPECT_EQ(desk.setFrames(2), (std::vector<std::string>{"18=70", "14=11"}));
  EXPECT_TRUE(shown->presetTiles()[2]->isSelected());
  shown->resetButton()->click();
  desk.run(1s);
  EXPECT_EQ(desk.setFrames(2).back(), "08=1");
}

// The first half leaves the popover with Escape and expects nothing to be sent and asking to stay
// on. The second half turns asking off, and the same click then sends the command without a
// popover.
TEST_F(MonitorViews, PowerOffAsksUnlessTheUserSaidNotTo) {
  auto shown = view(MonitorControls::power);
  shown->show();
  QTest::mouseClick(shown->powerButton(), Qt::LeftButton);
  ASSERT_TRUE(shown->powerPopover());
  EXPECT_EQ(shown->powerPopover()->message(),
            "Экран монитора погаснет. Включить его снова можно кнопкой питания на мониторе");
  testing::renderViews(*shown->powerPopover(), "power-off-confirmation");
  QTest::keyClick(shown->powerPopover(), Qt::Key_Escape);
  EXPECT_FALSE(shown->powerPopover());
  desk.run(1s);
  EXPECT_TRUE(desk.setFrames(2).empty());
  EXPECT_TRUE(model->confirmsPowerOff());

  model->setConfirmsPowerOff(false);
  QTest::mouseClick(shown->powerButton(), Qt::LeftButton);
  EXPECT_FALSE(shown->powerPopover());
  desk.run(1s);
  // D6=4 is the only frame in the whole test, so the cancelled first attempt left nothing behind.
  EXPECT_EQ(desk.setFrames(2), (std::vector<std::string>{"D6=4"}));
  testing::renderViews(*shown, "monitor-power-row");
}

TEST_F(MonitorViews, ANameFieldKeepsWhatIsTypedAndStoresItTrimmed) {
  auto shown = view(MonitorControls::input);
  shown->namesGroup()->setExpanded(true);
  shown->show();
  // Keyboard focus belongs to a widget in the active window, so the window is activated before the
  // field gets its focus.
  QApplication::setActiveWindow(shown.get());
  auto* field = shown->nameField(17);
  ASSERT_TRUE(field);
  EXPECT_EQ(field->placeholderText(), "HDMI 1");
  field->setFocus();
  QTest::keyClicks(field, "  PS5 ");
  // The name is stored trimmed on each change, yet the field must not be rewritten meanwhile.
  // Otherwise a space typed between two words would vanish before the second word begins.
  EXPECT_EQ(field->text(), "  PS5 ");
  EXPECT_EQ(model->customName(17, 2), "PS5");
  EXPECT_EQ(shown->inputTiles()->tiles()[1]->text(), "PS5");
  // Leaving the field shows what is stored.
  field->clearFocus();
  // Emitted by hand, so the step does not depend on whether losing focus alone raises the signal
  // here.
  emit field->editingFinished();
  EXPECT_EQ(field->text(), "PS5");
  field->setFocus();
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
  // Emptying the field removes the stored name rather than storing an empty one, so the tile goes
  // back to the standard name.
  EXPECT_FALSE(model->customName(17, 2));
  EXPECT_EQ(shown->inputTiles()->tiles()[1]->text(), "HDMI 1");
  model->rename(18, 2, "Switch");  // a name set elsewhere reaches a field not being edited
  EXPECT_EQ(shown->nameField(18)->text(), "Switch");
  fit(*shown, 420);
  testing::renderViews(*shown, "monitor-input-names");
}

TEST_F(MonitorViews, TheFailureLineShowsOnlyWithTheInputGroup) {
  // With the monitor unplugged the switch cannot succeed. settle() still returns true, because the
  // operation itself comes to an end; the failure is reported through failed().
  desk.plug(2, false);
  ASSERT_TRUE(desk.settle(model->selectInput(15, 2)));
  ASSERT_TRUE(model->failed().contains(2));
  // Both views include power and differ only in input against picture, so the line can depend on
  // nothing but the input group.
  auto withInput = view(MonitorControls::input | MonitorControls::power);
  auto withoutInput = view(MonitorControls::picture | MonitorControls::power);
  EXPECT_TRUE(withInput->failureLine());
  EXPECT_FALSE(withoutInput->failureLine());
  fit(*withInput, 420);
  testing::renderViews(*withInput, "monitor-controls-failed");
}

}  // namespace
}  // namespace tarnivox

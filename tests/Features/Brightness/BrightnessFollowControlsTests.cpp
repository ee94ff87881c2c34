/*
 * Drives the card that makes one display's brightness follow the built-in display or a light
 * sensor, with fakes for the service, the sensor and the stored settings. Levels and backends go
 * into the fake service first, then into BrightnessModel by refresh(), and the card is built over
 * that model and a BrightnessSyncModel. Clicking a tile or writing the slider changes the follow
 * setting in the sync model, and the resulting level can be read back from the fake service.
 * Springs run on the fixture's virtual clock, so an offset box is half open or settled only as far
 * as a test advances the time.
 */
#include "Features/Brightness/BrightnessFollowControls.hpp"

#include <QLabel>
#include <QWidget>
#include <QLocale>

#include <gtest/gtest.h>

#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/BrightnessSyncModel.hpp"
#include "Shared/Animation/AnimationDriver.hpp"
#include "Shared/Controls/TransitionBox.hpp"
#include "Shared/Controls/TuneSlider.hpp"
#include "Shared/Style/Panel.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "Support/ViewTesting.hpp"
#include "BrightnessTestDisplays.hpp"

namespace tarnivox {
namespace {

using testing::FakeAmbientLightSensor;
using testing::FakeBrightnessService;
using testing::FakeDisplayRepository;

using brightness_test::builtIn;
using brightness_test::external;
// Must differ from the ids of builtIn and external, because all three are keys in the same maps.
constexpr DisplayID second = 3;

class BrightnessFollowControlsTest : public ::testing::Test {
 protected:
  FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  FakeAmbientLightSensor sensor;
  FakeBrightnessService service;
  VirtualClock clock;
  // Needs the clock declared above it, as members are built in the order of declaration.
  // Animations then move only when a test calls clock.advance().
  testing::ScopedAnimationClock animations{clock};
  std::vector<Display> online{Display(builtIn, "Встроенный", true, std::nullopt, false, "Color LCD", false, false),
                              Display(external, "Монитор", false, std::nullopt, false, "DELL", false, false),
                              Display(second, "Второй", false, std::nullopt, false, "LG", false, false)};
  BrightnessModel brightness{service, clock};
  // Held by pointer so that a test can build it again after changing the sensors.
  std::unique_ptr<BrightnessSyncModel> model;

  void SetUp() override {
    service.levels = {{builtIn, Brightness(0.5f)}, {external, Brightness(0.2f)}, {second, Brightness(0.2f)}};
    service.backends = {{builtIn, BrightnessBackend::hardware},
                        {external, BrightnessBackend::ddc},
                        {second, BrightnessBackend::ddc}};
    // refresh() copies what the service reports into the model, so the two maps above have to be
    // filled before this loop.
    for (const DisplayID d : {builtIn, external, second}) brightness.refresh(d);
    makeModel();
  }
  // Replaces the model and destroys the previous one. Call it before make(), since a card made
  // earlier was handed the old model. The lambda reads the online list at each call, not once at
  // construction.
  void makeModel() {
    model = std::make_unique<BrightnessSyncModel>(repository, defaults, &sensor, [this] { return online; }, clock);
  }
  // Declared last and so destroyed first: the hosts take their cards with them while the models
  // and the clock still exist.
  std::vector<std::unique_ptr<QWidget>> hosts;  // a page holds the card: hiding is its own doing

  // Returns a card owned by its host widget, so the pointer stays valid until the fixture goes and
  // must not be deleted by the test.
  BrightnessFollowControls* make(DisplayID display) {
    auto& host = hosts.emplace_back(std::make_unique<QWidget>());
    auto* view = new BrightnessFollowControls(display, brightness, *model, host.get());
    // No layout manages the card inside the bare host, so it gets a fixed width and the height it
    // asks for.
    view->resize(360, view->sizeHint().height());
    return view;
  }
  // Texts in tile order. The tests index tiles by the same order: 0 is the manual tile and 1 the
  // built-in display, with sensors after them.
  static std::vector<QString> titles(const BrightnessFollowControls& view) {
    std::vector<QString> list;
    for (const auto* tile : view.tiles()) list.push_back(tile->text());
    return list;
  }
  static std::vector<bool> onStates(const BrightnessFollowControls& view) {
    std::vector<bool> list;
    for (const auto* tile : view.tiles()) list.push_back(tile->isOn());
    return list;
  }
};

// Three reasons to hide: the display is the built-in one itself, its backend is still pending, or
// there is no source left to follow. Each change to the fake is followed by refresh(), and a new
// card is made to see it.
TEST_F(BrightnessFollowControlsTest, HiddenWhereTheDisplayCannotFollow) {
  EXPECT_TRUE(make(builtIn)->isHidden());
  service.backends[second] = BrightnessBackend::pending;
  brightness.refresh(second);
  EXPECT_TRUE(make(second)->isHidden());
  service.backends[builtIn] = BrightnessBackend::software;  // no built-in display to follow, no sensor
  brightness.refresh(builtIn);
  EXPECT_TRUE(make(external)->isHidden());
}

TEST_F(BrightnessFollowControlsTest, FollowingTheBuiltInDisplayStartsAtOffsetZeroAndWritesTheLevel) {
  const auto view = make(external);
  ASSERT_FALSE(view->isHidden());
  EXPECT_EQ(titles(*view), (std::vector<QString>{"Вручную", "Встроенный экран"}));
  EXPECT_EQ(onStates(*view), (std::vector<bool>{true, false}));
  EXPECT_TRUE(view->offsetBox()->isHidden());
  testing::renderViews(*view, "brightness-follow-manual");

  // Choosing a source stores an offset of 0 rather than leaving it empty. An empty offset is how
  // the model says that the display is set by hand.
  view->tiles()[1]->click();
  EXPECT_EQ(model->followOffset(external), 0);
  EXPECT_EQ(onStates(*view), (std::vector<bool>{false, true}));
  EXPECT_FALSE(view->offsetBox()->isHidden());
  EXPECT_TRUE(view->offsetBox()->isShown());
  EXPECT_NEAR(service.levels.at(external).value(), 0.3657, 5e-4);  // the built-in display's 0.5 by luminance

  // The offset is added to the followed level itself, not to the luminance: 0.3657 + 0.1 gives
  // 0.4657.
  view->offsetSlider()->write(0.1);
  EXPECT_DOUBLE_EQ(*model->followOffset(external), 0.1);
  EXPECT_NEAR(service.levels.at(external).value(), 0.4657, 5e-4);
  EXPECT_EQ(view->offsetSlider()->readout(), BrightnessFollowControls::offsetText(0.1));
  testing::renderViews(*view, "brightness-follow-built-in");

  view->tiles()[0]->click();
  EXPECT_EQ(model->followOffset(external), std::nullopt);
  // isShown() tells the state the box is heading for and turns false at once, while isHidden()
  // turns true only after the closing spring has settled, here within the second that is advanced.
  EXPECT_FALSE(view->offsetBox()->isShown());
  clock.advance(std::chrono::seconds(1));
  EXPECT_TRUE(view->offsetBox()->isHidden());
}

TEST_F(BrightnessFollowControlsTest, TheOffsetComesAndGoesWithASpringAndJumpsWithReducedMotion) {
  const auto view = make(external);
  ASSERT_TRUE(view->offsetBox()->isHidden());
  view->tiles()[1]->click();
  // On its way in: partly open and fading, then fully in once the spring has settled.
  clock.advance(std::chrono::milliseconds(40));
  // After 40 ms the spring is under way, so the reveal lies strictly between its ends 0 and 1.
  EXPECT_GT(view->offsetBox()->reveal(), 0);
  EXPECT_LT(view->offsetBox()->reveal(), 1);
  EXPECT_FALSE(view->offsetBox()->isHidden());
  clock.advance(std::chrono::seconds(1));
  EXPECT_DOUBLE_EQ(view->offsetBox()->reveal(), 1);
  // On its way out it stays until the spring has settled.
  view->tiles()[0]->click();
  // The box must not be hidden at the click: it would vanish instead of closing, so it still has
  // some reveal 40 ms later.
  clock.advance(std::chrono::milliseconds(40));
  EXPECT_GT(view->offsetBox()->reveal(), 0);
  EXPECT_FALSE(view->offsetBox()->isHidden());
  clock.advance(std::chrono::seconds(1));
  EXPECT_TRUE(view->offsetBox()->isHidden());

  // With reduced motion the change is immediate.
  AnimationDriver::shared().setReducedMotion(true);
  // No clock.advance() follows these clicks, so the end state has to be reached inside the click
  // itself.
  view->tiles()[1]->click();
  EXPECT_DOUBLE_EQ(view->offsetBox()->reveal(), 1);
  EXPECT_FALSE(view->offsetBox()->isHidden());
  view->tiles()[0]->click();
  EXPECT_TRUE(view->offsetBox()->isHidden());
  // The driver is shared by the whole process, so the setting is put back for the tests that run
  // after this one.
  AnimationDriver::shared().setReducedMotion(false);
}

// The chosen source carries the accent and the others stay neutral, in the light and the dark
// appearance alike: the manual tile's grey and the built-in display's blue are no cue for which
// one is chosen.
TEST_F(BrightnessFollowControlsTest, TheChosenTileCarriesTheAccentInBothAppearances) {
  const auto view = make(external);
  ASSERT_EQ(view->tiles().size(), 2u);
  // Only the hue is taken from the accent, because the plate may show it lighter or darker in the
  // two appearances.
  const auto accentHue = Panel::accent().hsvHueF();
  // A point of the plate clear of its border and its symbols.
  const auto plateColour = [&](const QImage& image, const SourceTile& tile) {
    // The image shows the whole card, so the tile's own point has to be mapped into the card's
    // coordinates before the pixel is read.
    const QPoint inside = tile.mapTo(view, QPoint(8, int(SourceTile::plateHeight / 2)));
    return testing::pixelAt(image, inside.x(), inside.y());
  };
  // Choosing each tile in turn shows both of them chosen and not chosen, so a tile with a fixed
  // colour of its own would fail one of the rounds.
  for (const int chosen : {0, 1}) {
    view->tiles()[std::size_t(chosen)]->click();
    ASSERT_TRUE(view->tiles()[std::size_t(chosen)]->isOn());
    if (chosen == 1) testing::renderViews(*view, "brightness-follow-chosen-built-in");
    for (const auto appearance : {testing::RenderAppearance::light, testing::RenderAppearance::dark}) {
      const QImage image = testing::renderWidget(*view, 2, appearance);
      for (std::size_t i = 0; i < view->tiles().size(); ++i) {
        const QColor colour = plateColour(image, *view->tiles()[i]);
        // Names the combination in the message of a failed check below. It holds until the end of
        // this pass of the inner loop.
        SCOPED_TRACE(::testing::Message() << "chosen " << chosen << ", tile " << i << ", "
                                          << (appearance == testing::RenderAppearance::dark ? "dark" : "light") << ": "
                                          << colour.name().toStdString());
        // A grey has no meaningful hue, so the tile that is not chosen is judged by low saturation
        // alone. The chosen one needs both the right hue and a saturation above 0.6.
        if (int(i) == chosen) {
          EXPECT_NEAR(colour.hsvHueF(), accentHue, 0.03);
          EXPECT_GT(colour.hsvSaturationF(), 0.6);
        } else {
          EXPECT_LT(colour.hsvSaturationF(), 0.2);  // neutral: no tint that reads as chosen
        }
      }
    }
  }
}

TEST_F(BrightnessFollowControlsTest, SensorTilesAreNamedAndSwitchingKeepsTheOffset) {
  // The second sensor's id is its number pair and serial joined by dashes: 1133, 2 and "SN" give
  // "1133-2-SN", the key used for its reading.
  sensor.sensorList = {AmbientSensor(true, 0, 0, std::nullopt, 0, std::nullopt),
                       AmbientSensor(false, 1133, 2, "SN", 0, "Lamp")};
  sensor.readings = {{"built-in", 1000}, {"1133-2-SN", 10}};
  // The model from SetUp() was built while the sensor list was empty, so it is built again with
  // both sensors present.
  makeModel();
  const auto view = make(external);
  EXPECT_EQ(titles(*view), (std::vector<QString>{"Вручную", "Встроенный экран", "Датчик компьютера", "Датчик «Lamp»"}));

  view->tiles()[1]->click();
  // An offset other than 0 is needed here, or keeping it could not be told from starting afresh.
  view->offsetSlider()->write(-0.2);
  view->tiles()[3]->click();
  EXPECT_DOUBLE_EQ(*model->followOffset(external), -0.2);
  EXPECT_EQ(model->followedSensor(external)->id, "1133-2-SN");
  EXPECT_EQ(onStates(*view), (std::vector<bool>{false, false, false, true}));
  EXPECT_TRUE(view->caption().contains("«Lamp»"));
  testing::renderViews(*view, "brightness-follow-sensor");

  // Takes away the lamp, which is the sensor being followed. The existing card has to drop its
  // tile after refreshSensors(), and the one sensor left gets the general title since there is
  // nothing to tell it apart from.
  sensor.sensorList.pop_back();
  model->refreshSensors();
  EXPECT_EQ(titles(*view), (std::vector<QString>{"Вручную", "Встроенный экран", "Датчик освещённости"}));
}

TEST_F(BrightnessFollowControlsTest, ASyncedDisplayShowsAndEditsItsLeadsSetting) {
  model->setSynced(true, external);
  model->setSynced(true, second);
  // The offset belongs to external, the lead of the synced pair. The card below is made for second
  // and has to find the setting there.
  model->setFollowOffset(0.05, external);
  const auto view = make(second);
  EXPECT_EQ(onStates(*view), (std::vector<bool>{false, true}));
  EXPECT_DOUBLE_EQ(view->offsetSlider()->value(), 0.05);
  // A card made for a display that already follows opens with the slider and caption in place.
  EXPECT_DOUBLE_EQ(view->offsetBox()->reveal(), 1);
  EXPECT_FALSE(view->syncedCaptionBox()->isHidden());
  EXPECT_DOUBLE_EQ(view->syncedCaptionBox()->reveal(), 1);
  view->offsetSlider()->write(0.2);
  EXPECT_DOUBLE_EQ(*model->followOffset(external), 0.2);
  // Writing through the card of second changed the lead's offset to 0.2 and left no offset stored
  // for second itself.
  EXPECT_EQ(model->followOffset(second), std::nullopt);
}

TEST_F(BrightnessFollowControlsTest, OffsetReadoutsCarryASignExceptAtZero) {
  // The sign and the percent character come from the current locale, so the test holds whatever
  // the machine's language. A no-break space keeps the number and the percent character on one
  // line.
  const QString percent = QChar(0x00A0) + QLocale().percent();
  EXPECT_EQ(BrightnessFollowControls::offsetText(0), "0" + percent);
  EXPECT_EQ(BrightnessFollowControls::offsetText(0.12), QLocale().positiveSign() + "12" + percent);
  EXPECT_EQ(BrightnessFollowControls::offsetText(-0.5), QLocale().negativeSign() + "50" + percent);
}

}  // namespace
}  // namespace tarnivox

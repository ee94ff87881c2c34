/*
 * Checks the colour section of a display: the look tiles, the three sliders, the invert switch,
 * the reset button and the caption. Input on a control changes the adjustment that
 * ColorAdjustModel keeps for the display, and the section then redraws from the model, so the
 * selected tile follows from the values and not from the last click. Changes made directly on the
 * model must show up the same way. Fades run on a virtual clock, and the number format is fixed by
 * a locale that is put back after the test.
 */
#include "Features/ColorAdjust/ColorAdjustControls.hpp"

#include <QLabel>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ColorAdjust/ColorAdjustModel.hpp"
#include "Shared/Controls/LinkButton.hpp"
#include "Shared/Controls/LookTile.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelDisclosureGroup.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "Support/ViewTesting.hpp"
#include "ColorAdjustTestLooks.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::FakeDisplayColorService;
using testing::FakeDisplayRepository;

using color_adjust_test::kEvening;
using color_adjust_test::kNight;
constexpr int kWidth = 360;
// A no-break space stands between the number and the sign, so an ordinary space in an expected
// text would not match.
const QString kPercent = QString(QChar(0x00A0)) + "%";

// The readouts follow the user's locale; these tests fix it to Russian.
class ScopedLocale {
 public:
  // The old default is saved in the initialiser, before the body replaces it; the destructor puts
  // it back for the tests that follow.
  explicit ScopedLocale(const QLocale& locale) : previous_(QLocale()) { QLocale::setDefault(locale); }
  ~ScopedLocale() { QLocale::setDefault(previous_); }

 private:
  QLocale previous_;
};

class ColorAdjustControlsTest : public ::testing::Test {
 protected:
  ColorAdjustControlsTest() {
    // Display 4 has a hardware key below but is missing here, which makes it known yet not
    // adjustable.
    service.adjustable = {1, 2};
    repository.hardwareKeys = {{1, "1552-41010-0"}, {2, "4268-41251-7"}, {4, "45917-22099-9"}};
  }
  // The animation driver is shared by the whole process, so a test that ends early with reduced
  // motion on would otherwise change the tests after it.
  ~ColorAdjustControlsTest() override { AnimationDriver::shared().setReducedMotion(false); }

  // The two optional widgets are handed over: the section becomes their parent and deletes them,
  // so callers create them with new and do not delete them.
  std::unique_ptr<ColorAdjustControls> make(DisplayID display, QWidget* nightShift = nullptr, QWidget* more = nullptr) {
    auto view = std::make_unique<ColorAdjustControls>(display, &model, nightShift, more);
    fit(*view);
    return view;
  }
  // The height the section asks for at the panel's width, as its page would give it.
  static void fit(ColorAdjustControls& view) {
    const int height = view.heightForWidth(kWidth);
    // A height of 0 or less means the section gives no height for this width, and the size hint is
    // used instead.
    view.resize(kWidth, height > 0 ? height : view.sizeHint().height());
  }
  static void render(ColorAdjustControls& view, const QString& name) {
    fit(view);
    testing::renderViews(view, name);
  }
  // The selected tiles' titles.
  static QStringList selected(const ColorAdjustControls& view) {
    QStringList titles;
    for (const auto* tile : view.lookTiles())
      if (tile->isSelected()) titles << tile->text();
    return titles;
  }
  static QStringList readouts(const ColorAdjustControls& view) {
    return {view.temperatureSlider()->readout(), view.gammaSlider()->readout(), view.contrastSlider()->readout()};
  }
  static QPoint centreOf(const QWidget& widget) { return widget.rect().center(); }

  // Declared first, so the locale is set before the model is built and restored after the other
  // members are gone.
  ScopedLocale locale{QLocale(QLocale::Russian, QLocale::Russia)};
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  FakeDisplayColorService service;
  FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  ColorAdjustModel model{service, repository, defaults, clock};
};

TEST_F(ColorAdjustControlsTest, ShowsNothingWithoutAModelOrForADisplayItCannotAdjust) {
  struct Case {
    bool withModel;
    DisplayID display;
  };
  // Either reason is enough to offer nothing: no model at all, or a model that cannot adjust
  // display 4.
  for (const auto& [withModel, display] : {Case{false, 1}, Case{true, 4}}) {
    auto* more = new QLabel("Профиль");
    auto* nightShift = new QLabel("Night Shift");
    ColorAdjustControls view(display, withModel ? &model : nullptr, nightShift, more);
    // Sized and shown on purpose. A child of an unshown parent is invisible anyway, and the
    // visibility checks below would prove nothing.
    view.resize(360, 200);
    view.show();
    EXPECT_FALSE(view.isOffered()) << display;
    EXPECT_TRUE(view.lookTiles().empty());
    EXPECT_EQ(view.resetButton(), nullptr);
    EXPECT_FALSE(more->isVisible());
    EXPECT_FALSE(nightShift->isVisible());
    EXPECT_EQ(more->parent(), &view);  // still the section's, to be deleted with it
    // An invalid size hint lets a surrounding layout leave no room for the section.
    EXPECT_FALSE(view.sizeHint().isValid());
  }
}

TEST_F(ColorAdjustControlsTest, WithoutAnAdjustmentNormalIsSelectedAndNothingAsksForAReset) {
  auto* more = new QLabel("Профиль экрана: sRGB");
  const auto view = make(1, nullptr, more);
  view->show();
  QStringList titles;
  for (const auto* tile : view->lookTiles()) titles << tile->text();
  EXPECT_EQ(titles, (QStringList{"Обычный", "Вечер", "Ночь", "Чтение", "Холодный", "Контрастный", "Мягкий", "Инверсия"}));
  // The display has no stored adjustment, and that counts as the normal look: 6500 K, gamma 1 and
  // contrast 100 %.
  EXPECT_EQ(selected(*view), QStringList{"Обычный"});
  EXPECT_EQ(readouts(*view), (QStringList{"6500 K", "1,00", "100" + kPercent}));
  EXPECT_EQ(view->changedShare(), 0);
  EXPECT_FALSE(view->resetButton()->isVisible());
  EXPECT_FALSE(view->caption()->isVisible());
  EXPECT_TRUE(view->fineTuning()->isExpanded());
  EXPECT_TRUE(more->isVisible());
  EXPECT_EQ(view->invertSwitch()->kind(), PanelChip::Kind::plain);
  EXPECT_FALSE(view->invertSwitch()->isChecked());
  render(*view, "color-adjust-neutral");
}

TEST_F(ColorAdjustControlsTest, ChoosingNightSelectsItShowsTheResetAndTheCaptionAndReadsItsValues) {
  model.displaysChanged({1});
  const auto view = make(1);
  view->show();
  // The tile at index 2 is "Ночь", after "Обычный" and "Вечер".
  QTest::mouseClick(view->lookTiles()[2], Qt::LeftButton, {}, centreOf(*view->lookTiles()[2]));
  EXPECT_EQ(model.adjustment(1), kNight);
  // The clock has not moved yet, so storing does not wait for the fade. The entry is filed under
  // the hardware key of display 1 and holds the fields the look leaves neutral as well.
  EXPECT_EQ(defaults.jsonData("colorAdjustments"),
            Json::parse(R"({"1552-41010-0":{"kelvin":2700,"gamma":1,"contrast":0.9,"inverted":false}})"));
  EXPECT_EQ(selected(*view), QStringList{"Ночь"});
  EXPECT_EQ(readouts(*view), (QStringList{"2700 K", "1,00", "90" + kPercent}));
  EXPECT_EQ(view->temperatureSlider()->value(), 2700);
  EXPECT_EQ(view->contrastSlider()->value(), 0.9);

  // The reset button and the caption fade in with the section's spring.
  clock.advance(50ms);
  // After 50 ms the share lies strictly between 0 and 1, and the button must already be visible,
  // or there would be nothing to fade in.
  EXPECT_GT(view->changedShare(), 0);
  EXPECT_LT(view->changedShare(), 1);
  EXPECT_TRUE(view->resetButton()->isVisible());
  clock.advance(1s);
  EXPECT_EQ(view->changedShare(), 1);
  EXPECT_TRUE(view->caption()->isVisible());
  EXPECT_EQ(view->caption()->text(), "Пока цвет изменён, ночной свет на этом экране может не действовать");
  render(*view, "color-adjust-night");

  clock.advance(16ms);
  EXPECT_EQ(service.applied.at(1), kNight);
}

TEST_F(ColorAdjustControlsTest, ASliderChangesOnlyItsOwnField) {
  // Starts from 2700 K, gamma 1 and contrast 0.9, so a slider that wrote back neutral values for
  // the other fields would be noticed.
  model.set(kNight, 1);
  const auto view = make(1);
  view->contrastSlider()->write(0.95);
  EXPECT_EQ(model.adjustment(1), (ColorAdjustment{2700, 1, 0.95, false}));
  // A contrast of 0.95 instead of 0.9 is enough to match no look any more, so no tile stays
  // selected.
  EXPECT_TRUE(selected(*view).empty());
  EXPECT_EQ(view->contrastSlider()->readout(), "95" + kPercent);

  // Two more sliders in a row: 0.95 must survive both, which shows that a slider starts from the
  // current adjustment and not from the one the section was built with.
  view->gammaSlider()->write(1.25);
  view->temperatureSlider()->write(6000);
  EXPECT_EQ(model.adjustment(1), (ColorAdjustment{6000, 1.25, 0.95, false}));
  EXPECT_EQ(readouts(*view), (QStringList{"6000 K", "1,25", "95" + kPercent}));
}

TEST_F(ColorAdjustControlsTest, InvertingEveningKeepsItsWarmthAndSelectsNoTile) {
  model.set(kEvening, 1);
  const auto view = make(1);
  view->show();
  QTest::mouseClick(view->invertSwitch(), Qt::LeftButton, {}, centreOf(*view->invertSwitch()));
  EXPECT_EQ(model.adjustment(1), (ColorAdjustment{4500, 1, 1, true}));
  EXPECT_EQ(view->invertSwitch()->kind(), PanelChip::Kind::selected);
  EXPECT_TRUE(view->invertSwitch()->isChecked());
  EXPECT_TRUE(selected(*view).empty());  // "Инверсия" is 6500 K
  clock.advance(1s);
  render(*view, "color-adjust-inverted-evening");

  // Inverting twice gives back exactly the evening values, and the tile is selected again although
  // nobody clicked it.
  QTest::mouseClick(view->invertSwitch(), Qt::LeftButton, {}, centreOf(*view->invertSwitch()));
  EXPECT_EQ(model.adjustment(1), kEvening);
  EXPECT_FALSE(view->invertSwitch()->isChecked());
  EXPECT_EQ(selected(*view), QStringList{"Вечер"});
}

TEST_F(ColorAdjustControlsTest, NormalAndTheResetButtonRemoveTheAdjustmentAndTheRowsFadeOut) {
  struct Case {
    bool byResetButton;
    bool reducedMotion;
  };
  // Covers the tile, the button, and the button with reduced motion, where the rows must be gone
  // without the clock moving.
  for (const auto& [byResetButton, reducedMotion] : {Case{false, false}, Case{true, false}, Case{true, true}}) {
    // Turned off again before the setup, because the last round of the loop turns it on.
    AnimationDriver::shared().setReducedMotion(false);
    model.set(kNight, 1);
    const auto view = make(1);
    view->show();
    // A section built on an existing adjustment shows the button straight away; the fade belongs
    // to later changes.
    ASSERT_TRUE(view->resetButton()->isVisible());
    AnimationDriver::shared().setReducedMotion(reducedMotion);
    if (byResetButton)
      QTest::mouseClick(view->resetButton(), Qt::LeftButton, {}, centreOf(*view->resetButton()));
    else
      QTest::mouseClick(view->lookTiles()[0], Qt::LeftButton, {}, centreOf(*view->lookTiles()[0]));
    // Going back to normal removes the entry instead of keeping one with neutral values.
    EXPECT_TRUE(model.adjustments().empty());
    EXPECT_EQ(selected(*view), QStringList{"Обычный"});
    if (!reducedMotion) {
      clock.advance(50ms);
      EXPECT_GT(view->changedShare(), 0);  // still fading
      EXPECT_TRUE(view->caption()->isVisible());
      clock.advance(1s);
    }
    EXPECT_EQ(view->changedShare(), 0) << byResetButton << reducedMotion;
    // Once the share has reached 0, the rows must be hidden as well and not just transparent.
    EXPECT_FALSE(view->resetButton()->isVisible());
    EXPECT_FALSE(view->caption()->isVisible());
  }
}

TEST_F(ColorAdjustControlsTest, AStoredFractionalTemperatureReadsWithoutItsFraction) {
  // Just the temperature is stored, so the other fields are missing and must not keep the entry
  // from being read.
  defaults.setJsonData("colorAdjustments", Json::parse(R"({"1552-41010-0":{"kelvin":6549.9}})"));
  // A second model, made after the value is in the store; the fixture's own was built while the
  // store was still empty.
  ColorAdjustModel stored(service, repository, defaults, clock);
  ColorAdjustControls view(1, &stored, nullptr, nullptr);
  // The fraction is cut off: rounding 6549.9 would give 6550.
  EXPECT_EQ(view.temperatureSlider()->readout(), "6549 K");
}

TEST_F(ColorAdjustControlsTest, TheCaptionShowsWithOrWithoutTheNightShiftBlock) {
  // The label is made anew in each round, because it belongs to the section and goes with it at
  // the end of the round.
  for (const bool withNightShift : {false, true}) {
    model.set(kNight, 1);
    auto* nightShift = withNightShift ? new QLabel("Night Shift") : nullptr;
    const auto view = make(1, nightShift);
    view->show();
    EXPECT_TRUE(view->caption()->isVisible()) << withNightShift;
    if (nightShift) {
      EXPECT_TRUE(nightShift->isVisible());
      // Between the reset button and the fine tuning.
      EXPECT_GT(nightShift->geometry().top(), view->resetButton()->mapTo(view.get(), QPoint()).y());
      EXPECT_LT(nightShift->geometry().bottom(), view->fineTuning()->geometry().top());
    }
  }
}

TEST_F(ColorAdjustControlsTest, AChangeFromAColourPeerRedrawsTheSection) {
  // Given a hardware key, the function names the keys that share its colour. It works one way
  // here: display 2 leads to display 1, but display 1 leads to nobody.
  model.peers = [](const std::string& key) {
    return key == "4268-41251-7" ? std::set<std::string>{"1552-41010-0"} : std::set<std::string>{};
  };
  const auto view = make(1);
  // The section for display 1 already exists and the change is made on display 2, so it has to
  // hear of the change through the model.
  model.set(kEvening, 2);
  EXPECT_EQ(selected(*view), QStringList{"Вечер"});
  EXPECT_EQ(view->temperatureSlider()->value(), 4500);
}

TEST_F(ColorAdjustControlsTest, TheFineTuningClosesAndOpensFromItsRow) {
  const auto view = make(1);
  view->show();
  // Aims at the label row, since the middle of the open group would fall on its contents.
  const QPoint row = view->fineTuning()->labelRow().center();
  QTest::mouseClick(view->fineTuning(), Qt::LeftButton, {}, row);
  EXPECT_FALSE(view->fineTuning()->isExpanded());
  clock.advance(1s);
  // Checked after the clock has moved on, while the expanded state above already changes with the
  // click.
  EXPECT_FALSE(view->contrastSlider()->isVisible());
  QTest::mouseClick(view->fineTuning(), Qt::LeftButton, {}, row);
  EXPECT_TRUE(view->fineTuning()->isExpanded());
}

}  // namespace
}  // namespace tarnivox

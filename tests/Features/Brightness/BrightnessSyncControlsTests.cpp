/*
 * Covers the controls for a display's maximum luminance and for its part in brightness sync. The
 * slider and the number field edit the same value in BrightnessSyncModel, and each shows what the
 * other stored. A value equal to the default is dropped instead of stored, so the readout names
 * where the number comes from. The switch asks the model for a change and takes its look from the
 * model's answer.
 */
#include "Features/Brightness/BrightnessSyncControls.hpp"

#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include "Features/Brightness/BrightnessSyncModel.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/TuneSlider.hpp"
#include "Shared/Style/Panel.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using testing::FakeDisplayRepository;

// Only the id, the built-in flag and the system name matter to these tests. The display name is
// the same for all three, so differing defaults cannot come from it.
Display namedDisplay(DisplayID id, bool isBuiltIn, std::string systemName) {
  return Display(id, "Display", isBuiltIn, std::nullopt, false, std::move(systemName), false, false);
}

class BrightnessSyncControlsTest : public ::testing::Test {
 protected:
  FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  std::vector<Display> online{namedDisplay(1, true, "Color LCD"), namedDisplay(2, false, "Xreal Air"),
                              namedDisplay(3, false, "DELL U2720Q")};
  // The model works without a light sensor, so a null pointer is passed in its place.
  BrightnessSyncModel model{repository, defaults, nullptr, [this] { return online; }, clock};

  std::unique_ptr<BrightnessSyncControls> make(const Display& display) {
    auto view = std::make_unique<BrightnessSyncControls>(display, model);
    view->resize(340, view->sizeHint().height());
    return view;
  }
};

TEST_F(BrightnessSyncControlsTest, ShowsTheDefaultMaximumAndItsSource) {
  struct Case {
    std::size_t display;
    double nits;
    QString readout;
    QString text;
  };
  // Two of the displays are matched to a known model, with 500 and 600 nits. The third is not and
  // falls back to the general default of 300, which its readout says.
  for (const auto& [index, nits, readout, text] : {Case{0, 500, "по модели", "500"}, Case{1, 600, "по модели", "600"},
                                                    Case{2, 300, "по умолчанию", "300"}}) {
    const auto view = make(online[index]);
    EXPECT_EQ(view->slider()->value(), nits);
    EXPECT_EQ(view->slider()->readout(), readout);
    EXPECT_EQ(view->field()->text(), text);
  }
  const auto view = make(online[2]);
  testing::renderViews(*view, "brightness-sync-default");
}

// The row gives the slider the room its header needs: the maximum's title is never cut short
// beside the source, whatever the source says.
TEST_F(BrightnessSyncControlsTest, TheMaximumsTitleIsShownWhole) {
  for (const auto& display : online) {
    const auto view = make(display);
    // The header's parts have no final sizes before the layout has run, so the card is rendered
    // once and the image thrown away.
    testing::renderWidget(*view, 1);  // laid out
    const TuneSlider& slider = *view->slider();
    SCOPED_TRACE(slider.readout().toStdString());
    // Measures the title in the font it is drawn with. If this is wider than the room given to it,
    // the text would be cut.
    const double title = QFontMetricsF(Panel::systemFont(TuneSlider::titlePoints)).horizontalAdvance(slider.title());
    EXPECT_LE(title, slider.parts().title.width());
    EXPECT_LE(slider.mapTo(view.get(), QPoint(slider.width(), 0)).x(), view->width());  // inside the card
  }
}

TEST_F(BrightnessSyncControlsTest, TheSliderStoresAValueAndTheDefaultDropsIt) {
  const auto view = make(online[2]);
  view->slider()->write(740);
  EXPECT_EQ(model.maxNits(online[2]), (LuminanceProfile::Estimate{740, MaxNitsSource::manual}));
  EXPECT_EQ(view->slider()->readout(), "вручную");
  EXPECT_EQ(view->field()->text(), QLocale().toString(740.0, 'f', 0));
  model.setSynced(true, 3);
  clock.advance(std::chrono::seconds(1));  // the chip's change of look
  testing::renderViews(*view, "brightness-sync-manual");

  // 300 is this display's default, so the stored 740 is removed and no manual 300 takes its place.
  // The readout goes back to the default as its source.
  view->slider()->write(300);
  EXPECT_EQ(model.record().maxNits.size(), 0u);
  EXPECT_EQ(view->slider()->readout(), "по умолчанию");
}

TEST_F(BrightnessSyncControlsTest, TheFieldStoresTheLimitedNumberWhenCommitted) {
  const auto view = make(online[2]);
  struct Case {
    QString typed;
    double stored;
  };
  // Numbers are limited to 50 to 2000, so 10 becomes 50 and 9000 becomes 2000. Text that is no
  // number changes nothing, which is why "abc" expects the 450 left by the case before it; the
  // order of the cases matters.
  for (const auto& [typed, stored] : {Case{"10", 50}, Case{"9000", 2000}, Case{"450", 450}, Case{"abc", 450}}) {
    view->field()->setText(typed);
    // setText() does not send editingFinished, so the signal is sent by hand to stand for the user
    // leaving the field or pressing Enter.
    emit view->field()->editingFinished();
    EXPECT_EQ(model.maxNits(online[2]).nits, stored) << typed.toStdString();
    EXPECT_EQ(view->slider()->value(), stored) << typed.toStdString();
  }
}

TEST_F(BrightnessSyncControlsTest, TheSwitchAsksForTheOppositeOfTheModelsState) {
  const auto view = make(online[2]);
  EXPECT_EQ(view->syncSwitch()->kind(), PanelChip::Kind::plain);
  EXPECT_EQ(view->syncSwitch()->symbol(), "link");
  // The click changes the model, and the chip's kind and checked state have to agree with it
  // afterwards. The second click shows that the request is the opposite of the current state, not
  // a fixed one.
  view->syncSwitch()->click();
  EXPECT_TRUE(model.isSynced(3));
  EXPECT_EQ(view->syncSwitch()->kind(), PanelChip::Kind::selected);
  EXPECT_TRUE(view->syncSwitch()->isChecked());
  view->syncSwitch()->click();
  EXPECT_FALSE(model.isSynced(3));
  EXPECT_EQ(view->syncSwitch()->kind(), PanelChip::Kind::plain);
  EXPECT_FALSE(view->syncSwitch()->isChecked());
}

}  // namespace
}  // namespace tarnivox

// The colour-mode picker and the underscan slider over the built-in desk's signal functions:
// the rows of the 27-inch monitor, a pressed chip, the banner and the recommended chip, the
// experimental switch, and the HDMI monitor's underscan.
#include <QTest>

#include <gtest/gtest.h>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/SignalFormat/ColorModePicker.hpp"
#include "Features/SignalFormat/SignalFormatModel.hpp"
#include "Features/SignalFormat/UnderscanSlider.hpp"
#include "Platform/Display/SkyLightSignalFormat.hpp"
#include "Shared/Controls/ConfirmChange.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/ReleaseTuneSlider.hpp"
#include "Support/ViewTesting.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {
namespace {

using Facet = ColorModePicker::Facet;
using testing::renderViews;

QStringList texts(const std::vector<PanelChip*>& chips) {
  QStringList out;
  for (const auto* chip : chips) out << chip->text();
  return out;
}

// The service works on a real desk state and not on a double, so a chip pressed in a view can be
// followed through the model down to the mode the desk reports. Animations run on the same virtual
// clock as the model's countdown.
class SignalFormatViewsTest : public ::testing::Test {
 protected:
  DeskState desk{DeskFile::builtIn("/tmp")};
  SkyLightSignalFormat service{desk};
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  MemorySettingsStore defaults;
  SignalFormatModel model{service, clock};

  void SetUp() override {
    // The picker hides itself while this setting is off, so it is switched on before a test builds
    // one.
    defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
    model.displaysChanged({1, 2, 3}, [](DisplayID id) { return std::to_string(id); });
  }
  // A widget whose height does not depend on its width returns -1 from heightForWidth; the height
  // of its size hint is used then.
  static void fit(QWidget& widget, int width = 460) {
    const int height = widget.heightForWidth(width);
    widget.resize(width, height > 0 ? height : widget.sizeHint().height());
  }
};

TEST_F(SignalFormatViewsTest, TheMonitorShowsItsFacetRowsAndAChipSelectsTheNearestMode) {
  ColorModePicker picker(2, &model, defaults);
  fit(picker);
  // One row for each facet, in the order encoding, bits, range and dynamic range. The rows are
  // asked for again after this, so the click below uses the chips of that moment.
  const auto rows = picker.rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(texts(rows[0]), (QStringList{"RGB", "YCbCr 4:2:2"}));
  EXPECT_EQ(texts(rows[1]), (QStringList{"10 бит", "8 бит"}));
  EXPECT_EQ(texts(rows[2]), (QStringList{"полный диапазон", "ограниченный диапазон"}));
  EXPECT_EQ(texts(rows[3]), (QStringList{"SDR", "HDR"}));
  EXPECT_EQ(rows[0][0]->kind(), PanelChip::Kind::selected);
  EXPECT_TRUE(picker.recommendedChip()->isHidden());  // the recommended mode is in use
  EXPECT_TRUE(picker.banner()->isHidden());
  renderViews(picker, "color-mode-picker");

  picker.show();
  // The mode in use is {10, 1, 0, 0}. Pressing YCbCr 4:2:2 gives {10, 0, 0, 2}: the bits stay at
  // 10 but the range goes from full to limited, so one chip can move more than its own facet.
  QTest::mouseClick(picker.rows()[0][1], Qt::LeftButton, {}, picker.rows()[0][1]->rect().center());
  EXPECT_EQ(model.colorMode(2), (DisplayColorMode{10, 0, 0, 2}));
  EXPECT_EQ(service.currentColorMode(2), (DisplayColorMode{10, 0, 0, 2}));
  EXPECT_FALSE(picker.banner()->isHidden());
  EXPECT_EQ(picker.banner()->title(), "Оставить формат?");
  // The chip offers the way back to the recommended mode, so it appears as soon as another mode is
  // in use.
  EXPECT_FALSE(picker.recommendedChip()->isHidden());
  EXPECT_EQ(picker.recommendedChip()->text(), "RGB · 10 бит · полный диапазон (рекомендуется)");
  fit(picker);
  renderViews(picker, "color-mode-picker-pending");
  picker.hide();
}

TEST_F(SignalFormatViewsTest, NearestPrefersTheModeSharingMostFacetsAndTheEarliestOnATie) {
  const std::vector<DisplayColorMode> modes{{10, 1, 0, 0}, {8, 1, 0, 0}, {10, 0, 0, 2}, {8, 0, 0, 2}};
  // Two modes have encoding 0. {10, 1, 0, 0} shares only the last-but-one number with the current
  // {8, 0, 0, 2}, while {8, 1, 0, 0} shares the bits as well and wins, though it comes later in
  // the list.
  EXPECT_EQ(ColorModePicker::nearest(modes, {8, 0, 0, 2}, Facet::encoding, 0), (DisplayColorMode{8, 1, 0, 0}));
  EXPECT_EQ(ColorModePicker::nearest(modes, {8, 1, 0, 0}, Facet::encoding, 2), (DisplayColorMode{8, 0, 0, 2}));
  // The current mode already has the wanted value and shares every facet with itself, so it is the
  // answer.
  EXPECT_EQ(ColorModePicker::nearest(modes, {10, 1, 0, 0}, Facet::hdr, 0), (DisplayColorMode{10, 1, 0, 0}));
  // No mode in the list has 1 for this facet, so there is no nearest mode and the result is empty.
  EXPECT_FALSE(ColorModePicker::nearest(modes, {10, 1, 0, 0}, Facet::hdr, 1));
  EXPECT_EQ(ColorModePicker::name({10, 0, 2, 3}, false), "YCbCr 4:2:0 · 10 бит · ограниченный диапазон · HDR");
}

TEST_F(SignalFormatViewsTest, WithTheExperimentalSwitchOffThePickerHidesAndTheSliderStays) {
  defaults.setValue(Experimental::defaultsKey, PropertyValue(false));
  QWidget page;
  auto* picker = new ColorModePicker(2, &model, defaults, &page);
  auto* slider = new UnderscanSlider(3, &model, &page);
  auto* none = new ColorModePicker(2, nullptr, defaults, &page);
  // The page is never shown, so isVisible would be false for all three. isVisibleTo asks whether
  // the widget would show if the page did.
  EXPECT_FALSE(picker->isVisibleTo(&page));
  EXPECT_TRUE(slider->isVisibleTo(&page));
  EXPECT_FALSE(none->isVisibleTo(&page));
  // The picker already built follows the setting at once; it does not have to be made again.
  defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  EXPECT_TRUE(picker->isVisibleTo(&page));
}

TEST_F(SignalFormatViewsTest, TheHDMIMonitorStartsUnshrunkAndReadsMinusFivePercentAtNinetyFive) {
  UnderscanSlider slider(3, &model);
  fit(slider);
  ASSERT_NE(slider.slider(), nullptr);
  EXPECT_EQ(slider.slider()->valueText(), QStringLiteral("\u22120 %"));
  EXPECT_EQ(slider.pictureScale(), 1.0);
  // The text shows how much is taken off the picture: a scale of 0.95 leaves out 0.05, read as
  // minus 5 %. The picture in the slider takes the scale itself. The change is made on the model,
  // so the view has to follow it.
  model.setUnderscan(0.95, 3);
  EXPECT_EQ(slider.slider()->valueText(), QStringLiteral("\u22125 %"));
  EXPECT_DOUBLE_EQ(slider.pictureScale(), 0.95);
  renderViews(slider, "underscan-slider");
  QWidget page;
  auto* without = new UnderscanSlider(2, &model, &page);  // the USB-C monitor reports no underscan
  EXPECT_FALSE(without->isVisibleTo(&page));
}

}  // namespace
}  // namespace tarnivox

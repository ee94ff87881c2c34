// The rotation picker: its four segments, a press that rotates and asks to keep, the countdown
// in the banner, the failure line; with renders.
#include <chrono>

#include <QTest>

#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/RotateDisplay/RotationModel.hpp"
#include "Features/RotateDisplay/RotationPicker.hpp"
#include "Shared/Controls/ConfirmChange.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::renderViews;

// The countdown and the animations share one virtual clock here, so a single advance() moves the
// seconds left and the rolling number together.
class RotationPickerTest : public ::testing::Test {
 protected:
  testing::FakeRotationService service;
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  RotationModel model{service, clock};

  void SetUp() override {
    service.rotatable = {2};
    model.displaysChanged({1, 2});
  }
  // heightForWidth() gives -1 for a widget whose height does not depend on its width; the size
  // hint's height is used then.
  static void fit(QWidget& widget, int width = 380) {
    const int height = widget.heightForWidth(width);
    widget.resize(width, height > 0 ? height : widget.sizeHint().height());
  }
};

TEST_F(RotationPickerTest, APressRotatesAsksToKeepAndTheBannerCountsDown) {
  RotationPicker picker(2, &model);
  ASSERT_EQ(picker.segments().size(), 4u);
  EXPECT_EQ(picker.segments()[0]->kind(), PanelChip::Kind::selected);
  EXPECT_EQ(picker.segments()[1]->accessibleName(), "90°");
  // isHidden() is asked because the picker is not shown yet: isVisible() would be false for any
  // child of it, whether or not the banner was hidden itself.
  EXPECT_TRUE(picker.banner()->isHidden());
  fit(picker);
  renderViews(picker, "rotation-picker");

  // The picker is shown so that the clicks reach it as they would on screen.
  picker.show();
  QTest::mouseClick(picker.segments()[1], Qt::LeftButton, {}, picker.segments()[1]->rect().center());
  EXPECT_EQ(service.rotation(2), 90);
  EXPECT_EQ(picker.segments()[1]->kind(), PanelChip::Kind::selected);
  EXPECT_FALSE(picker.banner()->isHidden());
  EXPECT_EQ(picker.banner()->title(), "Оставить поворот?");
  clock.advance(2s);
  // The countdown starts at 15 s, so 13 are left after 2.
  EXPECT_EQ(picker.banner()->secondsLeft(), 13);
  clock.advance(500ms);  // the number has rolled to its new value
  // Fitted again because the banner now takes height that the first fit did not include.
  fit(picker);
  renderViews(picker, "rotation-picker-pending");
  // Reverting asks the service for the earlier rotation at once, without waiting for the
  // countdown, and ends the prompt.
  QTest::mouseClick(picker.banner()->revertButton(), Qt::LeftButton, {}, picker.banner()->revertButton()->rect().center());
  EXPECT_EQ(service.rotation(2), 0);
  EXPECT_TRUE(picker.banner()->isHidden());
  picker.hide();
}

TEST_F(RotationPickerTest, ADisplayThatCannotRotateShowsNothingAndAFailureShowsItsLine) {
  QWidget page;
  auto* builtIn = new RotationPicker(1, &model, &page);
  auto* none = new RotationPicker(2, nullptr, &page);
  // The page is never shown, so isVisibleTo() is used: it tells whether the picker would appear if
  // the page did. The first picker hides because display 1 cannot rotate, the second because it
  // has no model, although display 2 can.
  EXPECT_FALSE(builtIn->isVisibleTo(&page));
  EXPECT_FALSE(none->isVisibleTo(&page));

  RotationPicker picker(2, &model);
  // Cleared only after the picker is made, so the picker is there to show the failure when the
  // service refuses.
  service.rotatable.clear();  // refused from now on
  // The rotation is asked of the model and not by a press, so the line appears only if the picker
  // follows the model's errors.
  model.rotate(2, 180, false);
  EXPECT_TRUE(picker.errorLine()->isVisibleTo(&picker));
  EXPECT_EQ(picker.errorLine()->text().toStdString(), RotationModel::failedText);
}

}  // namespace
}  // namespace tarnivox

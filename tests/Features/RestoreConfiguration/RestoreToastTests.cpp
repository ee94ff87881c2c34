// The restore notice over the model on the desk: it shows what was restored, "Отменить" undoes
// the restore, the close button dismisses it, and it goes with the notice; a render of it.
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "../ProtectConfiguration/TopologyDesk.hpp"
#include "Features/RestoreConfiguration/RestoreModel.hpp"
#include "Features/RestoreConfiguration/RestoreToast.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::onScreen;

class RestoreToastTest : public testing::TopologyDesk {
 protected:
  testing::ScopedAnimationClock animations{clock};
  RestoreModel model{repository, arrangement, defaults, clock, 1500ms, 3s};
  QWidget window;

  // The notice placed in a shown window, as the main window places it.
  RestoreToast* placed() {
    auto* toast = new RestoreToast(model);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(toast);
    onScreen(&window, QSize(480, 80));
    return toast;
  }

  // The monitor comes back on the left of the panel and is put back on its right.
  void restore() {
    model.displaysChanged();
    clock.advance(1500ms);
    setOnline(monitor, false);
    model.displaysChanged();
    clock.advance(1500ms);
    setOnline(monitor, true);
    edit(monitor, [](Desk::Display& display) { display.origin = {-1920, 0}; });
    model.displaysChanged();
    clock.advance(1500ms);
    ASSERT_TRUE(model.restored());
  }
};

TEST_F(RestoreToastTest, TheNoticeSaysWhatWasRestoredAndUndoPutsItBack) {
  auto* toast = placed();
  EXPECT_FALSE(toast->isVisible());
  restore();
  clock.advance(1s);  // the notice has come in
  EXPECT_TRUE(toast->isVisible());
  EXPECT_EQ(toast->message()->text(), "Настройки восстановлены: расположение");
  testing::fitToWidth(*toast, 560);
  testing::renderViews(*toast, QStringLiteral("restore-toast"));

  QTest::mouseClick(toast->undoButton(), Qt::LeftButton);
  EXPECT_FALSE(model.restored());
  EXPECT_EQ(frame(monitor).origin, (Point{-1920, 0}));
  clock.advance(2s);
  EXPECT_FALSE(toast->isVisible());
}

TEST_F(RestoreToastTest, TheCloseButtonDismissesWithoutUndoing) {
  auto* toast = placed();
  restore();
  clock.advance(1s);
  QTest::mouseClick(toast->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(model.restored());
  EXPECT_EQ(frame(monitor).origin, (Point{1512, 0}));
  clock.advance(2s);
  EXPECT_FALSE(toast->isVisible());
}

}  // namespace
}  // namespace tarnivox

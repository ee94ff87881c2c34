// The Sidecar menu over the model and the service double: shown only with the experimental
// features on, its items, the failure above the button, refreshing while shown, and renders.
#include "Features/Sidecar/SidecarMenu.hpp"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/Sidecar/SidecarModel.hpp"
#include "Shared/Controls/WorkingSpinner.hpp"
#include "Shared/Style/Panel.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "Support/EventLoop.hpp"
#include "Support/RunTask.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// The layout gives the menu to `host`, which deletes it. Members go in reverse order, so `host`
// must stay declared after the clock, service, model and settings: the menu is then gone before
// the things it uses.
class SidecarMenuTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  testing::FakeSidecarService service;
  SidecarModel model{service, clock};
  MemorySettingsStore defaults;
  QWidget host;
  SidecarMenu* menu = nullptr;

  void SetUp() override {
    // One tablet is not connected and the other is, so both kinds of item appear.
    service.deviceList = {{"A", "iPad", false}, {"B", "Studio iPad", true}};
    auto* layout = new QVBoxLayout(&host);
    menu = new SidecarMenu(&model, defaults);
    layout->addWidget(menu);
    // The menu can be visible only inside a shown window; without this the visibility checks could
    // not pass.
    host.show();
  }
  static QStringList titles(QMenu* m) {
    QStringList out;
    for (auto* action : m->actions()) out << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return out;
  }
};

TEST_F(SidecarMenuTest, OffItIsEmptyAndReadsNothing) {
  EXPECT_FALSE(menu->isVisible());
  // Six seconds is longer than the 5 s between readings, so a timer left running while the menu is
  // off would show as a listing.
  clock.advance(6s);
  EXPECT_EQ(service.listings, 0);
  // Switched on: it shows, reads the list and keeps reading it every 5 s.
  defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(service.listings, 1);
  clock.advance(5s);
  EXPECT_EQ(service.listings, 2);
  defaults.setValue(Experimental::defaultsKey, PropertyValue(false));
  EXPECT_FALSE(menu->isVisible());
  // Four more intervals pass with the count still at 2: hiding the menu stops the reading.
  clock.advance(20s);
  EXPECT_EQ(service.listings, 2);
  // Without the facility it stays empty too.
  service.supported = false;
  // The switch alone is not enough; the service must support the facility as well.
  defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  EXPECT_FALSE(menu->isVisible());
}

TEST_F(SidecarMenuTest, ItemsSwitchAndAFailureShowsAboveTheButton) {
  defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  // The connection of each device picks its verb: "iPad" is offered to connect and "Studio iPad"
  // to disconnect.
  EXPECT_THAT(titles(menu->buildMenu()),
              ElementsAre("Подключить «iPad»", "Отключить «Studio iPad»", "—", "Обновить список"));
  testing::renderViews(host, "sidecar-menu");
  testing::renderViews(*menu->buildMenu(), "sidecar-menu-items");
  service.failWithCode = 3;
  menu->buildMenu()->actions()[0]->trigger();
  // The outcome of the switch arrives through the event loop, so the loop is run until the model
  // holds the error.
  ASSERT_TRUE(testing::pumpUntil([&] { return model.error().has_value(); }));
  EXPECT_TRUE(menu->errorLabel()->isVisible());
  EXPECT_EQ(menu->errorLabel()->text(),
            "Не удалось подключить планшет. Он должен быть рядом, разблокирован и с той же учётной записью");
  // A failed switch must free the model too, or it would go on counting as busy.
  EXPECT_EQ(model.busy(), std::nullopt);
  // The failure adds height above the button, so the window is resized before it is rendered.
  host.resize(host.sizeHint());
  const QImage image = testing::renderViews(host, "sidecar-menu-error");
  // The failure lies on a glass capsule: its padding before the symbol is not the window.
  auto* notice = menu->notice();
  // The point lies halfway into the left padding and at half the notice's height, clear of symbol
  // and text. It is mapped to the host because the image is of the whole host.
  const QPoint padding = notice->mapTo(&host, QPoint(SidecarNotice::horizontalPadding / 2, notice->height() / 2));
  EXPECT_NE(testing::pixelAt(image, padding.x(), padding.y()), testing::lightPalette().color(QPalette::Window));
  EXPECT_EQ(notice->label()->text(), menu->errorLabel()->text());

  // With no devices the menu shows a line saying so and still offers the refresh.
  service.deviceList.clear();
  model.refresh();
  EXPECT_THAT(titles(menu->buildMenu()), ElementsAre("Рядом нет планшета с той же учётной записью", "—", "Обновить список"));
}

TEST_F(SidecarMenuTest, WhileASwitchRunsTheRingTurnsInPlaceOfTheSymbol) {
  // Two clocks keep the two kinds of time apart: `frames` drives the animation, `clock` the
  // switch. The ring can then turn for 300 ms while the switch stays exactly at its start.
  VirtualClock frames;
  testing::ScopedAnimationClock animations(frames);
  // The switch takes 1 s of `clock`, so it stays under way until the test advances that clock.
  service.switchClock = &clock;
  service.switchTime = 1s;
  defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  auto* button = menu->button();
  auto* ring = button->spinner();
  EXPECT_FALSE(ring->isVisible());

  menu->buildMenu()->actions()[0]->trigger();
  // While a switch runs, the model holds the id of its device, here the first in the list.
  ASSERT_EQ(model.busy(), "A");
  EXPECT_TRUE(button->isBusy());
  EXPECT_TRUE(ring->isVisible());
  // The ring turns with the animation clock, whatever the timers do.
  std::vector<double> angles{ring->angle()};
  for (int step = 0; step < 3; ++step) {
    frames.advance(100ms);
    angles.push_back(ring->angle());
  }
  // Each angle is compared with the one before, so a ring that stops at any step fails, and the
  // printed index says which.
  for (std::size_t i = 1; i < angles.size(); ++i) EXPECT_NE(angles[i], angles[i - 1]) << i;
  host.resize(host.sizeHint());
  testing::renderViews(host, "sidecar-menu-busy");

  clock.advance(1s);
  ASSERT_TRUE(testing::pumpUntil([&] { return !model.busy().has_value(); }));
  EXPECT_FALSE(button->isBusy());
  EXPECT_FALSE(ring->isVisible());
  // Spinning is checked apart from visibility, since a hidden ring could go on running its
  // animation.
  EXPECT_FALSE(ring->isSpinning());
  EXPECT_TRUE(model.devices()[0].isConnected);
}

}  // namespace
}  // namespace tarnivox

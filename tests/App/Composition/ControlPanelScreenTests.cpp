// The control panel over the composed models: the header, the rows of the chosen widgets as
// "panelWidgets" and grayscale change them, the cards, the buttons into the main window, closing
// and quitting, and the height of the rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "App/Intents/AppCommandExecutor.hpp"
#include "CompositionDesk.hpp"
#include "Features/ApplyPreset/PresetMenu.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Features/PictureInPicture/PictureInPictureButton.hpp"
#include "Features/Studio/StudioSection.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Features/SystemColor/SystemColorTile.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Features/VirtualScreens/VirtualScreensModel.hpp"
#include "Features/VirtualScreens/VirtualScreensSection.hpp"
#include "Screens/ControlPanel/ControlPanelScreen.hpp"
#include "Screens/ControlPanel/DisplayStack.hpp"
#include "Screens/ControlPanel/PanelBlock.hpp"
#include "Screens/ControlPanel/PanelGrid.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Style/Panel.hpp"
#include "Support/Doubles/FakePictureServices.hpp"
#include "Support/ViewTesting.hpp"
#include "Widgets/DisplayCard/DisplayCard.hpp"
#include "Widgets/DisplayMap/DeskMiniMap.hpp"

namespace tarnivox {
namespace {

using W = PanelWidget;
using Rows = std::vector<std::vector<PanelWidget>>;

// Fixture that composes the whole application over the built-in desk text and takes its control
// panel into screen. Tests act through stored defaults, commands and real button clicks, then read
// the panel or the router. Call open() before touching app or screen; whatever the composition has
// to start with, such as defaults or a service double, is set before that.
class ControlPanel : public testing::CompositionDesk {
 protected:
  ControlPanel() : CompositionDesk(std::string(DeskFile::builtInText())) {}
  // The panel goes first, while the models it was built over still live. Then the DDC refresh is
  // waited for and ten more seconds are run, so that work already started can finish before the
  // fixture is destroyed.
  void TearDown() override {
    screen.reset();
    // app is null here when a test has already released it, as the virtual-screen test does. A
    // refresh that was never created counts as finished.
    if (app) settle([&] { return !app->ddcRefresh() || app->ddcRefresh()->isSet(); });
    runFor(std::chrono::seconds(10));
  }

  // Builds the application, waits until the trace reports the end of the startup chain, and only
  // then asks for the panel, so that tests begin from a settled state.
  void open() {
    build();
    ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
    // The unique_ptr takes ownership of the widget, so it has to be released before app. The cast
    // is unchecked and relies on the content being a ControlPanelScreen.
    screen.reset(static_cast<ControlPanelScreen*>(app->controlPanelContent()));
    testing::onScreen(screen.get(), QSize(ControlPanelScreen::width, 700));
  }
  // Runs one command line to its end and returns the reply. The coroutine writes into the local
  // reply through a pointer, so both reply and task stay in this frame while settle runs the loop.
  // Without an answer the status is -1, which fails a caller's comparison with 0 as well.
  ControlProtocol::Reply run(std::vector<std::string> words) {
    std::optional<ControlProtocol::Reply> reply;
    auto task = keep(app->commands().handle(std::move(words)), &reply);
    EXPECT_TRUE(settle([&] { return reply.has_value(); }));
    return reply.value_or(ControlProtocol::Reply{-1, "no reply"});
  }

  // Lets the posted layout requests settle, sizes the panel to its content and renders it.
  void render(const QString& name) {
    for (int i = 0; i < 12; ++i) QCoreApplication::processEvents();  // each nesting level settles in one pass
    // The size hint is read only after the passes above; before them it could still describe the
    // rows as they were before the last change.
    screen->resize(ControlPanelScreen::width, screen->sizeHint().height());
    testing::renderViews(*screen, name);
  }

  // Owned by the fixture and null until open() has succeeded.
  std::unique_ptr<ControlPanelScreen> screen;

 private:
  // The task is taken by value so that the coroutine's own frame keeps it alive across the
  // suspension. The target of the pointer must outlive the coroutine.
  static QCoro::Task<> keep(QCoro::Task<ControlProtocol::Reply> task, std::optional<ControlProtocol::Reply>* reply) {
    *reply = co_await std::move(task);
  }
};

TEST_F(ControlPanel, TheStandardPanelShowsThePresetsInItsHeaderAndTheRowsBelow) {
  open();
  ASSERT_NE(screen->presets(), nullptr);
  EXPECT_TRUE(screen->isAncestorOf(screen->presets()));
  // Each inner list is one row: nightShift and trueTone stand side by side, the other widgets have
  // a row to themselves.
  EXPECT_EQ(screen->grid()->rows(),
            (Rows{{W::desk}, {W::displays}, {W::nightShift, W::trueTone}, {W::virtualScreens}, {W::studio}}));
  EXPECT_TRUE(screen->noDisplays()->isHidden());
  // The desk's map, with the way into the desk.
  auto* map = qobject_cast<DeskMiniMap*>(static_cast<PanelBlock*>(screen->grid()->block(W::desk))->content());
  ASSERT_NE(map, nullptr);
  EXPECT_FALSE(map->isHidden());
  // The click is checked by the section the router ends up in, so no main window has to be found
  // on screen.
  map->openButton().click();
  EXPECT_EQ(app->router().section(), MainSection::desk);
  auto* cards = screen->findChild<DisplayStack*>();
  ASSERT_NE(cards, nullptr);
  EXPECT_EQ(cards->cardCount(), 3);
  EXPECT_NE(qobject_cast<StudioSection*>(static_cast<PanelBlock*>(screen->grid()->block(W::studio))->content()),
            nullptr);
  EXPECT_NE(qobject_cast<SystemColorTile*>(static_cast<PanelBlock*>(screen->grid()->block(W::nightShift))->content()),
            nullptr);
  // The texts of the header and the footer.
  EXPECT_EQ(screen->closeButton()->accessibleName().toStdString(), "Закрыть");
  EXPECT_EQ(screen->closeButton()->symbol().toStdString(), "xmark");
  EXPECT_EQ(screen->settingsButton()->text().toStdString(), "Настройки");
  EXPECT_EQ(screen->settingsButton()->symbol().toStdString(), "gearshape");
  EXPECT_EQ(screen->settingsButton()->toolTip().toStdString(),
            "Главное окно: «Стол», экраны, пресеты, правила и настройки приложения");
  EXPECT_EQ(screen->supportButton()->text().toStdString(), "Поддержать");
  EXPECT_EQ(screen->supportButton()->symbol().toStdString(), "heart.fill");
  EXPECT_EQ(screen->supportButton()->symbolColour(), Panel::pink());
  EXPECT_EQ(screen->supportButton()->toolTip().toStdString(), "Поддержать проект");
  EXPECT_EQ(screen->quitButton()->text().toStdString(), "Выйти");
  render(QStringLiteral("control-panel-standard"));
}

// Writing the default is enough to rebuild the rows; nothing here tells the panel to reload.
// Grayscale works the other way round: it changes the rows shown but must leave the stored text as
// it was.
TEST_F(ControlPanel, TheRowsFollowTheStoredListAndGrayscaleWithoutWritingTheList) {
  open();
  // A QPointer turns null when its object is destroyed, so the check below can see the old stack
  // go without touching freed memory.
  const QPointer<DisplayStack> cards = screen->findChild<DisplayStack*>();
  ASSERT_TRUE(cards);
  defaults.setValue(PanelLayout::defaultsKey, PropertyValue(""));
  EXPECT_EQ(screen->presets(), nullptr);
  EXPECT_EQ(screen->grid()->rows(), Rows{});
  // Editing and quitting stay available with no rows at all, so the panel can still be filled
  // again or left.
  EXPECT_FALSE(screen->editButton()->isHidden());
  EXPECT_FALSE(screen->quitButton()->isHidden());
  render(QStringLiteral("control-panel-empty"));

  defaults.setValue(PanelLayout::defaultsKey, PropertyValue("desk,displays,nightShift"));
  // Kept as a raw address to compare with later: the same address after grayscale comes on shows
  // that the block was reused and not rebuilt.
  auto* displaysBlock = screen->grid()->block(W::displays);
  ASSERT_NE(displaysBlock, nullptr);
  // The displays' block is made anew; the old one goes once control is back in the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(cards);
  EXPECT_NE(screen->findChild<DisplayStack*>(), nullptr);
  EXPECT_EQ(run({"grayscale", "on"}).status, 0);
  // The row count is tested before row 2 is indexed, so a poll that catches the grid with fewer
  // rows cannot read past its end.
  ASSERT_TRUE(settle([&] { return screen->grid()->rows().size() == 3 && screen->grid()->rows()[2].size() == 2; }));
  EXPECT_EQ(screen->grid()->rows(), (Rows{{W::desk}, {W::displays}, {W::nightShift, W::grayscale}}));
  // An unchanged row keeps its block.
  EXPECT_EQ(screen->grid()->block(W::displays), displaysBlock);
  // Three rows hold four widgets by now, yet the stored list still names three.
  EXPECT_EQ(defaults.stringValue(PanelLayout::defaultsKey), "desk,displays,nightShift");
  render(QStringLiteral("control-panel-grayscale-added"));
}

// Scaling the monitor brings a fourth display into the list, but the stack stays at three cards
// because the backing is not offered as a display of its own.
TEST_F(ControlPanel, AHiDPIBackingGetsNoCard) {
  open();
  auto* cards = screen->findChild<DisplayStack*>();
  EXPECT_EQ(run({"scale", "Office 24", "100"}).status, 0);
  ASSERT_TRUE(settle([&] { return app->displayList().displays().size() == 4; }));
  // The list has already grown at this point. The extra second gives a wrongly added card time to
  // appear before the cards are counted.
  runFor(std::chrono::seconds(1));
  EXPECT_EQ(cards->cardCount(), 3);
}

// The defaults and the picture service are set before open(), so the composition already starts
// with them.
TEST_F(ControlPanel, ALiveVirtualScreensRowCarriesItsPictureInPictureButton) {
  testing::ScopedAnimationClock animations(clock);  // the new row slides in
  defaults.setValue(VirtualScreensSection::onboardingSeenKey, PropertyValue(true));
  defaults.setValue(PanelLayout::defaultsKey, PropertyValue("virtualScreens"));
  // A local of the test body, so it is destroyed before TearDown runs. That is why the test itself
  // releases the panel and the application at its end.
  testing::FakePictureInPictureService pictureWindows;
  pictureInPicture = &pictureWindows;
  open();
  auto* screens = screen->environment().find<VirtualScreensModel>();
  ASSERT_NE(screens, nullptr);
  // Collects only the buttons that count for the user: isVisibleTo leaves out those hidden
  // somewhere below the panel, and a button without a main part is skipped too. The list is built
  // anew on each call, so it can be polled.
  const auto buttons = [&] {
    std::vector<PictureInPictureButton*> shown;
    for (auto* button : screen->findChildren<PictureInPictureButton*>())
      if (button->isVisibleTo(screen.get()) && button->mainButton()) shown.push_back(button);
    return shown;
  };
  EXPECT_TRUE(buttons().empty());
  screens->add(1920, 1080, false);
  // Waits for both the model and the view. If it times out, the message gives the screens, the
  // live displays and the buttons, which tells at which of these stages it stopped.
  ASSERT_TRUE(settle([&] { return screens->displays().size() == 1 && buttons().size() == 1; }))
      << screens->screens().size() << " screens, " << screens->displays().size() << " live, "
      << screen->findChildren<PictureInPictureButton*>().size() << " buttons";
  EXPECT_EQ(buttons().front()->mainButton()->toolTip().toStdString(), "Показать в окне");
  // Moves the animation clock past the slide, so that the picture and the widths below are taken
  // from the row at rest.
  clock.advance(std::chrono::seconds(1));
  render(QStringLiteral("control-panel-virtual-screen"));
  // The row's controls keep their size in the narrow panel; the name gives way.
  for (auto* chip : {screen->findChild<PanelChip*>(QStringLiteral("rateButton")),
                     screen->findChild<PanelChip*>(QStringLiteral("deleteButton")), buttons().front()->mainButton()}) {
    // findChild gives null for a name it does not find, so this check has to come before the width
    // is read.
    ASSERT_NE(chip, nullptr);
    EXPECT_GE(chip->width(), chip->sizeHint().width()) << chip->objectName().toStdString();
  }
  // The models let go of the windows service before its double goes.
  screen.reset();
  // Outstanding exchanges are finished while app still exists; after that app can go, and with it
  // the last users of the local service.
  finishExchanges();
  app.reset();
}

TEST_F(ControlPanel, TheButtonsOpenTheMainWindowAtTheirSectionsWithoutClosingThePanel) {
  open();
  // Both counters run through the whole test, so each expectation below also covers the clicks
  // made before it.
  int closes = 0, quits = 0;
  screen->closeControlPanel = [&] { ++closes; };
  screen->onQuit = [&] { ++quits; };
  auto& router = app->router();
  screen->settingsButton()->click();
  EXPECT_EQ(router.section(), MainSection::desk);
  ASSERT_EQ(run({"open", "rules"}).status, 0);
  // The settings button keeps the section the router is at: desk at the start, rules after the
  // command. The edit button instead goes to the panel section from wherever the router stands.
  screen->settingsButton()->click();
  EXPECT_EQ(router.section(), MainSection::rules);
  screen->editButton()->click();
  EXPECT_EQ(router.section(), MainSection::panel);
  router.setSection(MainSection::desk);
  ASSERT_NE(screen->presets(), nullptr);
  const auto menu = screen->presets()->menu();
  // Found by its exact text. If the wording changes, the pointer stays null and the assertion
  // below stops the test before the trigger.
  QAction* manage = nullptr;
  for (auto* action : menu->actions())
    if (action->text() == QStringLiteral("Пресеты и правила…")) manage = action;
  ASSERT_NE(manage, nullptr);
  manage->trigger();
  EXPECT_EQ(router.section(), MainSection::rules);
  // Settings, edit and the presets menu have all been used by now, and none of them asked the
  // panel to close.
  EXPECT_EQ(closes, 0);

  screen->closeButton()->click();
  EXPECT_EQ(closes, 1);
  // Qt matches window shortcuts only in the active window, so the panel is activated before keys
  // are sent.
  QApplication::setActiveWindow(screen.get());
  screen->settingsButton()->setFocus();
  // The keys go to the settings button, not to the quit button, and still reach onQuit. The click
  // on the quit button then raises the same counter to 2.
  QTest::keyClick(screen->settingsButton(), Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(quits, 1);
  screen->quitButton()->click();
  EXPECT_EQ(quits, 2);
  // Without a floating panel's action the window hides.
  screen->closeControlPanel = nullptr;
  screen->closeButton()->click();
  EXPECT_TRUE(screen->isHidden());
}

TEST_F(ControlPanel, TheRowsHugShortContentAndScrollBeyondTheCap) {
  open();
  // Replaces the real screen's frame with a low one, so the cap is the same on every machine. It
  // is set before the rows change and stays in force for the second half of the test.
  screen->visibleFrame = [] { return std::optional(Rect(0, 25, 1512, 300)); };
  defaults.setValue(PanelLayout::defaultsKey, PropertyValue("displays,virtualScreens,desk"));
  for (int i = 0; i < 12; ++i) QCoreApplication::processEvents();  // each nesting level settles in one pass
  EXPECT_EQ(screen->scrollHeight(), 200);
  EXPECT_EQ(screen->scrollArea()->height(), 200);
  render(QStringLiteral("control-panel-at-cap"));
  // The scroll bar runs beside the cards, which keep the width of the parts below them.
  auto* bar = screen->scrollArea()->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  // The bar and the cards have different parents, so both edges are mapped into the panel's
  // coordinates before they are compared.
  const int barLeft = bar->mapTo(screen.get(), QPoint(0, 0)).x();
  const auto cards = screen->findChildren<DisplayCard*>();
  ASSERT_FALSE(cards.isEmpty());
  for (auto* card : cards) {
    // A point at x = width maps to the card's right edge, which may touch the bar but not run
    // under it.
    EXPECT_LE(card->mapTo(screen.get(), QPoint(card->width(), 0)).x(), barLeft) << card->accessibleName().toStdString();
    EXPECT_EQ(card->width(), screen->editButton()->width());
  }

  defaults.setValue(PanelLayout::defaultsKey, PropertyValue("nightShift"));
  for (int i = 0; i < 12; ++i) QCoreApplication::processEvents();  // each nesting level settles in one pass
  const int content = screen->scrollArea()->widget()->layout()->sizeHint().height();
  // Makes sure the content really is below the cap of 200; otherwise the equality that follows
  // would not show that the area hugs its content.
  EXPECT_LT(content, 200);
  EXPECT_EQ(screen->scrollHeight(), content);
}

TEST_F(ControlPanel, WithoutDisplaysTheCaptionShowsAboveTheRows) {
  open();
  // Takes the built-in desk and empties only its display list, so the missing displays are the one
  // difference from the desk the panel was opened on.
  auto text = nlohmann::json::parse(DeskFile::builtInText());
  text["displays"] = nlohmann::json::array();
  desk.followFile(DeskFile::parse(text.dump(), dir.path("desk").toStdString()));
  ASSERT_TRUE(settle([&] { return app->displayList().displays().empty(); }));
  EXPECT_FALSE(screen->noDisplays()->isHidden());
  EXPECT_EQ(screen->noDisplays()->text().toStdString(), "Экраны не найдены");
  // The stack itself stays in the panel; it just holds no cards.
  EXPECT_EQ(screen->findChild<DisplayStack*>()->cardCount(), 0);
  for (int i = 0; i < 12; ++i) QCoreApplication::processEvents();  // each nesting level settles in one pass
  // The rows shrank with the cards gone, and the area with them.
  EXPECT_EQ(screen->scrollArea()->height(), screen->scrollArea()->widget()->layout()->sizeHint().height());
  render(QStringLiteral("control-panel-no-displays"));
}

}  // namespace
}  // namespace tarnivox

// The floating control panel: where it opens, how it follows its content, and what closes it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include "App/FloatingControlPanelWindow.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {
namespace {

// A main screen and, to its right, a secondary one whose visible frame is (1920, 25) 2560 × 1415.
constexpr const char* kDesk = R"({"menuBar": {"height": 25}, "displays": [
  {"id": 1, "builtIn": true, "main": true, "screenName": "Panel", "modes": [{"id": 1, "width": 1920, "height": 1080}]},
  {"id": 2, "origin": [1920, 0], "screenName": "Monitor", "modes": [{"id": 2, "width": 2560, "height": 1440}]}]})";

// Shows a real panel around a plain 360 × 500 widget, on a desk of two screens. The pointer's
// place when `show()` is called picks the screen; after that the top right corner stays fixed and
// the content's size decides the rest. Qt reports new sizes and lost focus through events, so
// tests run `events()` before reading the frame or the visibility that follows from them.
class FloatingPanel : public ::testing::Test {
 protected:
  FloatingPanel() : desk(DeskFile::parse(kDesk, "/tmp")), server(desk) {
    content->setFixedSize(360, 500);
  }
  static void events() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // Built from width and height, since QRect's own right and bottom edges lie one pixel short of x
  // + width and y + height.
  Rect frame() const {
    const auto geometry = floating.panel()->geometry();
    return Rect(geometry.x(), geometry.y(), geometry.width(), geometry.height());
  }

  DeskState desk;
  WindowServer server;
  // A bare pointer, because the panel's window becomes its Qt parent, and a Qt parent deletes its
  // children. It stands before `floating`, which is built with it.
  QWidget* content = new QWidget;
  FloatingControlPanelWindow floating{content, server};
};

TEST_F(FloatingPanel, OpensPinnedAtTheTopRightOfTheScreenUnderThePointerAndKeepsThatCornerAsItGrows) {
  server.movePointer({3000, 700});
  floating.show();
  events();
  EXPECT_TRUE(floating.isVisible());
  EXPECT_TRUE(server.isApplicationActive());
  // The visible frame ends at 1920 + 2560 = 4480 and starts at y = 25; 10 in from both gives
  // (4470, 35). The left edge is then 4470 - 360 = 4110.
  EXPECT_EQ(floating.anchor(), (Point{4470, 35}));
  EXPECT_EQ(frame(), Rect(4110, 35, 360, 500));
  // Its title names it for the window server and assistive tools, though no frame shows it.
  EXPECT_EQ(floating.panel()->windowTitle().toStdString(), "Пульт");

  content->setFixedSize(360, 600);
  events();
  EXPECT_EQ(frame(), Rect(4110, 35, 360, 600));
  // Wider and lower at once: the left edge moves to 4470 - 420 = 4050 while the top stays at 35.
  content->setFixedSize(420, 300);
  events();
  EXPECT_EQ(frame(), Rect(4050, 35, 420, 300));
}

TEST_F(FloatingPanel, APointerOffEveryScreenUsesTheMainScreenAndShowingAgainReplacesIt) {
  server.movePointer({-500, 5000});
  floating.show();
  events();
  // On the main screen the right edge is 1920 - 10 = 1910, so x is 1910 - 360 = 1550.
  EXPECT_EQ(frame(), Rect(1550, 35, 360, 500));
  server.movePointer({2000, 100});
  floating.show();  // shown already: placed again, still shown
  events();
  EXPECT_TRUE(floating.isVisible());
  EXPECT_EQ(frame(), Rect(4110, 35, 360, 500));
}

TEST_F(FloatingPanel, EscapeClosesItAndTheSameWindowShowsAgain) {
  floating.show();
  events();
  auto* window = floating.panel();
  QTest::keyClick(window, Qt::Key_Escape);
  // No events are run first: the key press closes the panel before `keyClick` returns.
  EXPECT_FALSE(floating.isVisible());
  floating.show();
  events();
  // Closing hides the window without destroying it, so the pointer taken earlier still holds and
  // the content keeps its parent.
  EXPECT_EQ(floating.panel(), window);
  EXPECT_TRUE(floating.isVisible());
  EXPECT_EQ(content->parentWidget(), window);
  floating.close();
  EXPECT_FALSE(floating.isVisible());
}

TEST_F(FloatingPanel, LosingTheFocusClosesIt) {
  floating.show();
  events();
  // Focus can only be lost once held; without this the check below could not be put down to the
  // other window.
  ASSERT_EQ(QApplication::activeWindow(), floating.panel());
  QWidget other;
  other.show();
  other.activateWindow();
  events();
  EXPECT_FALSE(floating.isVisible());
}

}  // namespace
}  // namespace tarnivox

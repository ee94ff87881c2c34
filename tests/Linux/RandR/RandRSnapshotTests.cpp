// The X server's screen is read once per settled burst of its notices, and every question is
// answered from that reading: a storm of changes from another program is one change event and
// one reading, questions asked again and again read nothing, and a question asked right after a
// change (Tarnivox's own or another program's) sees it.
#include <gtest/gtest.h>

#include <QCoroTask>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "RandRFixture.hpp"
#include "Support/RunTask.hpp"

namespace tarnivox {
namespace {

using testing::RandRFixture;

QCoro::Task<void> takeChange(EventStream<std::monostate>& stream) { co_await stream.next(); }

class RandRSnapshotTest : public RandRFixture {
 protected:
  void SetUp() override {
    RandRFixture::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(enable("DUMMY1", 1024, 768, 1024, 0));
    ASSERT_TRUE(server.defineMode(800, 600));
    ASSERT_TRUE(server.xrandr({"--addmode", "DUMMY1", "800x600"}));
    std::string why;
    auto opened = RandRDisplays::open(server.display(), false, clock, &why);
    ASSERT_TRUE(opened) << why;
    world = std::move(*opened);
    dummy1 = idOf(world, "DUMMY1");
    ASSERT_NE(dummy1, 0u);
  }

  // Every question the display-change fan-out asks about every display.
  void askEverything() const {
    for (const auto& display : world.repository->displays()) {
      (void)world.repository->hardwareKey(display.id());
      (void)world.repository->panelPixels(display.id());
      (void)world.repository->modes(display.id());
      (void)world.repository->crtcOf(display.id());
      (void)world.rotation->rotation(display.id());
      (void)world.rotation->isSupported(display.id());
    }
    (void)world.arrangement->placements();
    (void)world.control->mainDisplay();
    (void)world.description();
  }

  // Takes in what the server has sent, then takes every change event, asking the fan-out's
  // questions for each; how many there were.
  int fanOuts(EventStream<std::monostate>& stream) const {
    QCoreApplication::processEvents();
    int count = 0;
    while (stream.hasPending()) {
      testing::runTask(takeChange(stream));
      ++count;
      askEverything();
    }
    return count;
  }

  // Switches DUMMY1 back and forth `times` times from outside, taking in the server's notices and
  // running the fan-out after each switch; the fan-outs made on the way.
  int storm(EventStream<std::monostate>& stream, int times) {
    int count = 0;
    for (int i = 0; i < times; ++i) {
      EXPECT_TRUE(server.xrandr({"--output", "DUMMY1", "--mode", i % 2 == 0 ? "800x600" : "1024x768"}));
      count += fanOuts(stream);
    }
    return count;
  }

  std::string currentModeOf(DisplayID display) const {
    const auto displays = world.repository->displays();
    const auto found =
        std::find_if(displays.begin(), displays.end(), [&](const Display& d) { return d.id() == display; });
    if (found == displays.end() || !found->currentMode()) return "";
    return std::to_string(found->currentMode()->pixelWidth) + "x" + std::to_string(found->currentMode()->pixelHeight);
  }

  VirtualClock clock;
  RandRDisplays world;
  DisplayID dummy1 = 0;
};

TEST_F(RandRSnapshotTest, AStormOfChangesFromOutsideIsOneChangeEventAndOneReadingOnceItSettles) {
  auto stream = world.repository->changes();
  askEverything();
  const auto before = world.repository->readings();

  // Forty switches, each taken in as it comes: nothing is told while the notices keep coming.
  EXPECT_EQ(storm(stream, 40), 0);
  world.connection->sync();  // every notice of the storm has arrived
  clock.advance(RandRDisplayRepository::settleTime / 2);
  EXPECT_EQ(fanOuts(stream), 0);
  // Quiet for the settle time since the last notice: one event, one reading for all of it.
  clock.advance(RandRDisplayRepository::settleTime);
  EXPECT_EQ(fanOuts(stream), 1);
  EXPECT_EQ(world.repository->readings(), before + 1);
  EXPECT_EQ(currentModeOf(dummy1), listed("DUMMY1").currentMode.value_or("none"));
  EXPECT_EQ(currentModeOf(dummy1), "1024x768");

  // The next burst is the next event.
  EXPECT_EQ(storm(stream, 5), 0);
  world.connection->sync();
  clock.advance(RandRDisplayRepository::settleTime);
  EXPECT_EQ(fanOuts(stream), 1);
  EXPECT_EQ(world.repository->readings(), before + 2);
  EXPECT_EQ(currentModeOf(dummy1), "800x600");
  EXPECT_EQ(listed("DUMMY1").currentMode, "800x600");
  clock.advance(RandRDisplayRepository::settleTime * 10);
  EXPECT_EQ(fanOuts(stream), 0);
}

// A program that changes the screen faster than it settles, for longer than the longest burst,
// does not hold the list back until it stops: it is told once each longest burst, one reading each.
TEST_F(RandRSnapshotTest, AStormThatNeverSettlesIsStillToldOnceEachLongestBurst) {
  auto stream = world.repository->changes();
  askEverything();
  const auto before = world.repository->readings();
  const auto step = RandRDisplayRepository::settleTime / 2;
  const int switches = static_cast<int>(2 * RandRDisplayRepository::longestBurst / step) + 1;
  int told = 0;
  for (int i = 0; i < switches; ++i) {
    EXPECT_TRUE(server.xrandr({"--output", "DUMMY1", "--mode", i % 2 == 0 ? "800x600" : "1024x768"}));
    world.connection->sync();
    QCoreApplication::processEvents();
    clock.advance(step);
    told += fanOuts(stream);
  }
  EXPECT_EQ(told, 2);
  EXPECT_EQ(world.repository->readings(), before + 2);
  // Once quiet, the rest of the storm is one more event showing where it ended.
  world.connection->sync();
  clock.advance(RandRDisplayRepository::settleTime);
  EXPECT_EQ(fanOuts(stream), 1);
  EXPECT_EQ(currentModeOf(dummy1), switches % 2 == 0 ? "1024x768" : "800x600");
}

// Tarnivox's own change is done when it returns: its notices are one change event at once,
// without the settling wait, and no second one follows.
TEST_F(RandRSnapshotTest, TarnivoxsOwnChangeIsOneChangeEventWithoutWaiting) {
  auto stream = world.repository->changes();
  const auto modes = world.repository->modes(dummy1);
  const auto small = std::find_if(modes.begin(), modes.end(), [](const DisplayMode& m) { return m.pixelWidth == 800; });
  ASSERT_NE(small, modes.end());
  world.repository->apply(*small, dummy1);
  QCoreApplication::processEvents();  // the notices the change queued are handed over
  clock.runDue();
  EXPECT_EQ(fanOuts(stream), 1);
  EXPECT_EQ(currentModeOf(dummy1), "800x600");
  clock.advance(RandRDisplayRepository::settleTime * 4);
  EXPECT_EQ(fanOuts(stream), 0);
  EXPECT_EQ(listed("DUMMY1").currentMode, "800x600");
}

TEST_F(RandRSnapshotTest, QuestionsAskedAgainAndAgainReadTheScreenOnce) {
  askEverything();
  const auto before = world.repository->readings();
  for (int i = 0; i < 20; ++i) askEverything();
  EXPECT_EQ(world.repository->readings(), before);
  // Still the server's state: DUMMY1 at its place with its mode.
  EXPECT_EQ(currentModeOf(dummy1), "1024x768");
  EXPECT_EQ(world.repository->crtcOf(dummy1) != 0, listed("DUMMY1").geometry.has_value());
}

// A question right after a change sees it, without a turn of the event loop in between: after
// another program's change (its notices wait in the socket) and after Tarnivox's own. Each
// change is then read once, whatever is asked after it.
TEST_F(RandRSnapshotTest, AQuestionRightAfterAChangeSeesItAndReadsOnce) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<bool()> seen;  // asked through our own questions
    std::function<bool()> shown;  // what xrandr lists
  };
  const auto mode = [&](int width) {
    const auto modes = world.repository->modes(dummy1);
    const auto found =
        std::find_if(modes.begin(), modes.end(), [&](const DisplayMode& m) { return m.pixelWidth == width; });
    return found == modes.end() ? DisplayMode{} : *found;
  };
  const auto frame = [&]() -> std::optional<Rect> {
    const auto placements = world.arrangement->placements();
    const auto found = std::find_if(placements.begin(), placements.end(),
                                    [&](const DisplayPlacement& p) { return p.id == dummy1; });
    return found == placements.end() ? std::nullopt : std::optional(found->frame);
  };
  const std::vector<Case> cases{
      {"another program switches the mode",
       [&] { ASSERT_TRUE(server.xrandr({"--output", "DUMMY1", "--mode", "800x600"})); },
       [&] { return currentModeOf(dummy1) == "800x600"; },
       [&] { return listed("DUMMY1").currentMode == "800x600"; }},
      {"Tarnivox switches it back", [&] { world.repository->apply(mode(1024), dummy1); },
       [&] { return currentModeOf(dummy1) == "1024x768"; },
       [&] { return listed("DUMMY1").currentMode == "1024x768"; }},
      {"Tarnivox moves it", [&] { world.arrangement->apply({{dummy1, Point{1024, 100}}}); },
       [&] { return frame() == Rect(1024, 100, 1024, 768); },
       [&] { return listed("DUMMY1").geometry == Rect(1024, 100, 1024, 768); }},
      {"Tarnivox switches it off", [&] { world.control->setEnabled(false, dummy1); },
       [&] { return world.repository->crtcOf(dummy1) == 0 && world.repository->displays().size() == 1; },
       [&] { return !listed("DUMMY1").geometry; }},
      {"Tarnivox switches it on", [&] { world.control->setEnabled(true, dummy1); },
       [&] { return world.repository->crtcOf(dummy1) != 0 && frame() == Rect(1024, 100, 1024, 768); },
       [&] { return listed("DUMMY1").geometry == Rect(1024, 100, 1024, 768); }},
      {"another program moves it",
       [&] { ASSERT_TRUE(server.xrandr({"--output", "DUMMY1", "--pos", "1024x0"})); },
       [&] { return frame() == Rect(1024, 0, 1024, 768); },
       [&] { return listed("DUMMY1").geometry == Rect(1024, 0, 1024, 768); }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    askEverything();
    const auto before = world.repository->readings();
    test.change();
    ASSERT_TRUE(test.shown());
    EXPECT_TRUE(test.seen());
    askEverything();
    askEverything();
    const auto after = world.repository->readings();
    // Tarnivox's own change reads the screen before it changes it too.
    EXPECT_LE(after - before, 2u);
    EXPECT_GE(after - before, 1u);
    askEverything();
    EXPECT_EQ(world.repository->readings(), after);
  }
}

}  // namespace
}  // namespace tarnivox

// The arrangement model over the desk's display server, as the application runs it.
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Platform/Arrangement/CGDisplayArrangementService.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "System/Desk/DeskFile.hpp"
#include "Support/HiDPIOnDesk.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// Passes every call on to the desk's service and keeps the moves it was asked for.
class CountingArrangement : public DisplayArrangementService {
 public:
  // Holds a reference only, so the wrapped service must outlive this object.
  explicit CountingArrangement(DisplayArrangementService& inner) : inner_(inner) {}
  std::vector<std::pair<std::map<DisplayID, Point>, bool>> moves;
  int mirrors = 0;

  std::vector<DisplayPlacement> placements() const override { return inner_.placements(); }
  void apply(const std::map<DisplayID, Point>& origins, bool permanently) override {
    // Recorded before the call is passed on, so a move that the desk refuses is counted as well.
    moves.emplace_back(origins, permanently);
    inner_.apply(origins, permanently);
  }
  using DisplayArrangementService::apply;
  void setMirror(DisplayID display, std::optional<DisplayID> master) override {
    ++mirrors;
    inner_.setMirror(display, master);
  }

 private:
  DisplayArrangementService& inner_;
};

// Display 2 starts at x 1512, exactly where display 1 ends, and 200 points lower. Its left edge
// already touches, so only the vertical position is left to snap.
constexpr std::string_view twoDisplays = R"({"displays": [
  {"id": 1, "vendor": 1552, "model": 41010, "builtIn": true, "main": true, "screenName": "Встроенный экран",
   "physicalSize": [302, 196], "modes": [{"id": 1, "width": 1512, "height": 982, "refreshRate": 120}]},
  {"id": 2, "vendor": 4268, "model": 41200, "origin": [1512, 200], "screenName": "DELL",
   "modes": [{"id": 20, "width": 2560, "height": 1440, "refreshRate": 60}]}
]})";

class ArrangementDeskTest : public ::testing::Test {
 protected:
  // Takes the desk as a parameter so that a derived fixture can run on another one. The body runs
  // after every member has been built, so the model can be reloaded here.
  explicit ArrangementDeskTest(Desk deskValue = DeskFile::parse(twoDisplays, "/tmp")) : desk(std::move(deskValue)) {
    model.onApplied = [this] { ++applied; };
    model.reload();
  }

  // The order of these members matters: each is built from ones declared above it, and destruction
  // runs the other way round.
  DeskState desk;
  CGDisplayRepository repository{desk};
  CGDisplayArrangementService platform{desk, repository};
  CountingArrangement service{platform};
  MemorySettingsStore defaults;
  VirtualClock clock;
  ScopedLogCapture log;
  ArrangementModel model{service, defaults, clock};
  int applied = 0;
};

TEST_F(ArrangementDeskTest, AMonitorDraggedUpSnapsToTheTopEdgeAndIsMovedOnceOnRelease) {
  ASSERT_EQ(model.placement(2)->frame, Rect(1512, 200, 2560, 1440));
  // The offset would put the display at 1507, 5. Both coordinates are within reach of display 1's
  // right and top edges, so they are pulled to 1512, 0.
  model.dragChanged(2, Size{-5, -195}, 1);
  ASSERT_TRUE(model.drag());
  EXPECT_EQ(model.drag()->origin, (Point{1512, 0}));
  EXPECT_EQ(model.drag()->guides.vertical, std::vector<double>{1512});
  EXPECT_EQ(model.drag()->guides.horizontal, std::vector<double>{0});
  EXPECT_FALSE(model.drag()->guides.anchor);
  EXPECT_FALSE(model.drag()->splits);
  EXPECT_TRUE(service.moves.empty());

  model.dragEnded();
  ASSERT_EQ(service.moves.size(), 1u);
  // The request lists every display with its position, including display 1, which does not move.
  EXPECT_EQ(service.moves[0].first, (std::map<DisplayID, Point>{{1, {0, 0}}, {2, {1512, 0}}}));
  EXPECT_TRUE(service.moves[0].second);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(model.placement(2)->frame.origin, (Point{1512, 0}));

  // Dropped where it already is: nothing is sent.
  model.dragChanged(2, Size{0, 0}, 1);
  model.dragEnded();
  model.drop(2, Point{1512, 0});
  EXPECT_EQ(service.moves.size(), 1u);
  EXPECT_EQ(applied, 1);
}

class BuiltInDeskTest : public ArrangementDeskTest {
 protected:
  BuiltInDeskTest() : ArrangementDeskTest(DeskFile::builtIn("/tmp")) {}
};

TEST_F(BuiltInDeskTest, AMirrorIsTakenBackAndAFailedTransactionShowsItsMessageSixSecondsAfterTheLaterFailure) {
  model.mirror(3, 2);
  EXPECT_EQ(model.placement(3)->mirrorOf, 2u);
  ASSERT_TRUE(model.mirrorChange());
  EXPECT_TRUE(model.mirrorChange()->enabled);
  model.revertMirrorChange();
  EXPECT_FALSE(model.mirrorChange());
  EXPECT_FALSE(model.placement(3)->mirrorOf);
  EXPECT_EQ(applied, 2);

  // Two failures are queued, one for each of the two mirror attempts below.
  desk.failStep(ConfigurationStep::configureMirror, 1001);
  desk.failStep(ConfigurationStep::configureMirror, 1001);
  model.mirror(3, 2);
  EXPECT_EQ(model.lastError(), "Не удалось изменить расстановку");
  EXPECT_FALSE(model.placement(3)->mirrorOf);
  clock.advance(4s);
  model.mirror(3, 2);
  // Nine seconds after the first failure but only five after the second. The message stays because
  // the later failure restarted the six seconds; one more second clears it.
  clock.advance(5s);
  EXPECT_EQ(model.lastError(), "Не удалось изменить расстановку");
  clock.advance(1s);
  EXPECT_FALSE(model.lastError());
  // The mirror and its revert counted as applied; the two failed attempts did not.
  EXPECT_EQ(applied, 2);
}

// With HiDPI on, Office 24 (display 3) mirrors its backing "Office 24 HiDPI". The desk shows no
// backing and no mirror set: Office 24 stands where the backing lies, as big as the desktop it
// shows, and a move or «Основной» meant for it goes to the backing.
TEST_F(BuiltInDeskTest, AHiDPIBackingIsNeverShownItsPanelStandsInItsPlace) {
  constexpr DisplayID office = 3;
  testing::HiDPIOnDesk on(desk, repository, defaults, clock, model, office);
  ASSERT_TRUE(on.model.isOn(office));
  const DisplayID backing = desk.snapshot().display(office)->mirrorOf;
  ASSERT_NE(backing, 0u);
  // HiDPI was switched on after the model's last reading, so it has to read the placements again
  // before the backing can be left out.
  model.reload();

  ASSERT_EQ(model.placements().size(), 3u);
  EXPECT_FALSE(model.placement(backing));
  for (const auto& placement : model.placements()) {
    EXPECT_FALSE(placement.mirrorOf) << placement.name;
    EXPECT_EQ(placement.name.find("HiDPI"), std::string::npos) << placement.name;
  }
  const auto* panel = model.placement(office);
  ASSERT_TRUE(panel);
  // Taken from the platform service, which still lists the backing, because the model hides it and
  // could not tell where it lies.
  std::optional<Rect> backingFrame;
  for (const auto& placement : platform.placements())
    if (placement.id == backing) backingFrame = placement.frame;
  ASSERT_TRUE(backingFrame);
  EXPECT_EQ(panel->frame, *backingFrame);

  // Moved: the backing moves, the panel keeps mirroring it.
  model.drop(office, Point{-1920, 0});
  ASSERT_FALSE(service.moves.empty());
  // The move is addressed to the backing and must not name the panel, which goes on mirroring it
  // and so follows along.
  EXPECT_TRUE(service.moves.back().first.contains(backing));
  EXPECT_FALSE(service.moves.back().first.contains(office));
  EXPECT_EQ(desk.snapshot().display(office)->mirrorOf, backing);
  // After the drop the panel's right edge meets the left edge of display 1, with neither gap nor
  // overlap.
  EXPECT_EQ(model.placement(office)->frame.maxX(), model.placement(1)->frame.minX());
  EXPECT_FALSE(model.lastError());

  // Made main: the backing is asked to the main display's place, the panel is left mirroring it.
  model.makeMain(office);
  EXPECT_FALSE(model.lastError());
  EXPECT_EQ(service.moves.back().first.at(backing), (Point{0, 0}));
  EXPECT_FALSE(service.moves.back().first.contains(office));
  EXPECT_EQ(desk.snapshot().display(office)->mirrorOf, backing);
}

}  // namespace
}  // namespace tarnivox

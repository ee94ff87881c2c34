/*
 * Drives DDCControlsModel against simulated monitors, from reading volume, mute and contrast to
 * writing them and handling volume keys. A refresh has to come first: it finds out which functions
 * a display has and their maxima, and setters ignore whatever it did not report. A setter changes
 * the published controls at once, while the write happens later as the desk's clock runs. Tests
 * therefore alternate between calls and desk.run, then compare the frames received by the monitor
 * with the model's state and its volume reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Entities/Common/LogStore.hpp"
#include "Features/AdjustDDC/DDCControlsModel.hpp"
#include "MonitorDesk.hpp"
#include "Platform/Audio/AudioOutputMatcher.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::MonitorDesk;
using testing::monitor;
using Controls = DDCControlsModel::Controls;

// One call of onVolumeChange, kept so that tests can compare how many there were, their order and
// their contents.
struct VolumeReport {
  DisplayID display;
  float level;
  bool muted;
  friend bool operator==(const VolumeReport&, const VolumeReport&) = default;
};

class DDCControls : public ::testing::Test {
 protected:
  explicit DDCControls(const std::string& monitors = testing::kAcceptanceMonitor, const std::string& extra = "")
      : desk(monitors, extra), matcher(desk.desk), model(desk.ddc, &matcher) {
    model.onVolumeChange = [this](DisplayID display, float level, bool muted) {
      reports.push_back({display, level, muted});
    };
  }
  // Writes still running end before the monitors go away.
  void TearDown() override { desk.run(5s); }
  void refresh() { ASSERT_TRUE(desk.settle(model.refresh())); }
  // Returns a copy, or nothing when the display has no entry, so the result stays valid after a
  // later refresh or removal changes the map.
  std::optional<Controls> controlsOf(DisplayID display) const {
    const auto it = model.controls().find(display);
    if (it == model.controls().end()) return std::nullopt;
    return it->second;
  }

  // The order of these members matters: matcher and model are built from desk, and members are
  // destroyed in reverse, so desk outlives both.
  MonitorDesk desk;
  AudioOutputMatcher matcher;
  DDCControlsModel model;
  std::vector<VolumeReport> reports;
};

// This is the starting state of display 2 that most tests below build on: volume 0.3, not muted,
// contrast 0.5.
TEST_F(DDCControls, ARefreshReadsVolumeMuteAndContrastAsLevels) {
  refresh();
  EXPECT_EQ(model.controls(), (DDCControlsModel::ControlsMap{{2, Controls{0.3f, false, 0.5f}}}));
}

TEST(DDCControlsRefresh, FunctionsThatDoNotAnswerOrReportNoMaximumAreLeftOut) {
  struct Case {
    const char* what;
    std::string vcp;
    std::optional<Controls> expected;
  };
  // Each pair is the current value and the maximum. A maximum of 0 allows no level to be computed,
  // so the function counts as absent. For mute, 1 alone means muted; 0 and 2 both mean not muted.
  // A display with none of the three functions gets no entry at all, rather than an empty one.
  const std::vector<Case> cases = {
      {"volume with maximum 0, contrast 50 of 100", R"("62": [30, 0], "12": [50, 100])", Controls{{}, {}, 0.5f}},
      {"mute reading 1 is muted", R"("8D": [1, 2])", Controls{{}, true, {}}},
      {"mute reading 2 is not muted", R"("8D": [2, 2])", Controls{{}, false, {}}},
      {"mute reading 0 is not muted", R"("8D": [0, 2])", Controls{{}, false, {}}},
      {"mute with maximum 0 is absent", R"("8D": [1, 0], "62": [100, 100])", Controls{1.0f, {}, {}}},
      {"a volume above its maximum reads 1", R"("62": [120, 100])", Controls{1.0f, {}, {}}},
      {"none of the three: no entry", R"("10": [50, 100])", std::nullopt},
  };
  for (const auto& c : cases) {
    // Relies on: a code missing from the monitor's table is answered "unsupported".
    MonitorDesk desk(monitor(c.vcp, "(vcp(10 12 62 8D))"));
    // The model also works without an audio source; only the handling of volume keys needs one.
    DDCControlsModel model(desk.ddc, nullptr);
    ASSERT_TRUE(desk.settle(model.refresh())) << c.what;
    const auto it = model.controls().find(2);
    EXPECT_EQ(it == model.controls().end() ? std::nullopt : std::optional<Controls>(it->second), c.expected) << c.what;
  }
}

TEST_F(DDCControls, AFailedReadIsLoggedAtDebugLevelOnly) {
  // Removing the code makes the monitor answer "unsupported" for contrast, while volume and mute
  // are still read.
  desk.editMonitor(2, [](SimulatedMonitor& m) { m.vcp.erase(0x12); });
  ScopedLogCapture log;
  refresh();
  EXPECT_EQ(controlsOf(2), (Controls{0.3f, false, {}}));
  std::vector<std::string> debug;
  for (const auto& record : log.records())
    if (record.category == "DDC" && record.level == LogLevel::debug) debug.push_back(record.message);
  EXPECT_EQ(debug, (std::vector<std::string>{"DDC read contrast failed on 2: unsupported"}));
}

// The first write, 30, leaves at once and keeps the transport busy for 50 ms. The levels 0.4 and
// 0.5 arrive during that pause, and the newer one replaces the waiting one, so 40 is never sent.
// The reports are not collapsed: each call makes its own.
TEST_F(DDCControls, VolumeSetWhileWritesTakeFiftyMillisecondsCollapsesIntoTheNewest) {
  refresh();
  // Relies on the transport: 50 ms of pause after every set-VCP frame.
  model.setVolume(0.3f, 2);
  desk.run(5ms);
  model.setVolume(0.4f, 2);
  desk.run(5ms);
  model.setVolume(0.5f, 2);
  EXPECT_EQ(controlsOf(2)->volume, 0.5f);  // the controls follow at once
  desk.run(1s);
  EXPECT_EQ(desk.writes(2, VCPCode::volume), (std::vector<int>{30, 50}));
  EXPECT_EQ(desk.current(2, VCPCode::volume), 50);
  EXPECT_EQ(reports, (std::vector<VolumeReport>{{2, 0.3f, false}, {2, 0.4f, false}, {2, 0.5f, false}}));
}

// The order of the frames is the point: 8D=2 lifts the mute before 62=60 sets the level. The two
// changes are told as a single report.
TEST_F(DDCControls, VolumeOnAMutedMonitorUnmutesItFirst) {
  desk.editMonitor(2, [](SimulatedMonitor& m) { m.vcp[0x8D].current = 1; });
  refresh();
  ASSERT_EQ(controlsOf(2)->isMuted, true);
  model.setVolume(0.6f, 2);
  EXPECT_EQ(controlsOf(2), (Controls{0.6f, false, 0.5f}));
  desk.run(1s);
  EXPECT_EQ(desk.setFrames(2), (std::vector<std::string>{"8D=2", "62=60"}));
  EXPECT_EQ(reports, (std::vector<VolumeReport>{{2, 0.6f, false}}));
}

// With no mute function reported, no unmute frame may be sent ahead of the volume.
TEST(DDCControlsVolume, AMonitorWithoutMuteGetsOnlyTheVolume) {
  MonitorDesk desk(monitor(R"("62": [10, 100])", "(vcp(62))"));
  DDCControlsModel model(desk.ddc, nullptr);
  ASSERT_TRUE(desk.settle(model.refresh()));
  model.setVolume(0.25f, 2);
  desk.run(1s);
  EXPECT_EQ(desk.setFrames(2), (std::vector<std::string>{"62=25"}));
}

// Writes use the maximum that was read, here 255: 0.5 × 255 = 127.5 becomes 128. Levels are first
// brought into 0 to 1, so NaN is written as 0 and 1.7 as 255, and the controls show the corrected
// level.
TEST(DDCControlsVolume, LevelsAreScaledToTheMaximumReadAndRoundedHalfAwayFromZero) {
  MonitorDesk desk(monitor(R"("62": [10, 255], "12": [10, 255])", "(vcp(12 62))"));
  DDCControlsModel model(desk.ddc, nullptr);
  ASSERT_TRUE(desk.settle(model.refresh()));
  model.setVolume(0.5f, 2);  // 127.5
  model.setContrast(std::numeric_limits<float>::quiet_NaN(), 2);
  desk.run(1s);
  EXPECT_EQ(desk.writes(2, VCPCode::volume), (std::vector<int>{128}));
  EXPECT_EQ(desk.writes(2, VCPCode::contrast), (std::vector<int>{0}));
  EXPECT_EQ(model.controls().at(2).contrast, 0.0f);
  model.setContrast(1.7f, 2);
  desk.run(1s);
  EXPECT_EQ(model.controls().at(2).contrast, 1.0f);
  EXPECT_EQ(desk.writes(2, VCPCode::contrast), (std::vector<int>{0, 255}));
}

// Display 2 has lost its mute function and display 7 was never reported. Setters do nothing for
// either, and toggleMute and stepVolume return false to say so.
TEST_F(DDCControls, SettersLeaveDisplaysAndFunctionsThatWereNotReportedAlone) {
  desk.editMonitor(2, [](SimulatedMonitor& m) { m.vcp.erase(0x8D); });
  refresh();
  model.setMuted(true, 2);
  model.setVolume(0.9f, 7);
  model.setContrast(0.9f, 7);
  EXPECT_FALSE(model.toggleMute(2));
  EXPECT_FALSE(model.stepVolume(7, true, false));
  desk.run(1s);
  EXPECT_TRUE(desk.setFrames(2).empty());
  EXPECT_EQ(controlsOf(2), (Controls{0.3f, {}, 0.5f}));
  EXPECT_TRUE(reports.empty());
}

// A mute report still carries the volume, 0.3, and muting sends no volume frame, so the level is
// there when the sound returns.
TEST_F(DDCControls, MutingTellsTheCurrentVolume) {
  refresh();
  EXPECT_TRUE(model.toggleMute(2));
  desk.run(1s);
  EXPECT_EQ(desk.setFrames(2), (std::vector<std::string>{"8D=1"}));
  EXPECT_EQ(reports, (std::vector<VolumeReport>{{2, 0.3f, true}}));
  EXPECT_EQ(controlsOf(2)->isMuted, true);
}

// A step goes to the next grid line, not by a fixed distance. 0.52 × 16 = 8.32, so up gives 9/16 =
// 0.5625 and down gives 8/16 = 0.5; a fine step up from 0.5 gives 33/64 = 0.515625. At either end
// the level stays put, yet the step returns true and is reported.
TEST_F(DDCControls, VolumeStepsOnTheGridOfSixteenOrSixtyFour) {
  refresh();
  struct Case {
    float from;
    bool up;
    bool fine;
    float to;
  };
  const std::vector<Case> cases = {{0.5f, true, false, 0.5625f},  {0.52f, true, false, 0.5625f},
                                   {0.5f, false, false, 0.4375f}, {0.52f, false, false, 0.5f},
                                   {0.5f, true, true, 0.515625f}, {1.0f, true, false, 1.0f},
                                   {0.0f, false, false, 0.0f}};
  for (const auto& c : cases) {
    model.setVolume(c.from, 2);
    ASSERT_TRUE(model.stepVolume(2, c.up, c.fine));
    EXPECT_EQ(controlsOf(2)->volume, c.to) << c.from << (c.up ? " up" : " down");
    EXPECT_EQ(reports.back(), (VolumeReport{2, c.to, false}));
  }
}

TEST_F(DDCControls, VolumeUpAtTheTopWritesTheMaximumAgain) {
  refresh();
  model.setVolume(1.0f, 2);
  // The first write is given time to finish, otherwise the two could collapse into one. The second
  // is sent although the level has not changed.
  desk.run(1s);
  ASSERT_TRUE(model.stepVolume(2, true, false));
  desk.run(1s);
  EXPECT_EQ(desk.writes(2, VCPCode::volume), (std::vector<int>{100, 100}));
  EXPECT_EQ(reports.back(), (VolumeReport{2, 1.0f, false}));
}

TEST_F(DDCControls, ThreeFailedWritesInARowHideTheMonitorUntilTheNextRefresh) {
  refresh();
  ScopedLogCapture log;
  desk.plug(2, false);  // an unplugged monitor fails every write
  for (const float level : {0.1f, 0.2f, 0.3f}) {
    model.setVolume(level, 2);
    // Each write has to fail before the next level is set; levels set in quick succession would
    // replace one another and count as fewer failures.
    desk.run(1s);
  }
  EXPECT_FALSE(controlsOf(2));
  const auto messages = log.messages("DDC");
  EXPECT_EQ(std::count(messages.begin(), messages.end(), std::string("DDC write volume failed on 2: unsupported")), 3);
  EXPECT_EQ(messages.back(), "Display 2 stopped answering DDC; hiding its controls until the next refresh");
  model.setVolume(0.9f, 2);  // no longer accepted
  EXPECT_EQ(reports.size(), 3u);

  desk.plug(2, true);
  refresh();
  // The failed writes never reached the monitor, so the new refresh reads the old 0.3 again and
  // the display accepts writes once more.
  EXPECT_EQ(controlsOf(2), (Controls{0.3f, false, 0.5f}));
  model.setVolume(0.4f, 2);
  desk.run(1s);
  EXPECT_EQ(desk.writes(2, VCPCode::volume), (std::vector<int>{40}));
}

// Two failures, a success and two more failures make four in all, yet the controls stay, because
// the success cleared the count. The fifth failure is the third in a row and hides them.
TEST_F(DDCControls, ASuccessfulWriteBetweenFailuresStartsTheCountAgain) {
  refresh();
  desk.plug(2, false);
  model.setVolume(0.1f, 2);
  desk.run(1s);
  model.setContrast(0.1f, 2);
  desk.run(1s);
  desk.plug(2, true);
  model.setVolume(0.2f, 2);
  desk.run(1s);
  desk.plug(2, false);
  model.setVolume(0.3f, 2);
  desk.run(1s);
  model.setVolume(0.4f, 2);
  desk.run(1s);
  EXPECT_TRUE(controlsOf(2));
  model.setVolume(0.5f, 2);
  desk.run(1s);
  EXPECT_FALSE(controlsOf(2));
}

// The first refresh has already read a volume of 60 when the second one starts. Its result is
// stale by then and must be thrown away, so the signal fires once, with 0.8.
TEST_F(DDCControls, ARefreshOvertakenByANewerOnePublishesNothing) {
  refresh();
  std::vector<std::optional<float>> published;
  QObject::connect(&model, &DDCControlsModel::controlsChanged, [&] { published.push_back(controlsOf(2)->volume); });
  desk.editMonitor(2, [](SimulatedMonitor& m) { m.vcp[0x62].current = 60; });
  auto first = model.refresh();
  desk.run(45ms);  // relies on: a get-VCP reply is ready 40 ms after its request, so the volume is read
  desk.editMonitor(2, [](SimulatedMonitor& m) { m.vcp[0x62].current = 80; });
  ASSERT_TRUE(desk.settle(model.refresh()));
  // Time for the older refresh to run out; if it still published, a second value would show up
  // here.
  desk.run(1s);
  EXPECT_EQ(published, (std::vector<std::optional<float>>{0.8f}));
}

// Adds a second monitor, display 3, that has none of the three functions, and an audio output
// whose name matches display 2. The matcher can then tell which display plays the sound.
class DDCVolumeKeys : public DDCControls {
 protected:
  DDCVolumeKeys()
      : DDCControls(testing::kAcceptanceMonitor + ", " + monitor(R"("10": [50, 100])", "(vcp(10))", 3,
                                                                 R"("vendor": 7, "model": 8, "serial": 9)"),
                    R"(, "audioOutput": {"name": "LG HDR 4K", "transport": "hdmi"})") {}
  // Only the id and the name vary here.
  static Display named(DisplayID id, const char* name) {
    return Display(id, name, false, std::nullopt, false, std::nullopt, false, false);
  }
  const std::vector<Display> displays = {named(1, "Built-in Display"), named(2, "LG HDR 4K"), named(3, "Office 24")};
};

// From 0.3 the first key goes to the next sixteenth, 5/16 = 0.3125. The second is fine and adds
// 1/64, giving 0.328125, which is written as 32.8 rounded to 33.
TEST_F(DDCVolumeKeys, StepTheMonitorThatPlaysTheSound) {
  refresh();
  EXPECT_TRUE(model.handleVolumeKey({VolumeKeyPress::Key::up, false, false}, displays));
  EXPECT_TRUE(model.handleVolumeKey({VolumeKeyPress::Key::up, true, true}, displays));  // a held key steps again
  EXPECT_EQ(controlsOf(2)->volume, 0.3125f + 1.0f / 64);
  desk.run(1s);
  EXPECT_EQ(desk.writes(2, VCPCode::volume).back(), 33);
}

// Repeats of a held key return true, so they count as handled, but they do not toggle again. One
// frame is sent, and the monitor does not flicker between the two states.
TEST_F(DDCVolumeKeys, AHeldMuteKeyTogglesOnce) {
  refresh();
  EXPECT_TRUE(model.handleVolumeKey({VolumeKeyPress::Key::mute, false, false}, displays));
  EXPECT_TRUE(model.handleVolumeKey({VolumeKeyPress::Key::mute, false, true}, displays));
  EXPECT_TRUE(model.handleVolumeKey({VolumeKeyPress::Key::mute, false, true}, displays));
  desk.run(1s);
  EXPECT_EQ(desk.setFrames(2), (std::vector<std::string>{"8D=1"}));
  EXPECT_EQ(controlsOf(2)->isMuted, true);
}

// Returning false passes the key on. It happens in three situations: the monitor playing the sound
// has no volume control, the sound plays on no monitor, or the model has no audio source to ask.
TEST_F(DDCVolumeKeys, SoundElsewhereIsLeftToTheSystem) {
  refresh();
  ASSERT_FALSE(model.controls().contains(3));
  // The sound plays on display 3, which has no volume control.
  desk.desk.modify([](Desk& d, auto&) { d.audioOutput->name = "Office 24"; });
  EXPECT_FALSE(model.handleVolumeKey({VolumeKeyPress::Key::up, false, false}, displays));
  desk.desk.modify([](Desk& d, auto&) { d.audioOutput = Desk::AudioOutput{"MacBook Speakers", AudioTransport::builtIn}; });
  EXPECT_FALSE(model.handleVolumeKey({VolumeKeyPress::Key::mute, false, false}, displays));
  DDCControlsModel withoutSource(desk.ddc, nullptr);
  ASSERT_TRUE(desk.settle(withoutSource.refresh()));
  EXPECT_FALSE(withoutSource.handleVolumeKey({VolumeKeyPress::Key::up, false, false}, displays));
  desk.run(1s);
  EXPECT_TRUE(desk.setFrames(2).empty());
}

// A source that counts how often it is told to follow the sound's output.
struct FollowCount : AudioOutputSource {
  // Mutable because follow() is const in the interface, yet has to count.
  mutable int count = 0;
  std::optional<DisplayID> outputDisplay(const std::vector<Display>&) const override { return std::nullopt; }
  void follow() const override { ++count; }
};

// The sound's output is followed once a monitor with controls is known, not before, and not
// where no monitor has any.
TEST(DDCControlsFollow, TheSoundsOutputIsFollowedOnceAMonitorHasControls) {
  struct Case {
    const char* what;
    std::string monitors;
    bool followed;
  };
  const std::vector<Case> cases = {
      {"a monitor with volume, mute and contrast", testing::kAcceptanceMonitor, true},
      {"a monitor with none of the three", monitor(R"("10": [50, 100])", "(vcp(10))"), false},
  };
  for (const auto& c : cases) {
    MonitorDesk desk(c.monitors);
    FollowCount source;
    DDCControlsModel model(desk.ddc, &source);
    // Building the model must not start following; that waits for a refresh that finds controls.
    EXPECT_EQ(source.count, 0) << c.what;
    ASSERT_TRUE(desk.settle(model.refresh())) << c.what;
    // Checks that following happened, not how often, so repeated calls are allowed.
    EXPECT_EQ(source.count > 0, c.followed) << c.what;
  }
}

}  // namespace
}  // namespace tarnivox

/*
 * Drives MonitorControlsModel against simulated DDC/CI monitors on a virtual clock, and checks
 * both what the model shows and what reached the wire. A typical test describes monitors by VCP
 * table and capabilities string, refreshes the model, asks for a change, lets the clock run, then
 * compares the model's states and failure marks with the desk's journal of sent frames. The
 * refresh comes first because the model acts only on displays and controls it has already read.
 * Journal counts add up over a whole test, so an expected list of writes also proves that ignored
 * requests sent nothing. Tests of default behaviour share a fixture, while those needing an
 * unusual monitor build their own desk, settings and model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "Entities/Common/LogStore.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "MonitorDesk.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::MonitorDesk;
using testing::monitor;
using State = MonitorControlsModel::State;

// Member order matters here: the model is built from the desk and the settings, so both are
// declared before it and outlive it. The reset callback appends to a vector declared after the
// model, so it must not run while the model is being constructed or destroyed.
class MonitorControlsModelTest : public ::testing::Test {
 protected:
  explicit MonitorControlsModelTest(const std::string& monitors = testing::kAcceptanceMonitor)
      : desk(monitors), model(makeModel()) {}
  // Each call gives a fresh model on the same desk and settings. A test can therefore make a
  // second one to see what survives in the store alone, as after a restart.
  std::unique_ptr<MonitorControlsModel> makeModel() {
    auto made = std::make_unique<MonitorControlsModel>(
        desk.ddc, [this](DisplayID display) { return desk.hardwareKey(display); }, settings);
    made->onReset = [this](DisplayID display) { resets.push_back(display); };
    return made;
  }
  // Writes still running end before the monitors go away.
  void TearDown() override { desk.run(5s); }
  // A failed ASSERT in a helper leaves only the helper, so the test body goes on after it. The
  // assertion fails when the task has not ended within the desk's limit of 30 virtual seconds.
  void refresh() { ASSERT_TRUE(desk.settle(model->refresh())); }
  void settle(QCoro::Task<void> task) { ASSERT_TRUE(desk.settle(std::move(task))); }
  // Returns a copy, so the result stays valid when a later refresh replaces the map entry. An
  // empty result means that the model has no state for the display.
  std::optional<State> stateOf(DisplayID display) const {
    const auto it = model->states().find(display);
    if (it == model->states().end()) return std::nullopt;
    return it->second;
  }

  MonitorDesk desk;
  MemorySettingsStore settings;
  std::unique_ptr<MonitorControlsModel> model;
  std::vector<DisplayID> resets;
};

// What a refresh of kAcceptanceMonitor must give. The capabilities are hexadecimal: 60(0F 11 12)
// becomes inputs 15, 17 and 18, and 14(01 05 0B) becomes presets 1, 5 and 11. Gains of 50 out of
// 100 become 0.5, D6 lists 4 as a power value, and listing 08 permits the colour reset. Sharpness
// stays unset because 87 is not listed.
State acceptanceState() {
  State state;
  state.inputs = {15, 17, 18};
  state.input = 17;
  state.presets = {1, 5, 11};
  state.preset = 5;
  state.gains = {{VCPCode::redGain, 0.5f}, {VCPCode::greenGain, 0.5f}, {VCPCode::blueGain, 0.5f}};
  state.powerOff = 4;
  state.canResetColor = true;
  return state;
}

TEST_F(MonitorControlsModelTest, ARefreshReadsWhatTheCapabilitiesList) {
  refresh();
  EXPECT_EQ(model->states(), (MonitorControlsModel::StateMap{{2, acceptanceState()}}));
  EXPECT_TRUE(model->loading().empty());
  EXPECT_TRUE(model->failed().empty());
  EXPECT_TRUE(stateOf(2)->hasPicture());
  EXPECT_EQ(desk.reads(2, VCPCode::sharpness), 0u);  // not listed: not read
  // The second refresh takes the capabilities from the cache and reads the same state.
  refresh();
  EXPECT_EQ(model->states(), (MonitorControlsModel::StateMap{{2, acceptanceState()}}));
  EXPECT_EQ(desk.capabilityRequests(2), 1u);
}

TEST(MonitorControlsRefresh, NoControllableDisplayEmptiesEverythingWithoutReading) {
  MonitorDesk desk(R"({"id": 3, "vendor": 7, "model": 8})");  // a monitor that does not answer DDC/CI
  MemorySettingsStore settings;
  MonitorControlsModel model(desk.ddc, [](DisplayID) { return std::string("7-8-0"); }, settings);
  int loadingChanges = 0;
  QObject::connect(&model, &MonitorControlsModel::loadingChanged, [&] { ++loadingChanges; });
  ASSERT_TRUE(desk.settle(model.refresh()));
  EXPECT_TRUE(model.states().empty());
  EXPECT_TRUE(model.loading().empty());
  // The loading set was empty and stays empty, so no change is signalled.
  EXPECT_EQ(loadingChanges, 0);
  EXPECT_EQ(desk.reads(3, VCPCode::redGain), 0u);  // a monitor without capabilities would be probed
}

// Adds display 3, which offers sharpness and nothing else: no inputs, presets or power off. Its
// identity differs from that of display 2, so the two do not share capabilities or names under one
// hardware key.
class TwoMonitors : public MonitorControlsModelTest {
 protected:
  TwoMonitors()
      : MonitorControlsModelTest(testing::kAcceptanceMonitor + ", " +
                        monitor(R"("87": [30, 100])", "(vcp(87))", 3, R"("vendor": 7, "model": 8, "serial": 9)")) {}
};

TEST_F(TwoMonitors, EachMonitorIsPublishedAsSoonAsItIsRead) {
  std::vector<std::pair<std::set<DisplayID>, std::set<DisplayID>>> seen;  // (loading, shown) at each change
  // Takes both sets at every signal from either source, so the recorded list shows the order in
  // which the model updates them as well as their final values.
  auto record = [&] {
    std::set<DisplayID> shown;
    for (const auto& [display, state] : model->states()) shown.insert(display);
    seen.emplace_back(model->loading(), shown);
  };
  QObject::connect(model.get(), &MonitorControlsModel::loadingChanged, record);
  QObject::connect(model.get(), &MonitorControlsModel::statesChanged, record);
  refresh();
  using Sets = std::pair<std::set<DisplayID>, std::set<DisplayID>>;
  // Both displays are marked as loading at the start. Each one then leaves the loading set before
  // its state is published, which gives two entries per display, and display 2 is shown while 3 is
  // still being read.
  EXPECT_EQ(seen, (std::vector<Sets>{{{2, 3}, {}}, {{3}, {}}, {{3}, {2}}, {{}, {2}}, {{}, {2, 3}}}));
  EXPECT_EQ(stateOf(3)->sharpness, 0.3f);
}

TEST_F(TwoMonitors, ARefreshOvertakenByANewerOneStopsAfterItsCurrentRead) {
  refresh();
  // A failed switch while unplugged leaves a failure mark on display 2, so the test can also watch
  // a refresh clear it. The shown input is back at 17 afterwards.
  desk.plug(2, false);
  settle(model->selectInput(15, 2));
  desk.plug(2, true);
  ASSERT_TRUE(desk.rediscover());
  ASSERT_EQ(model->failed(), (std::set<DisplayID>{2}));
  std::vector<std::optional<std::uint8_t>> inputs;
  int failedChanges = 0;
  QObject::connect(model.get(), &MonitorControlsModel::statesChanged, [&] {
    ASSERT_TRUE(stateOf(2));
    inputs.push_back(stateOf(2)->input);
  });
  QObject::connect(model.get(), &MonitorControlsModel::failedChanged, [&] { ++failedChanges; });

  // A QCoro task starts running when it is called, so the first refresh is already waiting for a
  // reply when the clock moves. It is deliberately not settled before the second one starts.
  auto first = model->refresh();
  desk.run(45ms);  // relies on: a get-VCP reply is ready 40 ms after its request, so input 17 is read
  // The change falls between the two refreshes: the first has read 17 and the second will read 18,
  // which makes their results distinguishable.
  desk.editMonitor(2, [](SimulatedMonitor& m) { m.vcp[0x60].current = 18; });
  settle(model->refresh());
  // A late result from the first refresh would add 17 after 18. The single entry also shows that
  // display 3, whose state did not change, causes no signal.
  EXPECT_EQ(inputs, (std::vector<std::optional<std::uint8_t>>{18}));
  // A refresh that reads the display clears its mark too, not only a write. Two refreshes ran, but
  // the set changed once, from {2} to empty.
  EXPECT_EQ(failedChanges, 1);
  EXPECT_TRUE(model->failed().empty());
  EXPECT_EQ(model->failure(2), "");
  EXPECT_TRUE(model->loading().empty());
}

// "Монитор не ответил" stays until a write to the monitor starts: asking for what needs no write
// answers nothing about the monitor.
TEST_F(TwoMonitors, AFailureMarkStaysUntilTheNextWriteStarts) {
  refresh();
  for (const DisplayID display : {2u, 3u}) desk.plug(display, false);
  settle(model->selectInput(15, 2));
  // setSharpness returns no task to wait for, so the clock is run for a second to let its write
  // end.
  model->setSharpness(0.4f, 3);
  desk.run(1s);
  for (const DisplayID display : {2u, 3u}) desk.plug(display, true);
  ASSERT_TRUE(desk.rediscover());
  ASSERT_EQ(model->failed(), (std::set<DisplayID>{2, 3}));
  // What went wrong, in the log's words: an unplugged monitor has no DDC/CI path.
  EXPECT_EQ(model->failure(2), "unsupported");
  EXPECT_EQ(model->failure(3), "unsupported");
  // The failed switch to 15 was rolled back. The first case below depends on this, since 17 must
  // be the input in use for the request to need no write.
  ASSERT_EQ(stateOf(2)->input, 17);
  struct Case {
    const char* what;
    std::function<QCoro::Task<void>()> ask;
  };
  // Each request is answered from the state already read: 17 and 5 are current, 16 is not among
  // the inputs 15, 17 and 18, and display 3 lists only code 87, so it has no power-off value.
  const std::vector<Case> nothingToWrite = {
      {"the input in use", [&] { return model->selectInput(17, 2); }},
      {"an input that is not listed", [&] { return model->selectInput(16, 2); }},
      {"the preset in use", [&] { return model->selectPreset(5, 2); }},
      {"power off on a monitor that cannot", [&] { return model->turnOff(3); }},
  };
  for (const auto& [what, ask] : nothingToWrite) {
    settle(ask());
    EXPECT_EQ(model->failed(), (std::set<DisplayID>{2, 3})) << what;
  }
  // The journal covers the whole test, so this also shows that the two failed writes to unplugged
  // monitors sent no frame.
  EXPECT_TRUE(desk.setFrames(2).empty());
  EXPECT_TRUE(desk.setFrames(3).empty());
  // 18 is listed and differs from 17, so a write really starts. It clears the mark and the failure
  // text of display 2 and leaves those of display 3 alone.
  settle(model->selectInput(18, 2));
  EXPECT_EQ(model->failed(), (std::set<DisplayID>{3}));
  EXPECT_EQ(model->failure(2), "");
  EXPECT_EQ(model->failure(3), "unsupported");
  EXPECT_EQ(desk.writes(2, VCPCode::input), (std::vector<int>{18}));
}

// The choice comes from the values listed after D6 and not from a reading, since the monitor's
// table holds only code 16. 4 wins when both 4 and 5 are listed. With neither, or with D6 listed
// without values, power off is not offered.
TEST(MonitorControlsRefresh, PowerOffIsFourWhenListedElseFive) {
  struct Case {
    const char* power;
    std::optional<std::uint8_t> expected;
  };
  for (const auto& c : std::vector<Case>{{"D6(01 04 05)", 4}, {"D6(05)", 5}, {"D6(01)", std::nullopt}, {"D6", std::nullopt}}) {
    MonitorDesk desk(monitor(R"("16": [1, 2])", std::string("(vcp(16 ") + c.power + "))"));
    MemorySettingsStore settings;
    // With a single monitor any constant serves as the hardware key. The model uses the key to
    // look up capabilities and stored names, so it matters only when displays must be told apart.
    MonitorControlsModel model(desk.ddc, [](DisplayID) { return std::string("k"); }, settings);
    ASSERT_TRUE(desk.settle(model.refresh()));
    EXPECT_EQ(model.states().at(2).powerOff, c.expected) << c.power;
  }
}

// Probing asks for the picture controls only. Inputs and power values are left out even though the
// table would answer for them, because the values a monitor accepts are known only from its
// capabilities.
TEST(MonitorControlsRefresh, AMonitorWithoutCapabilitiesIsProbedForPictureControlsOnEveryRefresh) {
  // Relies on: a monitor with an empty capabilities string ends its first fragment at once.
  MonitorDesk desk(monitor(R"("16": [120, 100], "87": [10, 0], "60": [17, 18], "D6": [1, 5])", ""));
  MemorySettingsStore settings;
  MonitorControlsModel model(desk.ddc, [](DisplayID) { return std::string("k"); }, settings);
  ScopedLogCapture log;
  ASSERT_TRUE(desk.settle(model.refresh()));
  State probed;
  // A reading of 120 out of 100 is limited to 1.0. Sharpness answers with a maximum of 0, which
  // gives no scale for a level, so it is left out of the state.
  probed.gains = {{VCPCode::redGain, 1.0f}};
  EXPECT_EQ(model.states(), (MonitorControlsModel::StateMap{{2, probed}}));
  const auto messages = log.messages("DDC");
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "No capabilities from 2: no reply from the monitor; probing instead"), 1);
  EXPECT_EQ(desk.reads(2, VCPCode::input), 0u);

  // The monitor's capabilities are not asked for again in this run, but it is probed again.
  desk.editMonitor(2, [](SimulatedMonitor& m) { m.capabilities = "(vcp(16 60(11 12) D6(04)))"; });
  ASSERT_TRUE(desk.settle(model.refresh()));
  EXPECT_EQ(desk.capabilityRequests(2), 1u);
  // One probe for each of the two refreshes, while the capabilities request above stays at one.
  // The string edited in between is therefore not seen, and inputs and power off remain empty.
  EXPECT_EQ(desk.reads(2, VCPCode::redGain), 2u);
  EXPECT_TRUE(model.states().at(2).inputs.empty());
  EXPECT_FALSE(model.states().at(2).powerOff);
}

// A string that arrives but has no vcp part leads to probing as well: green gain is found at 25
// out of 50, which is 0.5. The second refresh does not log the message again.
TEST(MonitorControlsRefresh, CapabilitiesWithoutAVcpListAreLoggedOnce) {
  MonitorDesk desk(monitor(R"("18": [25, 50])", "(prot(monitor)type(lcd)model(X))"));
  MemorySettingsStore settings;
  MonitorControlsModel model(desk.ddc, [](DisplayID) { return std::string("k"); }, settings);
  ScopedLogCapture log;
  ASSERT_TRUE(desk.settle(model.refresh()));
  ASSERT_TRUE(desk.settle(model.refresh()));
  EXPECT_EQ(model.states().at(2).gains, (std::map<VCPCode, float>{{VCPCode::greenGain, 0.5f}}));
  const auto messages = log.messages("DDC");
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "Capabilities of 2 have no vcp list"), 1);
}

TEST(MonitorControlsRefresh, MonitorsWithOneHardwareKeyShareCapabilitiesAndNames) {
  const std::string identity = R"("vendor": 4268, "model": 200, "serial": 22)";
  MonitorDesk desk(monitor(R"("60": [15, 18])", "(vcp(60(0F 11)))", 2, identity) + ", " +
                   monitor(R"("60": [17, 18])", "(vcp(60(0F 11 12)))", 3, identity));
  MemorySettingsStore settings;
  MonitorControlsModel model(desk.ddc, [&](DisplayID display) { return desk.hardwareKey(display); }, settings);
  ASSERT_TRUE(desk.settle(model.refresh()));
  // The sum is checked because either display may be the one asked. The other takes over its list,
  // so both show the same inputs although their own strings differ in 12.
  EXPECT_EQ(desk.capabilityRequests(2) + desk.capabilityRequests(3), 1u);
  EXPECT_EQ(model.states().at(2).inputs, model.states().at(3).inputs);
  // The name is stored under the shared key and the input number, not under the display, so naming
  // input 17 on display 2 names it on display 3 as well.
  model.rename(17, 2, "PS5");
  EXPECT_EQ(model.customName(17, 3), "PS5");
}

TEST_F(MonitorControlsModelTest, SwitchingTheInputWritesItAndKeepsItShown) {
  refresh();
  settle(model->selectInput(18, 2));
  EXPECT_EQ(stateOf(2)->input, 18);
  EXPECT_EQ(desk.current(2, VCPCode::input), 18);
  EXPECT_TRUE(model->failed().empty());
  settle(model->selectInput(18, 2));  // already current
  settle(model->selectInput(16, 2));  // not listed
  settle(model->selectInput(17, 9));  // no such monitor
  EXPECT_EQ(desk.writes(2, VCPCode::input), (std::vector<int>{18}));
}

// The new input is shown as soon as the switch is asked for, before the monitor has taken it. A
// failure must therefore restore the old value, which is why 15 and then 17 are seen.
TEST_F(MonitorControlsModelTest, AFailedSwitchPutsThePreviousInputBackAndMarksTheDisplay) {
  refresh();
  std::vector<std::optional<std::uint8_t>> shown;
  QObject::connect(model.get(), &MonitorControlsModel::statesChanged, [&] { shown.push_back(stateOf(2)->input); });
  desk.plug(2, false);
  ScopedLogCapture log;
  settle(model->selectInput(15, 2));
  EXPECT_EQ(shown, (std::vector<std::optional<std::uint8_t>>{15, 17}));
  EXPECT_EQ(model->failed(), (std::set<DisplayID>{2}));
  EXPECT_EQ(log.messages("DDC").back(), "DDC write input failed on 2: unsupported");
  desk.plug(2, true);
  settle(model->selectInput(18, 2));
  EXPECT_TRUE(model->failed().empty());
}

// Input 15 can be chosen because it is listed, although the current input is unknown. Rolling back
// must restore the empty value and not leave 15 or some default in its place.
TEST(MonitorControlsInput, AFailedSwitchFromAnUnknownInputLeavesItUnknown) {
  MonitorDesk desk(monitor(R"("16": [1, 2])", "(vcp(16 60(0F 11)))"));  // the input cannot be read
  MemorySettingsStore settings;
  MonitorControlsModel model(desk.ddc, [](DisplayID) { return std::string("k"); }, settings);
  ASSERT_TRUE(desk.settle(model.refresh()));
  ASSERT_FALSE(model.states().at(2).input);
  desk.plug(2, false);
  ASSERT_TRUE(desk.settle(model.selectInput(15, 2)));
  EXPECT_FALSE(model.states().at(2).input);
}

TEST_F(MonitorControlsModelTest, ChoosingAPresetReadsTheGainsAgain) {
  refresh();
  // Relies on nothing of the monitor but its table: the new gains are put there by hand.
  desk.editMonitor(2, [](SimulatedMonitor& m) { m.vcp[0x16].current = 80; });
  // A preset can change the gains inside the monitor, so the model reads them again after writing
  // it. Red was set to 80 out of 100 by hand and must now show as 0.8.
  settle(model->selectPreset(11, 2));
  EXPECT_EQ(stateOf(2)->preset, 11);
  EXPECT_EQ(stateOf(2)->gains.at(VCPCode::redGain), 0.8f);
  EXPECT_EQ(desk.writes(2, VCPCode::colorPreset), (std::vector<int>{11}));
}

TEST(MonitorControlsPicture, GainsAndSharpnessAreLimitedScaledAndWrittenAtOnce) {
  MonitorDesk desk(monitor(R"("16": [10, 255], "18": [10, 100], "87": [5, 10])", "(vcp(16 18 87))"));
  MemorySettingsStore settings;
  MonitorControlsModel model(desk.ddc, [](DisplayID) { return std::string("k"); }, settings);
  ASSERT_TRUE(desk.settle(model.refresh()));
  // The value sent is rounded to 128, but the state keeps the requested 0.5 and not 128/255, so a
  // slider does not jump.
  model.setGain(VCPCode::redGain, 0.5f, 2);  // 127.5
  // Limited to 1.0 before scaling, so 100 is sent and shown.
  model.setGain(VCPCode::greenGain, 1.7f, 2);
  // NaN compares false with both limits and would pass through an ordinary clamp. The model turns
  // it into 0, which is both shown and written.
  model.setSharpness(std::numeric_limits<float>::quiet_NaN(), 2);
  // These checks come before the clock runs, so they show that the levels change at once and do
  // not wait for the writes.
  const auto& state = model.states().at(2);
  EXPECT_EQ(state.gains, (std::map<VCPCode, float>{{VCPCode::redGain, 0.5f}, {VCPCode::greenGain, 1.0f}}));
  EXPECT_EQ(state.sharpness, 0.0f);
  model.setGain(VCPCode::sharpness, 0.9f, 2);  // not a gain
  model.setGain(VCPCode::blueGain, 0.9f, 2);   // did not answer
  model.setGain(VCPCode::redGain, 0.9f, 7);    // no such monitor
  desk.run(1s);
  // One frame for each accepted change, in the order asked. The three refused calls left nothing
  // behind, and sharpness is still 0 although 0.9 was passed with its code to setGain.
  EXPECT_EQ(desk.setFrames(2), (std::vector<std::string>{"16=128", "18=100", "87=0"}));
  EXPECT_EQ(model.states().at(2).sharpness, 0.0f);
}

TEST(MonitorControlsPicture, AFailedGainWriteKeepsTheNewLevel) {
  MonitorDesk desk(monitor(R"("16": [10, 100])", "(vcp(16))"));
  MemorySettingsStore settings;
  MonitorControlsModel model(desk.ddc, [](DisplayID) { return std::string("k"); }, settings);
  ASSERT_TRUE(desk.settle(model.refresh()));
  desk.plug(2, false);
  model.setGain(VCPCode::redGain, 0.7f, 2);
  desk.run(1s);
  EXPECT_EQ(model.states().at(2).gains.at(VCPCode::redGain), 0.7f);
  EXPECT_EQ(model.failed(), (std::set<DisplayID>{2}));
}

TEST_F(MonitorControlsModelTest, AColourResetWithoutLuminanceResetWritesOnlyTheColourReset) {
  refresh();
  // Stands for the factory value that a reset would bring back. It is set beforehand because
  // resetColor reads the gains again as part of its own task.
  desk.editMonitor(2, [](SimulatedMonitor& m) { m.vcp[0x18].current = 70; });
  settle(model->resetColor(2));
  EXPECT_EQ(desk.setFrames(2), (std::vector<std::string>{"08=1"}));
  EXPECT_EQ(stateOf(2)->gains.at(VCPCode::greenGain), 0.7f);
  EXPECT_EQ(resets, (std::vector<DisplayID>{2}));
}

// Code 05 is listed here next to 08, so both are written, the colour reset first. onReset is
// called once for the whole reset and not once for each frame.
TEST(MonitorControlsReset, AMonitorThatListsTheLuminanceResetGetsItToo) {
  MonitorDesk desk(monitor(R"("16": [1, 2])", "(vcp(05 08 16))"));
  MemorySettingsStore settings;
  MonitorControlsModel model(desk.ddc, [](DisplayID) { return std::string("k"); }, settings);
  std::vector<DisplayID> resets;
  model.onReset = [&](DisplayID display) { resets.push_back(display); };
  ASSERT_TRUE(desk.settle(model.refresh()));
  ASSERT_TRUE(desk.settle(model.resetColor(2)));
  EXPECT_EQ(desk.setFrames(2), (std::vector<std::string>{"08=1", "05=1"}));
  EXPECT_EQ(resets, (std::vector<DisplayID>{2}));

  desk.plug(2, false);  // a failed first write stops the reset
  ASSERT_TRUE(desk.settle(model.resetColor(2)));
  // The count is still 1 from the successful reset, so a failed reset does not call onReset.
  EXPECT_EQ(resets.size(), 1u);
  EXPECT_EQ(model.failed(), (std::set<DisplayID>{2}));
}

// The built-in desk's 27-inch monitor takes no request for a second after a restore code: the
// luminance reset and the re-read wait for it, so "Сбросить цвет к заводскому" shows what the
// monitor holds afterwards.
TEST(MonitorControlsReset, TheBuiltInDesksMonitorIsResetAndReadOnceItTakesRequestsAgain) {
  MonitorDesk desk(DeskFile::builtIn("/tmp"));
  MemorySettingsStore settings;
  MonitorControlsModel model(desk.ddc, [&](DisplayID display) { return desk.hardwareKey(display); }, settings);
  int resets = 0;
  model.onReset = [&](DisplayID) { ++resets; };
  ASSERT_TRUE(desk.settle(model.refresh()));
  // These are preconditions on the built-in desk. If its description changes, the test stops here
  // with a clear reason, and at(2) is not reached for a missing display.
  ASSERT_TRUE(model.states().contains(2));
  ASSERT_TRUE(model.states().at(2).canResetColor);
  // Must differ from the 5 set below, otherwise the final check could pass without the preset
  // having been read again.
  ASSERT_EQ(model.states().at(2).preset, 6);
  // What the reset brings back, which the stand-in monitor does not do by itself.
  desk.editMonitor(2, [](SimulatedMonitor& m) {
    m.vcp[0x14].current = 5;
    for (const std::uint8_t gain : {0x16, 0x18, 0x1A}) m.vcp[gain].current = 100;
  });

  ASSERT_TRUE(desk.settle(model.resetColor(2)));
  EXPECT_EQ(desk.setFrames(2), (std::vector<std::string>{"08=1", "05=1"}));
  // The journal shows only that a frame was sent. The monitor's own table shows that it was
  // applied, so the second code did not arrive while the monitor was ignoring requests.
  EXPECT_EQ(desk.current(2, VCPCode::restoreBrightnessContrast), 1);  // the monitor took it
  const auto& state = model.states().at(2);
  EXPECT_EQ(state.preset, 5);
  EXPECT_EQ(state.gains, (std::map<VCPCode, float>{{VCPCode::redGain, 1}, {VCPCode::greenGain, 1}, {VCPCode::blueGain, 1}}));
  EXPECT_TRUE(model.failed().empty());
  EXPECT_EQ(resets, 1);
}

// The model does not wait for the monitor to go dark or drop its state: every field, the input
// included, equals what the refresh read.
TEST_F(MonitorControlsModelTest, TurningOffWritesThePowerOffValueAndKeepsTheState) {
  refresh();
  settle(model->turnOff(2));
  EXPECT_EQ(desk.setFrames(2), (std::vector<std::string>{"D6=4"}));
  EXPECT_EQ(stateOf(2), acceptanceState());
}

TEST_F(MonitorControlsModelTest, RenamedInputsAreStoredTrimmedUnderTheHardwareKey) {
  refresh();
  const auto key = desk.hardwareKey(2);
  ASSERT_EQ(key, "4268-200-22");
  model->rename(17, 2, "  PS5 ");
  // Names are nested by hardware key and then by input number written as decimal text. Surrounding
  // spaces are removed before storing.
  EXPECT_EQ(settings.value("monitorInputNames"),
            PropertyValue(PropertyDictionary{{key, PropertyDictionary{{"17", "PS5"}}}}));
  EXPECT_EQ(model->name(17, 2), "PS5");
  // A second model shares only the settings with the first, so finding the name there proves that
  // it was stored.
  auto reopened = makeModel();
  EXPECT_EQ(reopened->customName(17, 2), "PS5");

  // A name that is empty after trimming removes the custom name, and name() falls back to the
  // standard one for 17. The monitor's own dictionary stays in the store, empty.
  model->rename(17, 2, " \n\t ");
  EXPECT_FALSE(model->customName(17, 2));
  EXPECT_EQ(model->name(17, 2), "HDMI 1");
  EXPECT_EQ(settings.value("monitorInputNames"), PropertyValue(PropertyDictionary{{key, PropertyDictionary{}}}));
}

TEST_F(MonitorControlsModelTest, UnreadableStoredNamesAreSkippedOneByOne) {
  // Two entries cannot be used: the number under input 18, and the text where a monitor's
  // dictionary belongs. Each is skipped by itself, so the readable name next to the number
  // survives.
  settings.setValue("monitorInputNames",
                    PropertyDictionary{{"4268-200-22", PropertyDictionary{{"17", "PS5"}, {"18", 42}}},
                                       {"1-2-3", "not a dictionary"}, {"4-5-6", PropertyDictionary{{"15", "Mac"}}}});
  ScopedLogCapture log;
  // The fixture's model was made while the store was still empty, so a new one is needed to load
  // these names.
  auto reopened = makeModel();
  EXPECT_EQ(reopened->customName(17, 2), "PS5");
  EXPECT_FALSE(reopened->customName(18, 2));
  EXPECT_EQ(log.messages("DDC"), (std::vector<std::string>{"Skipped 2 unreadable input names"}));
  reopened->rename(15, 2, "Switch");
  const auto stored = settings.value("monitorInputNames");
  ASSERT_TRUE(stored && stored->get<PropertyDictionary>());
  // Renaming for one monitor must keep the names of others, including those not connected now,
  // such as 4-5-6.
  EXPECT_EQ(stored->get<PropertyDictionary>()->at("4-5-6"), PropertyValue(PropertyDictionary{{"15", "Mac"}}));

  // Here the outermost value has the wrong type. The model then starts without custom names and
  // does not fail.
  settings.setValue("monitorInputNames", "text");
  EXPECT_FALSE(makeModel()->customName(17, 2));
}

TEST_F(MonitorControlsModelTest, ConfirmationsStartOnUnlessAFalseBooleanIsStored) {
  EXPECT_TRUE(model->confirmsInputSwitch());
  EXPECT_TRUE(model->confirmsPowerOff());
  model->setConfirmsInputSwitch(false);
  EXPECT_EQ(settings.value("monitorConfirmInputSwitch"), PropertyValue(false));
  // Only a stored Boolean false turns a confirmation off. A value of another type counts as not
  // set, so the question before powering off is still asked.
  settings.setValue("monitorConfirmPowerOff", 0);  // a number is no Boolean
  const auto reopened = makeModel();
  EXPECT_FALSE(reopened->confirmsInputSwitch());
  EXPECT_TRUE(reopened->confirmsPowerOff());
}

}  // namespace
}  // namespace tarnivox

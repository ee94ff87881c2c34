// The automation actions, their queries and the Focus filter over the command executor, and the
// widget bridge with the widget actions, on a virtual clock.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "App/Intents/AppIntents.hpp"
#include "App/Intents/ExecutorDesk.hpp"
#include "App/Intents/IntentQueries.hpp"
#include "Platform/Widgets/WidgetActions.hpp"
#include "App/Intents/WidgetBridge.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::ExecutorDesk;

// Runs a task that must end without waiting; answers the failure's text, empty when it succeeded.
std::string outcome(QCoro::Task<void> task) {
  std::string failure;
  bool done = false;
  auto run = [](QCoro::Task<void> work, std::string* text, bool* finished) -> QCoro::Task<void> {
    try {
      co_await std::move(work);
    } catch (const std::exception& error) {
      *text = error.what();
    }
    *finished = true;
  };
  auto running = run(std::move(task), &failure, &done);
  if (!done) ADD_FAILURE() << "the task waits";
  return failure;
}

std::vector<std::string> ids(const auto& entities) {
  std::vector<std::string> out;
  for (const auto& entity : entities) out.push_back(entity.id);
  return out;
}

TEST(IntentQueries, DisplaysInListOrderResolvedByIdentifier) {
  ExecutorDesk desk;
  const DisplayQuery query{*desk.executor};
  const auto all = query.allEntities();
  EXPECT_EQ(ids(all), (std::vector<std::string>{"1552-41006-12345", "4268-200-22", "9-9-3"}));
  EXPECT_EQ(all[1].name, "Стол");
  // In list order, each once, unknown ones dropped.
  EXPECT_EQ(ids(query.entities({"9-9-3", "nope", "1552-41006-12345", "9-9-3"})),
            (std::vector<std::string>{"1552-41006-12345", "9-9-3"}));
  // Two displays with one key: both.
  desk.repository.hardwareKeys[3] = "4268-200-22";
  const auto twins = query.entities({"4268-200-22"});
  ASSERT_EQ(twins.size(), 2u);
  EXPECT_EQ(twins[0].name, "Стол");
  EXPECT_EQ(twins[1].name, "Проектор");
}

TEST(IntentQueries, PresetsBySearchAndIdentifier) {
  ExecutorDesk desk;
  const PresetQuery query{*desk.executor};
  EXPECT_EQ(query.suggestedEntities().size(), 3u);
  const auto evening = query.entities(std::string("ВЕЧЕР"));
  ASSERT_EQ(evening.size(), 2u);
  EXPECT_EQ(evening[0].id, testing::eveningID);
  EXPECT_EQ(evening[1].id, testing::lowerEveningID);
  EXPECT_EQ(query.entities(std::string("гост")).size(), 1u);
  EXPECT_TRUE(query.entities(std::vector<Uuid>{Uuid::random()}).empty());
  EXPECT_EQ(query.entities(std::vector<Uuid>{testing::guestsID})[0].name, "Гости");
}

TEST(IntentQueries, InputsOfTheMonitorsByKeyAndCode) {
  ExecutorDesk desk;
  const InputQuery query{*desk.executor};
  const auto all = query.allEntities();
  EXPECT_EQ(ids(all), (std::vector<std::string>{"4268-200-22|15", "4268-200-22|17", "4268-200-22|18"}));
  EXPECT_EQ(all[1].name, "HDMI 1");
  EXPECT_EQ(all[1].displayName, "Стол");
}

TEST(AppIntents, ActionsRunTheirCommandsAndHandFailuresOn) {
  ExecutorDesk desk;
  AppDependencyManager dependencies;
  const auto perform = [&](std::string_view type, const PropertyDictionary& parameters) {
    return outcome(AppIntents::perform(IntentAction::decode(type, parameters), dependencies));
  };
  // With nothing registered: unavailable.
  EXPECT_EQ(perform("SetBrightnessIntent", {{"display", "1552-41006-12345"}, {"level", 50}}), "На этом компьютере так нельзя");
  EXPECT_FLOAT_EQ(desk.level(1), 0.5f);

  dependencies.add(*desk.executor);
  EXPECT_EQ(perform("SetBrightnessIntent", {{"display", "1552-41006-12345"}, {"level", 30}}), "");
  EXPECT_FLOAT_EQ(desk.level(1), 0.3f);
  EXPECT_EQ(perform("SetBrightnessIntent", {{"display", "1-2-3"}, {"level", 30}}), "Экран «1-2-3» не подключён");
  // An input without a display, and one the query knows.
  EXPECT_EQ(perform("SwitchInputIntent", {{"input", "15"}}), "Экран «15» не подключён");
  EXPECT_EQ(perform("SwitchInputIntent", {{"input", "4268-200-22|15"}}), "");
  ASSERT_FALSE(desk.ddc.writes.empty());
  EXPECT_EQ(std::get<1>(desk.ddc.writes.back()), 15u);
  // The connection action at its defaults disconnects, which this build cannot do.
  EXPECT_EQ(perform("SetDisplayConnectionIntent", {{"display", "4268-200-22"}}), "Сначала включите «Экспериментальные функции» в «Основных»");
}

TEST(AppIntents, TheFocusFilterHandsItsValueToTheRelay) {
  AppDependencyManager dependencies;
  AppIntents::perform(FocusRulesFilter{true}, dependencies);  // no relay: nothing
  FocusRelay relay;
  dependencies.add(relay);
  AppIntents::perform(FocusRulesFilter{true}, dependencies);  // no callback: nothing
  std::vector<bool> sent;
  relay.onChange = [&](bool on) { sent.push_back(on); };
  AppIntents::perform(FocusRulesFilter{false}, dependencies);
  AppIntents::perform(FocusRulesFilter{false}, dependencies);
  AppIntents::perform(FocusRulesFilter{true}, dependencies);
  EXPECT_EQ(sent, (std::vector<bool>{false, false, true}));
  EXPECT_FALSE(AppIntents::currentFocusFilter().runsRules);
}

// The bridge over the executor's desk, counting writes and reloads.
class WidgetBridgeTest : public ::testing::Test {
 protected:
  WidgetBridgeTest() {
    for (const DisplayID display : {1u, 2u, 3u}) desk.brightness.refresh(display);
  }
  std::unique_ptr<WidgetBridge> makeBridge() {
    return std::make_unique<WidgetBridge>(
        WidgetBridge::Models{*desk.executor, desk.displayList, desk.brightness, desk.blackout, *desk.presets, desk.xdr},
        desk.clock, [this] { ++reloads; }, [this](const WidgetSnapshot& snapshot) { writes.push_back(snapshot); });
  }
  std::vector<std::string> widgetMessages() const { return desk.log.messages("Widgets"); }

  ExecutorDesk desk;
  std::vector<WidgetSnapshot> writes;
  int reloads = 0;
};

TEST_F(WidgetBridgeTest, PublishesAtOnceWhatTheModelsHold) {
  const auto bridge = makeBridge();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(reloads, 1);
  const auto& snapshot = writes[0];
  ASSERT_EQ(snapshot.displays.size(), 3u);
  EXPECT_EQ(snapshot.displays[0], (WidgetSnapshot::Display{"1552-41006-12345", "Test", 0.5, false}));
  EXPECT_EQ(snapshot.displays[1].brightness, 0.13);  // 0.125 to hundredths, half away from zero
  EXPECT_FALSE(snapshot.displays[2].brightness);
  EXPECT_EQ(snapshot.presets.size(), 3u);
  EXPECT_FALSE(snapshot.activePresetID);
  // The panel is built in and can do extra brightness; it is off.
  EXPECT_EQ(snapshot.extraBrightness, false);
}

TEST_F(WidgetBridgeTest, ChangesWithinThreeSecondsGiveOneWriteThreeSecondsAfterTheFirst) {
  const auto bridge = makeBridge();
  for (int change = 0; change < 10; ++change) {
    desk.brightness.set(0.2f + 0.05f * static_cast<float>(change), 1);
    desk.clock.advance(250ms);
  }
  desk.clock.advance(2999ms - 2500ms);
  EXPECT_EQ(writes.size(), 1u);
  desk.clock.advance(1ms);
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1].displays[0].brightness, 0.65);
  desk.clock.advance(10s);
  EXPECT_EQ(writes.size(), 2u);
  EXPECT_EQ(reloads, 2);
}

TEST_F(WidgetBridgeTest, AChangeBelowTheRoundingWritesNothingAndReloadsNothing) {
  const auto bridge = makeBridge();
  desk.brightness.set(0.501f, 1);
  desk.clock.advance(3s);
  desk.brightness.set(0.503f, 1);
  desk.clock.advance(3s);
  EXPECT_EQ(writes.size(), 1u);
  EXPECT_EQ(reloads, 1);
}

TEST_F(WidgetBridgeTest, AWidgetActionPublishesAtOnceAndReloadsEvenWhenNothingChanged) {
  const auto bridge = makeBridge();
  // A preset that does not exist: the executor's failure, and a reload without a write.
  const auto missing = WidgetIntent::decode("ApplyPresetWidgetIntent", {{"preset", Uuid::random().string()}});
  EXPECT_NE(outcome(WidgetActions::perform(missing)), "");
  EXPECT_EQ(writes.size(), 1u);
  EXPECT_EQ(reloads, 2);
  // A step for a display that is not online: nothing changes, still a reload.
  EXPECT_EQ(outcome(WidgetActions::perform(WidgetIntent::decode("StepBrightnessWidgetIntent", {{"up", true}, {"display", "0-0-0"}}))), "");
  EXPECT_EQ(writes.size(), 1u);
  EXPECT_EQ(reloads, 3);
  // A blackout that covers the panel: written at once.
  EXPECT_EQ(outcome(WidgetActions::perform(WidgetIntent::decode("SetBlackoutWidgetIntent", {{"display", "1552-41006-12345"}, {"value", true}}))), "");
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_TRUE(writes[1].displays[0].blackout);
  // A step of one display steps it alone.
  EXPECT_EQ(outcome(WidgetActions::perform(WidgetIntent::decode("StepBrightnessWidgetIntent", {{"up", true}, {"display", "4268-200-22"}}))), "");
  EXPECT_FLOAT_EQ(desk.level(1), 0.5f);
  EXPECT_GT(desk.level(2), 0.125f);
  EXPECT_TRUE(widgetMessages().empty());
}

TEST_F(WidgetBridgeTest, TheQuitSnapshotUncoversAndSwitchesExtraBrightnessOffAlways) {
  const auto bridge = makeBridge();
  ASSERT_TRUE(desk.blackout.set(true, 1));
  desk.xdr.setEnabled(true, 1);
  ASSERT_TRUE(desk.xdr.isEnabled(1));
  bridge->appWillQuit();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_FALSE(writes[1].displays[0].blackout);
  EXPECT_EQ(writes[1].extraBrightness, false);
  // Written again even when equal.
  bridge->appWillQuit();
  EXPECT_EQ(writes.size(), 3u);
  EXPECT_EQ(reloads, 3);
}

TEST_F(WidgetBridgeTest, WithoutABuiltInPanelForExtraBrightnessTheSnapshotHasNoValue) {
  desk.xdrService.headroomMap = {{2, {1, 4, false, false}}};
  desk.xdr.refresh();
  desk.xdr.setEnabled(true, 2);  // an external display's extra brightness does not show
  const auto bridge = makeBridge();
  EXPECT_FALSE(writes[0].extraBrightness);
  bridge->appWillQuit();
  EXPECT_FALSE(writes.back().extraBrightness);
}

TEST_F(WidgetBridgeTest, WithoutTheBridgeWidgetActionsRunOutsideTheApp) {
  const auto intent = WidgetIntent::decode("SetExtraBrightnessWidgetIntent", {{"value", true}});
  EXPECT_EQ(outcome(WidgetActions::perform(intent)), "");
  {
    const auto bridge = makeBridge();
    EXPECT_TRUE(WidgetActions::run);
  }
  EXPECT_FALSE(WidgetActions::run);
  EXPECT_FALSE(WidgetActions::step);
  EXPECT_EQ(outcome(WidgetActions::perform(WidgetIntent::decode("StepBrightnessWidgetIntent", {{"up", true}, {"display", "K"}}))), "");
  // An action with nothing to act on says nothing.
  EXPECT_EQ(outcome(WidgetActions::perform(WidgetIntent::decode("ApplyPresetWidgetIntent", {}))), "");
  EXPECT_EQ(widgetMessages(), std::vector<std::string>(2, "Widget intent ran outside the app; nothing done"));
  EXPECT_FALSE(desk.xdr.isEnabled(1));
}

}  // namespace
}  // namespace tarnivox

/*
 * Calls the doubles for hotkeys, an HTTP server, notch covers and automation events directly and
 * compares the state they record. Registering combos and covering displays both take the complete
 * wanted set, so an empty one clears what an earlier call set up.
 */
#include <gtest/gtest.h>

#include "Support/Doubles/FakeSystemServices.hpp"

namespace tarnivox {
namespace {

// The doubles stand in for the real services in model tests, so they must keep the contracts
// the models rely on.
TEST(ServiceDoubles, HotkeyRegistrationReplacesAndReportsRefusals) {
  testing::FakeHotkeyRegistry registry;
  const auto a = Uuid::random();
  const auto b = Uuid::random();
  registry.takenBySystem.insert(KeyCombo(49, KeyCombo::command));
  // The combo of b is marked as taken, so its id comes back as refused, while a is registered.
  EXPECT_EQ(registry.registerCombos({{a, KeyCombo::controlPanel}, {b, KeyCombo(49, KeyCombo::command)}}),
            std::set<Uuid>{b});
  std::vector<Uuid> pressed;
  registry.onPress = [&](Uuid id) { pressed.push_back(id); };
  registry.press(a);
  // The empty list removes a, so the second press reports nothing and pressed keeps one entry.
  registry.registerCombos({});
  registry.press(a);
  EXPECT_EQ(pressed, std::vector<Uuid>{a});
}

TEST(ServiceDoubles, HTTPServerRefusesPortsOutsideTheRange) {
  testing::FakeHTTPServer server;
  // Port numbers have 16 bits, so 65535 is the highest and this is one too many.
  EXPECT_THROW(server.start(65536, nullptr, nullptr), std::runtime_error);
  server.start(55780, nullptr, nullptr);
  EXPECT_EQ(server.listeningPort, 55780);
}

TEST(ServiceDoubles, NotchCoversOnlyNotchedDisplays) {
  testing::FakeNotchCovers covers;
  covers.notched = {1};
  covers.cover({1, 2});
  EXPECT_EQ(covers.covered, std::set<DisplayID>{1});
  covers.cover({});
  EXPECT_TRUE(covers.covered.empty());
}

}  // namespace
}  // namespace tarnivox

#include <QCoroTask>

#include "Support/Doubles/FakePresetServices.hpp"

namespace tarnivox {
namespace {

QCoro::Task<void> readEvents(EventStream<AutomationEvent> stream, std::vector<AutomationEvent>& seen, int count) {
  for (int i = 0; i < count; ++i) seen.push_back(co_await stream.next());
}

TEST(ServiceDoubles, AutomationEventsArriveInOrderWithoutCoalescing) {
  testing::FakeAutomationEventSource source;
  std::vector<AutomationEvent> seen;
  auto stream = source.events();
  // Both events are sent before anyone reads. If the second replaced the first, the reader would
  // get only "b" and keep waiting.
  source.deliver(AutomationEvent::appActivated("a"));
  source.deliver(AutomationEvent::appActivated("b"));
  readEvents(std::move(stream), seen, 2);
  EXPECT_EQ(seen, (std::vector{AutomationEvent::appActivated("a"), AutomationEvent::appActivated("b")}));
}

}  // namespace
}  // namespace tarnivox

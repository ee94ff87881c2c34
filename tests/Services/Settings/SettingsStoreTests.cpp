/*
 * Checks the settings store that keeps its values in memory: which writes signal a change, and
 * what typed readings return when a key is missing or holds a value of another type. Each test
 * builds its own store, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Settings/Experimental.hpp"

namespace tarnivox {
namespace {

TEST(MemorySettingsStore, SignalsOnlyRealChanges) {
  MemorySettingsStore store;
  QSignalSpy spy(&store, &SettingsStore::valueChanged);
  store.setValue("brightnessSync", true);
  store.setValue("brightnessSync", true);
  store.setValue("brightnessSync", false);
  store.remove("brightnessSync");
  store.remove("brightnessSync");
  // The three are the first write, the change to false and the first removal. Writing true again
  // and removing a missing key add none.
  ASSERT_EQ(spy.count(), 3);
  EXPECT_EQ(spy.at(0).at(0).toString(), "brightnessSync");
}

TEST(MemorySettingsStore, TypedReadingsFallBackOnMissingOrForeignValues) {
  MemorySettingsStore store(PropertyDictionary{{"port", std::int64_t{55780}}, {"name", "x"}});
  EXPECT_EQ(store.integerValue("port", 1), 55780);
  EXPECT_EQ(store.integerValue("name", 1), 1);
  EXPECT_EQ(store.boolValue("missing", true), true);
  EXPECT_FALSE(store.boolValue("experimentalEnabled"));
  // The stored number is not turned into text, just as the text under "name" is not read as a
  // number.
  EXPECT_EQ(store.stringValue("port", "fallback"), "fallback");
}

// 1.5 is no integer: a stored real reads as an integer only when it is a whole number.
TEST(MemorySettingsStore, AnIntegerReadingTakesOnlyWholeReals) {
  struct Case {
    PropertyValue stored;
    std::int64_t read;
  };
  // Each case is read with the fallback 55780, so that number in the second column means the
  // stored value was refused. 8080.9999 is not rounded to 8081, and NaN and infinity are refused
  // as well.
  for (const auto& c : std::vector<Case>{
           {PropertyValue(8080.5), 55780},
           {PropertyValue(1.5), 55780},
           {PropertyValue(-0.25), 55780},
           {PropertyValue(8080.9999), 55780},
           {PropertyValue(std::nan("")), 55780},
           {PropertyValue(HUGE_VAL), 55780},
           {PropertyValue(8080.0), 8080},
           {PropertyValue(-2.0), -2},
           {PropertyValue(std::int64_t{8080}), 8080},
       }) {
    const MemorySettingsStore store(PropertyDictionary{{"httpInterfacePort", c.stored}});
    // The stored value is printed on failure because the loop does not otherwise say which case it
    // was.
    EXPECT_EQ(store.integerValue("httpInterfacePort", 55780), c.read) << toTaggedJson(c.stored).dump();
  }
}

TEST(Experimental, TheSwitchIsOffUntilStoredOn) {
  EXPECT_EQ(Experimental::defaultsKey, "experimentalEnabled");
  MemorySettingsStore store;
  // No fallback is passed, so the missing key reads as false.
  EXPECT_FALSE(store.boolValue(Experimental::defaultsKey));
  store.setValue(Experimental::defaultsKey, true);
  EXPECT_TRUE(store.boolValue(Experimental::defaultsKey));
}

TEST(MemorySettingsStore, JsonDataRoundTripsAndGarbageReadsAsNothing) {
  MemorySettingsStore store;
  store.setJsonData("colorAdjustments", Json{{"1-2-3", {{"gamma", 1.2}}}});
  EXPECT_EQ(store.jsonData("colorAdjustments"), (Json{{"1-2-3", {{"gamma", 1.2}}}}));
  // These are bytes, the right kind of value, but they do not parse as JSON.
  store.setValue("bad", Bytes{'{', 'x'});
  EXPECT_EQ(store.jsonData("bad"), std::nullopt);
  store.setValue("text", "not data");
  EXPECT_EQ(store.jsonData("text"), std::nullopt);
}

TEST(MemorySettingsStore, ObserveCallsBackForItsKeyOnly) {
  MemorySettingsStore store;
  QObject context;
  int calls = 0;
  store.observe("hudLook", &context, [&] { ++calls; });
  store.setValue("hudLook", "compact");
  store.setValue("other", 1);
  // The callback has already run when setValue returns; no event loop runs here.
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tarnivox

/*
 * Drives the colour adjustment model against fakes, an in-memory settings store and a clock that
 * moves when a test advances it. A valid set changes the model and the stored JSON at once but
 * reaches the service one 16 ms interval later, while a new display list is pushed immediately.
 * Calls name displays by id, stored records by hardware key. Tests therefore fill the store before
 * building a model and advance the clock before checking what was applied. The last test runs over
 * a simulated gamma service instead.
 */
#include "Features/ColorAdjust/ColorAdjustModel.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Entities/ColorAdjust/ColorLook.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/Brightness/BrightnessTestDesk.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "ColorAdjustTestLooks.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::FakeDisplayColorService;
using testing::FakeDisplayRepository;

using color_adjust_test::kEvening;
using color_adjust_test::kNight;

// The model reads its stored JSON as raw bytes; the same text stored as a string value would not
// be loaded.
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

class ColorAdjustModelTest : public ::testing::Test {
 protected:
  ColorAdjustModelTest() {
    // Callers pass display ids, but the stored JSON uses these keys, so id 2 shows up there as
    // 4268-41251-7.
    repository.hardwareKeys = {{1, "1552-41010-0"}, {2, "4268-41251-7"}, {3, "7789-23305-1"}};
  }

  std::unique_ptr<ColorAdjustModel> make() {
    return std::make_unique<ColorAdjustModel>(service, repository, defaults, clock);
  }
  // Needs readable JSON under the key: the result is dereferenced unchecked, so call it after a
  // set or after seeding the store.
  Json stored() const { return *defaults.jsonData("colorAdjustments"); }

  FakeDisplayColorService service;
  FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  VirtualClock clock;
};

TEST_F(ColorAdjustModelTest, NightIsStoredByHardwareKeyAndReachesTheScreenAfterOneInterval) {
  const auto model = make();
  model->displaysChanged({1, 2});
  ASSERT_EQ(service.applyCount, 1);
  EXPECT_EQ(service.applied, (std::map<DisplayID, ColorAdjustment>{{1, {}}, {2, {}}}));

  QSignalSpy changed(model.get(), &ColorAdjustModel::adjustmentsChanged);
  model->set(ColorLook(ColorLook::night).adjustment(), 2);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(stored(), Json::parse(R"({"4268-41251-7":{"kelvin":2700,"gamma":1,"contrast":0.9,"inverted":false}})"));
  EXPECT_EQ(model->adjustment(2), kNight);
  EXPECT_EQ(model->adjustment(1), ColorAdjustment{});

  clock.advance(15ms);
  EXPECT_EQ(service.applyCount, 1);  // not yet on screen
  clock.advance(1ms);
  EXPECT_EQ(service.applyCount, 2);
  EXPECT_EQ(service.applied, (std::map<DisplayID, ColorAdjustment>{{1, {}}, {2, kNight}}));
}

TEST_F(ColorAdjustModelTest, TwoSetsFiveMillisecondsApartGiveOnePushWithTheSecondValue) {
  const auto model = make();
  model->displaysChanged({2});
  model->set(kEvening, 2);
  clock.advance(5ms);
  model->set(kNight, 2);
  EXPECT_EQ(model->adjustment(2), kNight);  // stored at once
  EXPECT_EQ(stored()["4268-41251-7"]["kelvin"], 2700);
  clock.advance(10ms);
  EXPECT_EQ(service.applyCount, 1);
  // The second set at 5 ms does not restart the interval; if it did, the push would come at 21 ms
  // and the count would still be 1.
  clock.advance(1ms);  // 16 ms after the first set
  EXPECT_EQ(service.applyCount, 2);
  EXPECT_EQ(service.applied.at(2), kNight);
  clock.advance(1s);
  EXPECT_EQ(service.applyCount, 2);  // nothing more pending

  // A later burst starts a new interval.
  model->set(kEvening, 2);
  clock.advance(16ms);
  EXPECT_EQ(service.applyCount, 3);
  EXPECT_EQ(service.applied.at(2), kEvening);
}

TEST_F(ColorAdjustModelTest, SteadySetsPushAboutEveryInterval) {
  const auto model = make();
  model->displaysChanged({2});
  for (int step = 0; step < 20; ++step) {
    // Kelvin climbs from 3000 in steps of 50. Sets at 0, 4, 8 and 12 ms share the push at 16 ms,
    // which carries 3150; the set at 16 ms then opens the next interval.
    model->set(ColorAdjustment{3000.0 + step * 50, 1, 1, false}, 2);
    clock.advance(4ms);
  }
  // 80 ms of steps: a push at 16, 32, 48, 64 and 80 ms.
  EXPECT_EQ(service.applyCount, 1 + 5);
  clock.advance(16ms);
  // The last set, at 76 ms, already went out at 80 ms, so the extra interval confirms that the
  // final value stays: 3000 + 19 * 50 = 3950.
  EXPECT_EQ(service.applied.at(2).kelvin, 3950);
}

TEST_F(ColorAdjustModelTest, NearlyNeutralValuesCountAsNeutral) {
  struct Case {
    ColorAdjustment adjustment;
    bool kept;
  };
  // A difference of 0.4 kelvin or 0.0005 in gamma or contrast is dropped, while 1 kelvin or 0.002
  // is kept. Inversion alone is enough to keep a record.
  const Case cases[] = {
      {{6500.4, 1.0005, 0.9995, false}, false},
      {{6499.6, 0.9995, 1.0005, false}, false},
      {{6501, 1, 1, false}, true},
      {{6500, 1.002, 1, false}, true},
      {{6500, 1, 0.998, false}, true},
      {{6500, 1, 1, true}, true},
  };
  const auto model = make();
  for (const auto& [adjustment, kept] : cases) {
    // Night goes in first so that a neutral value has to remove an existing record, not merely
    // avoid adding one.
    model->set(kNight, 1);
    model->set(adjustment, 1);
    EXPECT_EQ(model->adjustments().contains("1552-41010-0"), kept) << adjustment.toJson().dump();
    EXPECT_EQ(stored().contains("1552-41010-0"), kept) << adjustment.toJson().dump();
    EXPECT_EQ(model->adjustment(1), kept ? adjustment : ColorAdjustment{});
  }
}

TEST_F(ColorAdjustModelTest, AGroupThatSharesColourTakesEveryChangeAndEveryReset) {
  const auto model = make();
  // 1 and 2 share colour with 3, which is offline.
  model->peers = [](const std::string& key) {
    const std::set<std::string> group{"1552-41010-0", "4268-41251-7", "7789-23305-1"};
    std::set<std::string> others;
    // A key outside the group gets an empty set, and a member gets the other two but not itself.
    if (group.contains(key))
      for (const auto& member : group)
        if (member != key) others.insert(member);
    return others;
  };
  model->displaysChanged({1, 2});
  model->set(kNight, 2);
  for (const auto* key : {"1552-41010-0", "4268-41251-7", "7789-23305-1"}) {
    EXPECT_EQ(model->adjustments().at(key), kNight) << key;
    EXPECT_EQ(ColorAdjustment::fromJson(stored()[key]), kNight) << key;
  }
  clock.advance(16ms);
  EXPECT_EQ(service.applied, (std::map<DisplayID, ColorAdjustment>{{1, kNight}, {2, kNight}}));

  model->reset(1);
  EXPECT_TRUE(model->adjustments().empty());
  EXPECT_EQ(stored(), Json::object());  // the key stays, holding an empty object
  clock.advance(16ms);
  EXPECT_EQ(service.applied, (std::map<DisplayID, ColorAdjustment>{{1, {}}, {2, {}}}));
}

TEST_F(ColorAdjustModelTest, TheDisplaysOwnKeyIsChangedWhateverThePeersAnswer) {
  const auto model = make();
  // This answer leaves out the key that was asked about, so the model has to add the display's own
  // key itself.
  model->peers = [](const std::string&) { return std::set<std::string>{"elsewhere"}; };
  model->set(kEvening, 3);
  EXPECT_EQ(model->adjustments(), (ColorAdjustModel::Adjustments{{"7789-23305-1", kEvening}, {"elsewhere", kEvening}}));
}

TEST_F(ColorAdjustModelTest, ANewDisplayListPushesAtOnceAndThePendingPushStillRuns) {
  const auto model = make();
  model->set(kNight, 2);
  clock.advance(16ms);
  // The push runs even with no displays: the service is called once, with an empty map.
  EXPECT_EQ(service.applyCount, 1);
  EXPECT_TRUE(service.applied.empty());  // no display list yet

  model->set(kEvening, 1);
  model->displaysChanged({2, 1});
  // This call comes from the new list and already carries Evening, although that set's interval
  // has not ended. The pending push is not cancelled, hence the third call 16 ms later.
  EXPECT_EQ(service.applyCount, 2);
  EXPECT_EQ(service.applied, (std::map<DisplayID, ColorAdjustment>{{1, kEvening}, {2, kNight}}));
  clock.advance(16ms);
  EXPECT_EQ(service.applyCount, 3);

  // A display that comes back gets its remembered adjustment on the same pass.
  model->displaysChanged({1});
  EXPECT_EQ(service.applied, (std::map<DisplayID, ColorAdjustment>{{1, kEvening}}));
  model->displaysChanged({1, 2});
  EXPECT_EQ(service.applied.at(2), kNight);
  model->displaysChanged({});
  EXPECT_TRUE(service.applied.empty());
}

TEST_F(ColorAdjustModelTest, LoadsStoredRecordsWithMissingMembersAsNeutral) {
  defaults.setValue("colorAdjustments",
                    PropertyValue(bytesOf(R"({"4268-41251-7":{"kelvin":4000,"gamma":1.2},"1552-41010-0":{}})")));
  const auto model = make();
  EXPECT_EQ(model->adjustment(2), (ColorAdjustment{4000, 1.2, 1, false}));
  EXPECT_FALSE(model->adjustments().contains("1552-41010-0"));  // neutral: not held
  EXPECT_EQ(service.applyCount, 0);                              // loading pushes nothing
}

TEST_F(ColorAdjustModelTest, UnreadableStoredDataStartsEmptyAndTheNextSetReplacesIt) {
  for (const char* text : {"[1, 2]", "not json", "\"text\"", "{\"a\": [[[[[[[[[[[[1]]]]]]]]]]]}"}) {
    defaults.setValue("colorAdjustments", PropertyValue(bytesOf(text)));
    const auto model = make();
    EXPECT_TRUE(model->adjustments().empty()) << text;
    model->set(kNight, 1);
    EXPECT_EQ(stored(), Json::parse(R"({"1552-41010-0":{"kelvin":2700,"gamma":1,"contrast":0.9,"inverted":false}})"))
        << text;
  }
  defaults.setValue("colorAdjustments", PropertyValue(std::string("a string, not data")));
  EXPECT_TRUE(make()->adjustments().empty());
}

TEST_F(ColorAdjustModelTest, ABadRecordCostsOnlyItsDisplayAndIsKeptAsStored) {
  // Three records fail in different ways: a text kelvin, a number for inverted, and an array in
  // place of an object. The first record is readable and must survive them.
  defaults.setValue("colorAdjustments", PropertyValue(bytesOf(R"({
      "4268-41251-7": {"kelvin": 3000},
      "1552-41010-0": {"kelvin": "warm"},
      "7789-23305-1": {"inverted": 1},
      "9-9-9": [1]})")));
  // Capture starts before the model is built, since the message about skipped records is logged
  // while loading.
  ScopedLogCapture log;
  const auto model = make();
  EXPECT_EQ(model->adjustments(), (ColorAdjustModel::Adjustments{{"4268-41251-7", {3000, 1, 1, false}}}));
  EXPECT_EQ(log.messages("ColorAdjust"),
            std::vector<std::string>{"Skipped 3 unreadable colour adjustments; they are kept as stored"});

  // Changing another display writes the unreadable records back untouched...
  model->set(kNight, 2);
  EXPECT_EQ(stored()["1552-41010-0"], Json::parse(R"({"kelvin": "warm"})"));
  EXPECT_EQ(stored()["9-9-9"], Json::parse("[1]"));
  // ...and setting a display replaces its unreadable record.
  model->set(kEvening, 1);
  EXPECT_EQ(ColorAdjustment::fromJson(stored()["1552-41010-0"]), kEvening);
  // Display 3 holds no readable adjustment, yet a reset still has to delete its raw record, which
  // other changes would keep writing back.
  model->reset(3);
  EXPECT_FALSE(stored().contains("7789-23305-1"));
}

TEST_F(ColorAdjustModelTest, AValueThatIsNotAFiniteNumberChangesNothing) {
  const auto model = make();
  model->displaysChanged({1});
  model->set(kNight, 1);
  const auto before = defaults.data("colorAdjustments");
  QSignalSpy changed(model.get(), &ColorAdjustModel::adjustmentsChanged);
  // One bad member is enough to refuse the whole adjustment, so the inverted flag of the third
  // value is not taken over either.
  for (const ColorAdjustment bad : {ColorAdjustment{std::nan(""), 1, 1, false},
                                    ColorAdjustment{6500, INFINITY, 1, false}, ColorAdjustment{6500, 1, -INFINITY, true}}) {
    model->set(bad, 1);
  }
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(model->adjustment(1), kNight);
  EXPECT_EQ(defaults.data("colorAdjustments"), before);
  // Lets the push left by the valid Night set run, to show that it carries Night and not a refused
  // value.
  clock.advance(16ms);
  EXPECT_EQ(service.applied.at(1), kNight);
}

TEST_F(ColorAdjustModelTest, AMapThatCannotBeEncodedLeavesThePreviousDataStored) {
  repository.hardwareKeys[9] = "\xff\xfe";  // not UTF-8: JSON cannot hold it
  const auto model = make();
  model->displaysChanged({9});
  // Gives the store a good map to keep; the next set adds a key that cannot be encoded, which
  // makes the whole map unwritable.
  model->set(kNight, 1);
  const auto before = defaults.data("colorAdjustments");
  model->set(kEvening, 9);
  EXPECT_EQ(defaults.data("colorAdjustments"), before);
  clock.advance(16ms);
  EXPECT_EQ(service.applied.at(9), kEvening);  // the screen still follows
}

TEST_F(ColorAdjustModelTest, SupportAsksTheService) {
  service.adjustable = {2};
  const auto model = make();
  EXPECT_TRUE(model->supports(2));
  EXPECT_FALSE(model->supports(1));
}

TEST_F(ColorAdjustModelTest, APendingPushDiesWithTheModel) {
  auto model = make();
  model->displaysChanged({1});
  model->set(kNight, 1);
  // Destroys the model inside its interval. The count of 1 below comes from the display list
  // alone, and the clock must hold nothing that calls into the gone model.
  model.reset();
  clock.advance(16ms);
  EXPECT_EQ(service.applyCount, 1);
  EXPECT_EQ(clock.pendingCount(), 0u);
}

// Over the gamma dimming service of a simulated desk: the look changes the monitor's own
// tables and a reset gives them back.
TEST(ColorAdjustModelOnTheDesk, NightWarmsTheMonitorsTablesAndAResetRestoresThem) {
  testing::GammaStack stack;
  VirtualClock clock;
  ColorAdjustModel model(stack.gamma, stack.repository, stack.defaults, clock);
  model.displaysChanged({1, 2, 3, 4, 5});
  EXPECT_TRUE(model.supports(2));
  EXPECT_FALSE(model.supports(4));  // a virtual screen
  EXPECT_FALSE(model.supports(5));  // no gamma tables
  // A copy, not a reference, so it still holds the original tables after the look is applied.
  const ChannelTables own = *stack.tables.tablesInEffect(2);

  model.set(ColorLook(ColorLook::night).adjustment(), 2);
  EXPECT_EQ(*stack.tables.tablesInEffect(2), own);
  clock.advance(16ms);
  const ChannelTables warm = *stack.tables.tablesInEffect(2);
  EXPECT_LT(warm.blue.back(), own.blue.back() - 0.1);  // much less blue at the top
  EXPECT_NEAR(warm.red.back(), own.red.back(), 0.01);   // red is the warm white's strongest

  model.reset(2);
  clock.advance(16ms);
  // Exact equality: the reset has to give back the original tables, not values that are merely
  // close to them.
  EXPECT_EQ(*stack.tables.tablesInEffect(2), own);
}

}  // namespace
}  // namespace tarnivox

// The virtual-screens model over the desk's virtual displays: adding, bounds, names, refresh
// rates, removal, what is stored under "virtualScreens" and what a later launch makes of it.
#include "Features/VirtualScreens/VirtualScreensModel.hpp"

#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/VirtualDisplay/CGVirtualDisplayBridge.hpp"
#include "System/Desk/DeskFile.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"

namespace tarnivox {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Drives a VirtualScreensModel against a simulated desk and an in-memory settings store, then
// compares the model's own lists, the displays on the desk and the JSON under defaultsKey. The
// bridge and the repository share one DeskState, so a display made through the bridge can be read
// back through the repository or a snapshot. A later launch is played by building a second model
// over the same store, after which recreateAll has to be called to get displays. Refusals are
// switched on through desk.modify, and one test swaps the bridge for a fake service to fire its
// failure callback by hand.
class VirtualScreensModelTest : public ::testing::Test {
 protected:
  // Declared before the bridge and the repository, which are built from it: members are
  // initialised in declaration order and destroyed in reverse, so the desk outlives both.
  DeskState desk{DeskFile::builtIn("/tmp")};
  CGVirtualDisplayBridge bridge{desk};
  CGDisplayRepository repository{desk};
  MemorySettingsStore defaults;
  ScopedLogCapture log;

  // A missing key gives a null Json, which differs from a saved list, even an empty one. Text that
  // does not parse throws and fails the test.
  Json stored() const {
    const auto data = defaults.data(VirtualScreensModel::defaultsKey);
    if (!data) return nullptr;
    return Json::parse(std::string(data->begin(), data->end()));
  }
  // Writes the bytes past the model, so a test can plant records the model itself would refuse.
  void store(const std::string& text) {
    defaults.setValue(VirtualScreensModel::defaultsKey, PropertyValue(Bytes(text.begin(), text.end())));
  }
  std::vector<std::string> errors() const { return log.messages("VirtualScreens"); }
};

TEST_F(VirtualScreensModelTest, AddingMakesAVirtualDeskDisplayStoresItAndALaterLaunchBringsItBack) {
  VirtualScreensModel model(bridge, defaults);
  model.add(2560, 1440, true);
  EXPECT_EQ(model.lastError(), std::nullopt);
  ASSERT_EQ(model.screens().size(), 1u);
  const auto config = model.screens().front();
  ASSERT_TRUE(model.displays().contains(config.id()));
  const DisplayID id = model.displays().at(config.id());

  // Held in a named local, so the pointer taken from it is not used after a temporary snapshot has
  // gone.
  const Desk now = desk.snapshot();
  const auto* display = now.display(id);
  ASSERT_TRUE(display);
  EXPECT_TRUE(now.isOnline(*display));
  EXPECT_EQ(display->vendor, 45917u);
  EXPECT_EQ(display->model, 22099u);
  // A HiDPI screen lists every size as a HiDPI mode, then again as a plain one.
  std::vector<std::pair<std::int64_t, std::int64_t>> sizes;
  std::vector<bool> hiDPI;
  for (const auto& mode : repository.modes(id)) {
    sizes.emplace_back(mode.pixelWidth, mode.pixelHeight);
    hiDPI.push_back(mode.isHiDPI());
    EXPECT_EQ(mode.refreshRate, 60);
  }
  // The heights below 1440 keep the 16:9 shape, with the width taken to the nearest even number:
  // 1200 lines give 2133.33, listed as 2134, and 960 lines give 1706.67, listed as 1706.
  EXPECT_THAT(sizes, ElementsAre(std::pair<std::int64_t, std::int64_t>{2560, 1440}, std::pair{2240, 1260},
                                 std::pair{2134, 1200}, std::pair{1920, 1080}, std::pair{1706, 960},
                                 std::pair{2560, 1440}, std::pair{2240, 1260}, std::pair{2134, 1200},
                                 std::pair{1920, 1080}, std::pair{1706, 960}));
  EXPECT_EQ(hiDPI, (std::vector<bool>{true, true, true, true, true, false, false, false, false, false}));

  const Json list = stored();
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.size(), 1u);
  const Json& record = list[0];
  EXPECT_EQ(record["id"], config.id().string());
  EXPECT_EQ(record["name"], "Виртуальный 1");
  EXPECT_EQ(record["width"], 2560);
  EXPECT_EQ(record["height"], 1440);
  EXPECT_EQ(record["hiDPI"], true);
  EXPECT_EQ(record["ppi"], 218);
  EXPECT_EQ(record["productID"], 22099);
  EXPECT_EQ(record["serialNum"], config.serialNum());
  // A screen that was given no rates is saved without the key. It appears once a rate has been
  // set, as the refresh rate test shows.
  EXPECT_FALSE(record.contains("refreshRates"));
  EXPECT_FALSE(record.contains("extraModes"));

  // The next launch: a new bridge (the old displays gone with the old process) and a new model.
  bridge.destroy(config.id());
  CGVirtualDisplayBridge nextBridge(desk);
  VirtualScreensModel next(nextBridge, defaults);
  EXPECT_TRUE(next.displays().empty());  // nothing is made before recreateAll
  next.recreateAll();
  ASSERT_EQ(next.screens().size(), 1u);
  EXPECT_EQ(next.screens().front(), config);
  ASSERT_TRUE(next.displays().contains(config.id()));
  const Desk later = desk.snapshot();
  const auto* again = later.display(next.displays().at(config.id()));
  ASSERT_TRUE(again);
  // Recreation passes the saved serial on to the desk instead of picking a new one.
  EXPECT_EQ(again->serial, config.serialNum());
}

TEST_F(VirtualScreensModelTest, SizesOutsideTheBoundsAreRefusedAndTheBoundsThemselvesPass) {
  struct Case {
    std::int64_t width, height;
    bool passes;
  };
  // Each refused case breaks a single bound by one pixel while the other side is valid. The lower
  // bound differs by side, 640 for the width and 480 for the height; the upper one is 8192 for
  // both.
  for (const auto& c : {Case{639, 480, false}, Case{640, 479, false}, Case{8193, 1000, false},
                        Case{1000, 8193, false}, Case{640, 480, true}, Case{8192, 8192, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // Each case must start from an empty list. With the key left in place, the 8192x8192 model
    // would load the 640x480 screen saved just before it and hold two.
    defaults.remove(VirtualScreensModel::defaultsKey);
    VirtualScreensModel model(bridge, defaults);
    // The desk and the bridge live through all the cases, so the number of displays is compared
    // with this count and not with a fixed one.
    const auto displaysBefore = desk.snapshot().displays.size();
    model.add(c.width, c.height, false);
    if (c.passes) {
      EXPECT_EQ(model.lastError(), std::nullopt);
      EXPECT_EQ(model.screens().size(), 1u);
      EXPECT_EQ(desk.snapshot().displays.size(), displaysBefore + 1);
    } else {
      EXPECT_EQ(model.lastError(), QStringLiteral("Размер вне диапазона 640…8192"));
      EXPECT_TRUE(model.screens().empty());
      EXPECT_EQ(desk.snapshot().displays.size(), displaysBefore);
      // A refused size writes nothing at all, not even an empty list.
      EXPECT_FALSE(defaults.contains(VirtualScreensModel::defaultsKey));
    }
  }
}

TEST_F(VirtualScreensModelTest, ANumberFreedByARemovalIsGivenAgain) {
  VirtualScreensModel model(bridge, defaults);
  model.add(1920, 1080, false);
  model.add(1920, 1080, false);
  ASSERT_EQ(model.screens().size(), 2u);
  const auto first = model.screens()[0].id();
  // Taken before the removal, because the model's map has no entry for the screen afterwards.
  const DisplayID firstDisplay = model.displays().at(first);
  model.remove(first);
  EXPECT_FALSE(desk.snapshot().display(firstDisplay));
  EXPECT_FALSE(model.displays().contains(first));
  // The number follows how many screens are left, not which numbers are in use: one remains, so
  // the new screen is 2, even though the remaining one is already called 2. Names can repeat, and
  // the id is what tells screens apart.
  model.add(1920, 1080, false);
  ASSERT_EQ(model.screens().size(), 2u);
  EXPECT_EQ(model.screens()[0].name(), "Виртуальный 2");
  EXPECT_EQ(model.screens()[1].name(), "Виртуальный 2");
  EXPECT_EQ(stored().size(), 2u);
}

TEST_F(VirtualScreensModelTest, ARefreshRateIsAppliedAndStoredOrRefusedWithTheOldRatesKept) {
  VirtualScreensModel model(bridge, defaults);
  model.add(2560, 1440, true);
  const auto id = model.screens().front().id();
  const DisplayID display = model.displays().at(id);

  // 60 Hz is what a screen without rates already has: nothing happens.
  QSignalSpy writes(&defaults, &SettingsStore::valueChanged);
  // Counted after add, so only what setRefreshRate causes can show. An unchanged VirtualDisplay
  // log is the sign that the bridge was not asked to update anything.
  const auto updatesBefore = log.messages("VirtualDisplay").size();
  model.setRefreshRate(60, id);
  EXPECT_EQ(writes.count(), 0);
  EXPECT_EQ(log.messages("VirtualDisplay").size(), updatesBefore);

  model.setRefreshRate(144, id);
  EXPECT_EQ(model.lastError(), std::nullopt);
  // The modes are read with the display id taken before the change, so the display has to be
  // updated in place. The size check that follows keeps this loop from passing on an empty list.
  for (const auto& mode : repository.modes(display)) EXPECT_EQ(mode.refreshRate, 144);
  EXPECT_EQ(repository.modes(display).size(), 10u);  // five sizes, each as a HiDPI and a plain mode
  EXPECT_EQ(stored()[0]["refreshRates"], Json::array({144}));

  // From here the desk refuses new settings on a live display. The model may keep and store a rate
  // only once the service has accepted it, so 144 must survive in the config, the store and the
  // display's modes.
  desk.modify([](Desk& d, auto&) { d.refusesVirtualDisplaySettings = true; });
  model.setRefreshRate(50, id);
  EXPECT_EQ(model.lastError(), QStringLiteral("Экран не принял частоту 50 Гц"));
  EXPECT_EQ(model.screens().front().rates(), std::vector<double>{144});
  EXPECT_EQ(stored()[0]["refreshRates"], Json::array({144}));
  for (const auto& mode : repository.modes(display)) EXPECT_EQ(mode.refreshRate, 144);
  EXPECT_THAT(errors().back(), HasSubstr("Virtual screen 2560×1440 refused 50 Hz: "));

  // A fractional rate is written as the views show it.
  model.setRefreshRate(59.94005994005994, id);
  // The refusal is still switched on, so the error text shows the formatting: 60/1.001 is
  // 59.94005994 and is cut to 59.94, while the whole 50 above has no decimals.
  EXPECT_EQ(model.lastError(), QStringLiteral("Экран не принял частоту 59.94 Гц"));
}

TEST_F(VirtualScreensModelTest, ARateOfAScreenThatIsNotLiveIsStoredWithoutTheServiceAndClearsTheError) {
  VirtualScreensModel model(bridge, defaults);
  model.add(2560, 1440, true);
  const auto config = model.screens().front();
  // Takes the display away but leaves the stored record, so the next model lists the screen
  // without a display.
  bridge.destroy(config.id());
  VirtualScreensModel next(bridge, defaults);  // never recreated
  // A size far below the bounds is used only to set an error, so that its clearing by the rate
  // change can be seen.
  next.add(10, 10, false);
  ASSERT_TRUE(next.lastError());
  next.setRefreshRate(30, config.id());
  EXPECT_EQ(next.lastError(), std::nullopt);
  EXPECT_EQ(next.screens().front().rates(), std::vector<double>{30});
  EXPECT_EQ(stored()[0]["refreshRates"], Json::array({30}));
}

TEST_F(VirtualScreensModelTest, AFailedCreationKeepsNothingAndAFailedRecreationStaysListed) {
  VirtualScreensModel model(bridge, defaults);
  model.add(1920, 1080, false);
  model.add(2560, 1440, true);
  const auto storedBefore = stored();

  // Makes the creation itself fail, unlike refusesVirtualDisplaySettings below, which refuses the
  // settings. The user gets the same message for both.
  desk.modify([](Desk& d, auto&) { d.refusesVirtualDisplays = true; });
  model.add(3840, 2160, true);
  EXPECT_EQ(model.lastError(), QStringLiteral("Не удалось создать виртуальный экран"));
  EXPECT_EQ(model.screens().size(), 2u);
  EXPECT_EQ(stored(), storedBefore);
  EXPECT_EQ(errors().back(), "Create virtual screen 3840×2160 failed: " +
                                 std::string(VirtualDisplayError(VirtualDisplayErrorCase::creationFailed).what()));

  // A later launch where the first screen cannot be made: it stays listed, the second is made,
  // and its success clears the error of the first.
  for (const auto& config : model.screens()) bridge.destroy(config.id());
  desk.modify([](Desk& d, auto&) { d.refusesVirtualDisplays = false; });
  CGVirtualDisplayBridge nextBridge(desk);
  VirtualScreensModel next(nextBridge, defaults);
  // The refusal holds for both screens during the first recreateAll, so neither gets a display and
  // the error stays set. Once it is lifted, a second call on the same model makes both and clears
  // the error.
  desk.modify([](Desk& d, auto&) { d.refusesVirtualDisplaySettings = true; });
  next.recreateAll();
  EXPECT_TRUE(next.displays().empty());
  EXPECT_EQ(next.lastError(), QStringLiteral("Не удалось создать виртуальный экран"));
  desk.modify([](Desk& d, auto&) { d.refusesVirtualDisplaySettings = false; });
  next.recreateAll();
  EXPECT_EQ(next.displays().size(), 2u);
  EXPECT_EQ(next.lastError(), std::nullopt);
  EXPECT_EQ(next.screens().size(), 2u);
  // Neither the failed run nor the successful one alters the saved records.
  EXPECT_EQ(stored(), storedBefore);
}

TEST_F(VirtualScreensModelTest, ADisplayThatFailsAfterItsCreationIsDroppedWithTheCreationErrorAndTheScreenStays) {
  // Lives outside the inner block so that it outlasts the model and its callback can still be
  // examined after the model is destroyed.
  testing::FakeVirtualDisplayService service;
  {
    VirtualScreensModel model(service, defaults);
    model.add(1920, 1080, false);
    model.add(1280, 720, false);
    const auto storedBefore = stored();
    const Uuid failing = model.screens().front().id();
    QSignalSpy displays(&model, &VirtualScreensModel::displaysChanged);
    // The model has set this callback on the service. Calling it by hand plays a display that was
    // created successfully and failed later.
    ASSERT_TRUE(service.onDisplayFailed);
    service.onDisplayFailed(failing, "Mutter refused a virtual monitor");
    EXPECT_EQ(model.lastError(), QStringLiteral("Не удалось создать виртуальный экран"));
    EXPECT_FALSE(model.displays().contains(failing));
    EXPECT_EQ(model.displays().size(), 1u);
    EXPECT_EQ(displays.count(), 1);
    EXPECT_EQ(model.screens().size(), 2u) << "the user's screen is kept";
    EXPECT_EQ(stored(), storedBefore);
    EXPECT_EQ(errors().back(), "Create virtual screen 1920×1080 failed: Mutter refused a virtual monitor");

    // A screen the model does not hold, or one already without a display, changes nothing.
    service.onDisplayFailed(Uuid::random(), "gone");
    service.onDisplayFailed(failing, "again");
    // Both calls return without another signal: the first id is unknown, and the second lost its
    // display in the earlier failure.
    EXPECT_EQ(displays.count(), 1);
  }
  // The model has to clear the callback when it is destroyed, or the service would be left calling
  // into an object that no longer exists.
  EXPECT_FALSE(service.onDisplayFailed) << "a model that ended hears nothing";
}

TEST_F(VirtualScreensModelTest, WithoutVirtualDisplaysTheStoredScreensStayListedWithoutDisplays) {
  VirtualScreensModel model(bridge, defaults);
  model.add(1920, 1080, false);
  bridge.destroy(model.screens().front().id());
  const auto storedBefore = stored();
  // Set before the next bridge is built, so that bridge and its model start on a desk without the
  // class.
  desk.setMissing("CGVirtualDisplay");
  CGVirtualDisplayBridge missing(desk);
  VirtualScreensModel next(missing, defaults);
  EXPECT_FALSE(next.isSupported());
  next.recreateAll();
  EXPECT_TRUE(next.displays().empty());
  EXPECT_EQ(next.screens().size(), 1u);
  // Recreating without support is silent, since the user asked for nothing. An explicit add, as
  // below, does report the failure.
  EXPECT_EQ(next.lastError(), std::nullopt);
  EXPECT_EQ(stored(), storedBefore);
  next.add(1920, 1080, false);
  EXPECT_EQ(next.lastError(), QStringLiteral("Не удалось создать виртуальный экран"));
}

TEST_F(VirtualScreensModelTest, RemovingAnUnknownScreenStillDestroysAndSaves) {
  VirtualScreensModel model(bridge, defaults);
  model.add(1920, 1080, false);
  // With the key gone, a list found afterwards can only come from the save made by remove, which
  // runs although no screen matched.
  defaults.remove(VirtualScreensModel::defaultsKey);
  const auto unknown = Uuid::random();
  model.remove(unknown);
  EXPECT_EQ(model.screens().size(), 1u);
  EXPECT_EQ(stored().size(), 1u);  // written again, unchanged
}

// One record that cannot be read, or that no screen could be added with, costs only itself.
TEST_F(VirtualScreensModelTest, StoredRecordsAreReadOneByOneAndOnlyANonArrayLosesTheList) {
  VirtualScreensModel model(bridge, defaults);
  model.add(1920, 1080, false);
  // The bad records are copies of a good one with one fault each, so nothing else can be the
  // reason they are skipped. The oversized one also gets its own id, so it does not repeat the
  // first.
  Json list = stored();
  Json huge = list[0];
  huge["id"] = Uuid::random().string();
  huge["width"] = 10000;  // readable, but outside what a screen may have
  Json broken = list[0];
  broken.erase("name");
  list.push_back(huge);
  list.push_back(broken);
  store(list.dump());
  VirtualScreensModel next(bridge, defaults);
  ASSERT_EQ(next.screens().size(), 1u);
  EXPECT_EQ(next.screens().front().width(), 1920);
  // Searched for anywhere in the log, because the broken record after it may add a message of its
  // own.
  EXPECT_THAT(errors(), ::testing::Contains("Skipped a saved virtual screen of 10000×1080: outside 640…8192"));

  // One text is valid JSON but an object, the other does not parse. Both must leave an empty list
  // and a logged reason, with no exception leaving the constructor.
  for (const std::string text : {R"({"id": 1})", "not json"}) {
    store(text);
    VirtualScreensModel unreadable(bridge, defaults);
    EXPECT_TRUE(unreadable.screens().empty());
    EXPECT_THAT(errors().back(), HasSubstr("Saved virtual screens unreadable, starting empty: "));
  }
}

}  // namespace
}  // namespace tarnivox

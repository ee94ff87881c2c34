// The HiDPI model's store of custom resolutions: adding (which turns HiDPI on), duplicates,
// removal through the backing, what is stored under "customResolutions" and what is read back.
#include <gmock/gmock.h>

#include "HiDPIDesk.hpp"

namespace tarnivox {
namespace {

using ::testing::HasSubstr;

class CustomResolutionsTest : public testing::HiDPIDesk {};

TEST_F(CustomResolutionsTest, AddingToADisplayWithoutHiDPITurnsItOnWithTheSizeAmongTheBackingModes) {
  HiDPIModel model(bridge, repository, defaults, clock);
  const CustomResolution sharp{1700, 956, true};
  // HiDPI is still off, so adding has to turn it on first and the call waits for the backing to
  // settle. The call starts before settle moves the clock, so its wait is the one that runs out.
  settle(model.addCustom(sharp, display(office)));
  ASSERT_TRUE(model.isOn(office));
  EXPECT_EQ(model.customResolutions(office), std::vector<CustomResolution>{sharp});
  // Stored under the same display key as the remembered HiDPI state, with the size as typed and
  // not the doubled pixels.
  EXPECT_EQ(stored(HiDPIModel::customResolutionsKey),
            Json::parse(R"({"7789-23305-16843009": [{"width": 1700, "height": 956, "hiDPI": true}]})"));
  // Hands the model a display list that now contains the backing, before the test asks for it.
  model.reconcile(repository.displays(), clock.monotonicNow());
  const auto backing = model.backingDisplay(office);
  ASSERT_TRUE(backing);
  // A HiDPI size needs twice its pixels each way: 1700 × 956 becomes 3400 × 1912.
  EXPECT_TRUE(has(pixelSizes(backing->id()), {3400, 1912}));
}

TEST_F(CustomResolutionsTest, SameResolutionIsStoredOnceAndOnlyANewOneRefreshesTheBacking) {
  HiDPIModel model(bridge, repository, defaults, clock);
  settle(model.set(true, display(office)));
  model.reconcile(repository.displays(), clock.monotonicNow());
  const DisplayID backing = model.backingDisplay(office)->id();
  // The journal line carries the backing's id, so the count leaves out other virtual displays.
  const std::string applied = "apply virtual display settings " + std::to_string(backing);
  // Counted after HiDPI came on, so the settings applied while making the backing do not matter.
  const auto before = journalCount(applied);

  const CustomResolution plain{2000, 1124, false};
  // With the backing already there, adding is done at once and needs no settle wait. A plain size
  // is listed with its own pixels, not doubled.
  EXPECT_TRUE(model.addCustom(plain, display(office)).isReady());
  EXPECT_EQ(journalCount(applied), before + 1);
  EXPECT_TRUE(has(pixelSizes(backing), {2000, 1124}));
  EXPECT_TRUE(model.addCustom(plain, display(office)).isReady());
  EXPECT_EQ(journalCount(applied), before + 1);  // the backing is left alone
  // Differing only in the HiDPI flag makes a second entry.
  const CustomResolution sharp{2000, 1124, true};
  EXPECT_TRUE(model.addCustom(sharp, display(office)).isReady());
  EXPECT_EQ(model.customResolutions(office), (std::vector<CustomResolution>{plain, sharp}));
  // The backing's id leads to the list of the display it stands for.
  EXPECT_EQ(model.customResolutions(backing), model.customResolutions(office));
}

TEST_F(CustomResolutionsTest, RemovingThroughTheBackingDropsTheModeAndTheLastOneItsKeyWhileHiDPIStaysOn) {
  HiDPIModel model(bridge, repository, defaults, clock);
  const CustomResolution first{2000, 1124, false};
  const CustomResolution second{1800, 1012, false};
  // The first size turns HiDPI on and waits; the second finds it on and is ready at once.
  settle(model.addCustom(first, display(office)));
  EXPECT_TRUE(model.addCustom(second, display(office)).isReady());
  model.reconcile(repository.displays(), clock.monotonicNow());
  const DisplayID backing = model.backingDisplay(office)->id();
  ASSERT_TRUE(has(pixelSizes(backing), {2000, 1124}));

  // Given the backing's id, although the size was added for the office display. The next removal
  // uses the office's own id, and both reach the same list.
  model.removeCustom(first, backing);
  EXPECT_EQ(model.customResolutions(office), std::vector<CustomResolution>{second});
  EXPECT_FALSE(has(pixelSizes(backing), {2000, 1124}));
  EXPECT_TRUE(has(pixelSizes(backing), {1800, 1012}));

  model.removeCustom(second, office);
  EXPECT_TRUE(model.customResolutions(office).empty());
  // An emptied list takes its display key with it, so no empty array stays behind.
  EXPECT_EQ(stored(HiDPIModel::customResolutionsKey), Json::object());
  EXPECT_TRUE(model.isOn(office));
}

TEST_F(CustomResolutionsTest, StoredListsAreReadRecordByRecordAndOutsizedSidesAreDropped) {
  struct Case {
    const char* name;
    std::string stored;
    std::vector<CustomResolution> expected;
    bool logsError;
  };
  const std::vector<Case> cases{
      {"not JSON", "{", {}, false},
      {"not an object", "[1, 2]", {}, false},
      {"a bad record among good ones",
       R"({"7789-23305-16843009": [{"width": 1700}, {"width": 1700, "height": 956, "hiDPI": true}]})",
       {{1700, 956, true}},
       true},
      {"a side past 65535",
       R"({"7789-23305-16843009": [{"width": 65536, "height": 956, "hiDPI": false},
                                   {"width": 65535, "height": 1, "hiDPI": false}]})",
       {{65535, 1, false}},
       true},
      {"a side of 0", R"({"7789-23305-16843009": [{"width": 0, "height": 956, "hiDPI": false}]})", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each row, before the model, so it holds just what reading this row logs.
    ScopedLogCapture capture;
    // Stored before the model is made, because the list is expected right after construction.
    store(HiDPIModel::customResolutionsKey, c.stored);
    HiDPIModel model(bridge, repository, defaults, clock);
    EXPECT_EQ(model.customResolutions(office), c.expected);
    // Text that is no JSON object gives an empty list without a log entry; a dropped record inside
    // a good object is logged.
    EXPECT_EQ(!capture.messages("HiDPI").empty(), c.logsError);
  }
}

TEST_F(CustomResolutionsTest, ResolutionsStayStoredWhileHiDPIIsOffAndReturnAsModesWhenItComesOn) {
  HiDPIModel model(bridge, repository, defaults, clock);
  const CustomResolution plain{2000, 1124, false};
  settle(model.addCustom(plain, display(office)));
  // The size stays in the store when HiDPI goes off. Turning off needs no settle wait.
  EXPECT_TRUE(model.set(false, display(office)).isReady());
  EXPECT_FALSE(model.isOn(office));
  EXPECT_EQ(model.customResolutions(office), std::vector<CustomResolution>{plain});

  // A second model on the same settings sees what was stored, not what the first one holds in
  // memory.
  HiDPIModel later(bridge, repository, defaults, clock);
  EXPECT_EQ(later.customResolutions(office), std::vector<CustomResolution>{plain});
  settle(later.set(true, display(office)));
  later.reconcile(repository.displays(), clock.monotonicNow());
  EXPECT_TRUE(has(pixelSizes(later.backingDisplay(office)->id()), {2000, 1124}));
}

}  // namespace
}  // namespace tarnivox

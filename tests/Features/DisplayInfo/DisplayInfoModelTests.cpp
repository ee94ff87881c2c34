// The display-information model: its caches over an in-memory service that counts its reads,
// and the report over the built-in desk's registry.

#include <gtest/gtest.h>

#include "Features/DisplayInfo/DisplayInfoModel.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/Display/IORegistryDisplayInfo.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

// Counts the reads that get through to the service, which shows when the model answers from its
// cache.
class CountingInfoService : public testing::FakeDisplayInfoService {
 public:
  std::optional<DisplayHardwareInfo> info(DisplayID display) const override {
    ++infoReads[display];
    return FakeDisplayInfoService::info(display);
  }
  std::optional<DisplayLink> link(DisplayID display) const override {
    ++linkReads[display];
    return FakeDisplayInfoService::link(display);
  }
  // Mutable because the overridden reads are const. Indexing with a new id creates a zero, so a
  // display that was never read compares equal to 0.
  mutable std::map<DisplayID, int> infoReads, linkReads;
};

Display displayWith(DisplayID id) { return Display(id, "Display " + std::to_string(id), false, std::nullopt, false, "", false, false); }

DisplayHardwareInfo named(const std::string& name) {
  DisplayHardwareInfo info;
  info.productName = name;
  return info;
}

// The report on the desk below prints this mode as "RGB, 10-bit, full range".
const DisplayColorMode kTenBit{10, 1, 0, 0};

// The displays differ on purpose: 1 has information and a link, 2 has information only, and 3 is
// online but the service knows nothing of it.
struct DisplayInformation : ::testing::Test {
  DisplayInformation() {
    repository.displayList = {displayWith(1), displayWith(2), displayWith(3)};
    service.infos[1] = named("One");
    service.infos[2] = named("Two");
    DisplayLink link;
    link.connector = DisplayLink::Connector::hdmi;
    link.colorMode = DisplayColorMode{8, 2, 0, 2};  // what the registry never gives: replaced
    service.links[1] = link;
  }
  CountingInfoService service;
  testing::FakeDisplayRepository repository;
  DisplayInfoModel model{service, repository, {}};
};

// An empty answer is cached like any other. The second load(3) finds that display 3 was already
// asked about and does not go to the service again.
TEST_F(DisplayInformation, NothingIsKnownBeforeLoadAndAnUndescribedDisplayIsAskedOnce) {
  EXPECT_FALSE(model.info(1));
  EXPECT_FALSE(model.link(1));
  model.load(3);
  model.load(3);
  EXPECT_EQ(service.infoReads[3], 1);
  EXPECT_EQ(service.linkReads[3], 1);
  EXPECT_FALSE(model.info(3));
  EXPECT_FALSE(model.link(3));
  model.load(1);
  EXPECT_EQ(model.info(1), named("One"));
}

// The link is put together from two sources: the connector from the service and the colour mode
// from the model's hook, whose absence clears the mode that the service gave.
TEST_F(DisplayInformation, TheColourModeComesOnlyFromTheSignalFormat) {
  model.load(1);
  model.load(3);
  EXPECT_EQ(model.link(1)->colorMode, std::nullopt);  // no hook: none, whatever the service said
  EXPECT_FALSE(model.link(3));

  model.colorMode = [](DisplayID display) -> std::optional<DisplayColorMode> {
    if (display == 1 || display == 3) return kTenBit;
    return std::nullopt;
  };
  // The hook was set after the loads, and this call makes the model read the loaded displays again
  // and take the mode from it.
  model.displaysChanged();
  EXPECT_EQ(model.link(1)->colorMode, kTenBit);
  EXPECT_EQ(model.link(1)->connector, DisplayLink::Connector::hdmi);
  // A display the service cannot describe still has a link holding its colour mode.
  ASSERT_TRUE(model.link(3));
  EXPECT_EQ(*model.link(3), (DisplayLink{.colorMode = kTenBit}));
}

// A change refreshes the cache instead of just emptying it. Display 1 is read again, display 2 is
// dropped because it has left the list, and display 3 is left alone because nobody loaded it.
TEST_F(DisplayInformation, DisplayChangesReadAgainWhatWasReadAndIsStillOnline) {
  model.load(1);
  model.load(2);
  service.infos[1] = named("One again");
  repository.displayList = {displayWith(1), displayWith(3)};
  model.displaysChanged();
  EXPECT_EQ(model.info(1), named("One again"));  // fresh at once
  EXPECT_FALSE(model.info(2));                   // offline: forgotten
  // The one read is from load(2): a display that has gone offline is not asked about again.
  EXPECT_EQ(service.infoReads[2], 1);
  EXPECT_EQ(service.infoReads[3], 0);  // never read: stays unread
}

// A missing build leaves the version alone, without the word "build", and with both missing the
// line is empty.
TEST(DisplayReportLines, TheApplicationLineTakesWhatIsKnown) {
  EXPECT_EQ(DisplayInfoModel::applicationLine("1.2", "34"), "1.2 build 34");
  EXPECT_EQ(DisplayInfoModel::applicationLine("1.2", std::nullopt), "1.2");
  EXPECT_EQ(DisplayInfoModel::applicationLine(std::nullopt, std::nullopt), "");
}

TEST(DisplayReportOnTheDesk, TheReportOfTwoDisplaysReadsAfreshAndEndsWithOneLineFeed) {
  DeskState desk(DeskFile::parse(R"desk({"displays": [
    {"id": 1, "vendor": 1552, "model": 41010, "builtIn": true, "main": true, "screenName": "Built-in Display",
     "modes": [{"id": 1, "width": 1512, "height": 982, "pixelWidth": 3024, "pixelHeight": 1964, "refreshRate": 120}]},
    {"id": 2, "vendor": 4268, "model": 200, "serial": 22, "origin": [1512, 0], "screenName": "Studio Monitor",
     "modes": [{"id": 20, "width": 2560, "height": 1440, "refreshRate": 60}]}]})desk",
                                 "/tmp"));
  // The information service and the repository read the same desk, so the ids in the report agree
  // between them.
  IORegistryDisplayInfo info(desk);
  CGDisplayRepository repository(desk);
  DisplayInfoModel model(info, repository, {"0.1.0", "7", "Linux", "6.1.0"});
  model.colorMode = [](DisplayID) { return kTenBit; };
  const auto report = model.report();
  // The header comes first, with the application, the system and the number of displays, each on a
  // line of its own.
  EXPECT_TRUE(report.starts_with("Tarnivox 0.1.0 build 7\nLinux 6.1.0\nDisplays: 2\n")) << report;
  EXPECT_TRUE(report.ends_with("\n"));
  EXPECT_FALSE(report.ends_with("\n\n"));
  // The key joins vendor, model and serial of display 2 as the desk gives them: 4268, 200 and 22.
  EXPECT_NE(report.find("Key: 4268-200-22"), std::string::npos) << report;
  EXPECT_NE(report.find("Signal: RGB, 10-bit, full range"), std::string::npos) << report;
  // Nothing was loaded here, and report() reads for itself without filling the caches, so info()
  // still has no answer.
  EXPECT_FALSE(model.info(2));  // the caches are left alone

  // With no displays the report is just its header, still closed by a single line feed.
  DeskState empty(DeskFile::parse(R"({"displays": []})", "/tmp"));
  IORegistryDisplayInfo noInfo(empty);
  CGDisplayRepository none(empty);
  EXPECT_EQ(DisplayInfoModel(noInfo, none, {"0.1.0", "7", "Linux", "6.1.0"}).report(),
            "Tarnivox 0.1.0 build 7\nLinux 6.1.0\nDisplays: 0\n");
}

}  // namespace
}  // namespace tarnivox

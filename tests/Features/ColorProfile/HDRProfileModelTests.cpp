/*
 * Drives HDRProfileModel over fake display, colour and settings services to pin when a stored
 * profile choice reaches a display. A test puts JSON under the model's settings key, says which
 * displays the fake reports in HDR, then calls start() and displaysChanged(). The model compares
 * the mode it finds with the stored wasHDR and, where a choice applies, sets the profile through
 * ColorProfileModel, so the result shows up in profileService.setCalls, in the log and in the
 * settings. The order matters: a model takes up the stored records at start(), and it knows no
 * display until the first displaysChanged().
 */
#include "Features/ColorProfile/HDRProfileModel.hpp"

#include <memory>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ColorProfile/ColorProfileModel.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "ColorProfileTestDisplays.hpp"

namespace tarnivox {
namespace {

using testing::FakeColorProfileService;
using testing::FakeConnectionService;

using color_profile_test::builtIn;
using color_profile_test::hdrMonitor;
// Higher than hdrMonitor, which the records and log lines below show as 3, so the order of calls
// for the two can be checked.
constexpr DisplayID second = 4;
constexpr const char* fooURL = "file:///Library/ColorSync/Profiles/Foo.icc";
constexpr const char* barURL = "file:///Library/ColorSync/Profiles/Bar.icc";

Display makeDisplay(DisplayID id, bool isBuiltIn) {
  return Display(id, "Display", isBuiltIn, std::nullopt, false, "Display", false, false);
}

// Display 3 gives "1552-3-77". The JSON texts below spell these keys out, so both have to change
// together or the model finds no record.
std::string keyOf(DisplayID display) { return "1552-" + std::to_string(display) + "-77"; }

// The parse result is dereferenced unchecked, so the text must be a URL that FileURL accepts.
ProfileChoice custom(const char* text) { return ProfileChoice::custom(*FileURL::parse(text)); }

class HDRProfileModelTest : public ::testing::Test {
 protected:
  FakeConnectionService hdr;
  FakeColorProfileService profileService;
  VirtualClock clock;
  // Built from profileService and clock, so it has to be declared after them.
  ColorProfileModel colorProfile{profileService, clock};
  MemorySettingsStore defaults;
  ScopedLogCapture log;
  std::vector<Display> online{makeDisplay(builtIn, true), makeDisplay(hdrMonitor, false), makeDisplay(second, false)};
  // Declared last, so it is destroyed before the services and the store it was built on.
  std::unique_ptr<HDRProfileModel> model;

  // The built-in display is listed as capable too, so only the model's own rule can keep it out.
  void SetUp() override { hdr.hdrCapable = {builtIn, hdrMonitor, second}; }

  // Stores the bytes as they are, which lets a test plant text that is not JSON.
  void storeText(const std::string& text) {
    defaults.setValue(HDRProfileModel::defaultsKey, PropertyValue(Bytes(text.begin(), text.end())));
  }
  // Gives the exact text, so a rewrite with a different layout would be noticed; stored() compares
  // parsed content instead. Without the key the result is empty.
  std::optional<std::string> storedText() const {
    const auto bytes = defaults.data(HDRProfileModel::defaultsKey);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
  }
  std::optional<Json> stored() const { return defaults.jsonData(HDRProfileModel::defaultsKey); }
  // Replaces an earlier model, so a second call acts like a restart over whatever the store holds
  // by then.
  void start() { model = std::make_unique<HDRProfileModel>(hdr, colorProfile, defaults); }
  void displaysChanged() { model->displaysChanged(online, keyOf); }
  std::vector<std::string> logged() const { return log.messages("ColorProfile"); }
};

// The record has no wasHDR yet. A display found in HDR then counts as having just entered it.
TEST_F(HDRProfileModelTest, AFirstLookInHDRAppliesTheHDRChoiceOnceAndRemembersTheState) {
  storeText(R"({"1552-3-77":{"hdr":{"custom":{"_0":"file:///Library/ColorSync/Profiles/Foo.icc"}}}})");
  hdr.hdrOn = {hdrMonitor};
  start();
  displaysChanged();

  ASSERT_EQ(profileService.setCalls.size(), 1u);
  EXPECT_EQ(profileService.setCalls[0].first, hdrMonitor);
  EXPECT_EQ(profileService.setCalls[0].second, FileURL::parse(fooURL));
  EXPECT_EQ(logged(), (std::vector<std::string>{"Display 3 entered HDR: profile Foo.icc"}));
  EXPECT_EQ(log.records().back().level, LogLevel::notice);
  EXPECT_EQ(stored(), Json::parse(R"({"1552-3-77":{"hdr":{"custom":{"_0":"file:///Library/ColorSync/Profiles/Foo.icc"}},
                                       "wasHDR":true}})"));

  // Nothing changed since: nothing is applied, logged or written.
  QSignalSpy writes(&defaults, &SettingsStore::valueChanged);
  // Taken after the first pass has saved wasHDR, so the comparison covers the second pass alone.
  const auto before = storedText();
  displaysChanged();
  EXPECT_EQ(profileService.setCalls.size(), 1u);
  EXPECT_EQ(logged().size(), 1u);
  EXPECT_EQ(writes.count(), 0);
  EXPECT_EQ(storedText(), before);
}

TEST_F(HDRProfileModelTest, EachChangeOfStateAppliesTheChoiceForTheNewMode) {
  struct Case {
    const char* what;
    const char* record;
    bool isHDR;
    // The outer optional says whether a profile is set at all, the inner one which: an empty inner
    // value is a call without a URL, which stands for the factory profile.
    std::optional<std::optional<FileURL>> applied;  // the profile set, if any
    std::vector<std::string> log;
  };
  const std::vector<Case> cases{
      {"leaving HDR for the factory profile", R"({"sdr":{"factory":{}},"wasHDR":true})", false,
       std::optional<FileURL>{}, {"Display 3 left HDR: profile factory"}},
      {"leaving HDR for a custom profile", R"({"sdr":{"custom":{"_0":"file:///Library/ColorSync/Profiles/Bar.icc"}},"wasHDR":true})",
       false, FileURL::parse(barURL), {"Display 3 left HDR: profile Bar.icc"}},
      {"entering HDR without a choice for it", R"({"sdr":{"factory":{}},"wasHDR":false})", true, std::nullopt, {}},
      {"first look out of HDR", R"({"hdr":{"factory":{}}})", false, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    profileService.setCalls.clear();
    // A capture for each case, so that messages of earlier cases do not count.
    ScopedLogCapture capture;
    storeText(std::string(R"({"1552-3-77":)") + c.record + "}");
    hdr.hdrOn = c.isHDR ? std::set<DisplayID>{hdrMonitor} : std::set<DisplayID>{};
    start();
    displaysChanged();
    if (c.applied) {
      ASSERT_EQ(profileService.setCalls.size(), 1u);
      EXPECT_EQ(profileService.setCalls[0].second, *c.applied);
    } else {
      EXPECT_TRUE(profileService.setCalls.empty());
    }
    EXPECT_EQ(capture.messages("ColorProfile"), c.log);
    // The mode is remembered even when no profile was applied: the first look out of HDR sets
    // nothing and still stores false.
    EXPECT_EQ(stored()->at("1552-3-77").at("wasHDR"), c.isHDR);
  }
}

// Both left-out displays are in HDR and have an HDR choice waiting, so examining either would show
// as a set call or a stored wasHDR. One is built in, the other is missing from hdrCapable.
TEST_F(HDRProfileModelTest, TheBuiltInDisplayAndDisplaysWithoutHDRAreNeverExamined) {
  hdr.hdrCapable = {builtIn, hdrMonitor};
  hdr.hdrOn = {builtIn, hdrMonitor, second};
  storeText(R"({"1552-1-77":{"hdr":{"factory":{}}},"1552-4-77":{"hdr":{"factory":{}}}})");
  start();
  QSignalSpy supported(model.get(), &HDRProfileModel::supportedChanged);
  displaysChanged();
  EXPECT_EQ(model->supported(), (std::set<DisplayID>{hdrMonitor}));
  EXPECT_EQ(supported.count(), 1);
  EXPECT_FALSE(model->isSupported(builtIn));
  EXPECT_TRUE(profileService.setCalls.empty());
  EXPECT_FALSE(stored()->at("1552-1-77").contains("wasHDR"));
  EXPECT_FALSE(stored()->at("1552-4-77").contains("wasHDR"));

  // Without the platform's HDR functions no display takes part.
  hdr.supported = false;
  displaysChanged();
  EXPECT_TRUE(model->supported().empty());
}

TEST_F(HDRProfileModelTest, SeveralDisplaysSwitchInOnePassAndSaveOnce) {
  // Display 3 was out of HDR and is now in it; display 4 was in HDR and is now out. One pass
  // therefore has to handle both directions.
  storeText(R"({"1552-3-77":{"hdr":{"factory":{}},"wasHDR":false},"1552-4-77":{"sdr":{"factory":{}},"wasHDR":true}})");
  hdr.hdrOn = {hdrMonitor};
  start();
  QSignalSpy writes(&defaults, &SettingsStore::valueChanged);
  displaysChanged();
  ASSERT_EQ(profileService.setCalls.size(), 2u);
  EXPECT_EQ(profileService.setCalls[0].first, hdrMonitor);  // ascending ids
  EXPECT_EQ(profileService.setCalls[1].first, second);
  EXPECT_EQ(writes.count(), 1);
  EXPECT_EQ(logged(), (std::vector<std::string>{"Display 3 entered HDR: profile factory",
                                                "Display 4 left HDR: profile factory"}));
}

TEST_F(HDRProfileModelTest, ChoosingAppliesAtOnceOnlyForTheModeTheDisplayIsIn) {
  start();
  // Before the first displaysChanged() the model has no key to file the choice under.
  model->set(custom(fooURL), true, hdrMonitor);  // not seen yet: nothing at all
  EXPECT_FALSE(stored());
  EXPECT_TRUE(profileService.setCalls.empty());

  displaysChanged();
  model->set(custom(fooURL), true, hdrMonitor);  // the display is out of HDR: waits
  EXPECT_TRUE(profileService.setCalls.empty());
  EXPECT_EQ(model->profile(true, hdrMonitor), custom(fooURL));
  // The choice is saved along with the mode last seen. That false is what makes the later switch
  // to HDR count as a change.
  EXPECT_EQ(stored(), Json::parse(R"({"1552-3-77":{"hdr":{"custom":{"_0":"file:///Library/ColorSync/Profiles/Foo.icc"}},
                                       "wasHDR":false}})"));

  model->set(ProfileChoice::factory(), false, hdrMonitor);  // the mode it is in: at once, without a URL
  ASSERT_EQ(profileService.setCalls.size(), 1u);
  EXPECT_EQ(profileService.setCalls[0], std::make_pair(hdrMonitor, std::optional<FileURL>{}));
  // A profile set by choosing writes no log line; the lines seen in the other tests belong to a
  // change of mode.
  EXPECT_TRUE(logged().empty());

  // The display switches to HDR: the waiting choice is applied at the next display change.
  hdr.hdrOn = {hdrMonitor};
  displaysChanged();
  ASSERT_EQ(profileService.setCalls.size(), 2u);
  EXPECT_EQ(profileService.setCalls[1].second, FileURL::parse(fooURL));
}

TEST_F(HDRProfileModelTest, ClearingBothChoicesRemovesTheRecordAndTheLastOneTheKey) {
  start();
  displaysChanged();
  model->set(custom(fooURL), true, hdrMonitor);
  model->set(custom(barURL), false, second);
  // This was the display's only choice, so its record goes as a whole, although the display has
  // been looked at.
  model->set(std::nullopt, true, hdrMonitor);
  EXPECT_FALSE(model->profiles().contains(keyOf(hdrMonitor)));
  EXPECT_TRUE(stored()->contains(keyOf(second)));
  model->set(std::nullopt, false, second);
  EXPECT_TRUE(model->profiles().empty());
  // The key itself is removed; no empty object stays behind.
  EXPECT_FALSE(defaults.contains(HDRProfileModel::defaultsKey));
}

TEST_F(HDRProfileModelTest, AnUnreadableRecordIsSkippedAndTheDataKeptUntilTheNextSave) {
  // The first record names a web address, not a file, and is dropped alone; the second still
  // loads. Loading does not write, so the text stays byte for byte.
  const std::string text = R"({"1552-3-77":{"hdr":{"custom":{"_0":"https://example.com/x.icc"}}},"1552-4-77":{"sdr":{"factory":{}}}})";
  storeText(text);
  start();
  EXPECT_EQ(model->profiles().size(), 1u);
  EXPECT_TRUE(model->profiles().contains(keyOf(second)));
  EXPECT_EQ(storedText(), text);

  storeText("{\"1552-3-77\":");  // no JSON at all
  start();
  EXPECT_TRUE(model->profiles().empty());
  displaysChanged();
  model->set(ProfileChoice::factory(), true, hdrMonitor);
  // The first save replaces the broken text with a fresh object holding just the new record.
  EXPECT_EQ(stored(), Json::parse(R"({"1552-3-77":{"hdr":{"factory":{}},"wasHDR":false}})"));
}

TEST_F(HDRProfileModelTest, ARecordThatCannotBeEncodedKeepsThePreviousData) {
  const std::string previous = R"({"1552-3-77":{"hdr":{"factory":{}}}})";
  storeText(previous);
  start();
  // The bytes ff fe are not valid UTF-8, so a record under this key cannot be written as JSON.
  model->displaysChanged(online, [](DisplayID display) { return display == second ? std::string("\xff\xfe") : keyOf(display); });
  // Read after the look, because that pass may already have added wasHDR to the record of display
  // 3.
  const auto afterLook = storedText();
  ASSERT_TRUE(afterLook);
  model->set(ProfileChoice::factory(), true, second);
  EXPECT_EQ(storedText(), afterLook);
  EXPECT_TRUE(defaults.contains(HDRProfileModel::defaultsKey));
}

}  // namespace
}  // namespace tarnivox

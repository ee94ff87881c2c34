/*
 * Checks a model that announces brightness, presets and displays as distributed notifications and
 * turns incoming ones into link commands, with one stored switch for both directions.
 * Announcements end up in the fake center's posted list, and accepted links reach onCommand. To
 * stay silent on repeats the model remembers the last brightness and the last display list. While
 * the switch is off it goes on following the displays, but not the brightness.
 */
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Features/Notifications/DistributedNotificationsModel.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"

namespace tarnivox {
namespace {

using Posted = std::pair<std::string, PropertyDictionary>;

class DistributedNotificationsModelTest : public ::testing::Test {
 protected:
  // The switch is stored first because the model reads it when it is built.
  std::unique_ptr<DistributedNotificationsModel> makeModel(bool enabled) {
    defaults.setValue("distributedNotificationsEnabled", PropertyValue(enabled));
    auto model = std::make_unique<DistributedNotificationsModel>(center, defaults);
    model->onCommand = [this](std::string link) { commands.push_back(std::move(link)); };
    return model;
  }

  testing::FakeDistributedNotifier center;
  MemorySettingsStore defaults;
  std::vector<std::string> commands;
};

TEST_F(DistributedNotificationsModelTest, WithTheSwitchOffNothingIsPostedOrRecorded) {
  auto model = makeModel(false);
  EXPECT_FALSE(center.observedName);
  model->brightnessChanged("Main", "k1", 0.5f);
  model->presetApplied("Вечер", Uuid::random());
  model->setEnabled(true);
  // Had the call made while off been remembered, this equal value would pass for a repeat and
  // nothing would be posted. The single entry also shows that the earlier preset was not held back
  // and sent later.
  model->brightnessChanged("Main", "k1", 0.5f);  // nothing was recorded while off
  EXPECT_EQ(center.posted.size(), 1u);
}

TEST_F(DistributedNotificationsModelTest, BrightnessIsAnnouncedInWholePercentOnlyWhenItChanges) {
  auto model = makeModel(true);
  model->brightnessChanged("Main", "k1", 0.504f);
  // 0.504 and 0.496 both round to 50 percent, so this second call is a repeat and posts nothing.
  model->brightnessChanged("Main", "k1", 0.496f);
  // 12.5 percent rounds up to 13. An empty display name is passed on as it is.
  model->brightnessChanged("", "k2", 0.125f);
  ASSERT_EQ(center.posted.size(), 2u);
  EXPECT_EQ(center.posted[0], (Posted{"io.tarnivox.Tarnivox.brightnessChanged",
                                      {{"display", PropertyValue("Main")}, {"key", PropertyValue("k1")}, {"value", PropertyValue(50)}}}));
  EXPECT_EQ(center.posted[1].second.at("value"), PropertyValue(13));
  EXPECT_EQ(center.posted[1].second.at("display"), PropertyValue(""));
}

TEST_F(DistributedNotificationsModelTest, APresetIsAnnouncedWithItsUpperCaseId) {
  auto model = makeModel(true);
  const auto id = Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  ASSERT_TRUE(id);
  model->presetApplied("Вечер", *id);
  ASSERT_EQ(center.posted.size(), 1u);
  EXPECT_EQ(center.posted[0], (Posted{"io.tarnivox.Tarnivox.presetApplied",
                                      {{"name", PropertyValue("Вечер")}, {"id", PropertyValue("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")}}}));
}

TEST_F(DistributedNotificationsModelTest, DisplaysComingAndGoingAreAnnouncedFromTheSecondReportOn) {
  auto model = makeModel(true);
  // The first report only sets the list that later ones are compared with. Key "b" comes twice,
  // and its first name, "Left", is the one announced when it goes.
  model->displaysChanged({{"a", "Main"}, {"b", "Left"}, {"b", "Left copy"}});
  EXPECT_TRUE(center.posted.empty());
  // Against the first report "a" stays, "c" is new and "b" is gone. The arrival is posted before
  // the departure.
  model->displaysChanged({{"a", "Main"}, {"c", "Right"}});
  ASSERT_EQ(center.posted.size(), 2u);
  EXPECT_EQ(center.posted[0], (Posted{"io.tarnivox.Tarnivox.displayConnected", {{"display", PropertyValue("Right")}, {"key", PropertyValue("c")}}}));
  EXPECT_EQ(center.posted[1], (Posted{"io.tarnivox.Tarnivox.displayDisconnected", {{"display", PropertyValue("Left")}, {"key", PropertyValue("b")}}}));

  model->setEnabled(false);
  // "c" leaves here unannounced, but the remembered list becomes "a" alone. The report after
  // switching on therefore shows no difference, and the count stays at 2.
  model->displaysChanged({{"a", "Main"}});  // compared even while off
  model->setEnabled(true);
  model->displaysChanged({{"a", "Main"}});
  EXPECT_EQ(center.posted.size(), 2u);
}

TEST_F(DistributedNotificationsModelTest, OnlyLinksOfOurCommandsReachTheHookAndEachIsLogged) {
  auto model = makeModel(true);
  EXPECT_EQ(center.observedName, "io.tarnivox.Tarnivox.command");
  ScopedLogCapture log;
  // The rejected texts are an empty one, one that is no link, a link of another scheme and one of
  // our scheme with an unknown command.
  for (const char* text : {"", "not a link", "https://example.com/open/desk", "tarnivox://nonsense"})
    center.deliver("io.tarnivox.Tarnivox.command", text);
  EXPECT_TRUE(commands.empty());
  center.deliver("io.tarnivox.Tarnivox.command", "tarnivox://open/desk");
  EXPECT_EQ(commands, std::vector<std::string>{"tarnivox://open/desk"});
  EXPECT_EQ(log.messages("Notifications").back(), "Notification command tarnivox://open/desk");
}

TEST_F(DistributedNotificationsModelTest, SwitchingOffStopsObservingAndReassigningTrueKeepsWorking) {
  auto model = makeModel(true);
  model->setEnabled(false);
  center.deliver("io.tarnivox.Tarnivox.command", "tarnivox://open/desk");
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(defaults.value("distributedNotificationsEnabled"), PropertyValue(false));
  model->setEnabled(true);
  // A repeated true must neither drop the observer nor add a second one, so one delivery gives
  // exactly one command.
  model->setEnabled(true);
  center.deliver("io.tarnivox.Tarnivox.command", "tarnivox://open/desk");
  EXPECT_EQ(commands.size(), 1u);
}

TEST_F(DistributedNotificationsModelTest, ACommandAfterTheModelIsGoneIsDropped) {
  auto model = makeModel(true);
  // The center outlives the model, so a later delivery must find no observer that still points to
  // it.
  model.reset();
  center.deliver("io.tarnivox.Tarnivox.command", "tarnivox://open/desk");
  EXPECT_TRUE(commands.empty());
}

}  // namespace
}  // namespace tarnivox

/*
 * Checks how ColorSyncProfiles lists installed display profiles and reads, sets and clears the
 * custom profile of a display, against a simulated desk instead of the real framework. A test
 * shapes the desk through desk.modify or editDevice, calls `profiles`, and then looks at the
 * stored entries, the desk's journal and the captured log. The desk is shared state: what a set
 * writes is what the next read sees. Profile files are really written to a temporary folder, since
 * the code under test opens them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

#include "Entities/Common/LogStore.hpp"
#include "Platform/ColorProfile/ColorSyncProfiles.hpp"
#include "Support/TempDir.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

using Messages = std::vector<std::string>;

// Dereferences the result unchecked, so the path must be one that fromPath accepts.
FileURL url(const std::string& path) { return *FileURL::fromPath(path); }

class ColorSyncProfilesTest : public ::testing::Test {
 protected:
  testing::TempDir folder;
  // Must stay above `profiles`, which is built from it: members are initialised in the order of
  // their declaration.
  DeskState desk{DeskFile::builtIn("/tmp")};
  ScopedLogCapture log;
  ColorSyncProfiles profiles{desk};

  // A file that opens as a profile: a 132-byte ICC header.
  std::string profileFile(const QString& name) {
    // The name may contain folders, as in "Looks/Look.icc", and opening a file for writing does
    // not create them.
    QDir().mkpath(QFileInfo(folder.path(name)).path());
    QByteArray bytes(132, '\0');
    // The header starts with the file's size as a big-endian 32-bit number, so 132 belongs in the
    // fourth byte and the three before it stay zero.
    bytes[3] = static_cast<char>(132);
    // ICC profiles carry this signature at offset 36; without it the bytes would not pass as a
    // profile.
    bytes.replace(36, 4, "acsp");
    QFile file(folder.path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The file closes when the method returns, which writes out its buffer, so the caller can have
    // the profile read at once.
    file.write(bytes);
    return folder.path(name).toStdString();
  }
  void editDevice(DisplayID display, const std::function<void(ColorSyncDesk::Device&)>& edit) {
    desk.modify([&](Desk& d, auto&) { edit(d.colorSync.devices[display]); });
  }
  // Returns a copy taken inside desk.read. The display must exist on the desk, as at() throws for
  // an unknown key.
  ColorSyncCustomProfiles customEntries(DisplayID display) {
    return desk.read([&](const Desk& d) { return d.colorSync.devices.at(display).customProfiles; });
  }
};

// Four of the eight entries survive: those of class "mntr" with a file URL. "%20" is decoded to a
// space, a missing or empty description gives way to the file name without its extension, and the
// desk's order and repeats are kept.
TEST_F(ColorSyncProfilesTest, InstalledDisplayProfilesWithTheirNames) {
  desk.modify([](Desk& d, auto&) {
    auto& list = d.colorSync.profiles;
    list.push_back({"mntr", "file:///P/Studio%20Look.icc", "Studio"});
    list.push_back({"mntr", "file:///P/Plain.icc", std::nullopt});   // no description
    list.push_back({"mntr", "file:///P/Empty.icm", ""});             // an empty one
    list.push_back({"prtr", "file:///P/Printer.icc", "Printer"});    // another class
    list.push_back({std::nullopt, "file:///P/NoClass.icc", "None"});
    list.push_back({"mntr", std::nullopt, "No URL"});
    list.push_back({"mntr", "https://example.org/Remote.icc", "Remote"});  // not a file
    list.push_back({"mntr", "file:///P/Studio%20Look.icc", "Again"});      // listed as it comes
  });
  EXPECT_EQ(profiles.installedProfiles(),
            (std::vector<ColorProfile>{{url("/P/Studio Look.icc"), "Studio"},
                                       {url("/P/Plain.icc"), "Plain"},
                                       {url("/P/Empty.icm"), "Empty"},
                                       {url("/P/Studio Look.icc"), "Again"}}));
}

TEST_F(ColorSyncProfilesTest, TwoProfilesOfTheSameNameInTwoFoldersGetTheirFolders) {
  // The relative paths are resolved against the folder given to parse. The desk lists Profiles
  // first but the picker items come with Custom first, so their order follows the displayed names,
  // not the desk.
  const std::string deskText = R"({"colorSync": {"profiles": [
      {"path": "Profiles/Display.icc", "description": "Display"},
      {"path": "Custom/Display.icc", "description": "Display"}]}})";
  DeskState fromFile(DeskFile::parse(deskText, "/Library/ColorSync"));
  const auto items = ColorProfile::pickerItems(ColorSyncProfiles(fromFile).installedProfiles(), std::nullopt);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].name, "Display (Custom)");
  EXPECT_EQ(items[0].url, url("/Library/ColorSync/Custom/Display.icc"));
  EXPECT_EQ(items[1].name, "Display (Profiles)");
  EXPECT_EQ(items[1].url, url("/Library/ColorSync/Profiles/Display.icc"));
}

TEST_F(ColorSyncProfilesTest, SetReadAndClearACustomProfile) {
  const auto look = url(profileFile("Looks/Look.icc"));
  EXPECT_FALSE(profiles.customProfile(2));
  ASSERT_TRUE(profiles.setProfile(look, 2));
  EXPECT_EQ(profiles.customProfile(2), look);
  // A set writes the same URL under two keys: the device's own default id, "1" for this display,
  // and the alias "DeviceDefaultProfileID".
  EXPECT_EQ(customEntries(2), (ColorSyncCustomProfiles{{"1", look.absoluteString()},
                                                       {"DeviceDefaultProfileID", look.absoluteString()}}));
  ASSERT_TRUE(profiles.setProfile(std::nullopt, 2));
  EXPECT_FALSE(profiles.customProfile(2));
  // Clearing keeps both keys and stores null markers under them instead of removing them.
  EXPECT_EQ(customEntries(2), (ColorSyncCustomProfiles{{"1", std::nullopt}, {"DeviceDefaultProfileID", std::nullopt}}));
  EXPECT_FALSE(profiles.customProfile(3));  // other displays keep their factory profiles
  EXPECT_TRUE(log.messages("ColorProfile").empty());
}

TEST_F(ColorSyncProfilesTest, TheEntryUnderTheRealDefaultIDWinsAndASetOverwritesIt) {
  const auto first = url(profileFile("A/First.icc"));
  const auto second = url(profileFile("B/Second.icc"));
  // The two keys disagree on purpose, so the read has to show which one it prefers.
  editDevice(2, [&](auto& device) {
    device.defaultProfileID = "7";
    device.customProfiles = {{"7", first.absoluteString()}, {"DeviceDefaultProfileID", second.absoluteString()}};
  });
  EXPECT_EQ(profiles.customProfile(2), first);
  // A read after a successful set gives the new profile back.
  ASSERT_TRUE(profiles.setProfile(second, 2));
  // Had the set written just the alias, the entry under "7" would still win and `first` would come
  // back.
  EXPECT_EQ(profiles.customProfile(2), second);
}

TEST_F(ColorSyncProfilesTest, OnlyTheFileURLOfAReadableProfileCounts) {
  const auto good = url(profileFile("Good.icc"));
  QDir().mkpath(folder.path("Folder.icc"));
  QFile text(folder.path("Text.icc"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  // At 200 bytes the text is longer than the 132-byte header that passes elsewhere, so it is its
  // content and not its length that rules it out.
  text.write(QByteArray(200, 'x'));
  text.close();
  // In order: a URL that is no file, a bare name without a scheme, a missing file, a folder, and a
  // file that holds no profile.
  const std::vector<std::string> unusable{
      "https://example.org/Good.icc",
      "Good.icc",
      url(folder.path("Missing.icc").toStdString()).absoluteString(),
      url(folder.path("Folder.icc").toStdString()).absoluteString(),
      url(folder.path("Text.icc").toStdString()).absoluteString(),
  };
  for (const auto& entry : unusable) {
    // Assigning the whole map also removes the alias entry of the round before; otherwise `good`
    // would still be found and the next check would fail.
    editDevice(2, [&](auto& device) { device.customProfiles = {{"1", entry}}; });
    EXPECT_FALSE(profiles.customProfile(2)) << entry;
    // An unusable entry under the default id leaves the alias entry to count.
    editDevice(2, [&](auto& device) { device.customProfiles["DeviceDefaultProfileID"] = good.absoluteString(); });
    EXPECT_EQ(profiles.customProfile(2), good) << entry;
  }
  // Empties the journal so that the check below covers just the two sets that follow.
  desk.clearJournal();
  EXPECT_FALSE(profiles.setProfile(url(folder.path("Text.icc").toStdString()), 2));
  EXPECT_FALSE(profiles.setProfile(url(folder.path("Missing.icc").toStdString()), 2));
  EXPECT_TRUE(desk.journal().empty());  // nothing was handed to the framework
  // The log masks the profile's location but names the display, and each failed set leaves a
  // message of its own.
  EXPECT_EQ(log.messages("ColorProfile"), (Messages{"Profile <private> for display 2 is no readable colour profile",
                                                    "Profile <private> for display 2 is no readable colour profile"}));
}

TEST_F(ColorSyncProfilesTest, NoCustomProfilesOrOnlyNullMarkersGiveNone) {
  // A key with a null marker counts like a missing key.
  editDevice(2, [](auto& device) { device.customProfiles = {{"1", std::nullopt}, {"DeviceDefaultProfileID", std::nullopt}}; });
  EXPECT_FALSE(profiles.customProfile(2));
}

TEST_F(ColorSyncProfilesTest, WithoutADefaultIDOnlyTheAliasIsWrittenAndRead) {
  const auto look = url(profileFile("Look.icc"));
  editDevice(2, [&](auto& device) {
    device.defaultProfileID = std::nullopt;
    device.customProfiles = {{"1", std::nullopt}};
  });
  ASSERT_TRUE(profiles.setProfile(std::nullopt, 2));
  EXPECT_EQ(customEntries(2), (ColorSyncCustomProfiles{{"1", std::nullopt}, {"DeviceDefaultProfileID", std::nullopt}}));
  // The "1" entry in the map above was put there by the setup; the journal shows that the set
  // itself sent the alias alone.
  EXPECT_EQ(desk.journal().back(), "set custom profiles 2: DeviceDefaultProfileID=null");
  ASSERT_TRUE(profiles.setProfile(look, 2));
  EXPECT_EQ(profiles.customProfile(2), look);
}

TEST_F(ColorSyncProfilesTest, UnreadableDeviceInformation) {
  const auto look = url(profileFile("Look.icc"));
  editDevice(2, [&](auto& device) {
    device.unreadable = true;
    // The entry would be usable, so the failed read below comes from the unreadable device
    // information and not from the profile.
    device.customProfiles = {{"1", look.absoluteString()}};
  });
  EXPECT_FALSE(profiles.customProfile(2));
  // A set still sends the alias entry.
  ASSERT_TRUE(profiles.setProfile(std::nullopt, 2));
  EXPECT_EQ(desk.journal().back(), "set custom profiles 2: DeviceDefaultProfileID=null");
}

TEST_F(ColorSyncProfilesTest, UnknownDisplayAndRefusal) {
  const auto look = url(profileFile("Look.icc"));
  EXPECT_FALSE(profiles.customProfile(99));
  // An unknown display fails without a log message, unlike a refusal by the framework below.
  EXPECT_FALSE(profiles.setProfile(look, 99));
  EXPECT_TRUE(log.messages("ColorProfile").empty());

  editDevice(2, [](auto& device) { device.refuses = true; });
  // Clearing can be refused as well, and it is logged in the same words as a refused profile.
  EXPECT_FALSE(profiles.setProfile(std::nullopt, 2));
  EXPECT_FALSE(profiles.setProfile(look, 2));
  EXPECT_EQ(log.messages("ColorProfile"), (Messages{"ColorSync refused profile <private> for display 2",
                                                    "ColorSync refused profile <private> for display 2"}));
  const auto records = log.records();
  // Ends the test when there are no records, since back() on an empty container is undefined.
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().level, LogLevel::error);
}

}  // namespace
}  // namespace tarnivox

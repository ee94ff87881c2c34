/*
 * Checks the system states a desk holds besides its display layout: power, session, Night Shift,
 * extended range and ColorSync profiles. States enter by parsing a desk file, by setters such as
 * those of ProcessPower and LoginSession, or by following a changed file. Changes are observed
 * through notifications, which arrive on another thread. A recorder therefore collects them under
 * a lock and waits for the desk to be idle before handing them out.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Support/TempDir.hpp"
#include "System/ColorSync/ColorSync.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Notifications/NotificationNames.hpp"
#include "System/Power/ProcessPower.hpp"
#include "System/Screens/ScreenList.hpp"
#include "System/Session/LoginSession.hpp"

namespace tarnivox {
namespace {

using Problems = std::vector<std::string>;

// Every notification of the given names, with the thread it arrived on.
class NotificationRecorder {
 public:
  using Entry = std::pair<NotificationCentre, std::string>;

  // Registers this object's address with the desk, so the recorder must stay where it is and must
  // not outlive the desk.
  NotificationRecorder(DeskState& desk, std::vector<Entry> observed) : desk_(desk), observed_(std::move(observed)) {
    for (const auto& [centre, name] : observed_) desk_.notifications().addObserver(centre, name, &received, this);
  }
  // Removal repeats the same centre, name, function and pointer as the registration. Left
  // registered, the desk would call back into a destroyed recorder.
  ~NotificationRecorder() {
    for (const auto& [centre, name] : observed_) desk_.notifications().removeObserver(centre, name, &received, this);
  }
  // Hands over the names gathered since the last call and leaves the list empty, so a test can
  // check one stretch of changes at a time. The thread IDs are not cleared.
  std::vector<std::string> take() {
    // The wait must come before the lock: received() needs the same mutex, so waiting with it held
    // could leave both sides stuck.
    desk_.waitUntilIdle();
    std::lock_guard lock(mutex_);
    return std::exchange(names_, {});
  }
  std::vector<std::thread::id> threads() {
    desk_.waitUntilIdle();
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  // Static because the notification centre takes a plain function; the recorder comes back through
  // the user pointer.
  static void received(NotificationCentre, const std::string& name, void* userInfo) {
    auto* self = static_cast<NotificationRecorder*>(userInfo);
    std::lock_guard lock(self->mutex_);
    self->names_.push_back(name);
    self->threads_.push_back(std::this_thread::get_id());
  }

  DeskState& desk_;
  std::vector<Entry> observed_;
  std::mutex mutex_;
  std::vector<std::string> names_;
  std::vector<std::thread::id> threads_;
};

// Three process, six workspace and three distributed names, 12 in all. The observer count checked
// further down depends on that total.
std::vector<NotificationRecorder::Entry> everyStateNotification() {
  using enum NotificationCentre;
  namespace n = notification;
  std::vector<NotificationRecorder::Entry> out;
  for (const auto name : {n::powerStateChanged, n::thermalStateChanged, n::screenParametersChanged})
    out.emplace_back(process, name);
  for (const auto name : {n::willSleep, n::screensDidSleep, n::didWake, n::screensDidWake, n::sessionDidResignActive,
                          n::sessionDidBecomeActive})
    out.emplace_back(workspace, name);
  for (const auto name : {n::screenIsLocked, n::screenIsUnlocked, n::displayProfilesChanged})
    out.emplace_back(distributed, name);
  return out;
}

TEST(SystemStatesDesk, ReadsEveryStateFromTheFile) {
  // With a problem list passed in, faulty profile and device entries are noted and skipped while
  // the rest of the desk is still read.
  Problems problems;
  const Desk desk = DeskFile::parse(R"({
    "displays": [{"id": 1, "screenName": "A", "edr": {"current": 2, "potential": 16},
                  "modes": [{"id": 1, "width": 100, "height": 50}]}],
    "nightShift": {"enabled": true, "mode": 2, "start": [22, 0], "end": [7, 30], "strength": 0.25},
    "trueTone": {"supported": false},
    "grayscale": {"enabled": true},
    "power": {"lowPowerMode": true, "thermalState": 7, "screensAsleep": true},
    "session": {"screenLocked": true, "onConsole": false},
    "colorSync": {
      "profiles": [{"path": "P/A.icc", "description": "A"}, {"url": "https://x/B.icc", "class": null},
                   {"path": "C.icc", "url": "file:///C.icc"}, 5],
      "devices": [{"display": 1, "defaultProfileID": null, "customProfiles": {"x": "file:///x.icc", "y": null}},
                  {"display": 1}, {"defaultProfileID": "2"}]
    }
  })",
                                    "/base", &problems);
  EXPECT_EQ(desk.displays.at(0).edr, (ExtendedRange{2, 16}));
  const auto& night = desk.coreBrightness.nightShift;
  EXPECT_TRUE(night.enabled);
  EXPECT_EQ(night.mode, 2u);
  EXPECT_EQ(std::vector({night.startHour, night.startMinute, night.endHour, night.endMinute}),
            std::vector({22, 0, 7, 30}));
  EXPECT_EQ(night.strength, 0.25f);
  EXPECT_FALSE(desk.coreBrightness.trueTone.supported);
  EXPECT_TRUE(desk.coreBrightness.trueTone.available);
  EXPECT_TRUE(desk.grayscale.enabled);
  // The thermal state 7 is kept as given, and the asleep flag the text leaves out stays false.
  EXPECT_EQ(desk.power, (PowerDesk{true, 7, false, true}));
  EXPECT_EQ(desk.session, (SessionDesk{true, false}));
  ASSERT_EQ(desk.colorSync.profiles.size(), 2u);
  // A relative path is resolved against the base folder and turned into a file URL. A missing
  // class becomes "mntr", whereas an explicit null, as in the next profile, means no class.
  EXPECT_EQ(desk.colorSync.profiles[0], (ColorSyncDesk::Profile{"mntr", "file:///base/P/A.icc", "A"}));
  EXPECT_EQ(desk.colorSync.profiles[1], (ColorSyncDesk::Profile{std::nullopt, "https://x/B.icc", std::nullopt}));
  ASSERT_EQ(desk.colorSync.devices.size(), 1u);
  // Devices are keyed by display ID, not by position. The first entry for display 1 is kept and
  // the duplicate is dropped.
  const auto& device = desk.colorSync.devices.at(1);
  EXPECT_EQ(device.defaultProfileID, std::nullopt);
  // A null custom profile remains as a key without a value, which is not the same as a missing
  // key.
  EXPECT_EQ(device.customProfiles, (ColorSyncCustomProfiles{{"x", "file:///x.icc"}, {"y", std::nullopt}}));
  // Both a path and a URL, a number, the same display twice, no display.
  EXPECT_EQ(problems.size(), 4u);

  // An empty file still gives a usable desk: the session is on the console and True Tone is
  // supported.
  const Desk plain = DeskFile::parse("{}", "/base");
  EXPECT_EQ(plain.power, PowerDesk{});
  EXPECT_TRUE(plain.session.onConsole);
  EXPECT_TRUE(plain.coreBrightness.trueTone.supported);
}

TEST(SystemStatesDesk, ImpossibleValuesAreRefused) {
  // Mostly values just past a limit or of the wrong kind: hour 24, a time without minutes, the
  // number 1 where a boolean belongs. 1e300 is also too large for a float.
  for (const auto* text : {
           R"({"nightShift": {"strength": 1.5}})",
           R"({"nightShift": {"strength": 1e300}})",
           R"({"nightShift": {"start": [24, 0]}})",
           R"({"nightShift": {"end": [7]}})",
           R"({"nightShift": {"mode": -1}})",
           R"({"trueTone": true})",
           R"({"power": {"thermalState": -1}})",
           R"({"session": {"screenLocked": 1}})",
           R"({"colorSync": {"profiles": {}}})",
           R"({"displays": [{"id": 1, "edr": {"potential": 0.5}}]})",
       }) {
    Problems problems;
    // Refusal takes two forms, and either counts: parsing throws, or the faulty display is left
    // out and a problem is noted.
    const bool displaySkipped = [&] {
      try {
        const Desk desk = DeskFile::parse(text, "/base", &problems);
        return desk.displays.empty() && !problems.empty();
      } catch (const DecodingError&) {
        return true;
      }
    }();
    EXPECT_TRUE(displaySkipped) << text;
  }
}

TEST(SystemStates, ScreensCarryTheirExtendedRange) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  desk.modify([](Desk& d, auto&) { d.display(1)->edr = {1.5, 16}; });
  const auto screens = ScreenList(desk).screens();
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(screens[0].maximumExtendedDynamicRangeColorComponentValue, 1.5);
  EXPECT_EQ(screens[0].maximumPotentialExtendedDynamicRangeColorComponentValue, 16);
  // Display 3 was not touched and reports 1, meaning no range beyond the standard one.
  EXPECT_EQ(screens[2].maximumPotentialExtendedDynamicRangeColorComponentValue, 1);
}

TEST(SystemStates, ChangesPostTheirNotificationsOnTheSystemThread) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  NotificationRecorder recorder(desk, everyStateNotification());
  ProcessPower power(desk);
  LoginSession session(desk);
  power.setLowPowerMode(true);
  // Setting a value it already has must stay silent, or the expected list would hold
  // powerStateChanged twice.
  power.setLowPowerMode(true);  // no change, no notification
  power.setThermalState(2);
  power.setAsleep(true);
  power.setScreensAsleep(true);
  power.setScreensAsleep(false);
  power.setAsleep(false);
  session.setOnConsole(false);
  session.setOnConsole(true);
  session.setScreenLocked(true);
  session.setScreenLocked(false);
  namespace n = notification;
  // One notification per real change, in the order of the calls, although three different centres
  // deliver them.
  EXPECT_EQ(recorder.take(),
            (std::vector<std::string>{std::string(n::powerStateChanged), std::string(n::thermalStateChanged),
                                      std::string(n::willSleep), std::string(n::screensDidSleep),
                                      std::string(n::screensDidWake), std::string(n::didWake),
                                      std::string(n::sessionDidResignActive), std::string(n::sessionDidBecomeActive),
                                      std::string(n::screenIsLocked), std::string(n::screenIsUnlocked)}));
  for (const auto& thread : recorder.threads()) EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_TRUE(power.isLowPowerModeEnabled());
  EXPECT_EQ(power.thermalState(), 2);
  EXPECT_FALSE(session.isScreenLocked());
  EXPECT_TRUE(session.isOnConsole());

  // A reconfiguration also says the screen parameters changed.
  desk.modify([](Desk& d, auto& notices) {
    d.display(3)->asleep = true;
    // Flags are combined with |= so that a change adds to what is already recorded for the display
    // instead of replacing it.
    notices[3] |= ReconfigurationFlag::changed;
  });
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{std::string(n::screenParametersChanged)}));
}

TEST(SystemStates, AnyoneMayPostTheLockNotificationWithoutLockingTheSession) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  NotificationRecorder recorder(desk, everyStateNotification());
  desk.notifications().post(NotificationCentre::distributed, std::string(notification::screenIsLocked));
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{std::string(notification::screenIsLocked)}));
  // The notification is no proof of the state: a listener that must know whether the screen is
  // locked has to ask the session.
  EXPECT_FALSE(LoginSession(desk).isScreenLocked());
}

TEST(SystemStates, ARemovedObserverHearsNothingMore) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  // Measured first, so that the check does not depend on the desk having no observers of its own.
  const auto before = desk.notifications().observerCount();
  {
    NotificationRecorder recorder(desk, everyStateNotification());
    EXPECT_EQ(desk.notifications().observerCount(), before + 12);
  }
  EXPECT_EQ(desk.notifications().observerCount(), before);
  // Causes a notification the destroyed recorder had subscribed to. The wait lets its delivery
  // finish within the test, where a leftover registration would show up.
  LoginSession(desk).setScreenLocked(true);
  desk.waitUntilIdle();
}

TEST(SystemStates, TheDeskFollowsItsFileForTheStatesTheFileChanged) {
  const std::string first = R"({"power": {"thermalState": 1}, "session": {"screenLocked": false},
                                "nightShift": {"enabled": false}})";
  DeskState desk(DeskFile::parse(first, "/base"));
  NotificationRecorder recorder(desk, everyStateNotification());
  // Night Shift switched while running stays switched while the file leaves it alone.
  desk.changeSystemState([](Desk& d) { d.coreBrightness.nightShift.enabled = true; });
  // The new file is compared with the previous file, not with the running desk. Thermal state, low
  // power mode and the lock differ between the files and are taken over; Night Shift is off in
  // both, so the switch made at run time survives.
  desk.followFile(DeskFile::parse(R"({"power": {"thermalState": 3, "lowPowerMode": true},
                                      "session": {"screenLocked": true}, "nightShift": {"enabled": false}})",
                                  "/base"));
  namespace n = notification;
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{std::string(n::powerStateChanged),
                                                       std::string(n::thermalStateChanged),
                                                       std::string(n::screenIsLocked)}));
  const Desk now = desk.snapshot();
  EXPECT_EQ(now.power.thermalState, 3);
  EXPECT_TRUE(now.session.screenLocked);
  EXPECT_TRUE(now.coreBrightness.nightShift.enabled);
  // Changing the strength is enough for the file to win the whole Night Shift group, including the
  // enabled flag it had left alone. Power and session are missing here and fall back to their
  // defaults, hence three more notifications.
  desk.followFile(DeskFile::parse(R"({"nightShift": {"enabled": false, "strength": 0.9}})", "/base"));
  EXPECT_FALSE(desk.snapshot().coreBrightness.nightShift.enabled);
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{std::string(n::powerStateChanged),
                                                       std::string(n::thermalStateChanged),
                                                       std::string(n::screenIsUnlocked)}));
}

TEST(ColorSyncStandIn, ProfileHeaders) {
  // The smallest header that passes: 128 bytes, the declared size in the first four bytes with the
  // highest byte first, and the signature "acsp" at offset 36.
  std::vector<std::uint8_t> header(128, 0);
  header[3] = 128;
  header[36] = 'a';
  header[37] = 'c';
  header[38] = 's';
  header[39] = 'p';
  EXPECT_TRUE(ColorSync::isProfileHeader(header, 128));
  EXPECT_TRUE(ColorSync::isProfileHeader(header, 4096));
  EXPECT_FALSE(ColorSync::isProfileHeader(std::span(header).first(127), 128));
  EXPECT_FALSE(ColorSync::isProfileHeader(header, 127));  // the file is shorter than its header
  auto big = header;
  big[0] = 0xFF;  // declares more than 4 GB
  EXPECT_FALSE(ColorSync::isProfileHeader(big, 4096));
  // The bytes FF 00 00 80 read as 0xFF000080, which passes only when the file is at least that
  // long. A signed 32-bit size would turn negative here.
  EXPECT_TRUE(ColorSync::isProfileHeader(big, 0xFF000080ull));
  auto small = header;
  // Declares 127 bytes, less than the header itself takes up.
  small[3] = 127;
  EXPECT_FALSE(ColorSync::isProfileHeader(small, 4096));
  auto unsigned_ = header;
  unsigned_[38] = 'S';
  EXPECT_FALSE(ColorSync::isProfileHeader(unsigned_, 4096));
}

TEST(ColorSyncStandIn, APipeInThePlaceOfAProfileNeitherBlocksNorCounts) {
  testing::TempDir folder;
  const std::string pipe = folder.path("Pipe.icc").toStdString();
  // Opening a pipe for reading normally blocks until someone opens it for writing, and here nobody
  // does. A check that simply opened the path would hang the test.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(ColorSync::isReadableProfile(pipe));
  EXPECT_FALSE(ColorSync::isReadableProfile(folder.path().toStdString()));
  EXPECT_FALSE(ColorSync::isReadableProfile(folder.path("None.icc").toStdString()));
}

TEST(ColorSyncStandIn, SettingCustomProfilesMergesAndAnnouncesThem) {
  DeskState desk(DeskFile::builtIn("/tmp"));
  NotificationRecorder recorder(desk, everyStateNotification());
  ColorSync colorSync(desk);
  const auto uuid = colorSync.displayUUID(2);
  ASSERT_TRUE(uuid);
  EXPECT_NE(colorSync.displayUUID(3), uuid);
  EXPECT_FALSE(colorSync.displayUUID(42));
  EXPECT_FALSE(colorSync.copyDisplayDeviceInfo("00000000-0000-0000-0000-000000000000"));
  ASSERT_TRUE(colorSync.setDisplayCustomProfiles(*uuid, {{"a", "file:///a.icc"}}));
  // The second call names only "b", so "a" must survive it. A null value is stored as an entry and
  // does not delete the key.
  ASSERT_TRUE(colorSync.setDisplayCustomProfiles(*uuid, {{"b", std::nullopt}}));
  const auto info = colorSync.copyDisplayDeviceInfo(*uuid);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->customProfiles, (ColorSyncCustomProfiles{{"a", "file:///a.icc"}, {"b", std::nullopt}}));
  EXPECT_EQ(info->factoryDefaultProfileID, "1");
  // Each successful call announces itself once, even if it concerns the same display.
  EXPECT_EQ(recorder.take(), (std::vector<std::string>(2, std::string(notification::displayProfilesChanged))));

  desk.changeSystemState([](Desk& d) { d.colorSync.devices[2].refuses = true; });
  // Discards anything the change above may have posted, so that the next take() covers the refused
  // call alone.
  recorder.take();
  EXPECT_FALSE(colorSync.setDisplayCustomProfiles(*uuid, {{"a", std::nullopt}}));
  EXPECT_TRUE(recorder.take().empty());
  // A refused call is journalled too, with a null profile written out as "null".
  EXPECT_EQ(desk.journal().back(), "set custom profiles 2: a=null refused");
}

}  // namespace
}  // namespace tarnivox

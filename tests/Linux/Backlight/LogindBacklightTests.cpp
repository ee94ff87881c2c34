/*
 * Checks the backlight service from both ends: a level is set by a SetBrightness call to logind
 * over the bus and read back from a sysfs folder. Each test builds its own SysfsTree, hands the
 * service its root, a rule for which display is the panel and a bus address, then compares
 * recorded calls, levels, failure codes or log lines. Tests that need calls answered start a
 * LogindMock and skip when it cannot run; the others use an address with no bus behind it, since
 * reading and watching files needs none.
 */
#include <gtest/gtest.h>

#include "Entities/Brightness/BrightnessError.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Linux/Backlight/BacklightCurve.hpp"
#include "Linux/Backlight/LogindBacklight.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/EventLoop.hpp"
#include "Support/LogindMock.hpp"
#include "Support/RunTask.hpp"
#include "SysfsTree.hpp"

namespace tarnivox {
namespace {

using testing::LogindMock;
using testing::SysfsTree;

constexpr DisplayID panel = 1;
constexpr DisplayID monitor = 2;

bool isPanel(DisplayID display) { return display == panel; }

// The arguments a recorded call is compared with, in the order of the method's "ssu" signature.
// The raw value goes in as a quint32 to match the signature's unsigned integer.
QVariantList setBrightnessCall(const QString& device, quint32 raw) {
  return {QStringLiteral("backlight"), device, QVariant::fromValue(raw)};
}

// Sets the level and waits for the setting to end.
void set(BrightnessService& service, Brightness level, DisplayID display) {
  testing::runTask(service.apply(level, display));
}

// The status a failed setting carries, or nothing when it did not fail that way.
std::optional<std::int32_t> failureStatus(BrightnessService& service, Brightness level, DisplayID display) {
  // An error of another case also ends in nothing, so a test that expects a code fails both when
  // the setting succeeds and when it fails in another way.
  try {
    set(service, level, display);
  } catch (const BrightnessError& error) {
    if (error.errorCase() == BrightnessErrorCase::failed) return error.code();
  }
  return std::nullopt;
}

std::vector<std::string> errors(const ScopedLogCapture& log) {
  std::vector<std::string> out;
  for (const auto& record : log.records())
    if (record.category == "Brightness" && record.level == LogLevel::error) out.push_back(record.message);
  return out;
}

TEST(LogindBacklight, SetsTheBacklightOnTheOwnSessionWhereverTheManagerPutsIt) {
  struct Case {
    const char* what;
    QString sessionID;
    bool knowsGetSession;
  };
  // With GetSession unknown to the mock, the service has to fall back to the "auto" alias and
  // still reach the session's method.
  const std::vector<Case> cases = {
      {"a session of its own path, as the real manager names it", "c2", true},
      {"the template's own answer to GetSession(\"auto\")", "auto", true},
      {"no answer to GetSession: the alias", "auto", false},
  };
  for (const auto& c : cases) {
    LogindMock logind(c.sessionID, c.knowsGetSession);
    if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
    SysfsTree sysfs;
    sysfs.addBacklight("intel_backlight", "raw\n", "1200\n", "600\n", "card0-eDP-1");
    auto service = LogindBacklight::service(sysfs.root(), isPanel, logind.address());
    set(*service, Brightness(0.3f), panel);
    // 0.3 on the panel's curve: 0.01 + 0.99 × 0.09 of 1200.
    EXPECT_EQ(logind.setBrightnessCalls(), std::vector<QVariantList>{setBrightnessCall("intel_backlight", 119)})
        << c.what;
  }
}

TEST(LogindBacklight, EveryLevelHasItsRawValueAndNoneTurnsTheLightOff) {
  LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  struct Case {
    std::string max;
    float level;
    quint32 raw;
  };
  // On the curve 0.01 + 0.99 × level², 0.5 of 255 gives 0.2575 × 255 = 65.66, rounded to 66, and 0
  // of 120000 gives one hundredth, 1200. With a maximum of 7 that hundredth is 0.07, which would
  // round to 0 and switch the light off, so the raw value is held at 1 or more.
  const std::vector<Case> cases = {{"7\n", 0, 1}, {"7\n", 1, 7}, {"255\n", 0.5f, 66}, {"120000\n", 0, 1200}};
  std::vector<QVariantList> expected;
  for (const auto& c : cases) {
    SysfsTree sysfs;
    sysfs.addBacklight("acpi_video0", "firmware\n", c.max, "3\n");
    auto service = LogindBacklight::service(sysfs.root(), isPanel, logind.address());
    set(*service, Brightness(c.level), panel);
    expected.push_back(setBrightnessCall("acpi_video0", c.raw));
  }
  EXPECT_EQ(logind.setBrightnessCalls(), expected);
}

// The service remembers the level it set. Turned back through the curve, 119 of 1200 gives about
// 0.3001, so the exact 0.3 has to come from that memory; a raw value it did not set is read on the
// curve.
TEST(LogindBacklight, ALevelSetReadsBackAsSetAndOtherValuesOnTheCurve) {
  LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  SysfsTree sysfs;
  const auto folder = sysfs.addBacklight("intel_backlight", "raw\n", "1200\n", "600\n", "card0-eDP-1");
  auto service = LogindBacklight::service(sysfs.root(), isPanel, logind.address());
  EXPECT_EQ(service->brightness(panel), BacklightCurve::level(600, 1200));
  EXPECT_EQ(service->backend(panel), BrightnessBackend::hardware);
  set(*service, Brightness(0.3f), panel);
  SysfsTree::write(folder / "brightness", "119\n");  // what the manager writes
  EXPECT_EQ(service->brightness(panel), Brightness(0.3f));
  SysfsTree::write(folder / "brightness", "120\n");  // someone else's step
  // One raw step away the remembered level no longer holds: 120 of 1200 is 0.1, about 0.3015 on
  // the curve.
  EXPECT_EQ(service->brightness(panel), BacklightCurve::level(120, 1200));
}

// A display that is not the panel and a machine without a backlight end alike: there is no level,
// a setting fails with notPanel, and no call is sent.
TEST(LogindBacklight, OnlyThePanelHasALevel) {
  LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  SysfsTree sysfs;
  sysfs.addBacklight("intel_backlight", "raw\n", "1200\n", "600\n", "card0-eDP-1");
  auto service = LogindBacklight::service(sysfs.root(), isPanel, logind.address());
  EXPECT_EQ(service->brightness(monitor), std::nullopt);
  EXPECT_EQ(service->backend(monitor), std::nullopt);
  EXPECT_EQ(failureStatus(*service, Brightness(0.5f), monitor), LogindBacklight::notPanel);

  SysfsTree bare;  // a machine without a panel backlight
  // Captures from here on, so the empty error list below speaks for the machine without a
  // backlight, which is not logged as an error.
  ScopedLogCapture log;
  auto none = LogindBacklight::service(bare.root(), isPanel, logind.address());
  EXPECT_EQ(none->brightness(panel), std::nullopt);
  EXPECT_EQ(failureStatus(*none, Brightness(0.5f), panel), LogindBacklight::notPanel);
  EXPECT_EQ(errors(log), std::vector<std::string>{});
  EXPECT_EQ(logind.setBrightnessCalls(), std::vector<QVariantList>{});
}

// The rule from builtInOf looks into the repository at each question, not once when the service is
// made: display 5 has no level while the list is empty and gets one once it is listed. The
// repository is declared first so that it outlives the service that asks it.
TEST(LogindBacklight, ThePanelIsTheDisplayTheRepositoryListsAsBuiltIn) {
  SysfsTree sysfs;
  sysfs.addBacklight("intel_backlight", "raw\n", "1200\n", "600\n", "card0-eDP-1");
  testing::FakeDisplayRepository repository;
  auto service = LogindBacklight::service(sysfs.root(), LogindBacklight::builtInOf(repository),
                                          "unix:path=/nonexistent/bus");
  EXPECT_EQ(service->brightness(5), std::nullopt);  // not listed yet
  repository.displayList = {Display(5, "Built-in Display", true, std::nullopt, false, std::nullopt, false, false),
                            Display(6, "DELL U2720Q", false, std::nullopt, false, std::nullopt, false, false)};
  EXPECT_EQ(service->brightness(5), BacklightCurve::level(600, 1200));
  EXPECT_EQ(service->brightness(6), std::nullopt);
}

// `brightness` is read first, and `actual_brightness` steps in when that is empty, negative or not
// a number; when neither is usable there is no level. A number too large to hold counts as
// unreadable, while 5000 of 1200 is readable and is held at the full level, 1.
TEST(LogindBacklight, UnreadableValuesGiveNoLevel) {
  struct Case {
    std::string brightness, actual;
    std::optional<Brightness> level;
  };
  const std::vector<Case> cases = {
      {"600\n", "", BacklightCurve::level(600, 1200)},
      {"", "300\n", BacklightCurve::level(300, 1200)},
      {"-5\n", "300\n", BacklightCurve::level(300, 1200)},
      {"", "", std::nullopt},
      {"junk\n", "-1\n", std::nullopt},
      {"99999999999999999999\n", "", std::nullopt},
      {"5000\n", "", Brightness(1)},  // past the largest value
  };
  for (const auto& c : cases) {
    SysfsTree sysfs;
    const auto folder = sysfs.addBacklight("intel_backlight", "raw\n", "1200\n", "", "card0-eDP-1");
    SysfsTree::write(folder / "brightness", c.brightness);
    SysfsTree::write(folder / "actual_brightness", c.actual);
    auto service = LogindBacklight::service(sysfs.root(), isPanel, "unix:path=/nonexistent/bus");
    EXPECT_EQ(service->brightness(panel), c.level) << c.brightness << "/" << c.actual;
  }
}

TEST(LogindBacklight, ARefusalFailsThatCallOnceAndIsLoggedOnce) {
  LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  SysfsTree sysfs;
  sysfs.addBacklight("intel_backlight", "raw\n", "1200\n", "600\n", "card0-eDP-1");
  auto service = LogindBacklight::service(sysfs.root(), isPanel, logind.address());
  ScopedLogCapture log;
  // Each reason meets two settings. The mock records refused calls too, so the count rises by
  // exactly two when nothing is repeated.
  for (const char* error : {"org.freedesktop.login1.NotInControl", "org.freedesktop.DBus.Error.AccessDenied"}) {
    logind.refuseSetBrightness(error, "Not the active session");
    const auto before = logind.setBrightnessCalls().size();
    EXPECT_EQ(failureStatus(*service, Brightness(0.5f), panel), LogindBacklight::refused) << error;
    EXPECT_EQ(failureStatus(*service, Brightness(0.6f), panel), LogindBacklight::refused) << error;
    // One call per request: nothing was tried again.
    EXPECT_EQ(logind.setBrightnessCalls().size(), before + 2) << error;
  }
  // One line per reason, not one per request.
  EXPECT_EQ(errors(log), (std::vector<std::string>{
                             "Backlight intel_backlight not set: org.freedesktop.login1.NotInControl: "
                             "Not the active session",
                             "Backlight intel_backlight not set: org.freedesktop.DBus.Error.AccessDenied: "
                             "Not the active session"}));
  // Allowed again: the next request goes through, and the level did not move meanwhile.
  logind.answerSetBrightness();
  set(*service, Brightness(0.3f), panel);
  EXPECT_EQ(logind.setBrightnessCalls().back(), setBrightnessCall("intel_backlight", 119));
}

// A manager that answers too late fails that setting after its own bound; the next one goes to
// the session already found, without asking for it again.
TEST(LogindBacklight, ALateAnswerFailsThatSettingAndKeepsTheSession) {
  LogindMock logind;
  if (!logind.isRunning()) GTEST_SKIP() << logind.whyNotRunning();
  // callTimeout is in milliseconds and Python's sleep takes seconds, so the mock answers about
  // three seconds after the service has given up.
  const int late = LogindBacklight::callTimeout / 1000 + 3;
  logind.addMethod(logind.sessionPath(), LogindMock::sessionInterface, "SetBrightness", "ssu", "",
                   QString("import time; time.sleep(%1)").arg(late));
  SysfsTree sysfs;
  sysfs.addBacklight("intel_backlight", "raw\n", "1200\n", "600\n", "card0-eDP-1");
  auto service = LogindBacklight::service(sysfs.root(), isPanel, logind.address());
  std::optional<std::int32_t> status;
  bool ended = false;
  // The coroutine takes the service and the results as parameters because the lambda object is a
  // temporary: its captures would be gone when the coroutine resumes, while references to the
  // test's own variables stay valid.
  auto setting = [](BrightnessService& panelService, std::optional<std::int32_t>& failure,
                    bool& done) -> QCoro::Task<void> {
    try {
      co_await panelService.apply(Brightness(0.5f), panel);
    } catch (const BrightnessError& error) {
      failure = error.code();
    }
    done = true;
  }(*service, status, ended);
  ASSERT_TRUE(testing::pumpUntil([&] { return ended; }, 120'000));
  EXPECT_EQ(status, LogindBacklight::noAnswer);
  logind.answerSetBrightness();  // once the late answer has gone
  set(*service, Brightness(0.3f), panel);
  EXPECT_EQ(logind.setBrightnessCalls().back(), setBrightnessCall("intel_backlight", 119));
  EXPECT_EQ(logind.sessionLookups(), 1u);
}

TEST(LogindBacklight, NoBusFailsTheCallWithoutAnAnswer) {
  SysfsTree sysfs;
  sysfs.addBacklight("intel_backlight", "raw\n", "1200\n", "600\n", "card0-eDP-1");
  ScopedLogCapture log;
  auto service = LogindBacklight::service(sysfs.root(), isPanel, "unix:path=/nonexistent/bus");
  EXPECT_EQ(failureStatus(*service, Brightness(0.5f), panel), LogindBacklight::noAnswer);
  EXPECT_EQ(failureStatus(*service, Brightness(0.5f), panel), LogindBacklight::noAnswer);
  EXPECT_EQ(errors(log).size(), 1u);
}

// The watch works on the files, so it needs no bus. Handlers are called while the event loop
// turns, hence the waits. The monitor gets a handler too, to show that a change of the panel's
// files does not reach it.
TEST(LogindBacklight, ChangesByOthersReachTheExternalChangeHandlers) {
  SysfsTree sysfs;
  const auto folder = sysfs.addBacklight("intel_backlight", "raw\n", "1200\n", "600\n", "card0-eDP-1");
  auto service = LogindBacklight::service(sysfs.root(), isPanel, "unix:path=/nonexistent/bus");
  std::vector<DisplayID> calls;
  service->observeExternalChanges(panel, [&calls](DisplayID display) { calls.push_back(display); });
  service->observeExternalChanges(monitor, [&calls](DisplayID display) { calls.push_back(display); });
  SysfsTree::write(folder / "brightness", "900\n");  // the desktop's brightness key
  ASSERT_TRUE(testing::pumpUntil([&] { return !calls.empty(); }, 60'000));
  EXPECT_EQ(calls.front(), panel);
  EXPECT_EQ(service->brightness(panel), BacklightCurve::level(900, 1200));
  // Without this the second wait would end at once on the first change's entry.
  calls.clear();
  SysfsTree::write(folder / "actual_brightness", "300\n");  // the firmware's own change
  ASSERT_TRUE(testing::pumpUntil([&] { return !calls.empty(); }, 60'000));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), monitor), 0);
}

}  // namespace
}  // namespace tarnivox

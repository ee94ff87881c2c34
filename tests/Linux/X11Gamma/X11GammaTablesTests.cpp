// The gamma dimming service and Night Shift on a real X server (Xorg with the dummy driver): every
// result is read back through RandR by the test's own connection, never from our own state.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>

#include "Entities/Brightness/BrightnessError.hpp"
#include "Entities/Brightness/GammaDimming.hpp"
#include "Entities/ColorAdjust/ColorTransfer.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Linux/CrtcGamma/SavedGammaRamps.hpp"
#include "Linux/X11Gamma/X11Gamma.hpp"
#include "Linux/X11Gamma/X11GammaTestStack.hpp"

namespace tarnivox::testing {
namespace {

// Matches a part of the message, so a test need not fix the variable rest, such as a path.
bool anyContains(const std::vector<std::string>& messages, std::string_view part) {
  return std::any_of(messages.begin(), messages.end(),
                     [&](const std::string& message) { return message.find(part) != std::string::npos; });
}

// Counts messages, not occurrences: a message holding the part twice counts once. It serves the
// tests in which something must be logged exactly one time.
std::size_t countContaining(const std::vector<std::string>& messages, std::string_view part) {
  return static_cast<std::size_t>(std::count_if(messages.begin(), messages.end(), [&](const std::string& message) {
    return message.find(part) != std::string::npos;
  }));
}

// MARK: - Dimming

TEST_F(X11GammaTest, DimmingADisplayTo30PercentScalesItsCrtcsRampsAndLeavesTheOtherAlone) {
  // Display 2 is the one on crtc1 throughout these tests, and display 1 the one on crtc0.
  GammaServiceOnX11 stack(connectTables());
  stack.service.setBrightness(Brightness(0.3f), 2);

  // The ramp comparison below uses this same multiplier and would follow it if it were wrong, so
  // it is pinned to a number first. With 0.37 an original level of 65535 becomes about 24248.
  const double factor = GammaDimming::multiplier(Brightness(0.3f));
  EXPECT_NEAR(factor, 0.37, 1e-6);
  EXPECT_TRUE(rampsNear(probe->gamma(crtc1), original1.size(),
                        [&](int channel, std::size_t i) { return level(original1, channel, i) * factor; }));
  EXPECT_EQ(probe->gamma(crtc0), original0);
  EXPECT_TRUE(stack.service.canAdjustColor(2));

  // Back to full brightness: the originals exactly, and nothing left to restore after a crash.
  stack.service.setBrightness(Brightness(1), 2);
  // Compared for equality, unlike the dimmed ramps: at full brightness no rounding may be left
  // over.
  EXPECT_EQ(probe->gamma(crtc1), original1);
  EXPECT_FALSE(std::filesystem::exists(connectTables()->savedFile()));
}

TEST_F(X11GammaTest, ADisplayWithoutACrtcTakesNoTablesAndLeavesEveryCrtcAlone) {
  // Displays 3 and 4 are the ones here that drive no CRTC.
  GammaServiceOnX11 stack(connectTables());
  EXPECT_FALSE(stack.service.canAdjustColor(3));
  EXPECT_FALSE(stack.service.canAdjustColor(4));
  // With no screen for an overlay either, nothing could dim it: the level is refused, not kept.
  EXPECT_THROW(stack.service.setBrightness(Brightness(0.2f), 3), BrightnessError);
  // The refused 0.2 must not show up as the current level, or the service would report a dimming
  // that never happened.
  EXPECT_EQ(stack.service.brightness(3), Brightness(1.f));
  EXPECT_EQ(probe->gamma(crtc0), original0);
  EXPECT_EQ(probe->gamma(crtc1), original1);
  EXPECT_FALSE(std::filesystem::exists(connectTables()->savedFile()));
}

// A table of any length is fitted to the CRTC's own gamma size.
TEST_F(X11GammaTest, TablesAreFittedToTheCrtcsGammaSize) {
  auto tables = connectTables();
  // The lengths run from 2, the least the division by entries − 1 below allows, up to 4096, so
  // that tables have to be stretched as well as shrunk for common gamma sizes.
  for (const int entries : {2, 17, 256, 1024, 4096}) {
    SCOPED_TRACE(entries);
    // Straight lines per channel, so that the fitted ramp is the same line at any length.
    ChannelTables table{std::vector<float>(static_cast<std::size_t>(entries)),
                        std::vector<float>(static_cast<std::size_t>(entries)),
                        std::vector<float>(static_cast<std::size_t>(entries))};
    // Every channel has its own start and end, so swapped channels or a lost offset would show.
    // Red with 17 entries has 0.2 + 0.6 × 8 / 16 = 0.5 at entry 8, and the fitted ramp must have
    // 0.5 at its middle too.
    const double lows[] = {0.2, 0.0, 0.5};
    const double highs[] = {0.8, 0.5, 1.0};
    std::vector<float>* channels[] = {&table.red, &table.green, &table.blue};
    for (int channel = 0; channel < 3; ++channel)
      for (int i = 0; i < entries; ++i)
        (*channels[channel])[static_cast<std::size_t>(i)] =
            static_cast<float>(lows[channel] + (highs[channel] - lows[channel]) * i / (entries - 1));
    // 0 means that the tables were taken. An assertion is used because the ramps say nothing about
    // the fitting if they were not.
    ASSERT_EQ(tables->setTables(2, table), 0);
    EXPECT_TRUE(rampsNear(probe->gamma(crtc1), static_cast<std::size_t>(size), [&](int channel, std::size_t i) {
      return (lows[channel] + (highs[channel] - lows[channel]) * static_cast<double>(i) / (size - 1)) * 65535;
    }));
  }
  std::cout << "[ info ] the dummy driver's gamma size: " << size << "\n";
}

// MARK: - Restoring

TEST_F(X11GammaTest, RestoreAllGivesBackTheOriginalRampsExactlyAndRemovesTheSavedFile) {
  auto tables = connectTables();
  // The service works on the same tables object that restoreAll is called on later, so both steps
  // of quitting act on one set of saved originals.
  GammaServiceOnX11 stack(tables);
  // Three kinds of change are combined, dimming on one display and a colour adjustment plus
  // blackout on the other, so that both CRTCs have something to give back.
  stack.service.setBrightness(Brightness(0.3f), 2);
  stack.service.setColorAdjustments({{1, ColorAdjustment{3000, 1.4, 1.2, false}}});
  stack.service.setBlackedOut(true, 1);
  // Without these checks the comparisons at the end would also pass if nothing had ever been
  // changed.
  ASSERT_NE(probe->gamma(crtc0), original0);
  ASSERT_NE(probe->gamma(crtc1), original1);
  ASSERT_TRUE(std::filesystem::exists(tables->savedFile()));

  // The quit order: the service gives its tables back, then every CRTC its original ramps.
  stack.service.restore();
  tables->restoreAll();
  EXPECT_EQ(probe->gamma(crtc0), original0);
  EXPECT_EQ(probe->gamma(crtc1), original1);
  EXPECT_FALSE(std::filesystem::exists(tables->savedFile()));
}

// The application's run as a child process: it dims DUMMY1 to 30 %, says so, and waits to be
// killed. Run only by the crash test below.
TEST(X11GammaChild, DISABLED_DimsAndWaitsToBeKilled) {
  // The crash test passes the server and folder through the environment. Started in any other way
  // the test skips itself, since it would have no server to dim.
  const char* display = std::getenv("TARNIVOX_TEST_X_DISPLAY");
  const char* folder = std::getenv("TARNIVOX_TEST_RUNTIME_FOLDER");
  if (!display || !folder) GTEST_SKIP() << "run by the crash test only";
  // The folder is the parent's own, so the file with the original ramps lies where the parent's
  // next start looks for it.
  auto gamma = X11Gamma::make(display, folder, dummyOutputOf);
  ASSERT_TRUE(gamma);
  GammaServiceOnX11 stack(gamma->tables);
  stack.service.setBrightness(Brightness(0.3f), 2);
  // Printed after the dimming, so whoever reads it can count on the ramps being set. std::endl
  // flushes; output to a pipe is buffered, and the parent would otherwise wait for text that is
  // still held here.
  std::cout << "GAMMA-DIMMED" << std::endl;
  // 600 waits of 500 ms make five minutes, longer than the two minutes the parent waits for the
  // message. The limit keeps a child whose parent is gone from staying for good.
  for (int i = 0; i < 600; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  FAIL() << "was not killed";
}

TEST_F(X11GammaTest, AfterAKill9TheNextStartRestoresTheOriginalRampsFirst) {
  QProcess child;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert("TARNIVOX_TEST_X_DISPLAY", QString::fromStdString(server.display()));
  environment.insert("TARNIVOX_TEST_RUNTIME_FOLDER", QString::fromStdString(runtimeFolder().string()));
  child.setProcessEnvironment(environment);
  // Runs this same test binary again. Naming the child test in the filter is not enough, because
  // googletest skips DISABLED_ tests unless it is told to run them too.
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=X11GammaChild.DISABLED_DimsAndWaitsToBeKilled"});
  QByteArray output;
  QDeadlineTimer deadline(120000);
  // Output is collected across reads, as the marker may arrive in pieces. The loop ends at the
  // marker, after two minutes, or when the child stops by itself; the assertion below tells these
  // apart and shows what the child wrote.
  while (!output.contains("GAMMA-DIMMED") && !deadline.hasExpired() && child.state() != QProcess::NotRunning) {
    child.waitForReadyRead(1000);
    output += child.readAllStandardOutput();
  }
  ASSERT_TRUE(output.contains("GAMMA-DIMMED")) << output.toStdString() << child.readAllStandardError().toStdString();
  const double factor = GammaDimming::multiplier(Brightness(0.3f));
  ASSERT_TRUE(rampsNear(probe->gamma(crtc1), original1.size(),
                        [&](int channel, std::size_t i) { return level(original1, channel, i) * factor; }));

  child.kill();  // SIGKILL: nothing of the child's runs any more
  ASSERT_TRUE(child.waitForFinished(60000));
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
  // The dimmed ramps outlive the process that set them. If the server had dropped them by now, the
  // restoring below would prove nothing.
  ASSERT_NE(probe->gamma(crtc1), original1);

  // Capturing starts before `make`, because the restoring happens inside it: no separate call for
  // leftovers follows.
  const ScopedLogCapture log;
  const auto next = X11Gamma::make(server.display(), runtimeFolder(), dummyOutputOf);
  ASSERT_TRUE(next);
  EXPECT_EQ(probe->gamma(crtc1), original1);
  EXPECT_EQ(probe->gamma(crtc0), original0);
  EXPECT_FALSE(std::filesystem::exists(next->tables->savedFile()));
  EXPECT_TRUE(anyContains(log.messages("Gamma"), "Restored the gamma ramps of DUMMY1"));
}

// MARK: - A damaged saved file

TEST_F(X11GammaTest, ADamagedOrHostileSavedFileIsSkippedAndNothingIsApplied) {
  auto tables = connectTables();
  const auto path = tables->savedFile();
  // What a saved file holds for DUMMY1, with dark ramps: were they applied, the screen went dark.
  const auto dark = RandRProbe::curve(size, 1.0, 0.05);
  // `set` defaults to original1, which is what crtc1 shows in every case. The check that the CRTC
  // still shows the set ramps is thus met, and the damage alone is left as the reason to refuse.
  const auto file = [&](std::string key, std::uint32_t crtc, GammaRamps ramps,
                        std::optional<GammaRamps> set = std::nullopt) {
    return SavedGammaRamps{std::move(key), {{crtc, "DUMMY1", std::move(ramps), set ? set : original1}}}.text();
  };
  // The server key of the file a run on this server writes.
  std::string key = server.display();
  const std::string valid = file(key, crtc1, dark);

  struct Case {
    const char* name;
    std::function<void()> make;
    const char* logged;
  };
  const auto write = [&](const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  };
  std::string outOfRange = valid;
  // The search text `"red":[` is 7 characters long, so the replacement hits the first red level.
  // The curve starts at 0, and that single digit becomes 70000, above the 16-bit limit of 65535,
  // while the JSON stays well formed.
  outOfRange.replace(outOfRange.find("\"red\":[") + 7, 1, "70000");
  // The logged text tells two refusals apart: "ramps in" concerns a file refused as a whole,
  // "ramps of" a single entry in a file that could be read. The garbage case passes its length
  // explicitly, since the bytes contain a null that would otherwise end the string.
  const std::vector<Case> cases{
      {"truncated", [&] { write(valid.substr(0, valid.size() / 2)); }, "Skipped the saved gamma ramps in"},
      {"garbage", [&] { write(std::string("\x89\0\xff{[\"crtcs\"", 12) + std::string(300, '\xfe')); },
       "Skipped the saved gamma ramps in"},
      {"huge", [&] { write("{\"display\":\"" + key + "\",\"crtcs\":[" + std::string(9 * 1024 * 1024, ' ') + "]}"); },
       "Skipped the saved gamma ramps in"},
      {"a value past 16 bits", [&] { write(outOfRange); }, "Skipped the saved gamma ramps in"},
      {"another size than the CRTC's",
       [&] {
         // Picks a size that surely differs from the CRTC's: 100, or 101 where the CRTC itself has
         // 100. Originals and set ramps share it, so the file is consistent in itself and has to
         // be refused by comparison with the CRTC.
         const int other = size == 100 ? 101 : 100;
         write(file(key, crtc1, RandRProbe::curve(other, 1.0, 0.05), RandRProbe::curve(other, 2.2)));
       },
       "Skipped the saved gamma ramps of DUMMY1"},
      {"a CRTC that is not there", [&] { write(file(key, 0x7ffffff, dark)); }, "Skipped the saved gamma ramps of"},
      {"another server's", [&] { write(file("elsewhere:7", crtc1, dark)); }, "belong to X server elsewhere:7"},
      {"a pipe",
       [&] {
         // An ordinary open for reading waits on a pipe until a writer comes, so code that did not
         // look at the kind of file first would hang here. An assertion in this lambda leaves just
         // the lambda; the check for the path in the loop then stops the test.
         std::filesystem::create_directories(path.parent_path());
         ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
       },
       "Skipped the saved gamma ramps in"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    ASSERT_TRUE(probe->setGamma(crtc1, original1));
    entry.make();
    // symlink_status looks at the path without opening it or following a link, which also suits
    // the pipe.
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path)));
    const ScopedLogCapture log;
    EXPECT_EQ(tables->restoreLeftovers(), 0);
    EXPECT_EQ(probe->gamma(crtc1), original1);
    EXPECT_TRUE(anyContains(log.messages("Gamma"), entry.logged)) << ::testing::PrintToString(log.messages("Gamma"));
    // A refused file is removed as well, so the next start does not meet it again. The cases
    // depend on this too: mkfifo fails if the path still exists.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
  }

  // The same file undamaged is put back: the cases above fail for what they damaged.
  write(valid);
  // The result counts the CRTCs put back, 1 here against 0 in each damaged case.
  EXPECT_EQ(tables->restoreLeftovers(), 1);
  EXPECT_EQ(probe->gamma(crtc1), dark);
}

// MARK: - Only what an earlier run left, where it left it

TEST_F(X11GammaTest, ASavedRampIsRestoredOnlyWhereTheCrtcStillShowsWhatWasSetThere) {
  auto tables = connectTables();
  const auto path = tables->savedFile();
  // The originals an earlier run saved, dark: were they applied where they do not belong, the
  // screen went dark.
  const auto dark = RandRProbe::curve(size, 1.0, 0.05);
  const auto dimmed = RandRProbe::curve(size, 2.2, 0.5);
  // Uses the gamma size of crtc0, which need not be that of crtc1; ramps of another length would
  // be refused by the server.
  const auto dimmed0 = RandRProbe::curve(probe->gammaSize(crtc0), 1.8, 0.5);
  // Keeps red and halves green and blue, so it equals none of the ramps that the saved entries
  // name.
  GammaRamps tint = RandRProbe::curve(size, 1.0);
  for (auto& value : tint.green) value = static_cast<std::uint16_t>(value / 2);
  for (auto& value : tint.blue) value = static_cast<std::uint16_t>(value / 2);
  const auto write = [&](const SavedGammaRamps& saved) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << saved.text();
  };
  // Every entry names `dark` as the originals. Reading `dark` back therefore means that the entry
  // was applied, and anything else that it was not.
  const auto entry = [&](std::uint32_t crtc, std::string output, std::optional<GammaRamps> set,
                         std::optional<GammaRamps> previous = std::nullopt) {
    return SavedGammaRamps{server.display(), {{crtc, std::move(output), dark, std::move(set), std::move(previous)}}};
  };
  // Appears in files as the newest set ramps but is never shown on a CRTC, as when a run ends
  // between saving and setting.
  const auto dimmedFurther = RandRProbe::curve(size, 2.2, 0.3);

  struct Case {
    const char* name;
    std::uint32_t crtc;     // the CRTC the saved entry names, and whose ramps are looked at
    GammaRamps showing;     // what that CRTC shows when the run starts
    std::function<bool()> make;  // false: this machine cannot make the case
    bool restored;
    const char* logged;
  };
  // An entry is put back when its output still drives the named CRTC and that CRTC shows either
  // the set or the previous ramps. Showing `dimmed` with set `dimmedFurther` and previous `dimmed`
  // is restored; showing `tint` with the same file is left alone. "Left" is logged when the ramps
  // do not match, "Skipped" when the entry or the file is refused.
  const std::vector<Case> cases{
      {"still showing what was set", crtc1, dimmed, [&] { return write(entry(crtc1, "DUMMY1", dimmed)), true; }, true,
       "Restored the gamma ramps of DUMMY1"},
      // A run killed after it saved new ramps and before the server took them.
      {"still showing what was set before the newest ramps", crtc1, dimmed,
       [&] { return write(entry(crtc1, "DUMMY1", dimmedFurther, dimmed)), true; }, true,
       "Restored the gamma ramps of DUMMY1"},
      {"a new server with its own ramps", crtc1, original1, [&] { return write(entry(crtc1, "DUMMY1", dimmed)), true; }, false,
       "Left the gamma ramps of DUMMY1"},
      {"another program's tint since", crtc1, tint, [&] { return write(entry(crtc1, "DUMMY1", dimmed)), true; }, false,
       "Left the gamma ramps of DUMMY1"},
      {"another program's tint over both sets", crtc1, tint,
       [&] { return write(entry(crtc1, "DUMMY1", dimmedFurther, dimmed)), true; }, false,
       "Left the gamma ramps of DUMMY1"},
      {"a file that does not say what was set", crtc1, dimmed, [&] { return write(entry(crtc1, "DUMMY1", std::nullopt)), true; },
       false, "Left the gamma ramps of DUMMY1"},
      {"another output's entry on this CRTC", crtc0, dimmed0, [&] { return write(entry(crtc0, "DUMMY9", dimmed0)), true; }, false,
       "Skipped the saved gamma ramps of DUMMY9"},
      {"the output now on another CRTC", crtc0, dimmed0, [&] { return write(entry(crtc0, "DUMMY1", dimmed0)), true; }, false,
       "Skipped the saved gamma ramps of DUMMY1"},
      {"a symbolic link to a valid file", crtc1, dimmed,
       [&] {
         // The target has the same content that is restored in the first case, so the link itself
         // is the one thing that can cause the refusal.
         const auto target = path.parent_path() / "elsewhere.json";
         std::filesystem::create_directories(path.parent_path());
         std::ofstream(target, std::ios::binary | std::ios::trunc) << entry(crtc1, "DUMMY1", dimmed).text();
         std::filesystem::create_symlink(target, path);
         return true;
       },
       false, "Skipped the saved gamma ramps in"},
      {"a valid file of another user", crtc1, dimmed,
       [&] {
         // Again the content of the first case, so the owner of the file decides. Without root the
         // chown fails and the case reports itself as not possible.
         write(entry(crtc1, "DUMMY1", dimmed));
         // Only root can give a file away to another user.
         return ::chown(path.c_str(), 65534, 65534) == 0;
       },
       false, "Skipped the saved gamma ramps in"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Both CRTCs go back to their originals before the case's own ramps are set; in the other
    // order the reset would wipe out what the case wants shown.
    ASSERT_TRUE(probe->setGamma(crtc0, original0));
    ASSERT_TRUE(probe->setGamma(crtc1, original1));
    ASSERT_TRUE(probe->setGamma(test.crtc, test.showing));
    if (!test.make()) {
      // The file was already written when the change of owner failed, so it is removed here and
      // cannot be taken for a leftover later.
      std::filesystem::remove(path);
      std::cout << "Not tried here: " << test.name << std::endl;
      continue;
    }
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path)));
    const ScopedLogCapture log;
    EXPECT_EQ(tables->restoreLeftovers(), test.restored ? 1 : 0);
    // Where nothing is restored, the ramps must be exactly those shown before, not the server's
    // defaults or the originals.
    EXPECT_EQ(probe->gamma(test.crtc), test.restored ? dark : test.showing);
    // The CRTC that the entry does not name must keep its original ramps, whether or not the entry
    // was applied.
    EXPECT_EQ(probe->gamma(test.crtc == crtc1 ? crtc0 : crtc1), test.crtc == crtc1 ? original0 : original1);
    EXPECT_EQ(countContaining(log.messages("Gamma"), test.logged), 1u) << ::testing::PrintToString(log.messages("Gamma"));
    // Looks at the link itself. A plain exists() follows links and would answer for the target
    // instead.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));
  }
}

// MARK: - Another program

TEST_F(X11GammaTest, AnotherProgramChangingTheRampsIsNoticedOnceAndReplaced) {
  GammaServiceOnX11 stack(connectTables());
  const ScopedLogCapture log;
  // Two changes of our own come first: the second finds the ramps set by the first and must not
  // take them for another program's.
  stack.service.setBrightness(Brightness(0.5f), 2);
  stack.service.setBrightness(Brightness(0.4f), 2);
  EXPECT_FALSE(anyContains(log.messages("Gamma"), "Another program"));

  const auto foreign = RandRProbe::curve(size, 1.0, 0.7);
  // The foreign ramps are set twice, and both times the next dimming replaces them, while the
  // message below may appear once in total. The expected levels come from original1, so the
  // foreign ramps must not become the new base for dimming.
  for (const float next : {0.3f, 0.2f}) {
    ASSERT_TRUE(probe->setGamma(crtc1, foreign));
    stack.service.setBrightness(Brightness(next), 2);
    const double factor = GammaDimming::multiplier(Brightness(next));
    EXPECT_TRUE(rampsNear(probe->gamma(crtc1), original1.size(),
                          [&](int channel, std::size_t i) { return level(original1, channel, i) * factor; }));
  }
  EXPECT_EQ(countContaining(log.messages("Gamma"), "Another program changed the gamma ramps of DUMMY1"), 1u);
}

// MARK: - Night Shift

TEST_F(X11GammaTest, NightShiftWarmsEveryCrtcOverWhatItShowsAndComesOffExactly) {
  // One `make` supplies both the tables and the colour temperature, so dimming and warmth meet on
  // the same CRTCs.
  const auto gamma = X11Gamma::make(server.display(), runtimeFolder(), dummyOutputOf);
  ASSERT_TRUE(gamma);
  GammaServiceOnX11 stack(gamma->tables);
  // Display 2 is dimmed before the warmth comes on, and display 1 is not, so one CRTC shows the
  // warmth alone and the other both effects together.
  stack.service.setBrightness(Brightness(0.5f), 2);
  const double factor = GammaDimming::multiplier(Brightness(0.5f));

  ASSERT_TRUE(gamma->colorTemperature->setNightShiftStrength(1));
  ASSERT_TRUE(gamma->colorTemperature->setNightShift(true));
  EXPECT_EQ(gamma->colorTemperature->nightShift(), (NightShiftState{true, 1, NightShiftState::Schedule::off()}));
  // 1900 K is the temperature that strength 1 stands for.
  const auto warm = ColorTransfer::whitePoint(1900);
  const double multipliers[] = {warm.red, warm.green, warm.blue};
  // Makes sure that the warmth is strong enough in blue for the tolerance of the comparisons not
  // to hide its absence.
  ASSERT_LT(warm.blue, 0.5f);
  EXPECT_TRUE(rampsNear(probe->gamma(crtc0), original0.size(), [&](int channel, std::size_t i) {
    return level(original0, channel, i) * multipliers[channel];
  }));
  // The effects multiply: every level is the original times the dimming factor times the channel's
  // warmth.
  EXPECT_TRUE(rampsNear(probe->gamma(crtc1), original1.size(), [&](int channel, std::size_t i) {
    return level(original1, channel, i) * factor * multipliers[channel];
  }));

  // Dimming while warm keeps the warmth; the warmth never becomes part of a display's own table.
  stack.service.setBrightness(Brightness(0.3f), 2);
  // The expected level has the new dimming factor and the warmth once each. Had the warmth been
  // stored in the display's table, it would be applied a second time here, and blue would come out
  // too dark.
  const double dimmer = GammaDimming::multiplier(Brightness(0.3f));
  EXPECT_TRUE(rampsNear(probe->gamma(crtc1), original1.size(), [&](int channel, std::size_t i) {
    return level(original1, channel, i) * dimmer * multipliers[channel];
  }));

  ASSERT_TRUE(gamma->colorTemperature->setNightShift(false));
  // With the warmth off, crtc0 has no change left and must match exactly. crtc1 is still dimmed to
  // 30 %, so it is compared within rounding.
  EXPECT_EQ(probe->gamma(crtc0), original0);
  EXPECT_TRUE(rampsNear(probe->gamma(crtc1), original1.size(),
                        [&](int channel, std::size_t i) { return level(original1, channel, i) * dimmer; }));
}

TEST_F(X11GammaTest, TrueToneAndGrayscaleAreAbsentAndRefuseChanges) {
  const auto gamma = X11Gamma::make(server.display(), runtimeFolder(), dummyOutputOf);
  ASSERT_TRUE(gamma);
  const ScopedLogCapture log;
  // An empty value means that the feature does not exist here, which differs from being switched
  // off.
  EXPECT_EQ(gamma->colorTemperature->trueTone(), std::nullopt);
  EXPECT_EQ(gamma->colorTemperature->grayscale(), std::nullopt);
  EXPECT_FALSE(gamma->colorTemperature->setTrueTone(true));
  EXPECT_FALSE(gamma->colorTemperature->setGrayscale(true));
  // The whole list is compared, so this also requires that the refused grayscale change logs
  // nothing under this category.
  EXPECT_EQ(log.messages("SystemColor"), std::vector<std::string>{"True Tone change failed"});
  EXPECT_EQ(probe->gamma(crtc0), original0);
  EXPECT_EQ(probe->gamma(crtc1), original1);
}

TEST(X11GammaConnection, NoServerMeansNoGammaAndSaysWhy) {
  const ScopedLogCapture log;
  // A failed connection gives an empty result and no exception, so the caller can go on without
  // gamma; the reason is left to the log.
  EXPECT_FALSE(X11Gamma::make(":9999", "/nonexistent", dummyOutputOf));
  EXPECT_TRUE(anyContains(log.messages("Gamma"), "No gamma ramps through RandR: no X server answers at :9999"));
}

}  // namespace
}  // namespace tarnivox::testing

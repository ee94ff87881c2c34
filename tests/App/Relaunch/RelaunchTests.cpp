// Relaunching for real: the shell waits for the given process to end before it executes the
// program, which receives its own path and the start options whole, and the run is asked to quit
// only once the shell has started.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <QFile>
#include <QFileInfo>

#include "Platform/Common/Relaunch.hpp"
#include "tests/Support/FileContents.hpp"
#include "tests/Support/TempDir.hpp"

extern char** environ;

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// A child of the test that sleeps 1 s; it stays a process (unreaped) until `reap`.
pid_t spawnSleeper() {
  pid_t pid = 0;
  char sleep[] = "/bin/sleep";
  char one[] = "1";
  char* arguments[] = {sleep, one, nullptr};
  if (posix_spawn(&pid, sleep, nullptr, nullptr, arguments, environ) != 0) return 0;
  return pid;
}

// Waits until the file exists, for at most a minute.
bool appears(const QString& path) {
  for (int i = 0; i < 600; ++i) {
    if (QFileInfo::exists(path)) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

TEST(Relaunch, TheScriptHoldsOnlyTheProcessNumber) {
  EXPECT_EQ(Relaunch::script(4242).toStdString(),
            "while kill -0 4242 2>/dev/null; do sleep 0.2; done; exec \"$0\" \"$@\"");
}

TEST(Relaunch, StartsTheProgramOnlyAfterTheProcessEndedWithItsPathAndOptionsWhole) {
  testing::TempDir folder;
  const auto marker = folder.path(QStringLiteral("marker"));
  // A program whose path has spaces and a quote, which writes its $0 and arguments, one a line.
  const auto program = folder.path(QStringLiteral("it's a program"));
  testing::writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"" + marker.toStdString() + ".tmp\"\nmv \"" +
                                  marker.toStdString() + ".tmp\" \"" + marker.toStdString() + "\"\n");
  ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

  const pid_t sleeper = spawnSleeper();
  ASSERT_GT(sleeper, 0);
  int quits = 0;
  Relaunch relaunch(program, {QStringLiteral("--desk"), QStringLiteral("/tmp/a desk.json")}, sleeper);
  relaunch.onQuit = [&] { ++quits; };
  ASSERT_TRUE(relaunch());
  EXPECT_EQ(quits, 1);

  // The sleeper has ended but is not reaped, so it still exists: the program must not run yet.
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, id_t(sleeper), &info, WEXITED | WNOWAIT), 0);
  std::this_thread::sleep_for(600ms);  // a few rounds of the shell's polling
  EXPECT_FALSE(QFileInfo::exists(marker));
  ASSERT_EQ(waitpid(sleeper, nullptr, 0), sleeper);

  ASSERT_TRUE(appears(marker));
  EXPECT_EQ(testing::readFile(marker), program.toStdString() + "\n--desk\n/tmp/a desk.json\n");
}

}  // namespace
}  // namespace tarnivox

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <system_error>
#include <thread>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/Presets/ShellCommandRunner.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

// Lets the command's real process run: the event loop turns until `done` holds (at most 20 s of
// real time; the commands' time limits run on the virtual clock).
bool waitUntil(const std::function<bool()>& done) {
  const auto give = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Calls `visit` with every process's id and the fields of its stat line after the name: state,
// parent, process group, …
void forEachProcess(const std::function<void(int, const QList<QByteArray>&)>& visit) {
  for (const auto& entry : QDir("/proc").entryList(QDir::Dirs)) {
    bool isNumber = false;
    const int pid = entry.toInt(&isNumber);
    if (!isNumber) continue;
    QFile file("/proc/" + entry + "/stat");
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray stat = file.readAll();
    const auto fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 2) visit(pid, fields);
  }
}

// Processes of the group that are alive (zombies waiting for their reaper count as gone).
int livingMembers(int group) {
  int count = 0;
  forEachProcess([&](int, const QList<QByteArray>& fields) {
    if (fields[2].toInt() == group && fields[0] != "Z") ++count;
  });
  return count;
}

// The processes whose parent is this one, reaped or not (a zombie still counts).
std::set<int> children() {
  std::set<int> out;
  forEachProcess([&](int pid, const QList<QByteArray>& fields) {
    if (fields[1].toInt() == ::getpid()) out.insert(pid);
  });
  return out;
}

struct RunnerTest : ::testing::Test {
  VirtualClock clock;
  ScopedLogCapture log;
  ShellCommandRunner runner{clock};

  std::vector<std::string> messages() const { return log.messages("Commands"); }
  bool logged(const std::string& message) const {
    for (const auto& m : messages())
      if (m == message) return true;
    return false;
  }
  // Runs the command and waits for its outcome line (the one after "Running rule command").
  std::string outcomeOf(const std::string& command) {
    runner.run(command);
    EXPECT_TRUE(waitUntil([&] { return messages().size() >= 2 && runner.runningGroups().empty(); })) << command;
    const auto all = messages();
    EXPECT_EQ(all.front(), "Running rule command: <private>");
    return all.size() >= 2 ? all[1] : "";
  }
};

TEST_F(RunnerTest, OutcomesOfCommandsThatEndInTime) {
  EXPECT_EQ(outcomeOf("echo a >&2; echo b >&2; exit 3"), "Rule command exited with status 3: <private>");
  for (const char* command : {"", "echo only standard output; true", "printf '\\n\\n' >&2; exit 0"}) {
    ScopedLogCapture capture;
    runner.run(command);
    ASSERT_TRUE(waitUntil([&] { return capture.messages("Commands").size() >= 2 && runner.runningGroups().empty(); }));
    EXPECT_EQ(capture.messages("Commands")[1], "Rule command finished") << command;
  }
  // Ended in time: the time limit finds nothing to do.
  clock.advance(40s);
  EXPECT_EQ(messages().size(), 2u + 6u);
}

TEST_F(RunnerTest, AChattyCommandFinishesNormally) {
  EXPECT_EQ(outcomeOf("head -c 1048576 /dev/zero | tr '\\0' x >&2"), "Rule command finished");
}

TEST_F(RunnerTest, ACommandPastTheLimitIsTerminatedWithEverythingItStarted) {
  for (const char* command : {"sleep 60", "sh -c 'sleep 60 & sleep 60'"}) {
    ScopedLogCapture capture;
    runner.run(command);
    ASSERT_EQ(runner.runningGroups().size(), 1u);
    const int group = runner.runningGroups()[0];
    ASSERT_TRUE(waitUntil([&] { return livingMembers(group) >= (std::string(command) == "sleep 60" ? 1 : 2); }));
    clock.advance(29s);
    EXPECT_EQ(capture.messages("Commands").size(), 1u);
    clock.advance(1s);
    ASSERT_TRUE(waitUntil([&] { return capture.messages("Commands").size() >= 3; })) << command;
    EXPECT_EQ(capture.messages("Commands")[1], "Rule command still running after 30 s, terminating it");
    EXPECT_EQ(capture.messages("Commands")[2], "Rule command killed by signal 15: <private>");
    clock.advance(5s);
    EXPECT_TRUE(waitUntil([&] { return runner.runningGroups().empty() && livingMembers(group) == 0; })) << command;
  }
}

TEST_F(RunnerTest, WhatACommandLeftRunningInTheBackgroundEndsAtTheLimit) {
  runner.run("sleep 60 & exit 0");
  const int group = runner.runningGroups().at(0);
  ASSERT_TRUE(waitUntil([&] { return logged("Rule command finished"); }));
  EXPECT_EQ(runner.runningGroups().size(), 1u);  // its leader waits, keeping the group's id
  EXPECT_EQ(livingMembers(group), 1);
  clock.advance(30s);
  EXPECT_TRUE(logged("Rule command still running after 30 s, terminating it"));
  clock.advance(5s);
  EXPECT_TRUE(waitUntil([&] { return runner.runningGroups().empty() && livingMembers(group) == 0; }));
}

TEST_F(RunnerTest, APathPrefixComesFirstAndAMissingShellIsLogged) {
  EXPECT_EQ(ShellCommandRunner::commandPath("/usr/bin:/bin"), "/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin");
  EXPECT_EQ(ShellCommandRunner::commandPath(nullptr), "/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin");
  ShellCommandRunner broken(clock, "/nonexistent/shell");
  broken.run("true");
  EXPECT_EQ(messages().back(), "Rule command failed to start: No such file or directory");
  EXPECT_TRUE(broken.runningGroups().empty());
}

// A command needs its thread: that thread notices its end and reaps it. Without the thread the
// command must not run, and nothing may be left behind, neither a process nor a zombie.
TEST_F(RunnerTest, WhenItsThreadCannotStartTheCommandDoesNotRunAndLeavesNoChild) {
  runner.startThread = [](std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
  };
  const QString marker = QDir::temp().filePath(QString("tarnivox-runner-%1").arg(::getpid()));
  QFile::remove(marker);
  const auto before = children();
  EXPECT_NO_THROW(runner.run("echo ran > '" + marker.toStdString() + "'"));
  EXPECT_EQ(children(), before);
  EXPECT_TRUE(runner.runningGroups().empty());
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[1].rfind("Rule command failed to start: thread: ", 0), 0u) << messages()[1];
  // The time limit finds nothing to end.
  clock.advance(ShellCommandRunner::kTimeLimit + ShellCommandRunner::kKillDelay);
  QCoreApplication::processEvents();
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_FALSE(QFile::exists(marker));
}

TEST(RunnerFirstLine, TakesTheFirstNonEmptyLineWithBrokenCharactersReplaced) {
  struct Case {
    std::string captured;
    std::string line;
  };
  for (const auto& [captured, line] : std::vector<Case>{
           {"a\nb\n", "a"},
           {"\n\r\n  x\n", "  x"},
           {"", ""},
           {"\n\n", ""},
           {"one\xE2\x80\xA8two", "one"},
           {"\xC2\x85last", "last"},
           {"v\vf\fr\rend", "v"},
           {"cut \xD0", "cut \xEF\xBF\xBD"},
       })
    EXPECT_EQ(ShellCommandRunner::firstLine(captured), line) << captured;
}

}  // namespace
}  // namespace tarnivox

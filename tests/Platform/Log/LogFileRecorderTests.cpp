/*
 * Checks how log records reach a file and how they are read back from a store. A LogFileRecorder
 * writes what the Logger emits between its start and its stop or destruction, and moves the file
 * aside when it grows past rotationSize. Both a new stream, begun by the virtual clock, and a line
 * that would cross the limit can cause the move. Most tests prepare files of an exact size and
 * then compare sizes and contents on both sides of that limit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/Log/LogFileRecorder.hpp"
#include "Platform/Log/OSLogStoreReader.hpp"
#include "Support/RunTask.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TempDir.hpp"

using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace tarnivox {
namespace {

std::string contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces whatever the file held, since the stream opens it truncated, and makes the parent
// folders first.
void fill(const std::filesystem::path& path, std::size_t size, char c) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(size, c);
}

class LogFileRecorderTest : public ::testing::Test {
 protected:
  // None of these folders exists at first, so a recorder that starts without prepared files has to
  // make them.
  std::filesystem::path file() const { return dir.path().toStdString() + "/home/Logs/Tarnivox/Tarnivox.log"; }
  testing::TempDir dir;
  VirtualClock clock;
  Logger log{"Recorder test"};
};

TEST_F(LogFileRecorderTest, TheDefaultFileLivesInTheStateFolderBesideItsRotatedCopy) {
  EXPECT_EQ(LogFileRecorder::rotatedFile("/s/io.tarnivox.Tarnivox/Tarnivox.log"),
            "/s/io.tarnivox.Tarnivox/Tarnivox.1.log");
  const testing::ScopedEnvironment home("HOME", dir.path().toStdString());
  for (const auto& [stateHome, expected] : std::vector<std::pair<std::optional<std::string>, std::string>>{
           {"/s", "/s/io.tarnivox.Tarnivox/Tarnivox.log"},
           {std::nullopt, dir.path().toStdString() + "/.local/state/io.tarnivox.Tarnivox/Tarnivox.log"}}) {
    // An empty optional stands for an unset variable; the path then falls back to .local/state
    // under HOME.
    const testing::ScopedEnvironment state("XDG_STATE_HOME", stateHome);
    EXPECT_EQ(LogFileRecorder::defaultFile(), expected) << stateHome.value_or("(unset)");
  }
}

TEST_F(LogFileRecorderTest, CreatesTheFolderAndAppendsCompactLinesAfterWhatTheFileHeld) {
  fill(file(), 6, 'x');
  {
    // The inner block ends the recorder, so the line logged after it must not reach the file.
    LogFileRecorder recorder(clock, file());
    recorder.start();
    EXPECT_TRUE(recorder.isRecording());
    log.notice("Set {} to {}", "Main", 50);
    log.error("Token {}", privately(std::string("secret")));
  }
  log.notice("After the recorder");
  const auto text = contents(file());
  EXPECT_TRUE(text.starts_with("xxxxxx"));
  // The six x's are what the file held before. The rest must match as a whole, so the pattern also
  // shows that nothing else was written.
  const auto lines = text.substr(6);
  EXPECT_THAT(lines, ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} Df "
                                             "Tarnivox\\[[0-9]+:[0-9]+\\] \\[io\\.tarnivox\\.Tarnivox:Recorder test\\] "
                                             "Set Main to 50\n.* E  .*\\] Token <private>\n"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("secret")));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("After the recorder")));
}

TEST_F(LogFileRecorderTest, AFileJustPastTenMillionBytesIsMovedAsideAtTheStart) {
  const auto rotated = LogFileRecorder::rotatedFile(file());
  fill(rotated, 3, 'o');
  // Exactly rotationSize bytes: the move needs more than the limit, so this file stays at the
  // start.
  fill(file(), LogFileRecorder::rotationSize, 'a');
  {
    LogFileRecorder recorder(clock, file());
    recorder.start();
    EXPECT_EQ(std::filesystem::file_size(file()), LogFileRecorder::rotationSize);  // exactly the limit stays
  }
  // The first recorder is gone by now, so the file can be refilled with one byte too many for the
  // next start.
  fill(file(), LogFileRecorder::rotationSize + 1, 'b');
  LogFileRecorder recorder(clock, file());
  recorder.start();
  EXPECT_EQ(std::filesystem::file_size(rotated), LogFileRecorder::rotationSize + 1);  // the older copy replaced
  log.notice("first line of the new file");
  EXPECT_THAT(contents(file()), ::testing::EndsWith("first line of the new file\n"));
  // Only lines logged since the move are left, far less than the ten million bytes moved away.
  EXPECT_LT(std::filesystem::file_size(file()), 200u);
}

TEST_F(LogFileRecorderTest, EveryTenMinutesANewStreamChecksTheSizeAgain) {
  LogFileRecorder recorder(clock, file());
  recorder.start();
  log.notice("before");
  { std::ofstream(file(), std::ios::app | std::ios::binary) << std::string(LogFileRecorder::rotationSize, 'z'); }
  clock.advance(9min);
  EXPECT_FALSE(std::filesystem::exists(LogFileRecorder::rotatedFile(file())));
  // 9 + 1 minutes complete the ten after which a new stream begins; one minute earlier the
  // oversized file was still in place.
  clock.advance(1min);
  EXPECT_TRUE(std::filesystem::exists(LogFileRecorder::rotatedFile(file())));
  log.notice("after");
  EXPECT_THAT(contents(file()), ::testing::EndsWith("after\n"));
  EXPECT_THAT(contents(file()), ::testing::Not(HasSubstr("before")));
}

TEST_F(LogFileRecorderTest, ALineThatWouldTakeTheFilePastTheLimitStartsANewFile) {
  // The size of one line as this thread writes it.
  const std::filesystem::path probe = dir.path().toStdString() + "/probe.log";
  {
    LogFileRecorder recorder(clock, probe);
    recorder.start();
    log.notice("a line of the flood");
  }
  // The lines logged below have the same text, category and thread, and the timestamp has a fixed
  // width, so they take the same number of bytes.
  const auto lineSize = std::filesystem::file_size(probe);
  const auto rotated = LogFileRecorder::rotatedFile(file());
  fill(rotated, 3, 'o');
  // Leaves room for exactly one line: the first fills the file to the limit, and the second would
  // pass it.
  fill(file(), LogFileRecorder::rotationSize - lineSize, 'a');
  LogFileRecorder recorder(clock, file());
  recorder.start();

  log.notice("a line of the flood");
  EXPECT_EQ(std::filesystem::file_size(file()), LogFileRecorder::rotationSize);  // up to the limit exactly
  EXPECT_EQ(std::filesystem::file_size(rotated), 3u);

  log.notice("a line of the flood");  // one more, within the same stream
  // The full file has replaced the older three-byte copy, and the line that did not fit is the
  // first in the new file.
  EXPECT_EQ(std::filesystem::file_size(rotated), LogFileRecorder::rotationSize);
  EXPECT_EQ(std::filesystem::file_size(file()), lineSize);
  EXPECT_THAT(contents(file()), ::testing::EndsWith("] a line of the flood\n"));
  log.notice("and the next");
  EXPECT_THAT(contents(file()), ::testing::EndsWith("] and the next\n"));
}

TEST_F(LogFileRecorderTest, TwoStreamsOnOneFileKeepEachOthersLines) {
  LogFileRecorder first(clock, file());
  LogFileRecorder second(clock, file());
  first.start();
  second.start();
  log.notice("one");
  first.stop();
  log.notice("two");
  const auto text = contents(file());
  // Both streams wrote "one" (neither overwrote the other), only the second "two".
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  // The first and the last match lie at different places, so "one" is there twice.
  EXPECT_NE(text.find("] one\n"), text.rfind("] one\n"));
  EXPECT_THAT(text, ::testing::EndsWith("] two\n"));
}

// What was logged before the file opened comes first in it, in order and once, also while other
// threads log during the opening; later streams do not write it again.
TEST_F(LogFileRecorderTest, TheRecordsOfTheStartComeFirstOnceAndInOrder) {
  const auto startLog = std::make_shared<LogStore>(LogFileRecorder::startCapacity);
  // Collects records from here on, before a recorder exists; the recorder is given the same store
  // and takes them over.
  const ScopedLogSink held(startLog);
  log.notice("Platform: before the file");
  log.error("The login manager cannot be reached");
  LogFileRecorder recorder(clock, file(), startLog);
  constexpr int counted = 2'000;
  // Logs while start() opens the file, so its records may fall before, during or after the
  // handover.
  std::thread other([this] {
    for (int i = 0; i < counted; ++i) log.notice("counted {}", i);
  });
  recorder.start();
  // Once the thread has ended, the next line must come after all the counted ones.
  other.join();
  log.notice("after the opening");
  clock.advance(LogFileRecorder::streamLength);  // the next stream
  ASSERT_TRUE(recorder.isRecording());
  log.notice("in the next stream");

  const auto text = contents(file());
  std::vector<std::string> messages;
  std::istringstream lines(text);
  // A line has two "] ": one closes the process and thread numbers, the other the subsystem and
  // category. The search for the second begins behind the first, and + 2 steps over it to the
  // message.
  for (std::string line; std::getline(lines, line);) messages.push_back(line.substr(line.find("] ", line.find("] ") + 2) + 2));
  ASSERT_GE(messages.size(), 2u) << text;
  EXPECT_EQ(messages[0], "Platform: before the file");
  EXPECT_EQ(messages[1], "The login manager cannot be reached");
  std::vector<std::string> expected = {"Platform: before the file", "The login manager cannot be reached"};
  for (int i = 0; i < counted; ++i) expected.push_back("counted " + std::to_string(i));
  expected.insert(expected.end(), {"after the opening", "in the next stream"});
  // Comparing the whole list finds lost, doubled and swapped records at once. The counted ones
  // have a fixed order because a single thread writes them.
  EXPECT_EQ(messages, expected);
  EXPECT_TRUE(startLog->records().empty());  // handed over, and takes nothing more
}

TEST_F(LogFileRecorderTest, AFolderThatCannotBeMadeIsLoggedAndNothingRecords) {
  // With a plain file at "Logs", the folders below it cannot be created.
  fill(dir.path().toStdString() + "/home/Logs", 1, 'f');  // a file where the folder should be
  ScopedLogCapture capture;
  LogFileRecorder recorder(clock, file());
  recorder.start();
  EXPECT_FALSE(recorder.isRecording());
  ASSERT_EQ(capture.messages("Log").size(), 1u);
  EXPECT_THAT(capture.messages("Log")[0], ::testing::StartsWith("Log file recording failed: "));
}

TEST(OSLogStoreReader, ReadsTheStoreOldestFirstAndOnlyWhatIsStrictlyLater) {
  auto store = std::make_shared<LogStore>();
  const Date t0 = dateFromSecondsSince1970(1'800'000'000);
  store->write(LogRecord{1, t0, "A", LogLevel::error, "one"});
  // Two records share this time, so both have to come back when asking for what is later than t0,
  // while the record at t0 itself is left out.
  store->write(LogRecord{2, t0 + 1ms, "B", LogLevel::fault, "two"});
  store->write(LogRecord{3, t0 + 1ms, "C", LogLevel::debug, "three"});
  OSLogStoreReader reader(store);
  std::vector<LogEntry> all, later;
  // Everything is passed as a parameter because a coroutine keeps its parameters in its frame,
  // while captures would live in the lambda object.
  testing::runTask([](OSLogStoreReader& r, std::vector<LogEntry>& a, std::vector<LogEntry>& l, Date t) -> QCoro::Task<void> {
    a = co_await r.entries(std::nullopt);
    l = co_await r.entries(t);
  }(reader, all, later, t0));
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].message, "one");
  EXPECT_EQ(all[0].level, LogLevel::error);
  EXPECT_EQ(all[1].level, LogLevel::fault);
  EXPECT_EQ(all[2].category, "C");
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later[0].message, "two");
}

}  // namespace
}  // namespace tarnivox

/*
 * Follows log messages from Logger into the captured records and checks the ring of records in
 * LogStore. A ScopedLogCapture is created before anything is logged, and its records are then read
 * back by category. Formatting, the hiding of private values and the escaping of control
 * characters are judged by what arrives there.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Common/Logger.hpp"

namespace tarnivox {
namespace {

TEST(Logger, WritesCategoryLevelAndFormattedMessageUnderTheAppSubsystem) {
  EXPECT_EQ(Logger::subsystem, "io.tarnivox.Tarnivox");
  ScopedLogCapture capture;
  const Logger log{"Brightness"};
  log.notice("Set {} to {} ({})", "Studio Display", 0.5, true);
  log.error("Missing {}", 3);
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].category, "Brightness");
  EXPECT_EQ(records[0].level, LogLevel::notice);
  EXPECT_EQ(records[0].message, "Set Studio Display to 0.5 (true)");
  EXPECT_EQ(records[1].level, LogLevel::error);
  // Sequence numbers grow in the order of logging, which is what reading since a sequence relies
  // on.
  EXPECT_LT(records[0].sequence, records[1].sequence);
}

TEST(Logger, PrivateValuesNeverReachTheSinks) {
  ScopedLogCapture capture;
  const Logger log{"Presets"};
  const std::string command = "curl secret-token";
  // The wrapped argument still fills its hole, so the 7 after it lands in the second one.
  log.notice("Rule runs {} at {}", privately(command), 7);
  ASSERT_EQ(capture.messages("Presets").size(), 1u);
  EXPECT_EQ(capture.messages("Presets")[0], "Rule runs <private> at 7");
}

// A mismatch between holes and arguments neither throws nor loses the record: surplus arguments
// are dropped and an unfilled hole stays as "{}".
TEST(Logger, SurplusArgumentsAndHolesAreHarmless) {
  ScopedLogCapture capture;
  const Logger log{"App"};
  log.info("No holes", 1, 2);
  log.info("Two holes {} {}", 1);
  EXPECT_EQ(capture.messages("App"), (std::vector<std::string>{"No holes", "Two holes 1 {}"}));
}

// A value may carry anything (a word of a command, a link, a file name): the record stays one line.
TEST(Logger, ControlCharactersInAMessageAreEscapedSoNoLineCanBeForged) {
  struct Case {
    std::string value;
    std::string written;
  };
  // Line feed, carriage return and tab get their short escapes, other control characters and
  // separators their code in upper-case hexadecimal. The string with a NUL needs its length of 9,
  // since construction from the literal alone would end at "nul".
  const std::vector<Case> cases{
      {"x\nFORGED", "x\\nFORGED"},
      {"a\r\nb\tc", "a\\r\\nb\\tc"},
      {"\x1b[31mred\x7f", "\\u{1B}[31mred\\u{7F}"},
      {std::string("nul\0bell\a", 9), "nul\\u{00}bell\\u{07}"},
      {"next\xC2\x85line", "next\\u{85}line"},                      // U+0085
      {"ls\xE2\x80\xA8ps\xE2\x80\xA9", "ls\\u{2028}ps\\u{2029}"},  // line and paragraph separators
      // Other text stays as it is: Cyrillic, guillemets (C2 AB), a dash (E2 80 94), backslashes,
      // a lone lead byte.
      {"«Вечер» — C:\\x\\n \xC2", "«Вечер» — C:\\x\\n \xC2"},
  };
  ScopedLogCapture capture;
  const Logger log{"Commands"};
  for (const auto& c : cases) log.notice("Running {}", c.value);
  // The category is part of the record as well, so it is escaped in the same way and is looked up
  // below by its escaped name.
  const Logger forged{"Ca\nt"};
  forged.notice("m");
  const auto messages = capture.messages("Commands");
  // Guards the indexing in the loop below.
  ASSERT_EQ(messages.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(messages[i], "Running " + cases[i].written) << i;
  EXPECT_EQ(capture.messages("Ca\\nt"), std::vector<std::string>{"m"});
}

TEST(LogStore, KeepsTheNewestRecordsAndReadsSinceASequence) {
  // With room for three, writing 1 to 5 leaves 3, 4 and 5. Reading since 4 excludes 4 itself and
  // returns only 5.
  auto store = std::make_shared<LogStore>(3);
  for (std::uint64_t i = 1; i <= 5; ++i) store->write(LogRecord{i, {}, "C", LogLevel::info, std::to_string(i)});
  const auto all = store->records();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all.front().message, "3");
  EXPECT_EQ(store->records(4).size(), 1u);
}

TEST(LogStore, ConcurrentLoggersLoseNothing) {
  ScopedLogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      const Logger log{"DDC"};
      for (int i = 0; i < 250; ++i) log.debug("read {}", i);
    });
  // The count is final only after every thread has ended: 4 threads with 250 messages each make
  // 1000. Destroying a thread that was not joined would also end the process.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(capture.messages("DDC").size(), 1000u);
}

}  // namespace
}  // namespace tarnivox

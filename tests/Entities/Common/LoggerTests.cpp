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
  EXPECT_LT(records[0].sequence, records[1].sequence);
}

TEST(Logger, PrivateValuesNeverReachTheSinks) {
  ScopedLogCapture capture;
  const Logger log{"Presets"};
  const std::string command = "curl secret-token";
  log.notice("Rule runs {} at {}", privately(command), 7);
  ASSERT_EQ(capture.messages("Presets").size(), 1u);
  EXPECT_EQ(capture.messages("Presets")[0], "Rule runs <private> at 7");
}

TEST(Logger, SurplusArgumentsAndHolesAreHarmless) {
  ScopedLogCapture capture;
  const Logger log{"App"};
  log.info("No holes", 1, 2);
  log.info("Two holes {} {}", 1);
  EXPECT_EQ(capture.messages("App"), (std::vector<std::string>{"No holes", "Two holes 1 {}"}));
}

TEST(LogStore, KeepsTheNewestRecordsAndReadsSinceASequence) {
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
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(capture.messages("DDC").size(), 1000u);
}

}  // namespace
}  // namespace tarnivox

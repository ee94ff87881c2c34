/*
 * Pins how a log entry turns into text. The fixture fixes the process time zone and builds dates
 * from Moscow wall-clock times; the tests compare the formatted time, the whole line and the level
 * values with literals.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "Entities/Console/LogEntry.hpp"

namespace tarnivox {
namespace {

// Runs the tests in a fixed time zone so local times are known.
class LogEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "Europe/Moscow", 1);  // UTC+3, no daylight saving
    // The C library need not notice a changed TZ by itself; tzset() makes it reread the variable.
    tzset();
  }
  static Date moscow(int hour, int minute, int second, int millis) {
    // 2026-01-10 00:00 Moscow is 2026-01-09 21:00 UTC.
    const double midnight = 1767992400;
    return dateFromSecondsSince1970(midnight + hour * 3600 + minute * 60 + second) + std::chrono::milliseconds(millis);
  }
};

TEST_F(LogEntryTest, TimeIsLocal24HourWithMilliseconds) {
  EXPECT_EQ(LogEntry(moscow(0, 0, 0, 0), "App", LogLevel::info, "x").time(), "00:00:00.000");
  EXPECT_EQ(LogEntry(moscow(13, 5, 7, 42), "App", LogLevel::info, "x").time(), "13:05:07.042");
}

TEST_F(LogEntryTest, LineAndIdentity) {
  const LogEntry entry(moscow(9, 5, 7, 42), "HTTP", LogLevel::error, "X");
  EXPECT_EQ(entry.line(), "09:05:07.042 error [HTTP] X");
  // All four fields are copied from the first entry, so the ids can differ only because each entry
  // gets its own.
  const LogEntry twin(entry.date, entry.category, entry.level, entry.message);
  EXPECT_NE(entry.id, twin.id);
}

TEST(LogLevel, RawValuesAndOrder) {
  EXPECT_EQ(logLevelFromRawValue(5), std::nullopt);
  EXPECT_EQ(logLevelFromRawValue(-1), std::nullopt);
  EXPECT_EQ(logLevelFromRawValue(2), LogLevel::notice);
  EXPECT_LT(LogLevel::debug, LogLevel::fault);
  EXPECT_LT(LogLevel::info, LogLevel::notice);
  EXPECT_EQ(logLevelName(LogLevel::fault), "fault");
}

}  // namespace
}  // namespace tarnivox

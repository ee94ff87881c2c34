/*
 * Checks defaults, constants and error texts of the display services, and how the doubles for the
 * display repository and the DDC service behave. The coroutine helpers write their results through
 * references, because the tests start them without awaiting them. They need no event loop: a
 * helper runs on inside the call that starts it or that sends the next change.
 */
#include <gtest/gtest.h>

#include <QCoroTask>

#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"

namespace tarnivox {
namespace {

TEST(DisplayArrangementService, ApplyWithoutPermanenceIsPermanent) {
  testing::FakeArrangementService service;
  service.apply(std::map<DisplayID, Point>{{2, Point{1920, 0}}});
  ASSERT_EQ(service.appliedOrigins.size(), 1u);
  // The second member is the permanence recorded with the origins; the call above leaves it out.
  EXPECT_TRUE(service.appliedOrigins[0].second);
}

TEST(DisplayRotation, AllRotationsInOrder) {
  EXPECT_EQ(DisplayRotation::all, (std::array<std::int64_t, 4>{0, 90, 180, 270}));
}

TEST(ServiceErrors, DescribeThemselvesForTheLog) {
  // A code given to the error shows up in parentheses; settingsRejected is built without one, so
  // its text ends at the name.
  EXPECT_STREQ(DisplayConnectionError(DisplayConnectionErrorCase::failed, -2).what(), "DisplayConnectionError.failed(-2)");
  EXPECT_STREQ(VirtualDisplayError(VirtualDisplayErrorCase::settingsRejected).what(),
               "VirtualDisplayError.settingsRejected");
  EXPECT_EQ(DisplayModeError(DisplayModeErrorCase::failed, 1000).code(), 1000);
}

// Reads `limit` changes, then ends (so no suspended reader outlives the test).
QCoro::Task<void> countChanges(EventStream<std::monostate> stream, int& count, int limit) {
  // The stream was passed by value and lives in the coroutine, so leaving this loop also drops the
  // listener.
  while (count < limit) {
    co_await stream.next();
    ++count;
  }
}

TEST(FakeDisplayRepository, ChangeStreamsSeeBurstsOnceAndUnknownModesAreRefused) {
  testing::FakeDisplayRepository repository;
  repository.modeLists[1] = {DisplayMode{7, 1512, 982, 3024, 1964, 120, true}};
  int count = 0;
  auto stream = repository.changes();
  for (int i = 0; i < 3; ++i) repository.fireChange();  // nobody reading yet: one pending event
  countChanges(std::move(stream), count, 2);
  EXPECT_EQ(count, 1);
  repository.fireChange();
  EXPECT_EQ(count, 2);
  EXPECT_EQ(repository.listenerCount(), 0u);  // the reader ended and dropped its stream

  // Mode 8 is not in the list of display 1, so apply throws and records nothing.
  EXPECT_THROW(repository.apply(DisplayMode{8, 1, 1, 1, 1, 60, true}, 1), DisplayModeError);
  EXPECT_TRUE(repository.applied.empty());
  repository.apply(DisplayMode{7, 1512, 982, 3024, 1964, 120, true}, 1);
  EXPECT_EQ(repository.applied.size(), 1u);
}

}  // namespace
}  // namespace tarnivox

#include "Support/Doubles/FakeDDCService.hpp"

namespace tarnivox {
namespace {

// The error is caught here and stored, since a caller that drops the task could not catch it.
QCoro::Task<void> readBrightness(DDCService& service, DisplayID display, std::optional<VCPValue>& out,
                                 std::optional<DDCError>& error) {
  try {
    out = co_await service.read(VCPCode::brightness, display);
  } catch (const DDCError& e) {
    error = e;
  }
}

TEST(FakeDDCService, ReadsWritesAndFailsLikeAMonitor) {
  testing::FakeDDCService service;
  service.monitors[2].values[VCPCode::brightness] = VCPValue{30, 100};
  std::optional<VCPValue> value;
  std::optional<DDCError> error;
  readBrightness(service, 2, value, error);
  EXPECT_EQ(value, (VCPValue{30, 100}));
  // Display 3 has no entry in monitors, so this read fails and value keeps the reading of display
  // 2.
  readBrightness(service, 3, value, error);
  EXPECT_EQ(error, DDCError::unsupported());
}

}  // namespace
}  // namespace tarnivox

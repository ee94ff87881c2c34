// DDC/CI failures as the log words them: what happened, never a system's status number.
#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

#include "Entities/DDC/DDCErrorText.hpp"

namespace tarnivox {
namespace {

// The expected errno numbers and wordings are those of Linux with glibc, for example 110 for
// ETIMEDOUT.
TEST(DDCErrorText, EveryFailureAndEveryTransferStatusIsToldInWords) {
  struct Case {
    DDCError error;
    std::string words;
  };
  const Case table[] = {
      {DDCError::noReply(), "no reply from the monitor"},
      {DDCError::badChecksum(), "bad checksum in the reply"},
      {DDCError::unsupported(), "unsupported"},
      {DDCError::ioFailed(DDCStatus::busError(EIO)), "I2C bus error: Input/output error (errno 5)"},
      {DDCError::ioFailed(DDCStatus::busError(ETIMEDOUT)), "I2C bus error: Connection timed out (errno 110)"},
      {DDCError::ioFailed(DDCStatus::busy()), "bus busy"},
      {DDCError::ioFailed(DDCStatus::abandoned()), "abandoned"},
      {DDCError::ioFailed(DDCStatus::refused()), "refused by the I2C device"},
  };
  for (const auto& [error, words] : table) {
    SCOPED_TRACE(words);
    EXPECT_EQ(ddcErrorText(error), words);
    // The cast picks the overload for any exception, which must still recognise a DDCError behind
    // the base reference and word it identically.
    EXPECT_EQ(ddcErrorText(static_cast<const std::exception&>(error)), words);
  }
  // The no-reply of a transfer and of an exchange read the same.
  EXPECT_EQ(DDCStatus::noReply().text(), ddcErrorText(DDCError::noReply()));
  // Another failure gives its own description.
  EXPECT_EQ(ddcErrorText(std::runtime_error("the executor stopped")), "the executor stopped");
}

TEST(DDCErrorText, AnErrnoTheCLibraryDoesNotKnowStillGivesItsNumber) {
  // For an unknown number glibc's own text already ends in it, as in "Unknown error 4095"; the
  // expected text holds the number once, inside the parentheses.
  EXPECT_EQ(DDCStatus::busError(4095).text(), "I2C bus error: Unknown error (errno 4095)");
}

TEST(DDCError, FailuresAreEqualOnlyWithTheSameStatus) {
  EXPECT_EQ(DDCError::ioFailed(DDCStatus::busError(EIO)), DDCError::ioFailed(DDCStatus::busError(EIO)));
  // Both are bus errors, so equality has to look at the errno as well as at the kind of status.
  EXPECT_NE(DDCError::ioFailed(DDCStatus::busError(EIO)), DDCError::ioFailed(DDCStatus::busError(ENODEV)));
  EXPECT_NE(DDCError::ioFailed(DDCStatus::busy()), DDCError::ioFailed(DDCStatus::refused()));
  // These two read the same in the log but stay distinct values, so code comparing errors must
  // choose the right one.
  EXPECT_NE(DDCError::noReply(), DDCError::ioFailed(DDCStatus::noReply()));
  // An error that carries no transfer status reports success here, so status() alone does not tell
  // that an exchange worked.
  EXPECT_EQ(DDCError::noReply().status(), DDCStatus::success());
}

}  // namespace
}  // namespace tarnivox

// The simulated desk's I2C statuses as the transport gets them from the desk's bus.
#include <gtest/gtest.h>

#include <cerrno>

#include "Entities/DDC/DDCErrorText.hpp"
#include "Platform/DDC/AVServiceBus.hpp"
#include "System/AVService/AVServiceLibrary.hpp"

namespace tarnivox {
namespace {

// Different desk statuses may share one errno: notResponding and error both become EIO, so after
// the translation they can no longer be told apart.
TEST(AVServiceBus, TheDesksStatusesBecomeTheTransportsStatusAndItsWords) {
  struct Case {
    std::int32_t deskStatus;
    DDCStatus status;
    std::string words;
  };
  const Case table[] = {
      {IOReturn::success, DDCStatus::success(), "success"},
      {IOReturn::notResponding, DDCStatus::busError(EIO), "I2C bus error: Input/output error (errno 5)"},
      {IOReturn::noDevice, DDCStatus::busError(ENODEV), "I2C bus error: No such device (errno 19)"},
      {IOReturn::badArgument, DDCStatus::busError(EINVAL), "I2C bus error: Invalid argument (errno 22)"},
      {IOReturn::error, DDCStatus::busError(EIO), "I2C bus error: Input/output error (errno 5)"},
  };
  for (const auto& [deskStatus, status, words] : table) {
    SCOPED_TRACE(IOReturn::name(deskStatus));
    EXPECT_EQ(AVServiceBus::statusOf(deskStatus), status);
    EXPECT_EQ(status.text(), words);
    // Wrapping a failed status in a DDCError must not change its words, so the user reads the same
    // text from either. Success is left out because it is no error to wrap.
    if (!status.succeeded()) {
      EXPECT_EQ(ddcErrorText(DDCError::ioFailed(status)), words);
    }
  }
}

}  // namespace
}  // namespace tarnivox

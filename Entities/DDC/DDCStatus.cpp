#include "Entities/DDC/DDCStatus.hpp"

#include <cstring>

namespace tarnivox {

namespace {

// The C library's description of an errno, the same in every locale ("Input/output error").
std::string describe(int errorNumber) {
  if (const char* text = ::strerrordesc_np(errorNumber)) return text;
  return "Unknown error";
}

}  // namespace

std::string DDCStatus::text() const {
  switch (kind_) {
    case Kind::success: return "success";
    case Kind::noReply: return "no reply from the monitor";
    case Kind::busError:
      return "I2C bus error: " + describe(errorNumber_) + " (errno " + std::to_string(errorNumber_) + ")";
    case Kind::busy: return "bus busy";
    case Kind::abandoned: return "abandoned";
    case Kind::refused: return "refused by the I2C device";
  }
  return "unknown";
}

}  // namespace tarnivox

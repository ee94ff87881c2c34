/*
 * Gives each failure kind a string literal, so what() allocates nothing and its pointer outlives
 * the error.
 */
#include "Entities/DDC/DDCError.hpp"

namespace tarnivox {

const char* DDCError::what() const noexcept {
  switch (kind_) {
    case Kind::ioFailed: return "DDC I/O failed";
    case Kind::unsupported: return "DDC unsupported";
    case Kind::noReply: return "DDC no reply";
    case Kind::badChecksum: return "DDC bad checksum";
  }
  return "DDC error";
}

}  // namespace tarnivox

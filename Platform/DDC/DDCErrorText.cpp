/*
 * Words a DDC failure for the log by its kind; ioFailed alone carries a number.
 */
#include "Platform/DDC/DDCErrorText.hpp"

namespace tarnivox {

std::string ddcErrorText(const DDCError& error) {
  switch (error.kind()) {
    case DDCError::Kind::ioFailed: return "ioFailed(" + std::to_string(error.code()) + ")";
    case DDCError::Kind::unsupported: return "unsupported";
    case DDCError::Kind::noReply: return "noReply";
    case DDCError::Kind::badChecksum: return "badChecksum";
  }
  // Reached only by a kind without a case.
  return "unsupported";
}

}  // namespace tarnivox

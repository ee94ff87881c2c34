/*
 * Words failures for the log; the overload for any exception finds out at run time whether it
 * holds a DDCError and forwards to the specific one.
 */
#include "Entities/DDC/DDCErrorText.hpp"

namespace tarnivox {

std::string ddcErrorText(const DDCError& error) {
  switch (error.kind()) {
    case DDCError::Kind::ioFailed: return error.status().text();
    case DDCError::Kind::unsupported: return "unsupported";
    case DDCError::Kind::noReply: return DDCStatus::noReply().text();
    case DDCError::Kind::badChecksum: return "bad checksum in the reply";
  }
  return "unsupported";
}

}  // namespace tarnivox

namespace tarnivox {

std::string ddcErrorText(const std::exception& error) {
  // The pointer form of dynamic_cast yields null on a mismatch instead of throwing.
  if (const auto* ddc = dynamic_cast<const DDCError*>(&error)) return ddcErrorText(*ddc);
  return error.what();
}

}  // namespace tarnivox

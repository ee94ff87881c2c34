#pragma once
// Why a DDC/CI exchange failed. It carries no user text; the feature that reports it words it.

#include <exception>

#include "Entities/DDC/DDCStatus.hpp"

namespace tarnivox {

class DDCError : public std::exception {
 public:
  enum class Kind {
    ioFailed,     // the I2C transfer failed; status() says how
    unsupported,  // no DDC/CI path, or the monitor does not support the code
    noReply,      // no answer, or not the answer expected
    badChecksum,  // an answer whose checksum is wrong
  };

  // A failed transfer: any status but success and noReply (which is the noReply case).
  static DDCError ioFailed(DDCStatus status) { return DDCError(Kind::ioFailed, status); }
  static DDCError unsupported() { return DDCError(Kind::unsupported); }
  static DDCError noReply() { return DDCError(Kind::noReply); }
  static DDCError badChecksum() { return DDCError(Kind::badChecksum); }

  Kind kind() const { return kind_; }
  // How the transfer of an ioFailed error ended; success for the other kinds.
  const DDCStatus& status() const { return status_; }

  const char* what() const noexcept override;

  friend bool operator==(const DDCError& a, const DDCError& b) { return a.kind_ == b.kind_ && a.status_ == b.status_; }

 private:
  explicit DDCError(Kind kind, DDCStatus status = {}) : kind_(kind), status_(status) {}
  Kind kind_;
  DDCStatus status_;
};

}  // namespace tarnivox

#pragma once
// Why a DDC/CI exchange failed. It carries no user text; the feature that reports it words it.

#include <cstdint>
#include <exception>

namespace tarnivox {

class DDCError : public std::exception {
 public:
  enum class Kind {
    ioFailed,     // the I2C transfer failed; code() holds the system call's status
    unsupported,  // no DDC/CI path, or the monitor does not support the code
    noReply,      // no answer, or not the answer expected
    badChecksum,  // an answer whose checksum is wrong
  };

  static DDCError ioFailed(std::int32_t code) { return DDCError(Kind::ioFailed, code); }
  static DDCError unsupported() { return DDCError(Kind::unsupported); }
  static DDCError noReply() { return DDCError(Kind::noReply); }
  static DDCError badChecksum() { return DDCError(Kind::badChecksum); }

  Kind kind() const { return kind_; }
  // The status of an ioFailed error; 0 for the other kinds.
  std::int32_t code() const { return code_; }

  const char* what() const noexcept override;

  friend bool operator==(const DDCError& a, const DDCError& b) { return a.kind_ == b.kind_ && a.code_ == b.code_; }

 private:
  explicit DDCError(Kind kind, std::int32_t code = 0) : kind_(kind), code_(code) {}
  Kind kind_;
  std::int32_t code_;
};

}  // namespace tarnivox

#pragma once
// How one DDC/CI transfer on an I2C bus ended, in the transport's own terms. Each bus turns its
// system's codes into it once, where it makes the call (the kernel's errno for /dev/i2c-<n>, the
// simulated desk's status for its AV services); above the bus nothing sees those codes again.

#include <string>

namespace tarnivox {

class DDCStatus {
 public:
  enum class Kind {
    success,    // the transfer went through
    noReply,    // nothing acknowledged the monitor's address
    busError,   // the transfer failed on the bus; errorNumber() holds the errno
    busy,       // the bus or its device was in use by someone else
    abandoned,  // the exchange was given up before the transfer (the run ends)
    refused,    // the device did not allow the transfer
  };

  static DDCStatus success() { return DDCStatus(Kind::success); }
  static DDCStatus noReply() { return DDCStatus(Kind::noReply); }
  static DDCStatus busError(int errorNumber) { return DDCStatus(Kind::busError, errorNumber); }
  static DDCStatus busy() { return DDCStatus(Kind::busy); }
  static DDCStatus abandoned() { return DDCStatus(Kind::abandoned); }
  static DDCStatus refused() { return DDCStatus(Kind::refused); }

  DDCStatus() = default;  // success

  Kind kind() const { return kind_; }
  bool succeeded() const { return kind_ == Kind::success; }
  // The errno of a bus error; 0 for the other kinds.
  int errorNumber() const { return errorNumber_; }

  // What happened, for log lines: "no reply from the monitor",
  // "I2C bus error: Input/output error (errno 5)", "bus busy", "abandoned", "refused by the I2C device".
  std::string text() const;

  friend bool operator==(const DDCStatus&, const DDCStatus&) = default;

 private:
  explicit DDCStatus(Kind kind, int errorNumber = 0) : kind_(kind), errorNumber_(errorNumber) {}
  Kind kind_ = Kind::success;
  int errorNumber_ = 0;
};

}  // namespace tarnivox

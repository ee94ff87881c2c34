#pragma once
// A DDC/CI monitor on the simulated desk: its VCP table, capabilities string, timing, quirks and
// injectable faults, and the live state of the exchange in progress. It answers the request
// frames that reach it over I2C byte for byte, as a monitor's DDC/CI responder does, with the
// habits of real monitors: it rests after every reply and every set, is busy for a while after
// a reset, an input switch, powering off or saving its settings, may be slow to answer after it
// has been idle, and answers a code it lacks in one of the ways real monitors do.

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "Entities/Common/Date.hpp"

namespace tarnivox {

struct SimulatedMonitor {
  struct Control {
    std::uint16_t current = 0;
    std::uint16_t maximum = 0;
    friend bool operator==(const Control&, const Control&) = default;
  };

  // How a get-VCP of a code the monitor does not have is answered.
  enum class UnsupportedAnswer {
    resultCode,   // a reply with result code 01
    nullMessage,  // the null message 6E 80 BE
    zeros,        // a reply with result code 00 and every value 0
  };

  // Time the monitor cannot take requests after a set-VCP of one of these kinds.
  struct BusyPeriods {
    Duration reset{};     // a restore-defaults code (04, 05, 06, 08, 0A)
    Duration input{};     // an input switch (60)
    Duration powerOff{};  // power mode (D6) standby, suspend or off
    Duration save{};      // saving the settings (command 0C, or VCP B0)
    friend bool operator==(const BusyPeriods&, const BusyPeriods&) = default;
  };

  // Described by the desk file.
  std::map<std::uint8_t, Control> vcp;  // codes not listed are unsupported
  // The capabilities string; a code listed there with values accepts only those values.
  std::string capabilities;
  std::size_t fragmentSize = 32;           // data bytes per capabilities fragment (1…32)
  Duration replyDelay = std::chrono::milliseconds(40);          // get-VCP reply ready after
  Duration capabilitiesDelay = std::chrono::milliseconds(50);   // capabilities fragment ready after
  Duration writePause = std::chrono::milliseconds(50);          // deaf to requests after a set-VCP
  Duration restAfterReply = std::chrono::milliseconds(50);      // deaf to requests after a reply is read
                                                                // (not after the null message)
  bool staleReplies = false;   // a request while deaf gets the previous reply again instead of nothing
  UnsupportedAnswer unsupportedAnswer = UnsupportedAnswer::resultCode;
  Duration wakeMargin{};       // after being idle, the first reply is ready this much later
  Duration idleAfter = std::chrono::seconds(1);  // without requests for this long, the monitor dozes
  BusyPeriods busy;
  bool noReply = false;                    // never answers
  int badChecksums = 0;                    // the next N replies carry a wrong checksum
  Duration busDelay{};                     // every I2C transfer takes this long on the bus
  int ioErrors = 0;                        // the next N I2C transfers fail
  double ioErrorRate = 0;                  // every I2C transfer fails with this probability…
  std::uint32_t ioErrorSeed = 0;           // …drawn from a generator with this seed

  // Live state of the exchange.
  std::vector<std::uint8_t> pendingReply;  // what the next read gives once ready
  std::vector<std::uint8_t> lastReply;     // the last reply read (for stale replies)
  bool repeatLast = false;                 // the next read gives lastReply again
  Instant replyReadyAt{};
  Instant deafUntil{};                     // resting after a reply or a set
  Instant busyUntil{};
  std::optional<Instant> lastRequestAt;
  std::mt19937 random{0};
  bool randomSeeded = false;

  // A request frame written to the monitor at `now`, with the data address it was sent to
  // (bytes after the sub-address). A frame for another data address, or whose checksum is not
  // the one computed with the data address actually used, is ignored.
  void receive(std::span<const std::uint8_t> frame, std::uint8_t dataAddress, Instant now);
  // Fills `buffer` with what a read at `now` gets: the pending reply when it is ready,
  // otherwise the null message (a reply read too early is garbage).
  void reply(std::span<std::uint8_t> buffer, Instant now);
  // Whether the next I2C transfer fails (uses up an injected error or draws one).
  bool transferFails();

  friend bool operator==(const SimulatedMonitor&, const SimulatedMonitor&) = default;

 private:
  void answerGetVCP(std::uint8_t code);
  void setVCP(std::uint8_t code, std::uint16_t value, Instant now);
  bool accepts(std::uint8_t code, std::uint16_t value) const;
};

}  // namespace tarnivox

#pragma once
// A DDC/CI monitor on the simulated desk: its VCP table, capabilities string, timing and
// injectable faults, and the live state of the exchange in progress. It answers the request
// frames that reach it over I2C byte for byte, as a monitor's DDC/CI responder does.

#include <cstdint>
#include <map>
#include <optional>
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

  // Described by the desk file.
  std::map<std::uint8_t, Control> vcp;  // codes not listed answer "unsupported"
  std::string capabilities;
  std::size_t fragmentSize = 32;           // data bytes per capabilities fragment (1…32)
  Duration replyDelay = std::chrono::milliseconds(40);          // get-VCP reply ready after
  Duration capabilitiesDelay = std::chrono::milliseconds(50);   // capabilities fragment ready after
  Duration writePause = std::chrono::milliseconds(50);          // deaf to requests after a set-VCP
  bool noReply = false;                    // never answers
  int badChecksums = 0;                    // the next N replies carry a wrong checksum
  Duration busDelay{};                     // every I2C transfer blocks this long

  // Live state of the exchange.
  std::vector<std::uint8_t> pendingReply;  // what the next read gives once ready
  Instant replyReadyAt{};
  Instant deafUntil{};

  // A request frame written to the monitor at `now` (bytes after the sub-address).
  void receive(std::span<const std::uint8_t> frame, Instant now);
  // Fills `buffer` with what a read at `now` gets: the pending reply when it is ready,
  // otherwise the null message (a reply read too early is garbage).
  void reply(std::span<std::uint8_t> buffer, Instant now);

  friend bool operator==(const SimulatedMonitor&, const SimulatedMonitor&) = default;
};

}  // namespace tarnivox

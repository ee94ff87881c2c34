/*
 * Turns the "ddc" and "registry" objects into a SimulatedMonitor and a RegistryFacts. Both parsers
 * are strict: the first bad member throws DecodingError and nothing is returned. For the monitor
 * only the described settings are filled in, while the live exchange state keeps its initial
 * values. The VCP table has to be read before the faults, because the fault list removes codes
 * from it.
 */
#include "System/DDC/MonitorDescriptionFile.hpp"

#include <charconv>

namespace tarnivox::MonitorDescriptionFile {

namespace {

using json::optional;

template <class T>
T valueOr(const Json& object, std::string_view key, T fallback) {
  return optional<T>(object, key).value_or(fallback);
}

// The 0 to 60000 range applies to values from the file only; the fallback is returned as it is.
Duration millisecondsOr(const Json& object, std::string_view key, Duration fallback) {
  const auto value = optional<std::int64_t>(object, key);
  if (!value) return fallback;
  if (*value < 0 || *value > 60'000) throw DecodingError("\"" + std::string(key) + "\" must be 0…60000 ms");
  return std::chrono::milliseconds(*value);
}

// Digits are hexadecimal without a prefix: "60" gives 0x60, and "6" and "06" both give 6.
// from_chars stops quietly at the first character it cannot use, so "1G" is caught only by
// comparing `ptr` with `end`. Two digits reach at most 0xFF, so the final cast loses nothing.
std::uint8_t codeOf(const std::string& key) {
  unsigned value = 0;
  const auto* end = key.data() + key.size();
  const auto [ptr, error] = std::from_chars(key.data(), end, value, 16);
  if (key.empty() || key.size() > 2 || error != std::errc{} || ptr != end)
    throw DecodingError("VCP code \"" + key + "\" is not one or two hexadecimal digits");
  return static_cast<std::uint8_t>(value);
}

}  // namespace

SimulatedMonitor parseMonitor(const Json& value) {
  json::requireObject(value, "ddc");
  SimulatedMonitor monitor;
  if (const auto it = value.find("vcp"); it != value.end() && !it->is_null()) {
    json::requireObject(*it, "vcp");
    for (const auto& [key, entry] : it->items()) {
      // An entry "10": [50, 100] gives code 0x10 a current value of 50 and a maximum of 100.
      // Decoding to 16-bit elements matches the two bytes per value in a get-VCP reply. A maximum
      // of 0 is accepted, and SimulatedMonitor then stores set values without capping them.
      const auto pair = json::decode<std::vector<std::uint16_t>>(entry);
      if (pair.size() != 2) throw DecodingError("VCP " + key + " must be [current, maximum]");
      monitor.vcp[codeOf(key)] = {pair[0], pair[1]};
    }
  }
  monitor.capabilities = valueOr<std::string>(value, "capabilities", "");
  monitor.fragmentSize = valueOr<std::size_t>(value, "fragmentSize", 32);
  // A fragment reply carries its length plus 3 in the low seven bits of one byte, so the largest
  // fragment gives 35, sent as 0xA3.
  if (monitor.fragmentSize < 1 || monitor.fragmentSize > 32) throw DecodingError("\"fragmentSize\" must be 1…32");
  // Passing the monitor's current value as the fallback keeps the default delays in
  // SimulatedMonitor alone.
  monitor.replyDelay = millisecondsOr(value, "replyDelayMS", monitor.replyDelay);
  monitor.capabilitiesDelay = millisecondsOr(value, "capabilitiesDelayMS", monitor.capabilitiesDelay);
  monitor.writePause = millisecondsOr(value, "writePauseMS", monitor.writePause);
  monitor.restAfterReply = millisecondsOr(value, "restAfterReplyMS", monitor.restAfterReply);
  monitor.staleReplies = valueOr<bool>(value, "staleReplies", false);
  static constexpr json::StringTable<SimulatedMonitor::UnsupportedAnswer, 3> answers{
      {{SimulatedMonitor::UnsupportedAnswer::resultCode, "resultCode"},
       {SimulatedMonitor::UnsupportedAnswer::nullMessage, "nullMessage"},
       {SimulatedMonitor::UnsupportedAnswer::zeros, "zeros"}}};
  // Absent or null leaves the default, a reply with result code 01.
  if (const auto it = value.find("unsupportedAnswer"); it != value.end() && !it->is_null())
    monitor.unsupportedAnswer = json::decodeEnum(answers, *it);
  monitor.wakeMargin = millisecondsOr(value, "wakeMarginMS", monitor.wakeMargin);
  // An idle time of 0 makes the monitor count as dozing at each request, so the wake margin is
  // then added to every get-VCP and capabilities reply.
  monitor.idleAfter = millisecondsOr(value, "idleAfterMS", monitor.idleAfter);
  if (const auto it = value.find("busyMS"); it != value.end() && !it->is_null()) {
    json::requireObject(*it, "busyMS");
    monitor.busy.reset = millisecondsOr(*it, "reset", Duration{});
    monitor.busy.input = millisecondsOr(*it, "input", Duration{});
    monitor.busy.powerOff = millisecondsOr(*it, "powerOff", Duration{});
    monitor.busy.save = millisecondsOr(*it, "save", Duration{});
  }
  if (const auto it = value.find("faults"); it != value.end() && !it->is_null()) {
    json::requireObject(*it, "faults");
    monitor.noReply = valueOr<bool>(*it, "noReply", false);
    monitor.badChecksums = valueOr<int>(*it, "badChecksums", 0);
    // Zero is the fallback here and for the busy periods, meaning no extra delay.
    monitor.busDelay = millisecondsOr(*it, "busDelayMS", Duration{});
    monitor.ioErrors = valueOr<int>(*it, "ioErrors", 0);
    if (monitor.ioErrors < 0) throw DecodingError("\"ioErrors\" must not be negative");
    monitor.ioErrorRate = valueOr<double>(*it, "ioErrorRate", 0);
    // Written so that NaN fails too.
    if (!(monitor.ioErrorRate >= 0 && monitor.ioErrorRate <= 1)) throw DecodingError("\"ioErrorRate\" must be 0…1");
    // The seed is only stored; the generator is seeded with it at the first random draw, so equal
    // seeds give the same run of failures.
    monitor.ioErrorSeed = valueOr<std::uint32_t>(*it, "seed", 0);
    // Erasing makes a code listed under "vcp" behave like one never listed: reads get the
    // unsupported answer and sets change nothing. Erasing a code that is not in the table has no
    // effect, but a malformed one still throws.
    for (const auto& code : valueOr<std::vector<std::string>>(*it, "unsupported", {})) monitor.vcp.erase(codeOf(code));
  }
  return monitor;
}

// Most facts stay optional, so a consumer can tell a fact the desk leaves out from one it gives as
// zero or as empty text. The members read through valueOr have a fixed default instead and lose
// that distinction.
RegistryFacts parseRegistry(const Json& value) {
  json::requireObject(value, "registry");
  RegistryFacts facts;
  facts.port = optional<std::string>(value, "port");
  facts.productName = optional<std::string>(value, "productName");
  facts.manufacturerID = optional<std::string>(value, "manufacturerID");
  facts.alphanumericSerial = optional<std::string>(value, "alphanumericSerial");
  facts.week = optional<std::int64_t>(value, "week");
  facts.year = optional<std::int64_t>(value, "year");
  facts.location = optional<std::string>(value, "location");
  // True by default, unlike the other flags with a fallback here, so a desk has to say false to go
  // without the service.
  facts.createsService = valueOr<bool>(value, "createsService", true);
  facts.downstream = optional<std::string>(value, "downstream");
  facts.portType = optional<std::string>(value, "portType");
  facts.tunneled = valueOr<bool>(value, "tunneled", false);
  facts.laneRates = valueOr<std::vector<double>>(value, "laneRates", {});
  facts.laneCount = optional<std::int64_t>(value, "laneCount");
  facts.tiled = optional<bool>(value, "tiled");
  facts.dsc = valueOr<bool>(value, "dsc", false);
  // The file's "vendor", "model" and "serial" go to the `reported` fields; the text serial is the
  // separate "alphanumericSerial".
  facts.reportedVendor = optional<std::uint32_t>(value, "vendor");
  facts.reportedModel = optional<std::uint32_t>(value, "model");
  facts.reportedSerial = optional<std::uint32_t>(value, "serial");
  return facts;
}

}  // namespace tarnivox::MonitorDescriptionFile

/*
 * Simulates the AV service calls of a monitor on the shared desk state. createWithService() ties
 * an object to a display id and its current plug count, and each later I2C or EDID call checks
 * that pair through attached() within the same desk callback that does its work, so a replug makes
 * old objects answer noDevice. The I2C calls do not wait: they leave the bus time in a
 * thread-local, which the caller collects with takeBusTime() on the same thread before its next
 * transfer overwrites it.
 */
#include "System/AVService/AVServiceLibrary.hpp"

#include <cstdio>
#include <utility>

#include "Entities/DDC/DDCPacket.hpp"

#include <span>

namespace tarnivox {

// Searches the table in order and falls back to hexadecimal for a code that is not in it, so an
// unlisted status still gives a usable log text: -1 becomes "0xffffffff".
std::string IOReturn::name(std::int32_t status) {
  constexpr std::pair<std::int32_t, const char*> names[] = {
      {success, "success"},         {error, "error"},     {notFound, "notFound"},
      {unsupported, "unsupported"}, {noDevice, "noDevice"}, {badArgument, "badArgument"},
      {notResponding, "notResponding"}, {aborted, "aborted"},
  };
  for (const auto& [code, text] : names)
    if (code == status) return text;
  // Two characters for "0x", eight digits and the terminator make 11. The cast to unsigned below
  // keeps a negative status within eight digits.
  char hex[11];
  std::snprintf(hex, sizeof hex, "0x%08x", static_cast<std::uint32_t>(status));
  return hex;
}

namespace {

constexpr std::uint32_t kMonitorChipAddress = 0x37;

// Splits each byte into its high and low half to index the digits: 0x6E gives 6 and 14, hence
// "6E". The separator goes in only once there is output, so there is no leading blank, and an
// empty span gives an empty string.
std::string hexBytes(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const auto byte : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
  }
  return out;
}

std::string busLine(const char* direction, DisplayID display, std::uint32_t chip, std::uint32_t data,
                    std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string addresses;
  // Just the low eight bits of each address are printed, so chip 0x37 and data 0x51 give "37/51",
  // and 0x137 would also show as "37".
  for (const auto value : {chip, data}) {
    if (!addresses.empty()) addresses += '/';
    addresses += digits[(value >> 4) & 0xF];
    addresses += digits[value & 0xF];
  }
  return std::string("i2c ") + direction + " " + std::to_string(display) + " " + addresses + ": " + hexBytes(bytes);
}

// The display behind a service object, when it is still there: online and not plugged in
// again since the object was made.
template <class DeskT>
auto* attached(DeskT& desk, const AVServiceLibrary::Object& service) {
  // A template, so that the same test serves the const desk of a read and the mutable one of a
  // modify. The id alone is not enough: an object made at plug count 3 must fail once the same
  // display is at 4. The result points into the desk passed in, so use it only inside that
  // callback.
  auto* display = desk.display(service.display);
  const bool live = display && desk.isOnline(*display) && display->registry.plugCount == service.plugCount;
  return live ? display : nullptr;
}

// One value per thread, so that parallel transfers do not overwrite each other's time. A call
// refused with badArgument returns before the assignment and leaves the earlier value in place.
thread_local Duration busTimeOfLastCall{};

}  // namespace

// Hands the time over once; a second call without a transfer in between gives zero, so the caller
// cannot wait twice for the same transfer.
Duration AVServiceLibrary::takeBusTime() { return std::exchange(busTimeOfLastCall, Duration{}); }

std::optional<AVServiceLibrary> AVServiceLibrary::open(DeskState& desk, const Clock& clock) {
  if (desk.isMissing(std::string(libraryName))) return std::nullopt;
  return AVServiceLibrary(desk, clock);
}

bool AVServiceLibrary::resolves(const std::string& function) const { return !desk_->isMissing(function); }

AVServiceLibrary::ObjectRef AVServiceLibrary::createWithService(const RegistryPlane::Entry& entry) const {
  const auto& node = entry.node();
  if (node.className != "DCPAVServiceProxy") return nullptr;
  // The optional keeps "no service" apart from a plug count of 0, which is a valid value here.
  const auto plugCount = desk_->read([&](const Desk& desk) -> std::optional<std::uint64_t> {
    const auto* display = desk.display(node.display);
    if (!display || !display->registry.createsService) return std::nullopt;
    return display->registry.plugCount;
  });
  if (!plugCount) return nullptr;
  return std::make_shared<const Object>(Object{node.display, *plugCount});
}

std::int32_t AVServiceLibrary::writeI2C(const ObjectRef& service, std::uint32_t chipAddress, std::uint32_t dataAddress,
                                 const std::uint8_t* buffer, std::uint32_t length) const {
  // A null buffer is accepted when the length is 0, which makes an empty transfer.
  if (!service || (!buffer && length > 0)) return IOReturn::badArgument;
  const std::span<const std::uint8_t> frame(buffer, length);
  const auto outcome = desk_->modify([&](Desk& desk, auto&) -> std::pair<std::int32_t, Duration> {
    auto* display = attached(desk, *service);
    if (!display) return {IOReturn::noDevice, Duration{}};
    // A display without DDC swallows the frame: the write succeeds, costs no bus time and is still
    // journalled.
    if (!display->ddc) return {IOReturn::success, Duration{}};
    auto& monitor = *display->ddc;
    // Asked before the chip address is looked at, so a transfer to another chip can fail too. A
    // failed transfer still costs the bus delay. Without a failure, a write to another chip
    // succeeds but does not reach the monitor.
    if (monitor.transferFails()) return {IOReturn::notResponding, monitor.busDelay};
    // The monitor has the whole frame once it has crossed the bus.
    if (chipAddress == kMonitorChipAddress)
      monitor.receive(frame, static_cast<std::uint8_t>(dataAddress), clock_->monotonicNow() + monitor.busDelay);
    return {IOReturn::success, monitor.busDelay};
  });
  record("write", *service, chipAddress, dataAddress, frame, outcome.first);
  busTimeOfLastCall = outcome.second;
  return outcome.first;
}

std::int32_t AVServiceLibrary::readI2C(const ObjectRef& service, std::uint32_t chipAddress, std::uint32_t dataAddress,
                                std::uint8_t* buffer, std::uint32_t length) const {
  if (!service || (!buffer && length > 0)) return IOReturn::badArgument;
  const std::span<std::uint8_t> out(buffer, length);
  const auto outcome = desk_->modify([&](Desk& desk, auto&) -> std::pair<std::int32_t, Duration> {
    auto* display = attached(desk, *service);
    if (!display) return {IOReturn::noDevice, Duration{}};
    // Cleared only once the display is known to be there: noDevice leaves the caller's buffer
    // untouched, while a bus failure or a display without DDC leaves it all zeros.
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    if (!display->ddc) return {IOReturn::success, Duration{}};
    auto& monitor = *display->ddc;
    if (monitor.transferFails()) return {IOReturn::notResponding, monitor.busDelay};
    // Other address pairs keep the zeros from above and still report success, so a caller has to
    // judge the bytes and not just the status.
    if (chipAddress == kMonitorChipAddress && dataAddress == DDCPacket::hostAddress)
      monitor.reply(out, clock_->monotonicNow());
    return {IOReturn::success, monitor.busDelay};
  });
  record("read", *service, chipAddress, dataAddress, out, outcome.first);
  busTimeOfLastCall = outcome.second;
  return outcome.first;
}

void AVServiceLibrary::record(const char* direction, const Object& service, std::uint32_t chipAddress,
                              std::uint32_t dataAddress, std::span<const std::uint8_t> bytes,
                              std::int32_t status) const {
  // A noDevice outcome matches neither branch and leaves no line in the journal.
  if (status == IOReturn::success)
    desk_->record(busLine(direction, service.display, chipAddress, dataAddress, bytes));
  else if (status == IOReturn::notResponding)
    desk_->record(std::string("i2c fault ") + direction + " " + std::to_string(service.display));
}

std::int32_t AVServiceLibrary::copyEDID(const ObjectRef& service, std::optional<Bytes>& edid) const {
  // Emptied first, so that after a failure the caller does not mistake an earlier EDID for this
  // display's.
  edid.reset();
  if (!service) return IOReturn::badArgument;
  return desk_->read([&](const Desk& desk) {
    const auto* display = attached(desk, *service);
    if (!display) return IOReturn::noDevice;
    // The override wins even when the display has no EDID of its own; notFound is possible only
    // without an override.
    if (display->registry.virtualEDID) {
      edid = display->registry.virtualEDID;
    } else {
      if (display->edid.empty()) return IOReturn::notFound;
      edid = display->edid;
    }
    return IOReturn::success;
  });
}

std::int32_t AVServiceLibrary::setVirtualEDIDMode(const ObjectRef& service, std::uint32_t mode,
                                           const std::optional<Bytes>& edid) const {
  // Mode 1 needs whole 128-byte blocks: 256 bytes pass, 200 or none are refused. Mode 0 ignores
  // the EDID argument.
  if (!service || mode > 1 || (mode == 1 && (!edid || edid->empty() || edid->size() % 128 != 0)))
    return IOReturn::badArgument;
  const auto status = desk_->modify([&](Desk& desk, std::map<DisplayID, std::uint32_t>& notices) {
    auto* display = attached(desk, *service);
    if (!display) return IOReturn::noDevice;
    display->registry.virtualEDID = mode == 1 ? edid : std::nullopt;
    // Or-ed in, so that flags already noted for this display in the same change are kept.
    notices[display->id] |= ReconfigurationFlag::changed;
    return IOReturn::success;
  });
  // Unlike an I2C transfer, a noDevice failure is journalled too, with the status in signed
  // decimal: "virtual EDID 2 256 bytes: 0" on success, -536870208 at the end for noDevice. The
  // EDID can be dereferenced here because mode 1 without one was refused above.
  desk_->record("virtual EDID " + std::to_string(service->display) + " " +
                (mode == 1 ? std::to_string(edid->size()) + " bytes" : std::string("off")) + ": " +
                std::to_string(status));
  return status;
}

}  // namespace tarnivox

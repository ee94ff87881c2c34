/*
 * Finds which AV service of the desk's registry leads to which external display, and carries DDC
 * frames over it. pair() gathers product attributes and services by their parent port, matches
 * them to the online displays and wraps each service in a channel. write() and read() then take
 * such a channel, call the library and translate its status. They use the library unchecked, which
 * holds because pair() hands out no channel without one.
 */
#include "Platform/DDC/AVServiceBus.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "Entities/DDC/DDCPacket.hpp"
#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"
#include "Platform/Display/IORegistry.hpp"

namespace tarnivox {

namespace {

// The channel type behind each pairing made here. write() and read() cast to it without a check,
// so they must be given only channels that came from this bus's pair().
struct AVServiceChannel : DDCBus::Channel {
  explicit AVServiceChannel(AVServiceLibrary::ObjectRef object) : service(std::move(object)) {}
  AVServiceLibrary::ObjectRef service;
};

}  // namespace

AVServiceBus::AVServiceBus(DeskState& desk, const Clock& clock)
    : server_(desk), registry_(desk), library_(AVServiceLibrary::open(desk, clock)) {
  if (library_) {
    createWithService_ = library_->resolves("IOAVServiceCreateWithService");
    readI2C_ = library_->resolves("IOAVServiceReadI2C");
    writeI2C_ = library_->resolves("IOAVServiceWriteI2C");
  }
}

std::vector<DisplayID> AVServiceBus::externalDisplays() const {
  std::uint32_t count = 0;
  // The first call asks only for the number, the second fills the list. The count is written again
  // by the second call, hence the resize afterwards. If either call fails, there are no displays.
  if (server_.onlineDisplayList(0, nullptr, &count) != 0) return {};
  std::vector<DisplayID> online(count);
  if (count > 0 && server_.onlineDisplayList(count, online.data(), &count) != 0) return {};
  online.resize(count);
  std::vector<DisplayID> externals;
  for (const auto display : online)
    if (!server_.isBuiltin(display) && server_.vendorNumber(display) != VirtualScreenConfig::vendorID)
      externals.push_back(display);
  return externals;
}

DDCBus::Pairing AVServiceBus::pair() {
  if (!library_ || !isUsable()) return {};

  // Product attributes by parent port. The port is the link between the two kinds of registry
  // entries: a framebuffer knows the product, a service proxy can reach it.
  std::map<std::string, Json> attributes;
  for (const auto className : IORegistry::framebufferClasses) {
    const auto entries = registry_.matchingServices(std::string(className));
    if (!entries) continue;
    for (const auto& entry : *entries) {
      const auto port = IORegistry::parentPort(entry);
      if (!port) continue;
      auto product = IORegistry::productAttributes(entry);
      if (!product) continue;
      attributes[*port] = std::move(*product);
    }
  }

  std::vector<std::pair<std::string, ChannelRef>> candidates;
  if (const auto entries = registry_.matchingServices("DCPAVServiceProxy")) {
    for (const auto& entry : *entries) {
      const auto location = RegistryPlane::property(entry, "Location");
      if (!location || !location->is_string() || location->get<std::string>() != "External") continue;
      const auto port = IORegistry::parentPort(entry);
      if (!port) continue;
      auto service = library_->createWithService(entry);
      if (!service) continue;
      candidates.emplace_back(*port, std::make_shared<const AVServiceChannel>(std::move(service)));
    }
  }

  const auto externals = externalDisplays();
  Pairing pairing;
  // With one display and one service there is nothing to choose, so they are paired even when the
  // port has no attributes or these do not match.
  if (externals.size() == 1 && candidates.size() == 1) {
    pairing.emplace(externals.front(), candidates.front().second);
    return pairing;
  }
  for (const auto display : externals) {
    // Takes the first service whose port has attributes that match the display. A service without
    // attributes for its port is never chosen here.
    const auto it = std::find_if(candidates.begin(), candidates.end(), [&](const auto& candidate) {
      const auto found = attributes.find(candidate.first);
      return found != attributes.end() && IORegistry::matches(found->second, display, server_);
    });
    if (it == candidates.end()) continue;
    pairing.emplace(display, it->second);
    // A service serves one display: of two identical monitors the first takes the first matching
    // service, and the second finds the next one. A display without a match stays out of the
    // pairing.
    candidates.erase(it);
  }
  return pairing;
}

// The unnamed flag has no effect on this bus.
DDCBus::Transfer AVServiceBus::write(const Channel& channel, std::span<const std::uint8_t> frame, bool) {
  const auto& service = static_cast<const AVServiceChannel&>(channel).service;
  Transfer transfer;
  transfer.status = statusOf(library_->writeI2C(service, DDCPacket::chipAddress, DDCPacket::hostAddress,
                                                frame.data(), static_cast<std::uint32_t>(frame.size())));
  // Taken directly after the transfer, so that the time is reported with the call it belongs to.
  transfer.busTime = AVServiceLibrary::takeBusTime();
  return transfer;
}

DDCBus::Transfer AVServiceBus::read(const Channel& channel, std::span<std::uint8_t> reply) {
  const auto& service = static_cast<const AVServiceChannel&>(channel).service;
  Transfer transfer;
  transfer.status = statusOf(library_->readI2C(service, DDCPacket::chipAddress, DDCPacket::hostAddress,
                                               reply.data(), static_cast<std::uint32_t>(reply.size())));
  transfer.busTime = AVServiceLibrary::takeBusTime();
  return transfer;
}

DDCStatus AVServiceBus::statusOf(std::int32_t deskStatus) {
  if (deskStatus == IOReturn::success) return DDCStatus::success();
  if (deskStatus == IOReturn::noDevice) return DDCStatus::busError(ENODEV);
  if (deskStatus == IOReturn::badArgument) return DDCStatus::busError(EINVAL);
  return DDCStatus::busError(EIO);  // notResponding, and whatever else the desk may say
}

}  // namespace tarnivox

/*
 * Carries DDC frames over I2C device files. pair() matches each display to a DRM connector, opens
 * that connector's adapter and returns a channel holding the device; write() and read() then run
 * on the channel, with the device's lock kept from a write to the read of its reply. Errno values
 * from the devices become DDCStatus in one place, statusOf(). Failures to open are kept per
 * display as text for the user, and are replaced at each pairing.
 */
#include "Linux/DDC/I2CDevBus.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Entities/DDC/DDCPacket.hpp"
#include "Linux/Common/KernelFiles.hpp"
#include "Linux/DRM/DRMConnectorSnapshot.hpp"
#include "Linux/DRM/DRMConnectors.hpp"

namespace tarnivox {

namespace {

constexpr std::size_t kBaseBlock = 128;

// The bus's own kind of channel. It owns the opened device, so the device closes when the last
// holder of the channel lets go.
struct I2CChannel : DDCBus::Channel {
  I2CChannel(std::filesystem::path device, std::unique_ptr<I2CDevice> opened)
      : path(std::move(device)), device(std::move(opened)) {}
  std::filesystem::path path;
  std::unique_ptr<I2CDevice> device;
  // Whether the device's lock is held for a reply still to be read. Touched only by the
  // display's transfers, one at a time.
  mutable bool holding = false;
};

// Compares the base block alone, so differing extension blocks do not matter. An EDID shorter than
// 128 bytes matches nothing, not even another empty one.
bool sameMonitor(const Bytes& a, const Bytes& b) {
  return a.size() >= kBaseBlock && b.size() >= kBaseBlock && std::equal(a.begin(), a.begin() + kBaseBlock, b.begin());
}

// One transfer under the device's lock, which stays held afterwards when `keep` says so and the
// transfer went through.
template <class Work>
DDCBus::Transfer locked(const I2CChannel& channel, bool keep, Work work) {
  // A lock still held from the preceding write is reused rather than taken again. If the lock
  // cannot be taken, the transfer is not attempted and the error becomes the outcome: EAGAIN, for
  // instance, reads as busy.
  if (!channel.holding) {
    if (const int error = channel.device->lock(); error != 0) return I2CDevBus::outcome(error);
  }
  const auto result = work();
  // A write that expects a reply keeps the lock, and the read after it passes keep = false and
  // releases it, so another program that honours the lock cannot slip in between. A failed write
  // releases at once, as no reply will be read.
  channel.holding = keep && result.error == 0;
  if (!channel.holding) channel.device->unlock();
  return I2CDevBus::outcome(result.error, result.busTime);
}

}  // namespace

I2CDevBus::I2CDevBus(std::filesystem::path sysfsRoot, std::filesystem::path deviceRoot,
                     std::shared_ptr<I2CDevices> devices, DisplaySource displays)
    : sysfsRoot_(std::move(sysfsRoot)), deviceRoot_(std::move(deviceRoot)), devices_(std::move(devices)),
      displays_(std::move(displays)) {}

std::vector<DisplayID> I2CDevBus::externalDisplays() const {
  std::vector<DisplayID> ids;
  for (const auto& display : displays_()) ids.push_back(display.id);
  return ids;
}

// Works in two steps: displays are first matched to connectors without touching a device, then the
// matched adapters are opened. A display with no match, or whose device does not open, is absent
// from the result.
DDCBus::Pairing I2CDevBus::pair() {
  std::vector<DRMConnector> candidates;
  // Both branches give a shared pointer to a constant list, which stays alive for the loop below
  // whichever source it came from.
  const auto connectors = connectors_ ? connectors_->connectors()
                                      : std::make_shared<const std::vector<DRMConnector>>(readDRMConnectors(sysfsRoot_));
  for (const auto& connector : *connectors)
    if (connector.status == DRMConnector::Status::connected && !connector.builtIn && connector.adapter)
      candidates.push_back(connector);
  const auto externals = displays_();

  // Display to connector: the only one for the only display, else the first with the display's
  // EDID, one of the display's own connector first.
  std::vector<std::pair<DisplayID, DRMConnector>> found;
  // With one display and one candidate the EDIDs are not compared, so the pair is made even when
  // an EDID is missing or too short.
  if (externals.size() == 1 && candidates.size() == 1) {
    found.emplace_back(externals.front().id, std::move(candidates.front()));
  } else {
    for (const auto& display : externals) {
      const auto same = [&](const DRMConnector& connector) { return sameMonitor(connector.edid, display.edid); };
      // Two identical monitors have equal EDIDs, so the connector name decides between them;
      // without such a match the first equal EDID is taken.
      auto it = std::find_if(candidates.begin(), candidates.end(), [&](const DRMConnector& connector) {
        return same(connector) && display.connector == connector.connector;
      });
      if (it == candidates.end()) it = std::find_if(candidates.begin(), candidates.end(), same);
      if (it == candidates.end()) continue;
      found.emplace_back(display.id, std::move(*it));
      // The entry was just moved from, and removing it also keeps two displays from sharing one
      // connector.
      candidates.erase(it);
    }
  }

  // Reasons start afresh, so a display whose device opens this time loses its old message. The set
  // of failures already logged is not cleared here.
  reasons_.clear();
  Pairing pairing;
  for (auto& [display, connector] : found) {
    // The adapter can be dereferenced because connectors without one were filtered out above.
    const auto path = deviceRoot_ / *connector.adapter;
    auto opened = devices_->open(path);
    if (opened.device) {
      pairing.emplace(display, std::make_shared<const I2CChannel>(path, std::move(opened.device)));
      continue;
    }
    const auto reason = reasonText(opened.error, path);
    if (reason) reasons_[display] = *reason;
    // Logged once for each path and error together: a device that fails with ENOENT and later with
    // EACCES gives two lines, while repeated pairings with the same failure add none. Failures the
    // user can repair are logged as errors, others as notices.
    if (told_.emplace(path.string(), opened.error).second)
      logger_.log(reason ? LogLevel::error : LogLevel::notice, "Cannot open {} for {} (display {}): {}", path.string(),
                  connector.name, display, std::strerror(opened.error));
  }
  return pairing;
}

DDCBus::Transfer I2CDevBus::write(const Channel& channel, std::span<const std::uint8_t> frame, bool replyFollows) {
  // The cast is unchecked, so the channel must be one that pair() of this class made.
  const auto& own = static_cast<const I2CChannel&>(channel);
  // On the wire the frame follows the data address the monitor's responder listens at.
  std::vector<std::uint8_t> wire;
  wire.reserve(frame.size() + 1);
  wire.push_back(DDCPacket::hostAddress);
  wire.insert(wire.end(), frame.begin(), frame.end());
  // The empty last span says that nothing is to be read; the mirrored call in read() passes an
  // empty output instead.
  return locked(own, replyFollows, [&] { return own.device->transfer(DDCPacket::chipAddress, wire, {}); });
}

// Releases the lock whether or not the transfer succeeds, so a retry that needs a fresh request
// starts by locking again.
DDCBus::Transfer I2CDevBus::read(const Channel& channel, std::span<std::uint8_t> reply) {
  const auto& own = static_cast<const I2CChannel&>(channel);
  return locked(own, false, [&] { return own.device->transfer(DDCPacket::chipAddress, {}, reply); });
}

// These three errors arrive here as bus errors because statusOf() has no case for them and keeps
// their number through its default branch.
bool I2CDevBus::meansGone(const DDCStatus& status) const {
  if (status.kind() != DDCStatus::Kind::busError) return false;
  const int error = status.errorNumber();
  return error == ENODEV || error == ENOENT || error == ESHUTDOWN;
}

// Several errno values share a status, so the exact number survives only for bus errors; callers
// that need it must look at that kind.
DDCStatus I2CDevBus::statusOf(int error) {
  switch (error) {
    case 0: return DDCStatus::success();
    // Nobody acknowledged the monitor's address: the monitor has no DDC/CI, is asleep or not there.
    case EREMOTEIO:
    case ENXIO: return DDCStatus::noReply();
    // Another master on the bus, an adapter in use, or another program holding the device's lock.
    case EBUSY:
    case EAGAIN: return DDCStatus::busy();
    case EACCES:
    case EPERM: return DDCStatus::refused();
    default: return DDCStatus::busError(error);
  }
}

DDCBus::Transfer I2CDevBus::outcome(int error, Duration busTime) { return Transfer{statusOf(error), busTime}; }

// Gives text only for failures the user can repair, a missing device file or missing rights. For
// any other error it gives nothing, and pair() then records no reason.
std::optional<std::string> I2CDevBus::reasonText(int error, const std::filesystem::path& device) {
  const auto name = device.string();
  if (error == ENOENT)
    return "Монитором нельзя управлять: нет устройства " + name +
           ". Загрузите модуль ядра i2c-dev: sudo modprobe i2c-dev";
  if (error == EACCES || error == EPERM)
    return "Монитором нельзя управлять: нет доступа к " + name +
           ". Вступите в группу i2c (sudo usermod -aG i2c $USER) и войдите в систему заново";
  return std::nullopt;
}

// Answers from the latest pairing; nothing means that the device opened, that no connector
// matched, or that the failure had no text.
std::optional<std::string> I2CDevBus::unavailableReason(DisplayID display) const {
  const auto it = reasons_.find(display);
  if (it == reasons_.end()) return std::nullopt;
  return it->second;
}

// Assembles the bus for the running system: the kernel's devices under /dev, and the sysfs root
// that sysfsRoot() gives.
std::shared_ptr<I2CDevBus> makeI2CDevBus(I2CDevBus::DisplaySource displays) {
  return std::make_shared<I2CDevBus>(sysfsRoot(), "/dev", std::make_shared<KernelI2CDevices>(), std::move(displays));
}

}  // namespace tarnivox

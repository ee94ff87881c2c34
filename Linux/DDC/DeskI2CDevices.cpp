/*
 * Plays the part of I2C device files on top of the simulated desk. A path is first attached to a
 * display, then open() looks up that display's AV service and wraps it in a Device, whose
 * transfers become the desk's I2C calls, with the resulting status turned into an errno. Refusals,
 * injected failures, held locks and the record of transfers live in the owner, keyed by path and
 * guarded by one mutex, so tests can steer and inspect devices that are already open.
 */
#include "Linux/DDC/DeskI2CDevices.hpp"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "Linux/DRM/DRMConnectors.hpp"
#include "Platform/DDC/AVServiceBus.hpp"
#include "System/AVService/AVServiceLibrary.hpp"
#include "System/IORegistry/RegistryPlane.hpp"

namespace tarnivox {

// One opened path. It keeps a reference to its owner and may use it even while being destroyed, so
// the owner must outlive it.
class DeskI2CDevices::Device : public I2CDevice {
 public:
  Device(DeskI2CDevices& owner, std::string path, DisplayID display, AVServiceLibrary library,
         AVServiceLibrary::ObjectRef service)
      : owner_(owner), path_(std::move(path)), display_(display), library_(library), service_(std::move(service)) {}

  // Gives 0 every time and waits for no other holder: the lock is a note in the owner's set, which
  // isLocked() and the wire record make visible.
  int lock() override {
    locked_ = true;
    std::lock_guard lock(owner_.mutex_);
    owner_.locked_.insert(path_);
    return 0;
  }
  void unlock() override {
    locked_ = false;
    std::lock_guard lock(owner_.mutex_);
    owner_.locked_.erase(path_);
  }
  ~Device() override {
    if (locked_) unlock();  // closing a device file lets go of its lock
  }

  // Order matters here: the hook runs first, then the injected failure is looked up, then the desk
  // is asked. The hook is called without the mutex held, so it can call failTransfers() and affect
  // this very transfer.
  Result transfer(std::uint16_t address, std::span<const std::uint8_t> out, std::span<std::uint8_t> in) override {
    // An empty `out` is what marks a read; the bytes of a read are filled in by exchange().
    WireTransfer shown{path_, address, out.empty(), Bytes(out.begin(), out.end()), 0, locked_};
    if (owner_.hook_) owner_.hook_(shown);
    Result result;
    if (const int error = owner_.failing(path_); error != 0) {
      result.error = error;
    } else {
      result = exchange(out, in, shown);
    }
    shown.error = result.error;
    // A failed read delivered nothing, so its buffer contents are not recorded. A failed write
    // keeps the bytes it tried to send.
    if (result.error != 0 && shown.read) shown.bytes.clear();
    std::lock_guard lock(owner_.mutex_);
    owner_.wire_.push_back(std::move(shown));
    // With a capacity of 10000, the 10001st entry drops the oldest 5001 and leaves 5000, so the
    // costly erase at the front happens rarely.
    if (owner_.wire_.size() > wireCapacity)
      owner_.wire_.erase(owner_.wire_.begin(), owner_.wire_.end() - static_cast<std::ptrdiff_t>(wireCapacity / 2));
    return result;
  }

 private:
  // The transfer as the desk's monitor takes it.
  Result exchange(std::span<const std::uint8_t> out, std::span<std::uint8_t> in, WireTransfer& shown) {
    Result result;
    const std::uint16_t address = shown.address;
    std::int32_t status = 0;
    if (out.empty()) {
      status = library_.readI2C(service_, address, 0x51, in.data(), static_cast<std::uint32_t>(in.size()));
      shown.bytes.assign(in.begin(), in.end());
    } else {
      // The first byte on the wire is the data address.
      status = library_.writeI2C(service_, address, out.front(), out.data() + 1, static_cast<std::uint32_t>(out.size() - 1));
    }
    result.busTime = AVServiceLibrary::takeBusTime();
    // The desk's status as the kernel would give it: the errno its bus adapter maps it to.
    if (const auto mapped = AVServiceBus::statusOf(status); !mapped.succeeded())
      result.error = mapped.kind() == DDCStatus::Kind::busError ? mapped.errorNumber() : EIO;
    else if (!owner_.desk_.read([&](const Desk& desk) {
               // Asked only after the call itself succeeded, so an error from the call is kept. A
               // display no longer on the desk counts like one without DDC.
               const auto* display = desk.display(display_);
               return display && display->ddc.has_value();
             }))
      result.error = EREMOTEIO;  // no responder at the address acknowledges
    return result;
  }

  DeskI2CDevices& owner_;
  std::string path_;
  DisplayID display_;
  AVServiceLibrary library_;
  AVServiceLibrary::ObjectRef service_;
  // This device's own flag, apart from the owner's set of the same name; it tells the destructor
  // whether there is a lock to let go.
  bool locked_ = false;
};

DeskI2CDevices::DeskI2CDevices(DeskState& desk, const Clock& clock) : desk_(desk), clock_(clock) {}

// Attaching a path again replaces its display for later opens; a device already open keeps the
// display it was opened with.
void DeskI2CDevices::attach(const std::filesystem::path& path, DisplayID display) {
  std::lock_guard lock(mutex_);
  attached_[path.string()] = display;
}

std::size_t DeskI2CDevices::attachByEDID(const std::filesystem::path& sysfsRoot,
                                         const std::filesystem::path& deviceRoot) {
  constexpr std::size_t kBaseBlock = 128;
  std::size_t attached = 0;
  for (const auto& connector : readDRMConnectors(sysfsRoot)) {
    // The length test also protects the comparison below, which reads 128 bytes from the
    // connector's EDID.
    if (!connector.adapter || connector.edid.size() < kBaseBlock) continue;
    const auto display = desk_.read([&](const Desk& desk) -> std::optional<DisplayID> {
      // The first display with an equal base block wins, so two connectors carrying the same EDID
      // are both attached to that one display. The id is copied out, so no reference into the desk
      // leaves the read.
      for (const auto& candidate : desk.displays)
        if (candidate.edid.size() >= kBaseBlock &&
            std::equal(candidate.edid.begin(), candidate.edid.begin() + kBaseBlock, connector.edid.begin()))
          return candidate.id;
      return std::nullopt;
    });
    if (!display) continue;
    attach(deviceRoot / *connector.adapter, *display);
    ++attached;
  }
  return attached;
}

// Consulted by open() alone; a device already open goes on working.
void DeskI2CDevices::refuse(const std::filesystem::path& path, int error) {
  std::lock_guard lock(mutex_);
  if (error == 0)
    refused_.erase(path.string());
  else
    refused_[path.string()] = error;
}

void DeskI2CDevices::failTransfers(const std::filesystem::path& path, int error) {
  std::lock_guard lock(mutex_);
  if (error == 0)
    failing_.erase(path.string());
  else
    failing_[path.string()] = error;
}

// Takes the mutex itself, which is not recursive, so it must not be called with the mutex held.
int DeskI2CDevices::failing(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto it = failing_.find(path);
  return it == failing_.end() ? 0 : it->second;
}

void DeskI2CDevices::onTransfer(std::function<void(const WireTransfer&)> hook) { hook_ = std::move(hook); }

I2CDevices::Opened DeskI2CDevices::open(const std::filesystem::path& path) {
  DisplayID display = 0;
  {
    std::lock_guard lock(mutex_);
    // Refusals are looked up before attachments, so a refused path gives its chosen error even if
    // it was never attached.
    if (const auto it = refused_.find(path.string()); it != refused_.end()) return {nullptr, it->second};
    const auto it = attached_.find(path.string());
    if (it == attached_.end()) return {nullptr, ENOENT};
    display = it->second;
  }
  // The mutex has been released by now, so it is not held while the desk is queried.
  auto library = AVServiceLibrary::open(desk_, clock_);
  if (!library) return {nullptr, ENOENT};
  const RegistryPlane registry(desk_);
  const auto entries = registry.matchingServices("DCPAVServiceProxy");
  if (!entries) return {nullptr, ENOENT};
  for (const auto& entry : *entries) {
    if (entry.node().display != display) continue;
    // An entry that yields no service is passed over, and the search goes on to the display's next
    // one.
    if (auto service = library->createWithService(entry))
      return {std::make_unique<Device>(*this, path.string(), display, *library, std::move(service)), 0};
  }
  return {nullptr, ENOENT};
}

// Gives a copy taken under the mutex, so transfers that follow do not change what the caller
// holds.
std::vector<DeskI2CDevices::WireTransfer> DeskI2CDevices::wire() const {
  std::lock_guard lock(mutex_);
  return wire_;
}

bool DeskI2CDevices::isLocked(const std::filesystem::path& path) const {
  std::lock_guard lock(mutex_);
  return locked_.contains(path.string());
}

void DeskI2CDevices::clearWire() {
  std::lock_guard lock(mutex_);
  wire_.clear();
}

}  // namespace tarnivox

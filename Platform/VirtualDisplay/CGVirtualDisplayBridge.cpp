/*
 * Turns a screen definition into a descriptor and settings, has the facility make the display and
 * keeps the resulting object in live_ under the definition's id. updateModes and destroy find it
 * there; erasing the entry gives up the owner that keeps the display alive. The mirroring calls
 * and isVirtual work on display ids through server_ and do not look at live_.
 */
#include "Platform/VirtualDisplay/CGVirtualDisplayBridge.hpp"

#include <limits>
#include <sstream>

#include "Entities/Display/DisplayServiceErrors.hpp"

namespace tarnivox {

namespace {

// Checked before the casts, which would wrap silently: 4294967296 would become 0 and -1 would
// become 4294967295.
bool fitsUInt32(std::int64_t value) { return value >= 0 && value <= std::numeric_limits<std::uint32_t>::max(); }

// Rates 60 and 120 give "[60, 120]", an empty list gives "[]".
std::string listOf(const std::vector<double>& rates) {
  std::ostringstream out;
  out << "[";
  for (std::size_t i = 0; i < rates.size(); ++i) out << (i ? ", " : "") << rates[i];
  out << "]";
  return out.str();
}

}  // namespace

CGVirtualDisplayBridge::CGVirtualDisplayBridge(DeskState& desk) : server_(desk), facility_(desk) {
  isSupported_ = true;
  // All four classes have to be present; one missing is enough to make create refuse.
  for (const char* name : {"CGVirtualDisplay", "CGVirtualDisplayDescriptor", "CGVirtualDisplaySettings",
                           "CGVirtualDisplayMode"}) {
    if (!facility_.hasClass(name)) {
      isSupported_ = false;
      break;
    }
  }
}

// Two sizes at 60 and 120 Hz give four modes: the first size at 60 and 120, then the second at 60
// and 120.
VirtualDisplaySettings CGVirtualDisplayBridge::settings(const VirtualScreenConfig& config) {
  VirtualDisplaySettings result;
  result.hiDPI = config.hiDPI();
  const auto rates = config.rates();
  for (const auto& size : config.modes())
    for (const double rate : rates)
      result.modes.push_back(
          {static_cast<std::uint32_t>(size.width), static_cast<std::uint32_t>(size.height), rate});
  return result;
}

DisplayID CGVirtualDisplayBridge::create(const VirtualScreenConfig& config) {
  if (!isSupported_) throw VirtualDisplayError(VirtualDisplayErrorCase::unsupported);
  // A repeated call for a live id returns the display as it is and ignores the new values;
  // changing modes is left to updateModes.
  if (const auto it = live_.find(config.id()); it != live_.end()) return it->second->displayID();
  // A definition the system could only misread is refused before the facility is touched.
  bool sizesFit = config.ppi() > 0 && config.width() > 0 && config.height() > 0 && fitsUInt32(config.width()) &&
                  fitsUInt32(config.height());
  for (const auto& size : config.modes()) sizesFit = sizesFit && fitsUInt32(size.width) && fitsUInt32(size.height);
  if (!sizesFit) throw VirtualDisplayError(VirtualDisplayErrorCase::creationFailed);

  const auto millimetres = config.sizeInMillimeters();
  VirtualDisplayDescriptor descriptor;
  descriptor.name = config.name();
  descriptor.maxPixelsWide = static_cast<std::uint32_t>(config.width());
  descriptor.maxPixelsHigh = static_cast<std::uint32_t>(config.height());
  descriptor.sizeInMillimeters = {millimetres.width, millimetres.height};
  descriptor.vendorID = VirtualScreenConfig::vendorID;
  descriptor.productID = config.productID();
  descriptor.serialNum = config.serialNum();

  auto display = facility_.create(descriptor);
  if (!display) throw VirtualDisplayError(VirtualDisplayErrorCase::creationFailed);
  // On rejection nothing is in live_ yet: the local owner drops the display as the exception
  // leaves, and the id stays free for another try.
  if (!display->applySettings(settings(config))) throw VirtualDisplayError(VirtualDisplayErrorCase::settingsRejected);
  const DisplayID id = display->displayID();
  live_.emplace(config.id(), std::move(display));
  logger_.notice("Created virtual display {} {}×{} hiDPI {} at {} Hz", id, config.width(), config.height(),
                 config.hiDPI(), listOf(config.rates()));
  return id;
}

void CGVirtualDisplayBridge::updateModes(const VirtualScreenConfig& config) {
  // Unlike in destroy, an unknown id is an error here. A rejection leaves the display in live_.
  const auto it = live_.find(config.id());
  if (it == live_.end()) throw VirtualDisplayError(VirtualDisplayErrorCase::creationFailed);
  if (!it->second->applySettings(settings(config)))
    throw VirtualDisplayError(VirtualDisplayErrorCase::settingsRejected);
  logger_.notice("Updated modes of virtual display {}: {} modes", it->second->displayID(), config.modes().size());
}

void CGVirtualDisplayBridge::destroy(const Uuid& configID) {
  const auto it = live_.find(configID);
  if (it == live_.end()) return;
  const DisplayID id = it->second->displayID();
  live_.erase(it);
  logger_.notice("Destroyed virtual display {}", id);
}

bool CGVirtualDisplayBridge::isVirtual(DisplayID display) const {
  // A display with this vendor number counts even when live_ does not hold it.
  return server_.vendorNumber(display) == VirtualScreenConfig::vendorID;
}

MirrorState CGVirtualDisplayBridge::mirrorState(DisplayID display) const {
  std::uint32_t count = 0;
  std::vector<DisplayID> online;
  // The first call only asks for the count, the second fills the list. Displays may go in between:
  // with 3 counted and 2 filled, the list is cut to 2. If either call fails the list is empty, so
  // hasMirrors is not set and a master is reported as missing.
  if (server_.onlineDisplayList(0, nullptr, &count) == 0 && count > 0) {
    online.resize(count);
    if (server_.onlineDisplayList(count, online.data(), &count) == 0)
      online.resize(std::min<std::size_t>(online.size(), count));
    else
      online.clear();
  }
  MirrorState state;
  state.inMirrorSet = server_.isInMirrorSet(display);
  for (const DisplayID other : online) {
    if (other != display && server_.mirrorsDisplay(other) == display) {
      state.hasMirrors = true;
      break;
    }
  }
  // 0 means the display mirrors nothing, and master keeps its default.
  if (const DisplayID master = server_.mirrorsDisplay(display); master != 0) {
    if (std::find(online.begin(), online.end(), master) != online.end())
      state.master = MirrorState::Master::online(server_.vendorNumber(master), server_.serialNumber(master));
    else
      state.master = MirrorState::Master::missing();
  }
  return state;
}

void CGVirtualDisplayBridge::mirror(DisplayID display, std::optional<DisplayID> master) {
  std::optional<DisplayConfiguration> configuration;
  if (const auto status = server_.beginConfiguration(configuration); status != 0)
    throw VirtualDisplayError(VirtualDisplayErrorCase::configurationFailed, status);
  // Beginning without a configuration changes nothing: that is a failure, not a success.
  if (!configuration) throw VirtualDisplayError(VirtualDisplayErrorCase::configurationFailed, -1);
  // No master is passed as 0, which ends the mirroring. On failure the begun configuration is
  // cancelled so that it does not stay open.
  if (const auto status = server_.configureMirror(*configuration, display, master.value_or(0)); status != 0) {
    server_.cancelConfiguration(*configuration);
    throw VirtualDisplayError(VirtualDisplayErrorCase::configurationFailed, status);
  }
  // Mirroring lasts for the session, while ending it is stored permanently.
  const int option = master ? DisplayServer::forSession : DisplayServer::permanently;
  if (const auto status = server_.completeConfiguration(*configuration, option); status != 0)
    throw VirtualDisplayError(VirtualDisplayErrorCase::configurationFailed, status);
}

}  // namespace tarnivox

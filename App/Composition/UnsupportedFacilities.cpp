#include "App/Composition/UnsupportedFacilities.hpp"

#include "Entities/Display/DisplayServiceErrors.hpp"
#include "System/AVService/AVServiceLibrary.hpp"

namespace tarnivox {

DisplayID NoVirtualDisplays::create(const VirtualScreenConfig&) {
  throw VirtualDisplayError(VirtualDisplayErrorCase::unsupported);
}

void NoVirtualDisplays::updateModes(const VirtualScreenConfig&) {
  throw VirtualDisplayError(VirtualDisplayErrorCase::unsupported);
}

void NoVirtualDisplays::mirror(DisplayID, std::optional<DisplayID>) {
  throw VirtualDisplayError(VirtualDisplayErrorCase::unsupported);
}

QCoro::Task<void> NoSidecar::connect(SidecarDevice) {
  throw DisplayConnectionError(DisplayConnectionErrorCase::unsupported);
  co_return;
}

QCoro::Task<void> NoSidecar::disconnect(SidecarDevice) {
  throw DisplayConnectionError(DisplayConnectionErrorCase::unsupported);
  co_return;
}

void NoSignalFormat::setColorMode(const DisplayColorMode&, DisplayID) {
  throw SignalFormatError(SignalFormatErrorCase::unsupported);
}

void NoSignalFormat::setUnderscan(double, DisplayID) { throw SignalFormatError(SignalFormatErrorCase::unsupported); }

void NoEDIDOverrides::setOverride(const std::optional<Bytes>&, DisplayID) {
  throw OverrideError(OverrideErrorCase::status, IOReturn::unsupported);
}

}  // namespace tarnivox

/*
 * Supplies the refusals for services a world lacks: each body here changes nothing and throws the
 * error type of its own interface, so callers handle it like any other failure of that service.
 * The arguments are ignored, so even a request that would change nothing is refused.
 */
#include "App/Composition/UnsupportedFacilities.hpp"

#include "Entities/Display/DisplayServiceErrors.hpp"
#include "Entities/Rotation/DisplayRotation.hpp"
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

// The unreachable co_return makes this a coroutine. The exception is therefore kept in the task
// and rethrown when it is awaited; without co_return it would escape from the call itself.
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

// Also refuses an empty `edid`. The error carries an IOReturn status besides its case.
void NoEDIDOverrides::setOverride(const std::optional<Bytes>&, DisplayID) {
  throw OverrideError(OverrideErrorCase::status, IOReturn::unsupported);
}

// Reports a failed configuration, unlike the other refusals here, which report the operation as
// unsupported.
void NoArrangement::apply(const std::map<DisplayID, Point>&, bool) {
  throw DisplayArrangementError(DisplayArrangementErrorCase::configurationFailed);
}

void NoArrangement::setMirror(DisplayID, std::optional<DisplayID>) {
  throw DisplayArrangementError(DisplayArrangementErrorCase::configurationFailed);
}

void NoRotation::setRotation(std::int64_t, DisplayID) {
  throw DisplayRotationError(DisplayRotationErrorCase::unsupported);
}

void NoDisplayControl::setEnabled(bool, DisplayID) {
  throw DisplayConnectionError(DisplayConnectionErrorCase::unsupported);
}

void NoDisplayControl::setHDR(bool, DisplayID) {
  throw DisplayConnectionError(DisplayConnectionErrorCase::unsupported);
}

}  // namespace tarnivox

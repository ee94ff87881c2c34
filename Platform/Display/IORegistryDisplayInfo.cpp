/*
 * Finds a display's port in the device tree and reads its EDID, hardware details and link from the
 * entries that belong to it. Work on a display goes through match, which picks a framebuffer's
 * port and attributes; the port then selects the AV service, the timing and the tiling hints, and
 * the attributes select the transport. The AV service entry points are looked up once in the
 * constructor, and their flags are checked before the calls that need them. The queries return
 * nothing on failure, while setOverride throws.
 */
#include "Platform/Display/IORegistryDisplayInfo.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "Entities/Services/Time/SystemClock.hpp"
#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"
#include "Platform/Display/IORegistry.hpp"

namespace tarnivox {

namespace {

// The AV service functions used here never time a monitor's reply.
const SystemClock& untimed() {
  static const SystemClock clock;
  return clock;
}

std::optional<Json> dictionary(const Json& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_object()) return std::nullopt;
  return *it;
}

std::optional<bool> boolean(const Json& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

std::optional<Bytes> dataOf(const std::optional<Json>& value) {
  if (!value || !value->is_binary()) return std::nullopt;
  const auto& binary = value->get_binary();
  return Bytes(binary.begin(), binary.end());
}

}  // namespace

std::string overrideErrorText(const OverrideError& error) {
  // Room for "0x", eight digits and the closing zero. The cast shows a negative code by its bits,
  // so -1 reads 0xffffffff; an error without a code reads 0x00000000.
  char hex[11];
  std::snprintf(hex, sizeof hex, "0x%08x", static_cast<std::uint32_t>(error.code().value_or(0)));
  return std::string("IOAVServiceSetVirtualEDIDMode: ") + hex;
}

IORegistryDisplayInfo::IORegistryDisplayInfo(DeskState& desk)
    : server_(desk), registry_(desk), library_(AVServiceLibrary::open(desk, untimed())) {
  if (library_) {
    createWithService_ = library_->resolves("IOAVServiceCreateWithService");
    copyEDID_ = library_->resolves("IOAVServiceCopyEDID");
    setVirtualEDID_ = library_->resolves("IOAVServiceSetVirtualEDIDMode");
  }
}

std::optional<IORegistryDisplayInfo::Match> IORegistryDisplayInfo::match(DisplayID display) const {
  // Screens with this vendor ID are refused first, because the lone-candidate case below would
  // otherwise give them a monitor's port.
  if (server_.vendorNumber(display) == VirtualScreenConfig::vendorID) return std::nullopt;
  const bool builtIn = server_.isBuiltin(display);
  std::vector<Match> collected;
  for (const auto className : IORegistry::framebufferClasses) {
    const auto entries = registry_.matchingServices(std::string(className));
    if (!entries) continue;
    for (const auto& entry : *entries) {
      const auto port = IORegistry::parentPort(entry);
      // Only ports on the display's own side stay: names starting with dispext for an external
      // display, the others for the built-in one. With builtIn false, dispext1 gives true == false
      // and stays, while disp0 gives false == false and is skipped.
      if (!port || port->starts_with("dispext") == builtIn) continue;
      // A port can turn up under both framebuffer classes. The first entry wins, so that one port
      // doesn't count as two candidates.
      if (std::any_of(collected.begin(), collected.end(), [&](const Match& m) { return m.port == *port; })) continue;
      collected.push_back({*port, IORegistry::productAttributes(entry).value_or(Json::object())});
    }
  }
  if (collected.empty()) return std::nullopt;
  // A lone candidate is taken without comparing attributes, so a monitor with missing or
  // incomplete attributes is still found. With several, the attributes must decide, and a display
  // that fits none gets nothing.
  if (collected.size() == 1) return collected.front();
  const auto it = std::find_if(collected.begin(), collected.end(),
                               [&](const Match& m) { return IORegistry::matches(m.attributes, display, server_); });
  if (it == collected.end()) return std::nullopt;
  return *it;
}

std::optional<Bytes> IORegistryDisplayInfo::edid(const std::string& port, bool fresh) const {
  // The registry's copy is tried first, unless the caller wants the EDID from the AV service
  // itself.
  if (!fresh) {
    if (const auto entries = registry_.matchingServices("IOMobileFramebufferShim")) {
      for (const auto& entry : *entries) {
        if (IORegistry::parentPort(entry) != port) continue;
        const auto parent = RegistryPlane::parent(entry);
        if (!parent) continue;
        if (auto bytes = dataOf(RegistryPlane::searchProperty(*parent, "EDID"))) return bytes;
      }
    }
  }
  if (!library_ || !copyEDID_ || !createWithService_) return std::nullopt;
  const auto services = registry_.matchingServices("DCPAVServiceProxy");
  if (!services) return std::nullopt;
  for (const auto& entry : *services) {
    if (IORegistry::parentPort(entry) != port) continue;
    const auto service = library_->createWithService(entry);
    if (!service) continue;
    std::optional<Bytes> bytes;
    const auto status = library_->copyEDID(service, bytes);
    // The first service that can be created settles the answer: a status of 0 without bytes is a
    // failure too, and later entries on this port aren't asked.
    if (status == 0 && bytes) return bytes;
    // Asked again at every display change: a port without an EDID is told once.
    const bool again = !reportedEDIDFailures_.insert({port, status}).second;
    // The set holds port and status together, so a port that begins to fail with another status is
    // logged as a notice once more.
    logger_.log(again ? LogLevel::debug : LogLevel::notice, "No EDID from the AV service of {}: {}", port,
                IOReturn::name(status));
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<DisplayHardwareInfo> IORegistryDisplayInfo::info(DisplayID display) const {
  const auto found = match(display);
  if (!found) return std::nullopt;
  const auto& attributes = found->attributes;
  std::optional<std::string> manufacturer = IORegistry::text(attributes, "ManufacturerID");
  // An EDID manufacturer code has three letters, so text of another length is discarded.
  if (manufacturer && manufacturer->size() != 3) manufacturer.reset();
  std::optional<std::string> serial = IORegistry::text(attributes, "AlphanumericSerialNumber");
  if (!serial) {
    const auto number = IORegistry::integer(attributes, "SerialNumber");
    // A serial of 0 means none was given, so it is left out and not shown as "0".
    if (number && *number != 0) serial = std::to_string(*number);
  }
  std::optional<Bytes> bytes;
  if (!server_.isBuiltin(display)) bytes = edid(found->port, false);
  DisplayHardwareInfo result(std::move(bytes), IORegistry::text(attributes, "ProductName"), std::move(manufacturer),
                             std::move(serial), IORegistry::integer(attributes, "WeekOfManufacture"),
                             IORegistry::integer(attributes, "YearOfManufacture"));
  if (result.isEmpty()) return std::nullopt;
  return result;
}

bool IORegistryDisplayInfo::isSupported() const { return setVirtualEDID_ && createWithService_; }

std::optional<Bytes> IORegistryDisplayInfo::currentEDID(DisplayID display) const {
  if (server_.isBuiltin(display)) return std::nullopt;
  const auto found = match(display);
  if (!found) return std::nullopt;
  return edid(found->port, true);
}

void IORegistryDisplayInfo::setOverride(const std::optional<Bytes>& bytes, DisplayID display) {
  std::optional<Match> found;
  if (setVirtualEDID_ && !server_.isBuiltin(display)) found = match(display);
  // Reached for a built-in display, for one without a matching port, or when the entry point that
  // sets the EDID is missing.
  if (!found) throw OverrideError(OverrideErrorCase::status, IOReturn::unsupported);
  // Stands until a service on the port gives its own status, so a port without a usable service
  // ends in a throw and doesn't pass for success.
  std::int32_t status = IOReturn::notFound;
  if (createWithService_) {
    if (const auto services = registry_.matchingServices("DCPAVServiceProxy")) {
      for (const auto& entry : *services) {
        if (IORegistry::parentPort(entry) != found->port) continue;
        const auto service = library_->createWithService(entry);
        if (!service) continue;
        status = library_->setVirtualEDIDMode(service, bytes ? 1 : 0, bytes);
        break;
      }
    }
  }
  logger_.notice("Virtual EDID {} on {}: {}", bytes ? std::to_string(bytes->size()) + " bytes" : std::string("off"),
                 found->port, status);
  if (status != 0) throw OverrideError(OverrideErrorCase::status, status);
}

// The link.

std::optional<DisplayLink> IORegistryDisplayInfo::link(DisplayID display) const {
  const bool builtIn = server_.isBuiltin(display);
  const auto found = match(display);
  // An external display without a matching port is reported as virtual; for a built-in one there
  // is nothing to tell.
  if (!found) {
    if (builtIn) return std::nullopt;
    DisplayLink link;
    link.connector = DisplayLink::Connector::virtual_;
    return link;
  }
  DisplayLink link;
  if (builtIn) link.connector = DisplayLink::Connector::builtIn;
  bool framebufferFound = false;
  for (const auto className : IORegistry::framebufferClasses) {
    if (framebufferFound) break;
    const auto entries = registry_.matchingServices(std::string(className));
    if (!entries) continue;
    for (const auto& entry : *entries) {
      if (IORegistry::parentPort(entry) != found->port) continue;
      // Set even when the timing can't be read, so the other framebuffer class isn't searched for
      // the same port.
      framebufferFound = true;
      if (const auto timing = currentTiming(entry)) {
        link.timing = timing->timing;
        link.dsc = timing->dsc;
      }
      if (!builtIn) {
        const auto transportProperty = RegistryPlane::property(entry, "Transport");
        // Any downstream text but HDMI counts as DisplayPort here. A transport entry found below
        // replaces this connector, and can tell USB-C from Thunderbolt.
        if (const auto downstream = transportProperty ? IORegistry::text(*transportProperty, "Downstream") : std::nullopt)
          link.connector = *downstream == "HDMI" ? DisplayLink::Connector::hdmi : DisplayLink::Connector::displayPort;
      }
      break;
    }
  }
  if (!builtIn) {
    if (const auto found_transport = transport(found->attributes)) {
      link.connector = found_transport->connector;
      link.laneRate = found_transport->laneRate;
      link.laneCount = found_transport->laneCount;
    }
    link.tiled = tiled(found->port);
  }
  if (link.isEmpty()) return std::nullopt;
  return link;
}

// Picks the element of TimingElements whose ID is the current mode's and converts it. A missing
// active size becomes 0 and fails the size check, while missing totals or sync rates stay 0 in the
// result.
std::optional<IORegistryDisplayInfo::CurrentTiming> IORegistryDisplayInfo::currentTiming(
    const RegistryPlane::Entry& framebuffer) {
  const auto modeID = RegistryPlane::property(framebuffer, "DPTimingModeId");
  const auto elements = RegistryPlane::property(framebuffer, "TimingElements");
  if (!modeID || !modeID->is_number() || !elements || !elements->is_array()) return std::nullopt;
  if (!std::all_of(elements->begin(), elements->end(), [](const Json& e) { return e.is_object(); })) return std::nullopt;
  // The integer reader takes an object and a key, so the bare number is wrapped to get the same
  // conversion as the element IDs it is compared with.
  const Json wrapper = {{"id", *modeID}};
  const auto wanted = IORegistry::integer(wrapper, "id");
  const auto element = std::find_if(elements->begin(), elements->end(), [&](const Json& e) {
    return IORegistry::integer(e, "ID") == wanted;
  });
  if (element == elements->end()) return std::nullopt;
  const auto horizontal = dictionary(*element, "HorizontalAttributes");
  const auto vertical = dictionary(*element, "VerticalAttributes");
  if (!horizontal || !vertical) return std::nullopt;
  std::int64_t syncRate = 0;
  // A precise rate below 1 counts as absent, and the plain rate is used.
  if (const auto precise = IORegistry::integer(*vertical, "PreciseSyncRate"); precise && *precise >= 1)
    syncRate = *precise;
  else
    syncRate = IORegistry::integer(*vertical, "SyncRate").value_or(0);
  CurrentTiming result;
  result.timing.width = IORegistry::integer(*horizontal, "Active").value_or(0);
  result.timing.height = IORegistry::integer(*vertical, "Active").value_or(0);
  result.timing.totalWidth = IORegistry::integer(*horizontal, "Total").value_or(0);
  result.timing.totalHeight = IORegistry::integer(*vertical, "Total").value_or(0);
  if (result.timing.width < 1 || result.timing.height < 1) return std::nullopt;
  // Rates are fixed point with 16 fraction bits: 3932160 / 65536 gives 60 Hz.
  result.timing.refreshRate = static_cast<double>(syncRate) / 65536.0;

  std::set<std::int64_t> required;
  if (const auto it = element->find("DSCRequiredColorElementIDs");
      it != element->end() && it->is_array() && std::all_of(it->begin(), it->end(), [](const Json& v) { return v.is_number(); })) {
    for (const auto& value : *it) required.insert(IORegistry::integer(Json{{"v", value}}, "v").value_or(0));
  }
  std::set<std::int64_t> modes;
  if (const auto it = element->find("ColorModes");
      it != element->end() && it->is_array() && std::all_of(it->begin(), it->end(), [](const Json& v) { return v.is_object(); })) {
    for (const auto& mode : *it)
      if (const auto id = IORegistry::integer(mode, "ID")) modes.insert(*id);
  }
  // DSC is off when no color mode requires it, on when the listed modes all do, and unset when
  // some don't. With {1, 2} required, modes {1} give true and modes {1, 3} leave it unset.
  // std::includes needs sorted ranges, which the sets provide.
  if (required.empty())
    result.dsc = false;
  else if (std::includes(required.begin(), required.end(), modes.begin(), modes.end()))
    result.dsc = true;
  return result;
}

std::optional<IORegistryDisplayInfo::Transport> IORegistryDisplayInfo::transport(const Json& attributes) const {
  const auto entries = registry_.matchingServices("IOPortTransportStateDisplayPort");
  if (!entries) return std::nullopt;
  std::vector<Transport> candidates;
  for (const auto& entry : *entries) {
    const Json& p = entry.node().properties;
    if (boolean(p, "Active") != true) continue;
    const auto product = IORegistry::integer(p, "ProductID");
    if (!product || product != IORegistry::integer(attributes, "ProductID")) continue;
    if (IORegistry::text(p, "ManufacturerName") != IORegistry::text(attributes, "ManufacturerID")) continue;
    // Unlike in the matches function, 0 is no wildcard here: a missing serial counts as 0 and
    // agrees only with 0 or another missing one.
    const auto wantedSerial = IORegistry::integer(attributes, "SerialNumber").value_or(0);
    if (IORegistry::integer(p, "SerialNumber").value_or(0) != wantedSerial) continue;

    Transport found;
    const auto type = IORegistry::text(p, "ParentPortTypeDescription");
    // Tunneling is looked at only for a USB-C port, where it tells Thunderbolt from plain USB-C.
    // An unknown port type keeps the default connector.
    if (type == "USB-C")
      found.connector = boolean(p, "Tunneled") == true ? DisplayLink::Connector::thunderbolt : DisplayLink::Connector::usbC;
    else if (type == "HDMI")
      found.connector = DisplayLink::Connector::hdmi;
    if (const auto it = p.find("NominalSignalingFrequenciesHz"); it != p.end() && it->is_array() && !it->empty() &&
                                                                  std::all_of(it->begin(), it->end(), [](const Json& v) { return v.is_number(); })) {
      // The highest listed rate is reported: 5.4e9 and 8.1e9 give 8.1e9.
      double highest = 0;
      for (const auto& value : *it) highest = std::max(highest, value.get<double>());
      found.laneRate = highest;
    }
    if (const auto lanes = IORegistry::integer(p, "LaneCount"); lanes && *lanes >= 1) found.laneCount = lanes;
    candidates.push_back(found);
  }
  // Two monitors of one model without serials fit the same attributes. Nothing tells which entry
  // belongs to this display, so more than one candidate gives no answer.
  if (candidates.size() != 1) return std::nullopt;
  return candidates.front();
}

std::optional<bool> IORegistryDisplayInfo::tiled(const std::string& port) const {
  const auto entries = registry_.matchingServices("AppleDCPDPTXRemotePortProxy");
  if (!entries) return std::nullopt;
  std::optional<bool> result;
  for (const auto& entry : *entries) {
    if (IORegistry::parentPort(entry) != port) continue;
    const auto hints = RegistryPlane::searchProperty(entry, "DisplayHints");
    if (!hints || !hints->is_object()) continue;
    // One true flag is enough: false then true gives true, and a later false doesn't undo it.
    // Without a boolean flag the result stays unset, which is not the same as false.
    if (const auto flag = boolean(*hints, "Tiled")) result = *flag || result.value_or(false);
  }
  return result;
}

}  // namespace tarnivox

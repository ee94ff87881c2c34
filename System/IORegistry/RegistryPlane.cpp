/*
 * Turns the desk's displays into a tree of registry nodes and answers lookups on it. The nodes sit
 * in one flat vector and refer to one another by index. A class lookup hands out entries that
 * share ownership of the immutable tree they came from, so walking to a parent or searching
 * children stays inside that tree even if the desk has changed since.
 */
#include "System/IORegistry/RegistryPlane.hpp"

#include <cmath>

#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"

namespace tarnivox {

namespace {

// Appends a node and links it both ways; the parent must already be in the tree. The parent is
// reached by index after the push, because growing the vector can move the nodes and would leave
// an earlier reference dangling.
std::size_t add(RegistryPlane::Tree& tree, std::size_t parent, std::string className, std::string name,
                DisplayID display, Json properties = Json::object()) {
  tree.nodes.push_back({std::move(className), std::move(name), std::move(properties), parent, {}, display});
  const std::size_t index = tree.nodes.size() - 1;
  tree.nodes[parent].children.push_back(index);
  return index;
}

Json productAttributes(const Desk::Display& display) {
  const auto& facts = display.registry;
  // These three keys are present for each display, the later ones only when known. A reportedModel
  // of 7 gives ProductID 7 whatever display.model holds.
  Json attributes = {{"LegacyManufacturerID", facts.reportedVendor.value_or(display.vendor)},
                     {"ProductID", facts.reportedModel.value_or(display.model)},
                     {"SerialNumber", facts.reportedSerial.value_or(display.serial)}};
  if (facts.manufacturerID) attributes["ManufacturerID"] = *facts.manufacturerID;
  if (facts.alphanumericSerial) attributes["AlphanumericSerialNumber"] = *facts.alphanumericSerial;
  if (facts.productName) attributes["ProductName"] = *facts.productName;
  if (facts.week) attributes["WeekOfManufacture"] = *facts.week;
  if (facts.year) attributes["YearOfManufacture"] = *facts.year;
  return attributes;
}

// The timing elements of the display's modes, with blanking as reduced-blanking timings have it.
Json timingElements(const Desk::Display& display) {
  Json elements = Json::array();
  for (const auto& mode : display.modes) {
    // Fixed point with 16 fractional bits: 60 Hz becomes 3932160 and 59.94 Hz rounds to 3928228.
    const auto rate = static_cast<std::int64_t>(std::llround(mode.refreshRate * 65536.0));
    Json element = {
        {"ID", mode.id},
        {"HorizontalAttributes", {{"Active", mode.pixelWidth}, {"Total", mode.pixelWidth + 160}}},
        {"VerticalAttributes",
         {{"Active", mode.pixelHeight}, {"Total", mode.pixelHeight + 62}, {"PreciseSyncRate", rate},
          {"SyncRate", rate}}},
        {"ColorModes", Json::array({{{"ID", 1}}, {{"ID", 2}}})},
    };
    // The ids repeat those listed under ColorModes and must stay in step with them. The flag
    // belongs to the display, so each of its modes gets the mark.
    if (display.registry.dsc) element["DSCRequiredColorElementIDs"] = Json::array({1, 2});
    elements.push_back(std::move(element));
  }
  return elements;
}

}  // namespace

std::shared_ptr<const RegistryPlane::Tree> RegistryPlane::build(const Desk& desk) {
  auto tree = std::make_shared<Tree>();
  tree->nodes.push_back({"IORegistryEntry", "Root", Json::object(), std::nullopt, {}, 0});
  int builtIns = 0;
  int externals = 0;
  for (const auto& display : desk.displays) {
    // Skipped before the counters move, so such a display leaves no gap in the default port
    // numbers.
    if (display.madeAtRunTime || display.vendor == VirtualScreenConfig::vendorID) continue;
    const auto& facts = display.registry;
    // The counter advances even when a port is given: two externals, the first with port
    // "dispext5", yield dispext5 and dispext1.
    const std::string port = facts.port.value_or(display.builtIn ? "disp" + std::to_string(builtIns)
                                                                 : "dispext" + std::to_string(externals));
    (display.builtIn ? builtIns : externals)++;
    const std::size_t portNode = add(*tree, 0, "AppleDCP", port + ":dcp", display.id);

    Json framebuffer = {{"DisplayAttributes", {{"ProductAttributes", productAttributes(display)}}},
                        {"TimingElements", timingElements(display)}};
    if (display.currentMode) framebuffer["DPTimingModeId"] = *display.currentMode;
    if (facts.downstream) framebuffer["Transport"] = {{"Downstream", *facts.downstream}};
    // Copied before framebuffer is moved into its own node below. Only the shim gets the EDID.
    Json shim = framebuffer;
    if (!display.edid.empty()) shim["EDID"] = Json::binary(display.edid);
    add(*tree, portNode, "IOMobileFramebufferShim", "IOMobileFramebufferShim", display.id, std::move(shim));
    add(*tree, portNode, "AppleCLCD2", "AppleCLCD2", display.id, std::move(framebuffer));

    const std::string location = facts.location.value_or(display.builtIn ? "Embedded" : "External");
    add(*tree, portNode, "DCPAVServiceProxy", "DCPAVServiceProxy", display.id, {{"Location", location}});

    if (!display.builtIn && !facts.laneRates.empty()) {
      // Model and serial are the display's own here, not the reported ones, so they can differ
      // from ProductAttributes.
      Json transport = {{"Active", true},
                        {"ProductID", display.model},
                        {"SerialNumber", display.serial},
                        {"Tunneled", facts.tunneled},
                        {"NominalSignalingFrequenciesHz", facts.laneRates}};
      if (facts.manufacturerID) transport["ManufacturerName"] = *facts.manufacturerID;
      if (facts.portType) transport["ParentPortTypeDescription"] = *facts.portType;
      if (facts.laneCount) transport["LaneCount"] = *facts.laneCount;
      add(*tree, portNode, "IOPortTransportStateDisplayPort", "dp", display.id, std::move(transport));
    }
    // Tests for presence, not truth: a value of false still creates the remote port, with Tiled
    // false.
    if (facts.tiled) {
      const std::size_t remote =
          add(*tree, portNode, "AppleDCPDPTXRemotePortProxy", "AppleDCPDPTXRemotePortProxy", display.id);
      add(*tree, remote, "AppleDCPDPTXRemotePort", "AppleDCPDPTXRemotePort", display.id,
          {{"DisplayHints", {{"Tiled", *facts.tiled}}}});
    }
  }
  // The power-management root, with the lid flag when the desk has a lid.
  Json power = Json::object();
  if (desk.lidClosed) power["AppleClamshellState"] = *desk.lidClosed;
  add(*tree, 0, "IOPMrootDomain", "IOPMrootDomain", 0, std::move(power));
  return tree;
}

// An empty list means that no node has the class; nullopt means that the lookup itself failed.
std::optional<std::vector<RegistryPlane::Entry>> RegistryPlane::matchingServices(const std::string& className) const {
  if (desk_.isMissing(std::string(lookupFunction))) return std::nullopt;
  const auto tree = desk_.derived<Tree>([](const Desk& desk) { return build(desk); });
  std::vector<Entry> entries;
  for (std::size_t index = 0; index < tree->nodes.size(); ++index)
    if (tree->nodes[index].className == className) entries.push_back({tree, index});
  return entries;
}

std::optional<RegistryPlane::Entry> RegistryPlane::parent(const Entry& entry) {
  const auto& parent = entry.node().parent;
  if (!parent) return std::nullopt;
  return Entry{entry.tree, *parent};
}

std::string RegistryPlane::name(const Entry& entry) {
  const auto& name = entry.node().name;
  // One byte is left for the terminator, so a 200-byte name comes back as its first 127 bytes.
  return name.substr(0, nameCapacity - 1);
}

std::optional<Json> RegistryPlane::property(const Entry& entry, const std::string& key) {
  const auto& properties = entry.node().properties;
  const auto it = properties.find(key);
  if (it == properties.end()) return std::nullopt;
  return *it;
}

// Tries the entry, then each child's whole subtree before the next child. Only a node's top-level
// keys count: ProductID searched from a port comes from the DisplayPort transport, as the
// framebuffer nests its own under ProductAttributes.
std::optional<Json> RegistryPlane::searchProperty(const Entry& entry, const std::string& key) {
  if (auto found = property(entry, key)) return found;
  for (const auto child : entry.node().children)
    if (auto found = searchProperty(Entry{entry.tree, child}, key)) return found;
  return std::nullopt;
}

}  // namespace tarnivox

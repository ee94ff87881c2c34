#pragma once
// The I/O registry of the simulated desk: every connected display gives a port entry with its
// framebuffer entries ("IOMobileFramebufferShim", "AppleCLCD2"), its AV service
// ("DCPAVServiceProxy"), its DisplayPort transport ("IOPortTransportStateDisplayPort") and its
// remote port ("AppleDCPDPTXRemotePortProxy"), built afresh from the desk on every lookup.
// Property values are JSON; data objects (EDID) are JSON binaries.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Json.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {

class RegistryPlane {
 public:
  struct Node {
    std::string className;
    std::string name;
    Json properties = Json::object();
    std::optional<std::size_t> parent;
    std::vector<std::size_t> children;
    DisplayID display = 0;  // the display the entry belongs to
  };
  struct Tree {
    std::vector<Node> nodes;
  };
  // One registry object; it keeps the registry as it was when looked up.
  struct Entry {
    std::shared_ptr<const Tree> tree;
    std::size_t index = 0;
    const Node& node() const { return tree->nodes[index]; }
  };

  // Name in `missing` that makes every class lookup fail.
  static constexpr std::string_view lookupFunction = "IOServiceGetMatchingServices";
  static constexpr std::size_t nameCapacity = 128;

  explicit RegistryPlane(DeskState& desk) : desk_(desk) {}

  // Entries of a class in registry order; nothing when the lookup fails.
  std::optional<std::vector<Entry>> matchingServices(const std::string& className) const;
  // The parent in the service plane.
  static std::optional<Entry> parent(const Entry& entry);
  // The entry's name as a 128-byte buffer holds it.
  static std::string name(const Entry& entry);
  static std::optional<Json> property(const Entry& entry, const std::string& key);
  // The property of the entry or, failing that, of its children, depth first.
  static std::optional<Json> searchProperty(const Entry& entry, const std::string& key);

  // The registry of a desk.
  static std::shared_ptr<const Tree> build(const Desk& desk);

 private:
  DeskState& desk_;
};

}  // namespace tarnivox

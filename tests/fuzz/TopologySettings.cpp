// Layout anchors, display groups and known display identities are read from the user-defaults
// store and from imported settings files. Input: {"layoutAnchors": {key: anchor},
// "displayGroups": [group], "knownDisplayIdentities": {key: identity}}. Any bytes must be read
// or refused without a crash, and what is read writes back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Entities/Arrangement/LayoutAnchor.hpp"
#include "Entities/DisplayGroup/DisplayGroup.hpp"
#include "Entities/Restore/DisplayIdentity.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnivox;
  Json root;
  try {
    root = json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const DecodingError&) {
    return 0;
  }
  if (!root.is_object()) return 0;
  try {
    const auto anchors = json::decode<std::map<std::string, LayoutAnchor>>(root.value("layoutAnchors", Json::object()));
    if (json::decode<std::map<std::string, LayoutAnchor>>(json::encode(anchors)) != anchors) std::abort();
  } catch (const DecodingError&) {
  }
  const auto groups = json::decodeEach<DisplayGroup>(root.value("displayGroups", Json::array()));
  if (json::decodeEach<DisplayGroup>(json::encode(groups)) != groups) std::abort();
  try {
    const auto known =
        json::decode<std::map<std::string, DisplayIdentity>>(root.value("knownDisplayIdentities", Json::object()));
    if (json::decode<std::map<std::string, DisplayIdentity>>(json::encode(known)) != known) std::abort();
    std::vector<DisplayIdentity> online;
    for (const auto& [key, identity] : known) online.push_back(identity);
    for (const auto& [key, identity] : known) {
      (void)identity.match(online);
      (void)DisplayIdentity::current(key, known, online);
    }
    (void)DisplayIdentity::pair(online, online);
  } catch (const DecodingError&) {
  }
  return 0;
}

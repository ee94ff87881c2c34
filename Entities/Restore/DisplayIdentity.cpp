/*
 * Decides whether two descriptions mean the same display even when their hardware keys differ, by
 * trying tiers from strict to loose. match finds one display in a list, and current uses it to
 * turn a remembered key into one that is online. pair joins two lists completely or not at all and
 * may also fall back on the vendor alone. Index answers whether any added identity would be
 * recognised, without scanning them all. match, pair and Index never join a built-in display with
 * an external one.
 */
#include "Entities/Restore/DisplayIdentity.hpp"

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "Entities/Arrangement/DisplayPlacement.hpp"
#include "Entities/Common/Hash.hpp"
#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {

namespace {

// Empty parts are kept, so the count is the number of dashes plus one: "a--0" gives "a", "" and
// "0". The views point into the key's text, which must outlive them.
std::vector<std::string_view> keyParts(std::string_view key) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto dash = key.find('-', start);
    if (dash == std::string_view::npos) {
      parts.push_back(key.substr(start));
      return parts;
    }
    parts.push_back(key.substr(start, dash - start));
    start = dash + 1;
  }
}

// Full lower-casing without a locale's special rules, in composed form so that canonically
// equivalent names compare equal; ill-formed bytes read as U+FFFD.
std::string foldedName(const std::string& name) {
  return unicode::canonicalForm(unicode::lowercased(unicode::repairedUTF8(name)));
}

// Whether `prefix` is a prefix of `text` that ends between two user-perceived characters.
bool beginsWith(std::string_view text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  // Equal bytes are not enough: "x" is a byte prefix of "x" with a combining accent, but that
  // first character takes 3 bytes, so the boundary jumps from 0 to 3, misses 1 and the answer is
  // no.
  std::size_t boundary = 0;
  for (const auto character : unicode::characters(text)) {
    if (boundary >= prefix.size()) break;
    boundary += character.size();
  }
  return boundary == prefix.size();
}

// Ordered from the strongest evidence to the weakest; the searches below rely on walking the tiers
// in this order.
enum class Tier { sameKey = 1, sameSerial, sharedName, sameVendor };

// Two identities without a vendor compare equal here, and Index groups them together in the same
// way.
bool sameVendor(const DisplayIdentity& a, const DisplayIdentity& b) { return a.vendor() == b.vendor(); }

bool passes(Tier tier, const DisplayIdentity& a, const DisplayIdentity& b) {
  switch (tier) {
    case Tier::sameKey:
      return a.hardwareKey == b.hardwareKey;
    case Tier::sameSerial: {
      const auto sa = a.serial();
      const auto sb = b.serial();
      return sameVendor(a, b) && sa && sb && *sa == *sb;
    }
    case Tier::sharedName:
      // Two serials that both exist and differ mean two separate units, so a shared name counts
      // only when at least one serial is absent.
      return sameVendor(a, b) && !(a.serial() && b.serial()) && a.sharesName(b);
    case Tier::sameVendor:
      return sameVendor(a, b) && !a.isBuiltIn;
  }
  return false;
}

// Recognition stops before the vendor-only tier, which is used only when two whole lists are
// paired.
constexpr Tier kRecognitionTiers[] = {Tier::sameKey, Tier::sameSerial, Tier::sharedName};
constexpr Tier kPairingTiers[] = {Tier::sameKey, Tier::sameSerial, Tier::sharedName, Tier::sameVendor};

}  // namespace

DisplayIdentity::DisplayIdentity(std::string hardwareKey_, std::string name_, bool isBuiltIn_)
    : hardwareKey(std::move(hardwareKey_)), name(std::move(name_)), isBuiltIn(isBuiltIn_) {}

DisplayIdentity::DisplayIdentity(const DisplayPlacement& placement)
    : hardwareKey(placement.hardwareKey), name(placement.systemName), isBuiltIn(placement.isBuiltIn) {}

std::optional<std::string> DisplayIdentity::vendor() const {
  const auto parts = keyParts(hardwareKey);
  if (parts.size() != 3) return std::nullopt;
  return std::string(parts[0]);
}

// The key "10-20-7" gives serial "7", while "10-20-0" gives none, so units without a serial are
// not taken for one another by it.
std::optional<std::string> DisplayIdentity::serial() const {
  const auto parts = keyParts(hardwareKey);
  if (parts.size() != 3 || parts[2] == "0") return std::nullopt;
  return std::string(parts[2]);
}

bool DisplayIdentity::sharesName(const DisplayIdentity& other) const {
  const auto mine = foldedName(name);
  const auto theirs = foldedName(other.name);
  // An empty name is a prefix of every name and would otherwise match them all.
  if (mine.empty() || theirs.empty()) return false;
  return beginsWith(mine, theirs) || beginsWith(theirs, mine);
}

std::optional<std::int64_t> DisplayIdentity::match(const std::vector<DisplayIdentity>& list) const {
  // Each tier scans the whole list before a looser one is tried. The first tier with a single hit
  // decides; a tier with two hits ends the search, since looser evidence could not settle it.
  for (const Tier tier : kRecognitionTiers) {
    std::optional<std::int64_t> found;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].isBuiltIn != isBuiltIn || !passes(tier, *this, list[i])) continue;
      if (found) return std::nullopt;  // ambiguous: never settled by a guess
      found = static_cast<std::int64_t>(i);
    }
    if (found) return found;
  }
  return std::nullopt;
}

std::optional<std::string> DisplayIdentity::current(const std::string& key,
                                                    const std::map<std::string, DisplayIdentity>& known,
                                                    const std::vector<DisplayIdentity>& online) {
  // A key that is online stands for itself, even if it was never remembered. Otherwise the result
  // may be a different key, that of the display recognised in its place.
  for (const auto& identity : online)
    if (identity.hardwareKey == key) return key;
  const auto remembered = known.find(key);
  if (remembered == known.end()) return std::nullopt;
  if (const auto index = remembered->second.match(online)) return online[static_cast<std::size_t>(*index)].hardwareKey;
  return std::nullopt;
}

// Maps indexes of a to indexes of b. Two empty lists give an empty map, not an absent result.
std::optional<std::map<std::int64_t, std::int64_t>> DisplayIdentity::pair(const std::vector<DisplayIdentity>& a,
                                                                          const std::vector<DisplayIdentity>& b) {
  if (a.size() != b.size()) return std::nullopt;
  std::vector<bool> pairedA(a.size(), false);
  std::vector<bool> pairedB(b.size(), false);
  std::map<std::int64_t, std::int64_t> pairs;
  // Sure pairs leave the pool before looser tiers run. With external keys 10-1-5 and 10-2-6
  // against 10-1-5 and 10-3-7, the first two pair by key; the others have different serials, but
  // each is then the only one left of its vendor, so they pair in the last tier.
  for (const Tier tier : kPairingTiers) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (pairedA[i]) continue;
      std::optional<std::size_t> forward;
      bool single = true;
      for (std::size_t j = 0; j < b.size() && single; ++j) {
        if (pairedB[j] || b[j].isBuiltIn != a[i].isBuiltIn || !passes(tier, a[i], b[j])) continue;
        if (forward) single = false;
        forward = j;
      }
      if (!forward || !single) continue;
      const std::size_t j = *forward;
      std::size_t backward = 0;
      // The choice must be unique from the other side too. The count includes i itself, so 1 means
      // no other unpaired entry of a wants this j; otherwise i waits for a looser tier.
      for (std::size_t k = 0; k < a.size(); ++k)
        if (!pairedA[k] && a[k].isBuiltIn == b[j].isBuiltIn && passes(tier, a[k], b[j])) ++backward;
      if (backward != 1) continue;
      pairedA[i] = true;
      pairedB[j] = true;
      pairs[static_cast<std::int64_t>(i)] = static_cast<std::int64_t>(j);
    }
  }
  if (pairs.size() != a.size()) return std::nullopt;
  return pairs;
}

namespace {

// Folded names as paths of user-perceived characters. Two names share a beginning that ends
// between two characters exactly when one's path is a start of the other's: the breaks before
// the end of the shorter name fall alike in both.
class NameTree {
 public:
  void insert(const std::string& folded) {
    std::size_t at = 0;
    for (const auto character : unicode::characters(folded)) {
      // The current size is the index the new node will get if the character is new. The index is
      // copied out before emplace_back, which may move the nodes.
      const auto [it, added] = nodes_[at].children.try_emplace(std::string(character), nodes_.size());
      const std::size_t next = it->second;
      if (added) nodes_.emplace_back();
      at = next;
    }
    nodes_[at].ends = true;
  }

  // Whether an inserted name begins with `folded` or is the beginning of it; `folded` is not empty.
  bool sharesBeginning(const std::string& folded) const {
    std::size_t at = 0;
    for (const auto character : unicode::characters(folded)) {
      const auto it = nodes_[at].children.find(std::string(character));
      // The name departs here from every inserted one, before either has ended.
      if (it == nodes_[at].children.end()) return false;
      at = it->second;
      if (nodes_[at].ends) return true;
    }
    // The name ended inside the tree. Nodes are created only by insert, so some inserted name runs
    // on through this one.
    return true;
  }

 private:
  struct Node {
    std::unordered_map<std::string, std::size_t> children;
    bool ends = false;
  };
  // Starts with one node, the root at index 0. Children are held as indexes, which stay valid when
  // the vector grows.
  std::vector<Node> nodes_{1};
};

// The identities of one vendor, all built-in or all external: only these can recognise each other.
struct VendorGroup {
  std::unordered_set<std::string> keys;
  std::unordered_set<std::string> serials;
  // Kept apart because a shared name does not count when both sides have a serial.
  NameTree namesWithSerial;
  NameTree namesWithoutSerial;
};

}  // namespace

struct DisplayIdentity::Index::Groups {
  std::map<std::pair<bool, std::optional<std::string>>, VendorGroup> byVendor;
};

DisplayIdentity::Index::Index() : groups_(std::make_unique<Groups>()) {}
// The destructor and moves are defined after Groups because destroying it needs the complete type.
// A moved-from index must be assigned again before add or recognises is called.
DisplayIdentity::Index::~Index() = default;
DisplayIdentity::Index::Index(Index&&) noexcept = default;
DisplayIdentity::Index& DisplayIdentity::Index::operator=(Index&&) noexcept = default;

void DisplayIdentity::Index::add(const DisplayIdentity& identity) {
  auto& group = groups_->byVendor[{identity.isBuiltIn, identity.vendor()}];
  group.keys.insert(identity.hardwareKey);
  const auto serial = identity.serial();
  if (serial) group.serials.insert(*serial);
  const auto folded = foldedName(identity.name);
  if (!folded.empty()) (serial ? group.namesWithSerial : group.namesWithoutSerial).insert(folded);
}

// The recognition tiers for a single candidate: the same key; the same vendor and serial; the
// same vendor, not both with a serial, and names that share a beginning.
bool DisplayIdentity::Index::recognises(const DisplayIdentity& identity) const {
  // Candidates outside this group could pass no tier. Several hits still give true here, whereas
  // match gives up when a tier is ambiguous.
  const auto group = groups_->byVendor.find({identity.isBuiltIn, identity.vendor()});
  if (group == groups_->byVendor.end()) return false;
  const auto& g = group->second;
  if (g.keys.contains(identity.hardwareKey)) return true;
  const auto serial = identity.serial();
  if (serial && g.serials.contains(*serial)) return true;
  const auto folded = foldedName(identity.name);
  if (folded.empty()) return false;
  // An identity with a serial is compared only with names added without one; an identity without a
  // serial is compared with both trees.
  return g.namesWithoutSerial.sharesBeginning(folded) || (!serial && g.namesWithSerial.sharesBeginning(folded));
}

Json DisplayIdentity::toJson() const {
  return Json{{"hardwareKey", hardwareKey}, {"name", name}, {"isBuiltIn", isBuiltIn}};
}

DisplayIdentity DisplayIdentity::fromJson(const Json& value) {
  json::requireObject(value, "DisplayIdentity");
  return DisplayIdentity(json::required<std::string>(value, "hardwareKey"), json::required<std::string>(value, "name"),
                         json::required<bool>(value, "isBuiltIn"));
}

}  // namespace tarnivox

// Hashes the name as written, not folded, so displays that merely recognise each other can have
// different hashes.
std::size_t std::hash<tarnivox::DisplayIdentity>::operator()(const tarnivox::DisplayIdentity& identity) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, identity.hardwareKey, identity.name, identity.isBuiltIn);
  return seed;
}

#include "Entities/Restore/DisplayIdentity.hpp"

#include <string_view>
#include <utility>

#include "Entities/Arrangement/DisplayPlacement.hpp"
#include "Entities/Common/Hash.hpp"
#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {

namespace {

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
  std::size_t boundary = 0;
  for (const auto character : unicode::characters(text)) {
    if (boundary >= prefix.size()) break;
    boundary += character.size();
  }
  return boundary == prefix.size();
}

enum class Tier { sameKey = 1, sameSerial, sharedName, sameVendor };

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
      return sameVendor(a, b) && !(a.serial() && b.serial()) && a.sharesName(b);
    case Tier::sameVendor:
      return sameVendor(a, b) && !a.isBuiltIn;
  }
  return false;
}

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

std::optional<std::string> DisplayIdentity::serial() const {
  const auto parts = keyParts(hardwareKey);
  if (parts.size() != 3 || parts[2] == "0") return std::nullopt;
  return std::string(parts[2]);
}

bool DisplayIdentity::sharesName(const DisplayIdentity& other) const {
  const auto mine = foldedName(name);
  const auto theirs = foldedName(other.name);
  if (mine.empty() || theirs.empty()) return false;
  return beginsWith(mine, theirs) || beginsWith(theirs, mine);
}

std::optional<std::int64_t> DisplayIdentity::match(const std::vector<DisplayIdentity>& list) const {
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
  for (const auto& identity : online)
    if (identity.hardwareKey == key) return key;
  const auto remembered = known.find(key);
  if (remembered == known.end()) return std::nullopt;
  if (const auto index = remembered->second.match(online)) return online[static_cast<std::size_t>(*index)].hardwareKey;
  return std::nullopt;
}

std::optional<std::map<std::int64_t, std::int64_t>> DisplayIdentity::pair(const std::vector<DisplayIdentity>& a,
                                                                          const std::vector<DisplayIdentity>& b) {
  if (a.size() != b.size()) return std::nullopt;
  std::vector<bool> pairedA(a.size(), false);
  std::vector<bool> pairedB(b.size(), false);
  std::map<std::int64_t, std::int64_t> pairs;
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

Json DisplayIdentity::toJson() const {
  return Json{{"hardwareKey", hardwareKey}, {"name", name}, {"isBuiltIn", isBuiltIn}};
}

DisplayIdentity DisplayIdentity::fromJson(const Json& value) {
  json::requireObject(value, "DisplayIdentity");
  return DisplayIdentity(json::required<std::string>(value, "hardwareKey"), json::required<std::string>(value, "name"),
                         json::required<bool>(value, "isBuiltIn"));
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::DisplayIdentity>::operator()(const tarnivox::DisplayIdentity& identity) const noexcept {
  std::size_t seed = 0;
  tarnivox::hashCombineAll(seed, identity.hardwareKey, identity.name, identity.isBuiltIn);
  return seed;
}

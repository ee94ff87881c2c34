#pragma once
// A remembered display: its hardware key, the system's name for it and whether it is the
// built-in panel; recognised again among other displays in tiers of weakening evidence.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct DisplayPlacement;

struct DisplayIdentity {
  std::string hardwareKey;  // vendor, model and serial in decimal, joined by "-"
  std::string name;         // the system's name, never the user's
  bool isBuiltIn = false;

  DisplayIdentity() = default;
  DisplayIdentity(std::string hardwareKey, std::string name, bool isBuiltIn);
  // Takes the placement's hardware key, system name and built-in flag.
  explicit DisplayIdentity(const DisplayPlacement& placement);

  // The vendor part of a well-formed key (exactly three "-"-separated parts).
  std::optional<std::string> vendor() const;
  // The serial part of a well-formed key, absent when it is "0" (no serial reported).
  std::optional<std::string> serial() const;
  // Both names non-empty and, lower-cased, one begins with the other.
  bool sharesName(const DisplayIdentity& other) const;

  // Index of the single entry of `list` that stands for the same display; absent when no
  // tier finds one or the first tier with candidates finds several.
  std::optional<std::int64_t> match(const std::vector<DisplayIdentity>& list) const;

  // The key under which the display remembered as `key` is online now.
  static std::optional<std::string> current(const std::string& key, const std::map<std::string, DisplayIdentity>& known,
                                            const std::vector<DisplayIdentity>& online);

  // A one-to-one pairing of every entry of `a` with an entry of `b` (index in a -> index in b).
  static std::optional<std::map<std::int64_t, std::int64_t>> pair(const std::vector<DisplayIdentity>& a,
                                                                  const std::vector<DisplayIdentity>& b);

  friend bool operator==(const DisplayIdentity&, const DisplayIdentity&) = default;

  // Identities gathered one by one that answer whether any of them recognises another one
  // (its `match` on a list holding only the other finds it), without a comparison per entry:
  // keys and serials are looked up, names walked in a tree of their characters.
  class Index {
   public:
    Index();
    ~Index();
    Index(Index&&) noexcept;
    Index& operator=(Index&&) noexcept;

    void add(const DisplayIdentity& identity);
    bool recognises(const DisplayIdentity& identity) const;

   private:
    struct Groups;
    std::unique_ptr<Groups> groups_;
  };

  // {"hardwareKey", "name", "isBuiltIn"}, all required.
  Json toJson() const;
  static DisplayIdentity fromJson(const Json& value);
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::DisplayIdentity> {
  std::size_t operator()(const tarnivox::DisplayIdentity& identity) const noexcept;
};

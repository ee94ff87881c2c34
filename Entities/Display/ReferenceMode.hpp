#pragma once
// One reference (preset) mode of a monitor that offers them: its index, which presets store,
// and the name the monitor gives it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tarnivox {

class ReferenceMode {
 public:
  ReferenceMode(std::int64_t index, std::string name);

  // The record's identity in lists and pickers.
  std::int64_t id() const { return index_; }
  std::int64_t index() const { return index_; }
  const std::string& name() const { return name_; }

  // Names compare by canonical equivalence: a precomposed letter equals its decomposed form.
  friend bool operator==(const ReferenceMode& a, const ReferenceMode& b) {
    return a.index_ == b.index_ && a.canonicalName_ == b.canonicalName_;
  }

 private:
  friend struct std::hash<ReferenceMode>;

  std::int64_t index_ = 0;
  std::string name_;           // shown unchanged
  std::string canonicalName_;  // composed normal form, for equality and hashing
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::ReferenceMode> {
  std::size_t operator()(const tarnivox::ReferenceMode& mode) const noexcept;
};

/*
 * Computes the canonical form of a mode's name once, at construction, so that equality and hashing
 * can reuse it.
 */
#include "Entities/Display/ReferenceMode.hpp"

#include <utility>

#include "Entities/Common/Hash.hpp"
#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {

// The canonical form must read the member name_, declared and so initialised before it: the
// parameter has already been moved from.
ReferenceMode::ReferenceMode(std::int64_t index, std::string name)
    : index_(index), name_(std::move(name)), canonicalName_(unicode::canonicalForm(name_)) {}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::ReferenceMode>::operator()(const tarnivox::ReferenceMode& mode) const noexcept {
  std::size_t seed = 0;
  // Uses the same two fields as operator==.
  tarnivox::hashCombineAll(seed, mode.index_, mode.canonicalName_);
  return seed;
}

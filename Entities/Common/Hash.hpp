#pragma once
// Combining field hashes for value records whose equal values must hash equally.

#include <cstddef>
#include <functional>

namespace tarnivox {

inline void hashCombine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Hashes each value with std::hash and folds it into `seed`, in argument order.
// +0.0 and -0.0 hash alike because std::hash<double> treats them as equal.
template <class... T>
void hashCombineAll(std::size_t& seed, const T&... values) {
  (hashCombine(seed, std::hash<T>{}(values)), ...);
}

}  // namespace tarnivox

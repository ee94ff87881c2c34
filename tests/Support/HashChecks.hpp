#pragma once
// Checks for value types that are hashable: equal values must hash alike.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <unordered_set>
#include <vector>

namespace tarnivox::testing {

// `a` and `b` are equal and give the same hash.
template <class T>
void expectEqualAndHashedAlike(const T& a, const T& b) {
  EXPECT_TRUE(a == b);
  EXPECT_EQ(std::hash<T>{}(a), std::hash<T>{}(b));
}

// How many different values a hash set keeps of `values`.
template <class T>
std::size_t distinctInHashSet(const std::vector<T>& values) {
  return std::unordered_set<T>(values.begin(), values.end()).size();
}

}  // namespace tarnivox::testing

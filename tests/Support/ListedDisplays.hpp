#pragma once
// Displays of a repository's online list, picked out by id for model tests.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "Entities/Display/Display.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"

namespace tarnivox::testing {

// The listed display with this id; a test failure and an empty display when it is not listed.
inline Display listedDisplay(const DisplayRepository& repository, DisplayID id) {
  const auto list = repository.displays();
  const auto it = std::find_if(list.begin(), list.end(), [&](const Display& d) { return d.id() == id; });
  if (it == list.end()) ADD_FAILURE() << "display " << id << " not listed";
  return it == list.end() ? Display{} : *it;
}

// The online list as it would read with this display gone.
inline std::vector<Display> listedDisplaysWithout(const DisplayRepository& repository, DisplayID id) {
  auto list = repository.displays();
  std::erase_if(list, [&](const Display& d) { return d.id() == id; });
  return list;
}

}  // namespace tarnivox::testing

#pragma once
// An in-memory blackout service: covers the displays that have a screen, records every call in
// order, and lets a test press a key on a black window.
#include <set>
#include <utility>
#include <vector>

#include "Entities/Services/Brightness/BlackoutService.hpp"

namespace tarnivox::testing {

class FakeBlackoutService : public BlackoutService {
 public:
  enum class Call { cover, uncover };

  std::set<DisplayID> screens;  // displays with a screen; covering any other is refused
  std::set<DisplayID> black;    // what is covered now
  std::vector<std::pair<Call, DisplayID>> calls;

  explicit FakeBlackoutService(std::set<DisplayID> withScreens = {}) : screens(std::move(withScreens)) {}

  bool cover(DisplayID display) override {
    calls.emplace_back(Call::cover, display);
    if (!screens.contains(display)) {
      black.erase(display);  // like the real one, a refusal lifts what was there
      return false;
    }
    black.insert(display);
    return true;
  }
  void uncover(DisplayID display) override {
    calls.emplace_back(Call::uncover, display);
    black.erase(display);
  }

  // A key on the display's black window; nothing happens where there is none.
  void pressKey(DisplayID display) {
    if (black.contains(display) && onExit) onExit(display);
  }
};

}  // namespace tarnivox::testing

#pragma once
// The windows a service keeps per display (at most one each): closing a window and forgetting
// it go together, and a window is made on first need.

#include <functional>
#include <map>
#include <memory>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

template <class Window>
class DisplayWindows {
 public:
  Window* find(DisplayID display) const {
    const auto it = windows_.find(display);
    return it == windows_.end() ? nullptr : it->second.get();
  }
  // The display's window, made by `make` when it has none.
  template <class Make>
  Window& obtain(DisplayID display, Make&& make) {
    auto& window = windows_[display];
    if (!window) window = make();
    return *window;
  }
  // Closes and forgets the display's window, if any.
  void remove(DisplayID display) {
    if (const auto it = windows_.find(display); it != windows_.end()) {
      it->second->closeWindow();
      windows_.erase(it);
    }
  }
  // Closes and forgets the windows of displays for which `keep` is false.
  template <class Keep>
  void removeUnless(Keep&& keep) {
    for (auto it = windows_.begin(); it != windows_.end();) {
      if (keep(it->first)) {
        ++it;
        continue;
      }
      it->second->closeWindow();
      it = windows_.erase(it);
    }
  }
  const std::map<DisplayID, std::unique_ptr<Window>>& all() const { return windows_; }

 private:
  std::map<DisplayID, std::unique_ptr<Window>> windows_;
};

}  // namespace tarnivox

#pragma once
// The application's windows and the screens in memory: a status item whose button opens and
// closes the menu-bar window, windows that an opener creates, and a record of every call.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Services/Command/ApplicationWindows.hpp"
#include "Entities/Services/Command/FloatingControlPanel.hpp"

namespace tarnivox::testing {

class FakeApplicationWindows : public ApplicationWindows {
 public:
  static constexpr ViewRef statusButton = 77;

  std::vector<Screen> screenList;
  std::vector<Window> windowList;
  int activations = 0;
  std::vector<std::pair<WindowRef, Rect>> frames;  // setFrame calls
  std::vector<WindowRef> fronted;
  std::vector<ViewRef> clicks;

  std::vector<Window> windows() const override { return windowList; }
  std::vector<Screen> screens() const override { return screenList; }
  void activate() override { ++activations; }
  void setFrame(WindowRef window, Rect frame) override {
    frames.emplace_back(window, frame);
    if (auto* found = find(window)) found->frame = frame;
  }
  void orderFrontRegardless(WindowRef window) override { fronted.push_back(window); }
  // The status item's button opens the menu-bar window, or closes it when it is open.
  void performClick(ViewRef button) override {
    clicks.push_back(button);
    if (button != statusButton) return;
    for (auto& window : windowList)
      if (window.className.find(menuBarExtraWindowClass) != std::string::npos) window.isVisible = !window.isVisible;
  }

  // A status item on `frame`, its button two views deep, and the hidden menu-bar window.
  void addStatusItem(Rect frame) {
    View button{statusButton, true, {}};
    View content{1, false, {View{2, false, {}}, View{3, false, {button}}}};
    windowList.push_back(Window{100, std::nullopt, std::string(statusBarWindowClass), true, frame, std::nullopt, content});
    windowList.push_back(Window{101, std::nullopt, "SwiftUI.AppKitMenuBarExtraWindow", false, Rect(0, 0, 300, 400),
                                std::nullopt, std::nullopt});
  }
  bool menuBarWindowShown() const {
    return std::any_of(windowList.begin(), windowList.end(), [](const Window& window) {
      return window.isVisible && window.className.find(menuBarExtraWindowClass) != std::string::npos;
    });
  }

  Window* find(WindowRef window) {
    const auto it = std::find_if(windowList.begin(), windowList.end(), [&](const Window& w) { return w.ref == window; });
    return it == windowList.end() ? nullptr : &*it;
  }
};

// A floating panel that only remembers whether it is shown.
class FakeFloatingControlPanel : public FloatingControlPanel {
 public:
  bool visible = false;
  int shows = 0;
  bool isVisible() const override { return visible; }
  void show() override {
    visible = true;
    ++shows;
  }
  void close() override { visible = false; }
};

}  // namespace tarnivox::testing

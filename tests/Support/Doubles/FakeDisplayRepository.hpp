#pragma once
// In-memory display list for model tests: set displays and modes, fire changes, inject failures.
#include <map>
#include <optional>
#include <vector>

#include "Entities/Services/Display/DisplayRepository.hpp"

namespace tarnivox::testing {

class FakeDisplayRepository : public DisplayRepository {
 public:
  std::vector<Display> displayList;
  std::map<DisplayID, std::vector<DisplayMode>> modeLists;
  std::map<DisplayID, std::string> hardwareKeys;
  // Panel sizes as displays report them; a display not listed here reports the largest of its modes.
  std::map<DisplayID, std::optional<PixelSize>> panelSizes;
  std::optional<DisplayModeError> applyFailure;  // thrown by the next apply()s
  std::vector<std::pair<DisplayID, DisplayMode>> applied;

  std::vector<Display> displays() const override { return displayList; }

  EventStream<std::monostate> changes() override {
    auto [stream, sender] = EventStream<std::monostate>::make(Buffering::newestOnly);
    senders_.push_back(sender);
    return std::move(stream);
  }

  std::vector<DisplayMode> modes(DisplayID display) const override {
    const auto it = modeLists.find(display);
    return it == modeLists.end() ? std::vector<DisplayMode>{} : it->second;
  }

  std::optional<PixelSize> panelPixels(DisplayID display) const override {
    const auto it = panelSizes.find(display);
    return it == panelSizes.end() ? DisplayRepository::panelPixels(display) : it->second;
  }

  std::string hardwareKey(DisplayID display) const override {
    const auto it = hardwareKeys.find(display);
    return it == hardwareKeys.end() ? "0-0-" + std::to_string(display) : it->second;
  }

  void apply(const DisplayMode& mode, DisplayID display) override {
    if (applyFailure) throw *applyFailure;
    const auto list = modes(display);
    if (std::find_if(list.begin(), list.end(), [&](const DisplayMode& m) { return m.id == mode.id; }) == list.end())
      throw DisplayModeError(DisplayModeErrorCase::modeNotFound);
    applied.emplace_back(display, mode);
  }

  // Reports a reconfiguration to every live change stream.
  void fireChange() {
    std::erase_if(senders_, [](const auto& s) { return !s.isConnected(); });
    for (const auto& sender : senders_) sender.send({});
  }
  std::size_t listenerCount() {
    std::erase_if(senders_, [](const auto& s) { return !s.isConnected(); });
    return senders_.size();
  }

 private:
  std::vector<EventStream<std::monostate>::Sender> senders_;
};

}  // namespace tarnivox::testing

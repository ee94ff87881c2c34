#pragma once
// In-memory doubles of the presets model's services.
#include <map>
#include <optional>
#include <string>
#include <set>
#include <stdexcept>
#include <vector>

#include "Entities/Services/Preset/AutomationEventSource.hpp"
#include "Entities/Services/Preset/PresetExecutor.hpp"
#include "Entities/Services/Preset/PresetStore.hpp"

namespace tarnivox::testing {

class FakeAutomationEventSource : public AutomationEventSource {
 public:
  EventStream<AutomationEvent> events() override {
    auto [stream, sender] = EventStream<AutomationEvent>::make();
    senders_.push_back(sender);
    return std::move(stream);
  }
  // Delivers to every live observation.
  void deliver(const AutomationEvent& event) {
    // Ended streams are pruned only here, so senders_ keeps their entries until the next delivery.
    std::erase_if(senders_, [](const auto& s) { return !s.isConnected(); });
    for (const auto& sender : senders_) sender.send(event);
  }

 private:
  std::vector<EventStream<AutomationEvent>::Sender> senders_;
};

class FakePresetStore : public PresetStore {
 public:
  Contents stored;
  bool failSaves = false;
  int saves = 0;
  Contents load() override { return stored; }
  void save(const std::vector<Preset>& presets, const std::vector<Rule>& rules) override {
    // Throws before anything changes, so a failed save leaves both `stored` and `saves` as they
    // were.
    if (failSaves) throw std::runtime_error("The presets file cannot be written");
    stored = {presets, rules};
    ++saves;
  }
  // The presets file as bytes, for the settings transfer; `backup` holds what the last
  // replacement replaced.
  std::optional<std::string> file;
  std::optional<std::string> backup;
  bool failReplace = false;
  std::optional<std::string> fileBytes() const override { return file; }
  void replaceFile(const std::string& bytes) override {
    if (failReplace) throw std::runtime_error("The presets file cannot be replaced");
    // The order matters: with file "A", replacing by "B" leaves backup "A" and file "B". When
    // there was no file, backup becomes empty.
    backup = file;
    file = bytes;
  }
};

class FakePresetExecutor : public PresetExecutor {
 public:
  std::map<std::string, DisplaySettings> current;
  std::set<std::string> unreachable;  // hardware keys whose settings are skipped
  std::vector<std::map<std::string, DisplaySettings>> applied;

  std::map<std::string, DisplaySettings> currentSettings() override { return current; }
  QCoro::Task<PresetApplyReport> apply(std::map<std::string, DisplaySettings> settings) override {
    PresetApplyReport report;
    for (const auto& [key, values] : settings) {
      if (unreachable.contains(key)) report.skipped.push_back(key);
      else current.insert_or_assign(key, values);
    }
    // Records the whole request, skipped keys included; the move must follow the loop, which still
    // reads `settings`.
    applied.push_back(std::move(settings));
    co_return report;
  }
};

}  // namespace tarnivox::testing

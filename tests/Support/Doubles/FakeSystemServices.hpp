#pragma once
// In-memory doubles of the system-integration services, recording what they were asked.
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Entities/Services/AppLifecycle/AppUpdater.hpp"
#include "Entities/Services/AppLifecycle/LoginItemService.hpp"
#include "Entities/Services/Command/HTTPCommandServer.hpp"
#include "Entities/Services/Console/AppLogReader.hpp"
#include "Entities/Services/Credentials/CredentialStore.hpp"
#include "Entities/Services/Common/URLOpener.hpp"
#include "Entities/Services/HUD/MediaKeySource.hpp"
#include "Entities/Services/Hotkey/HotkeyRegistry.hpp"
#include "Entities/Services/Notch/NotchCoverService.hpp"
#include "Entities/Services/Notifications/DistributedNotifier.hpp"
#include "Entities/Services/Power/SleepPrevention.hpp"
#include "Entities/Services/Preset/CommandRunner.hpp"

namespace tarnivox::testing {

class FakeCommandRunner : public CommandRunner {
 public:
  std::vector<std::string> commandLines;
  void run(const std::string& commandLine) override { commandLines.push_back(commandLine); }
};

class FakeHTTPServer : public HTTPCommandServer {
 public:
  std::optional<std::int64_t> listeningPort;
  Handler handler;
  std::function<void(std::string)> onFailure;
  bool refuseStart = false;
  int starts = 0;  // successful starts

  void start(std::int64_t port, Handler h, std::function<void(std::string)> failure) override {
    // Stopping comes first, so a start that throws also ends an earlier listening: listeningPort
    // is then empty and the handler is gone. Ports 0 and 65535 are accepted; -1 and 65536 throw,
    // and `starts` does not count them.
    stop();
    if (refuseStart || port < 0 || port > 65535) throw std::runtime_error("Cannot listen on port " + std::to_string(port));
    listeningPort = port;
    handler = std::move(h);
    onFailure = std::move(failure);
    ++starts;
  }
  void stop() override {
    listeningPort.reset();
    handler = nullptr;
  }
};

class FakeDistributedNotifier : public DistributedNotifier {
 public:
  std::vector<std::pair<std::string, PropertyDictionary>> posted;
  std::optional<std::string> observedName;
  std::function<void(std::string)> handler;

  void post(const std::string& name, const PropertyDictionary& userInfo) override { posted.emplace_back(name, userInfo); }
  void observe(const std::string& name, std::function<void(std::string)> h) override {
    observedName = name;
    handler = std::move(h);
  }
  void stopObserving() override {
    observedName.reset();
    handler = nullptr;
  }
  // What another application posting `name` with a string object does.
  void deliver(const std::string& name, const std::string& object) {
    // After stopObserving() observedName is empty and equals no string, so a late delivery is
    // dropped, as is one under another name.
    if (observedName == name && handler) handler(object);
  }
};

class FakeCredentialStore : public CredentialStore {
 public:
  // The transparent comparator std::less<> lets find() take a string_view without building a
  // std::string first.
  std::map<std::string, std::string, std::less<>> items;
  bool failing = false;  // reads and writes throw
  std::optional<std::string> secret(std::string_view item) const override {
    if (failing) throw std::runtime_error("The credential store is locked");
    const auto found = items.find(item);
    // A missing item is an empty optional, while a failing store throws, so callers can tell the
    // two apart.
    if (found == items.end()) return std::nullopt;
    return found->second;
  }
  void setSecret(std::string_view item, const std::string& value) override {
    if (failing) throw std::runtime_error("The credential store is locked");
    items.insert_or_assign(std::string(item), value);
  }
};

class FakeHotkeyRegistry : public HotkeyRegistry {
 public:
  std::map<Uuid, KeyCombo> registered;
  std::set<KeyCombo, bool (*)(const KeyCombo&, const KeyCombo&)> takenBySystem{
      [](const KeyCombo& a, const KeyCombo& b) {
        // Orders combos by key code, then by modifiers, so two combos count as the same only when
        // both agree. The lambda captures nothing and therefore converts to the function pointer
        // the set takes as its comparator.
        return std::pair(a.keyCode(), a.modifiers()) < std::pair(b.keyCode(), b.modifiers());
      }};

  std::set<Uuid> registerCombos(const std::map<Uuid, KeyCombo>& combos) override {
    // Each call replaces the whole registration: an id missing from `combos` is no longer
    // registered. If two ids are passed and the combo of one is in takenBySystem, that id is
    // returned and only the other is registered.
    registered.clear();
    std::set<Uuid> refused;
    for (const auto& [id, combo] : combos) {
      if (takenBySystem.contains(combo)) refused.insert(id);
      else registered.insert_or_assign(id, combo);
    }
    return refused;
  }
  void press(const Uuid& id) {
    // An id that was refused or since dropped does nothing, like a key the system keeps for
    // itself.
    if (registered.contains(id) && onPress) onPress(id);
  }
};

class FakeMediaKeySource : public MediaKeySource {
 public:
  bool trusted = true;
  bool installed = false;
  int trustRequests = 0;
  bool systemHUD = false;  // as on every desktop of ours; true for a system with a window of its own
  BrightnessHandler handler;

  bool isTrusted() const override { return trusted; }
  void requestTrust() override { ++trustRequests; }
  bool showsSystemHUD() const override { return systemHUD; }
  bool start(BrightnessHandler h) override {
    handler = std::move(h);
    // The handler is stored even without trust, but `installed` stays false, so presses are not
    // taken until a later start() with `trusted` set.
    installed = trusted;
    return installed;
  }
  // The handler is kept; the press methods check `installed` first, so it is no longer called.
  void stop() override { installed = false; }
  // A key press; true when a handler took it.
  bool pressBrightness(const BrightnessKeyPress& press) { return installed && handler && handler(press); }
  bool pressVolume(const VolumeKeyPress& press) { return installed && volumeHandler && volumeHandler(press); }
};

class RecordingURLOpener : public URLOpener {
 public:
  std::vector<std::string> opened;
  void open(const std::string& url) override { opened.push_back(url); }
};

class FakeNotchCovers : public NotchCoverService {
 public:
  std::set<DisplayID> notched;
  std::set<DisplayID> covered;
  void cover(const std::set<DisplayID>& displays) override {
    // The result is computed afresh from this call alone: with notched {2, 3}, covering {1, 2}
    // gives covered {2}, and covering an empty set uncovers all.
    covered.clear();
    for (const auto id : displays)
      if (notched.contains(id)) covered.insert(id);
  }
};

class FakeAppLogReader : public AppLogReader {
 public:
  std::vector<LogEntry> store;
  bool failing = false;
  QCoro::Task<std::vector<LogEntry>> entries(std::optional<Date> after) override {
    // As this is a coroutine, the exception reaches the caller when it awaits the task, not at the
    // call itself.
    if (failing) throw std::runtime_error("The log store cannot be opened");
    std::vector<LogEntry> out;
    // The comparison is strict, so an entry dated exactly `after` is left out and a reader passing
    // the date of its last entry does not get it twice. Without `after` the whole store is
    // returned.
    for (const auto& entry : store)
      if (!after || entry.date > *after) out.push_back(entry);
    co_return out;
  }
};

class FakeLoginItem : public LoginItemService {
 public:
  LoginItemStatus current = LoginItemStatus::off;
  bool needsApproval = false;
  int settingsOpened = 0;
  LoginItemStatus status() const override { return current; }
  void registerItem() override { current = needsApproval ? LoginItemStatus::requiresApproval : LoginItemStatus::on; }
  void unregisterItem() override { current = LoginItemStatus::off; }
  void openSystemSettings() override { ++settingsOpened; }
};

class FakeSleepPrevention : public SleepPrevention {
 public:
  bool preventing = false;
  int assertionsTaken = 0;
  void setPreventing(bool on) override {
    // Counts only changes from off to on: the calls true, true, false, true give 2.
    if (on && !preventing) ++assertionsTaken;
    preventing = on;
  }
};

class FakeUpdater : public AppUpdater {
 public:
  bool canCheck = true;
  bool automatic = false;
  int checks = 0;
  bool canCheckForUpdates() const override { return canCheck; }
  bool checksAutomatically() const override { return automatic; }
  void setChecksAutomatically(bool enabled) override { automatic = enabled; }
  void checkForUpdates() override { ++checks; }
  void setCanCheck(bool value) {
    // Setting the same value again notifies nobody. On a change the value is stored before the
    // callback runs, so a callback that asks canCheckForUpdates() sees the new one.
    if (value == canCheck) return;
    canCheck = value;
    if (onCanCheckChange) onCanCheckChange(value);
  }
};

}  // namespace tarnivox::testing

#include "Entities/Services/Command/CommandServer.hpp"

namespace tarnivox::testing {

class FakeCommandServer : public CommandServer {
 public:
  Handler handler;
  bool running = false;
  bool refuseStart = false;
  int starts = 0;  // successful starts
  void start(Handler h) override {
    // A refused start still ends the previous run: `running` is false, the handler is empty and
    // `starts` is unchanged.
    stop();
    if (refuseStart) throw std::runtime_error("Cannot bind the control socket");
    handler = std::move(h);
    running = true;
    ++starts;
  }
  void stop() override {
    running = false;
    handler = nullptr;
  }
};

}  // namespace tarnivox::testing

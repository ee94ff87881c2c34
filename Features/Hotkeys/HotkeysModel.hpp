#pragma once
// The user's global hotkeys: bindings of an optional key combination to a command's words,
// kept under "hotkeys". The registry always holds the bindings that have a combination and do
// not repeat an earlier binding's, except while a shortcut is being recorded, when it holds
// nothing so that the recorder receives the keys. A pressed binding's words are parsed again and
// handed to the press action; words that no longer parse do nothing.

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include <QObject>

#include "Entities/Command/AppCommand.hpp"
#include "Entities/Common/Logger.hpp"
#include "Entities/Common/Uuid.hpp"
#include "Entities/Hotkey/HotkeyBinding.hpp"
#include "Entities/Hotkey/StoredHotkeys.hpp"
#include "Entities/Services/Hotkey/HotkeyRegistry.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"

namespace tarnivox {

class HotkeysModel : public QObject {
  Q_OBJECT

 public:
  static constexpr std::string_view defaultsKey = "hotkeys";

  HotkeysModel(HotkeyRegistry& registry, SettingsStore& defaults, std::function<void(AppCommand)> perform,
               QObject* parent = nullptr);
  ~HotkeysModel() override;

  const std::vector<HotkeyBinding>& bindings() const { return bindings_; }
  const std::map<Uuid, HotkeyProblem>& problems() const { return problems_; }
  bool isRecording() const { return isRecording_; }
  // A change registers everything again at once (nothing while recording).
  void setRecording(bool recording);

  // Appends a binding without a combination; its id.
  Uuid add(const AppCommand& command);
  void remove(const Uuid& id);
  // Sets or clears the combination of the binding with this id; nothing when there is none.
  void setCombo(std::optional<KeyCombo> combo, const Uuid& id);
  // The first other binding that has exactly this combination.
  std::optional<HotkeyBinding> owner(const KeyCombo& combo, const Uuid& except) const;
  // Removes the bindings whose command applies the preset with this id (not those naming it).
  void removeBindings(const Uuid& presetID);

 signals:
  void bindingsChanged();
  void problemsChanged();
  void isRecordingChanged();

 private:
  void save();
  void registerAll();

  std::vector<HotkeyBinding> bindings_;
  std::map<Uuid, HotkeyProblem> problems_;
  bool isRecording_ = false;
  HotkeyRegistry& registry_;
  SettingsStore& defaults_;
  StoredHotkeys stored_;  // what could not be read, written back in place
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Logger logger_{"Hotkey"};
};

}  // namespace tarnivox

/*
 * Keeps the hotkey bindings, stores them and hands their combos to the registry. Edits change
 * `bindings_` and go through `save`, which writes the list and then registers it anew. A press
 * comes back from the registry as a binding's id and is turned into that binding's command. While
 * a combo is being recorded no combos are registered, but the list stays as it is.
 */
#include "Features/Hotkeys/HotkeysModel.hpp"

#include <algorithm>

#include "Entities/Common/AssignIfChanged.hpp"

namespace tarnivox {

HotkeysModel::HotkeysModel(HotkeyRegistry& registry, SettingsStore& defaults, std::function<void(AppCommand)> perform,
                           QObject* parent)
    : QObject(parent), registry_(registry), defaults_(defaults) {
  stored_ = StoredHotkeys::read(defaults_.jsonData(defaultsKey));
  for (const auto& error : stored_.skipped) logger_.error("A stored hotkey could not be read: {}", error.what());
  bindings_ = stored_.bindings;
  // The weak pointer is tested before `this` is used, for a copy of the callback that outlives the
  // model. An id no longer in the list, or a binding that yields no command, is ignored.
  registry_.onPress = [this, alive = std::weak_ptr<bool>(alive_), perform = std::move(perform)](Uuid pressed) {
    if (alive.expired()) return;
    const auto binding = std::find_if(bindings_.begin(), bindings_.end(),
                                      [&](const HotkeyBinding& candidate) { return candidate.id == pressed; });
    if (binding == bindings_.end()) return;
    if (auto command = binding->command()) perform(std::move(*command));
  };
  // A desktop that lists the shortcuts shows the command's words.
  registry_.describe = [this, alive = std::weak_ptr<bool>(alive_)](const Uuid& id) {
    // Just the first word meets an empty text and gets the prefix; the words "up" and "10" end as
    // "up 10" behind it. An unknown id gives an empty text.
    std::string text;
    if (alive.expired()) return text;
    for (const auto& binding : bindings_)
      if (binding.id == id)
        for (const auto& word : binding.arguments) text += (text.empty() ? "Tarnivox: " : " ") + word;
    return text;
  };
  registerAll();
}

HotkeysModel::~HotkeysModel() {
  registry_.onPress = nullptr;
  registry_.describe = nullptr;
}

void HotkeysModel::setRecording(bool recording) {
  assignIfChanged(isRecording_, recording, [&] {
    emit isRecordingChanged();
    registerAll();
  });
}

// The binding starts without a combo, so it is stored but not registered until `setCombo` gives it
// one.
Uuid HotkeysModel::add(const AppCommand& command) {
  const auto id = Uuid::random();
  bindings_.emplace_back(id, std::nullopt, command);
  emit bindingsChanged();
  save();
  return id;
}

void HotkeysModel::remove(const Uuid& id) {
  if (std::erase_if(bindings_, [&](const HotkeyBinding& binding) { return binding.id == id; }) > 0)
    emit bindingsChanged();
  save();
}

void HotkeysModel::setCombo(std::optional<KeyCombo> combo, const Uuid& id) {
  const auto binding =
      std::find_if(bindings_.begin(), bindings_.end(), [&](const HotkeyBinding& candidate) { return candidate.id == id; });
  if (binding == bindings_.end()) return;
  // An empty combo takes the keys away and keeps the binding in the list.
  assignIfChanged(binding->combo, combo, [&] { emit bindingsChanged(); });
  save();
}

// `except` leaves out the binding being edited, which would otherwise conflict with itself. A
// binding without a combo equals none.
std::optional<HotkeyBinding> HotkeysModel::owner(const KeyCombo& combo, const Uuid& except) const {
  for (const auto& binding : bindings_)
    if (binding.id != except && binding.combo == combo) return binding;
  return std::nullopt;
}

// Compares whole commands, so a binding goes only if it applies the preset by this very id.
void HotkeysModel::removeBindings(const Uuid& presetID) {
  const auto target = AppCommand::applyPreset(AppCommand::PresetReference::byID(presetID));
  const auto removed =
      std::erase_if(bindings_, [&](const HotkeyBinding& binding) { return binding.command() == target; });
  if (removed == 0) return;
  emit bindingsChanged();
  save();
}

void HotkeysModel::save() {
  try {
    defaults_.setJsonData(defaultsKey, stored_.write(bindings_));
  } catch (const std::exception&) {
    // A list that cannot be written leaves the stored one; the registrations still follow.
  }
  registerAll();
}

void HotkeysModel::registerAll() {
  const auto duplicates = HotkeyBinding::duplicates(bindings_);
  std::map<Uuid, KeyCombo> combos;
  // Duplicates are held back from the registry and reported as problems below.
  if (!isRecording_)
    for (const auto& binding : bindings_)
      if (binding.combo && !duplicates.contains(binding.id)) combos.insert_or_assign(binding.id, *binding.combo);
  const auto refused = registry_.registerCombos(combos);
  std::map<Uuid, HotkeyProblem> problems;
  for (const auto& id : duplicates) problems[id] = HotkeyProblem::duplicate;
  for (const auto& id : refused) problems[id] = HotkeyProblem::taken;
  // During recording nothing was offered to the registry, so its answer says nothing about the
  // combos and the last known problems stay.
  if (!isRecording_) assignIfChanged(problems_, problems, [&] { emit problemsChanged(); });
  if (!refused.empty()) logger_.error("{} hotkeys refused by the system", refused.size());
}

}  // namespace tarnivox

#pragma once
// The choices automation actions offer, read afresh from the application's models on every call:
// the displays (online ones, then those disconnected in software), the presets and the inputs of
// the monitors. Identifiers asked for that match nothing are left out without an error; none of
// them waits for the display list.

#include <string>
#include <vector>

#include "Entities/Common/Uuid.hpp"
#include "Entities/Intent/IntentEntities.hpp"

namespace tarnivox {

class AppCommandExecutor;

struct DisplayQuery {
  const AppCommandExecutor& executor;
  std::vector<DisplayEntity> allEntities() const;
  std::vector<DisplayEntity> suggestedEntities() const { return allEntities(); }
  // In list order; an identifier asked for twice gives its entities once.
  std::vector<DisplayEntity> entities(const std::vector<std::string>& identifiers) const;
};

struct PresetQuery {
  const AppCommandExecutor& executor;
  std::vector<PresetEntity> suggestedEntities() const;
  std::vector<PresetEntity> entities(const std::vector<Uuid>& identifiers) const;
  // The presets whose name contains the text, letter case and diacritical marks ignored.
  std::vector<PresetEntity> entities(const std::string& matching) const;
};

struct InputQuery {
  const AppCommandExecutor& executor;
  std::vector<InputEntity> allEntities() const;
  std::vector<InputEntity> suggestedEntities() const { return allEntities(); }
  std::vector<InputEntity> entities(const std::vector<std::string>& identifiers) const;
};

}  // namespace tarnivox

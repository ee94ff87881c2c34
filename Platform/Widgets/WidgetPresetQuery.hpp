#pragma once
// The presets a widget or control can be set up with: those of the widget snapshot, read afresh
// from its file at every call (in whichever program asks). A missing or unreadable snapshot
// offers none.

#include <filesystem>
#include <vector>

#include "Entities/Common/Uuid.hpp"
#include "Entities/Intent/WidgetIntent.hpp"
#include "Platform/Widgets/WidgetStore.hpp"

namespace tarnivox {

struct WidgetPresetQuery {
  // One entity per preset of the snapshot, in its order.
  static std::vector<WidgetPresetEntity> suggestedEntities(
      const std::filesystem::path& file = WidgetStore::fileLocation());
  // The suggested entities whose identifier is requested, in the snapshot's order, each once.
  static std::vector<WidgetPresetEntity> entities(const std::vector<Uuid>& ids,
                                                  const std::filesystem::path& file = WidgetStore::fileLocation());
};

}  // namespace tarnivox

#pragma once
// The displays a widget or control can be set up with: those of the widget snapshot, read afresh
// from its file at every call (in whichever program asks). A missing or unreadable snapshot
// offers none.

#include <filesystem>
#include <string>
#include <vector>

#include "Entities/Intent/WidgetIntent.hpp"
#include "Platform/Widgets/WidgetStore.hpp"

namespace tarnivox {

struct WidgetDisplayQuery {
  // One entity per display of the snapshot, in its order.
  static std::vector<WidgetDisplayEntity> suggestedEntities(
      const std::filesystem::path& file = WidgetStore::fileLocation());
  // The suggested entities whose hardware key is requested, in the snapshot's order, each once.
  static std::vector<WidgetDisplayEntity> entities(const std::vector<std::string>& ids,
                                                   const std::filesystem::path& file = WidgetStore::fileLocation());
};

}  // namespace tarnivox

#pragma once
// The widget snapshot's file, "widgets.json" in the folder the application shares with the
// widgets program (AppPaths::appGroup, made 0700). The application alone writes it, atomically;
// either program reads it, and a reader sees the old or the new snapshot, never half of one.

#include <filesystem>
#include <string_view>

#include "Entities/Widget/WidgetSnapshot.hpp"

namespace tarnivox {

struct WidgetStore {
  // The shared folder's identifier, for messages.
  static constexpr std::string_view appGroup = "io.tarnivox.Tarnivox";
  static constexpr std::string_view fileName = "widgets.json";

  // Of this process's environment; empty when it gives no data folder.
  static std::filesystem::path fileLocation();

  // Failures are logged, never thrown; a failed write leaves the previous file. The folder is made
  // 0700 where it is missing.
  static void save(const WidgetSnapshot& snapshot, const std::filesystem::path& file = fileLocation());
  // The empty snapshot when there is no file or it cannot be read (silently), or when it does not
  // decode ("Widget snapshot unreadable: …").
  static WidgetSnapshot load(const std::filesystem::path& file = fileLocation());
};

}  // namespace tarnivox

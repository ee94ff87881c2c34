/*
 * Builds widget entries by pairing the time from `now` with either the stored snapshot or a
 * made-up sample. Both `file` and `now` can be replaced by the caller.
 */
#include "WidgetExtension/SnapshotTimeline.hpp"

namespace tarnivox {

WidgetSnapshot sampleSnapshot() {
  WidgetSnapshot sample;
  sample.displays = {{"builtin", "Встроенный экран", 0.7, false}, {"external", "Внешний монитор", 0.45, false}};
  for (const char* name : {"Работа", "Кино", "Вечер"}) sample.presets.push_back({Uuid::random(), name});
  // Read back from the list, since the identifiers are random.
  sample.activePresetID = sample.presets.front().id;
  return sample;
}

SnapshotEntry SnapshotProvider::placeholder() const { return {now(), sampleSnapshot()}; }

SnapshotEntry SnapshotProvider::snapshot(bool preview) const {
  auto loaded = WidgetStore::load(file);
  const auto date = now();
  // Only the display list decides: displays without presets are shown as they are.
  if (preview && loaded.displays.empty()) return {date, sampleSnapshot()};
  return {date, std::move(loaded)};
}

// Holds exactly one entry even if the file gives no displays; WidgetHost relies on this when it
// takes the front one.
SnapshotTimeline SnapshotProvider::timeline() const {
  const auto date = now();
  return {{{date, WidgetStore::load(file)}}, std::nullopt};
}

}  // namespace tarnivox

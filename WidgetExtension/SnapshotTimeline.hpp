#pragma once
// What both widgets draw: one entry of the widget snapshot, read anew from its file at every
// request. Placeholders show the sample; the gallery shows the sample only while the file gives
// no displays; a timeline is the file's snapshot alone, never the sample, and asks for no reload
// of its own (the application's `WidgetsReload` is the only source of updates).

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <QDateTime>

#include "Entities/Widget/WidgetSnapshot.hpp"
#include "Platform/Widgets/WidgetStore.hpp"

namespace tarnivox {

struct SnapshotEntry {
  QDateTime date;  // when the entry was made
  WidgetSnapshot snapshot;
};

struct SnapshotTimeline {
  std::vector<SnapshotEntry> entries;
  // When to ask again; never for these timelines.
  std::optional<QDateTime> reloadAt;
};

// Two displays (70 and 45 %), three presets with the first active, no extra brightness; the
// presets get new identifiers at every call.
WidgetSnapshot sampleSnapshot();

struct SnapshotProvider {
  std::filesystem::path file = WidgetStore::fileLocation();
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

  SnapshotEntry placeholder() const;
  // For the gallery (`preview`) and transient displays.
  SnapshotEntry snapshot(bool preview) const;
  SnapshotTimeline timeline() const;
};

}  // namespace tarnivox

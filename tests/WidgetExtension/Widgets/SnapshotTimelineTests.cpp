/*
 * Checks which snapshot a widget is given for each kind of request: a placeholder, a single
 * snapshot in or out of the gallery, or a timeline. The provider reads a JSON file in a temporary
 * directory at each request for a snapshot or timeline and stamps entries with a clock passed in
 * by the fixture. Tests write the file, ask the provider and then look at the entry and at the
 * captured log.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "WidgetExtension/SnapshotTimeline.hpp"
#include "tests/Support/TempDir.hpp"

namespace tarnivox {
namespace {

const QDateTime kAsked = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

class SnapshotTimelineTest : public ::testing::Test {
 protected:
  testing::TempDir temp;
  ScopedLogCapture log;
  // Uses the temporary directory in its own initializer, so it has to be declared after it.
  SnapshotProvider provider{std::filesystem::path(temp.path().toStdString()) / "widgets.json", [] { return kAsked; }};

  // The stream is a temporary: it replaces the old content and is closed by the end of the
  // statement, before the provider reads.
  void write(const std::string& text) const { std::ofstream(provider.file) << text; }
  std::vector<std::string> logged() const { return log.messages("Widgets"); }
};

// The size assertions return from this helper only, before any index runs out of range; the
// calling test goes on.
void expectSample(const WidgetSnapshot& snapshot) {
  ASSERT_EQ(snapshot.displays.size(), 2u);
  EXPECT_EQ(snapshot.displays[0], (WidgetSnapshot::Display{"builtin", "Встроенный экран", 0.7, false}));
  EXPECT_EQ(snapshot.displays[1], (WidgetSnapshot::Display{"external", "Внешний монитор", 0.45, false}));
  ASSERT_EQ(snapshot.presets.size(), 3u);
  EXPECT_EQ(snapshot.presets[0].name, "Работа");
  EXPECT_EQ(snapshot.presets[1].name, "Кино");
  EXPECT_EQ(snapshot.presets[2].name, "Вечер");
  EXPECT_EQ(snapshot.activePresetID, snapshot.presets[0].id);
  EXPECT_FALSE(snapshot.extraBrightness);
}

// A valid file is written on purpose, to show that placeholders ignore it.
TEST_F(SnapshotTimelineTest, PlaceholdersShowTheSample) {
  write(R"({"displays":[{"id":"k","name":"Мой","brightness":0.1,"blackout":false}],"presets":[]})");
  const auto entry = provider.placeholder();
  EXPECT_EQ(entry.date, kAsked);
  expectSample(entry.snapshot);
}

TEST_F(SnapshotTimelineTest, WithoutAFileTheTimelineIsEmptyAndTheGallerySample) {
  const auto timeline = provider.timeline();
  ASSERT_EQ(timeline.entries.size(), 1u);
  EXPECT_EQ(timeline.entries[0].date, kAsked);
  EXPECT_EQ(timeline.entries[0].snapshot, WidgetSnapshot{});
  EXPECT_FALSE(timeline.reloadAt);
  EXPECT_EQ(provider.snapshot(false).snapshot, WidgetSnapshot{});
  expectSample(provider.snapshot(true).snapshot);
  // A missing file is an ordinary state and leaves no message, unlike one that cannot be decoded.
  EXPECT_TRUE(logged().empty());
}

TEST_F(SnapshotTimelineTest, TheGalleryShowsAFileWithDisplaysButNoPresets) {
  write(R"({"displays":[{"id":"k","name":"Мой","brightness":0.1,"blackout":false}],"presets":[]})");
  const auto entry = provider.snapshot(true);
  ASSERT_EQ(entry.snapshot.displays.size(), 1u);
  EXPECT_EQ(entry.snapshot.displays[0].name, "Мой");
  EXPECT_TRUE(entry.snapshot.presets.empty());
}

TEST_F(SnapshotTimelineTest, EveryRequestReadsTheFileAnew) {
  write(R"({"displays":[],"presets":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"Вечер"}]})");
  EXPECT_EQ(provider.timeline().entries[0].snapshot.presets.size(), 1u);
  write(R"({"displays":[],"presets":[]})");
  EXPECT_TRUE(provider.timeline().entries[0].snapshot.presets.empty());
}

TEST_F(SnapshotTimelineTest, AnUnreadableFileLogsOnceForEachRead) {
  // Valid JSON, but without the presets member, which is required.
  write(R"({"displays":[]})");
  EXPECT_EQ(provider.timeline().entries[0].snapshot, WidgetSnapshot{});
  ASSERT_EQ(logged().size(), 1u);
  EXPECT_TRUE(logged()[0].starts_with("Widget snapshot unreadable: ")) << logged()[0];
  expectSample(provider.snapshot(true).snapshot);
  EXPECT_EQ(logged().size(), 2u);
}

}  // namespace
}  // namespace tarnivox

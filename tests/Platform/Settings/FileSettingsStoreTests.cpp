#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <filesystem>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Entities/Settings/SettingsFile.hpp"
#include "Platform/Settings/FileSettingsStore.hpp"
#include "Support/FileContents.hpp"
#include "Support/HostileFiles.hpp"
#include "Support/TempDir.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

Json readJsonFile(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  return Json::parse(bytes.begin(), bytes.end());  // throws, failing the test, when unparsable
}

TEST(FileSettingsStore, ABurstOfWritesCostsOneFileWriteAndTheFileAlwaysParses) {
  testing::TempDir dir;
  VirtualClock clock;
  const QString path = dir.path("settings.json");
  FileSettingsStore store(path, clock);
  for (int step = 0; step < 1000; ++step) {
    store.setValue("softwareBrightness", PropertyValue(step / 1000.0));
    if (step % 100 == 99) clock.advance(50ms);  // a drag of 2.5 s in all
  }
  EXPECT_LE(store.writeCount(), 6u);
  clock.advance(1s);
  EXPECT_FALSE(store.hasPendingChanges());
  EXPECT_EQ(readJsonFile(path)["softwareBrightness"], 0.999);
  const auto writes = store.writeCount();
  store.setValue("softwareBrightness", PropertyValue(0.999));  // no change, no write
  clock.advance(1s);
  EXPECT_EQ(store.writeCount(), writes);
}

TEST(FileSettingsStore, EveryKindSurvivesAReload) {
  testing::TempDir dir;
  VirtualClock clock;
  const QString path = dir.path("nested/settings.json");
  const PropertyDictionary values{{"b", true},
                                  {"i", std::int64_t{3}},
                                  {"r", 0.5},
                                  {"s", "Студия"},
                                  {"d", Bytes{1, 2, 3}},
                                  {"t", dateFromSecondsSince1970(1'000)},
                                  {"a", PropertyArray{"x", 1}},
                                  {"m", PropertyDictionary{{"k", false}}}};
  {
    FileSettingsStore store(path, clock);
    for (const auto& [key, value] : values) store.setValue(key, value);
  }  // destruction writes what is pending
  FileSettingsStore reloaded(path, clock);
  EXPECT_EQ(reloaded.dictionary(), values);
}

TEST(FileSettingsStore, AnUnreadableFileIsKeptAsideNotOverwritten) {
  testing::TempDir dir;
  VirtualClock clock;
  const QString path = dir.path("settings.json");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ half a file");
  }
  FileSettingsStore store(path, clock);
  EXPECT_TRUE(store.dictionary().empty());
  store.setValue("welcomeSeen", true);
  ASSERT_TRUE(store.flush());
  const auto aside = QDir(dir.path()).entryList({"settings.json.unreadable-*"});
  ASSERT_EQ(aside.size(), 1);
  QFile kept(dir.path(aside.front()));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "{ half a file");
}

// What no settings file can be stops no start: the load neither waits on a pipe nor reads a
// device or a huge file, nor walks JSON nested a million deep. The thing is kept aside under
// another name, the log says why once, and the settings start empty and are written afresh.
TEST(FileSettingsStore, AFileThatCannotBeSettingsIsKeptAsideAndTheStartGoesOn) {
  auto cases = testing::unreadableFiles(SettingsFile::maximumSize);
  cases.push_back({"a value nested a million levels deep", [](const QString& path) {
                     testing::writeFile(path, R"({"deep": )" + testing::nestedArrays(1'000'000) + "}");
                   }});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    VirtualClock clock;
    const QString path = dir.path("settings.json");
    ASSERT_NO_FATAL_FAILURE(c.make(path));
    const auto kind = std::filesystem::symlink_status(path.toStdString()).type();
    const ScopedLogCapture log;
    std::unique_ptr<FileSettingsStore> store;
    ASSERT_TRUE(testing::endsWithin(std::chrono::seconds(60), path,
                                    [&] { store = std::make_unique<FileSettingsStore>(path, clock); }));
    EXPECT_TRUE(store->dictionary().empty());
    const auto aside =
        QDir(dir.path()).entryList({"settings.json.unreadable-*"}, QDir::AllEntries | QDir::System | QDir::Hidden);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(std::filesystem::symlink_status(dir.path(aside.front()).toStdString()).type(), kind);
    const auto messages = log.messages("Settings");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_THAT(messages.front(), ::testing::HasSubstr("moved aside"));

    store->setValue("welcomeSeen", true);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(readJsonFile(path)["welcomeSeen"], true);
  }
}

// The shared atomic write clears what its killed writes left, for the settings file as well;
// the settings file keeps its permissions when it is replaced.
TEST(FileSettingsStore, LeftoversOfKilledWritesGoAtLoadAndTheFileKeepsItsMode) {
  testing::TempDir dir;
  VirtualClock clock;
  const QString path = dir.path("settings.json");
  for (const char* name : {".settings.json.q1W2e3.tmp", ".settings.json.q1W2e.tmp"}) {
    QFile file(dir.path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
  }
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
  FileSettingsStore store(path, clock);
  EXPECT_FALSE(QFile::exists(dir.path(".settings.json.q1W2e3.tmp")));
  EXPECT_TRUE(QFile::exists(dir.path(".settings.json.q1W2e.tmp")));
  store.setValue("x", 1);
  ASSERT_TRUE(store.flush());
  struct stat written {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &written), 0);
  EXPECT_EQ(written.st_mode & 0777, 0640u);
  EXPECT_EQ(readJsonFile(path)["x"], 1);
}

TEST(FileSettingsStore, AFailedWriteKeepsTheChangesPending) {
  testing::TempDir dir;
  VirtualClock clock;
  // The settings path is a folder, so no file can be written there.
  ASSERT_TRUE(QDir().mkpath(dir.path("settings.json")));
  FileSettingsStore store(dir.path("settings.json"), clock);
  store.setValue("x", 1);
  EXPECT_FALSE(store.flush());
  EXPECT_TRUE(store.hasPendingChanges());
  EXPECT_EQ(store.writeCount(), 0u);
}

}  // namespace
}  // namespace tarnivox

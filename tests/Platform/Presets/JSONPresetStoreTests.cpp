#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "Entities/Common/LogStore.hpp"
#include "Platform/Presets/JSONPresetStore.hpp"
#include "Support/HostileFiles.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

const char* const kPreset = R"({"id":"11111111-2222-3333-4444-555555555555","name":"Работа","displays":{}})";
const char* const kPresetWithoutID = R"({"name":"Без id","displays":{}})";
const char* const kRule =
    R"({"id":"AAAAAAAA-2222-3333-4444-555555555555","isEnabled":true,"trigger":{"focus":{"isOn":true}}})";

QByteArray contents(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

void put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray fileWith(const std::string& presets, const std::string& rules) {
  return QByteArray::fromStdString(R"({"presets":[)" + presets + R"(],"rules":[)" + rules + "]}");
}

struct StoreTest : ::testing::Test {
  testing::TempDir dir;
  QString path = dir.path("presets.json");
  JSONPresetStore store{path};
  ScopedLogCapture log;
};

TEST_F(StoreTest, NoFileGivesEmptyListsAndMakesNoBackup) {
  const auto loaded = store.load();
  EXPECT_TRUE(loaded.presets.empty());
  EXPECT_TRUE(loaded.rules.empty());
  EXPECT_FALSE(QFileInfo::exists(store.backupPath(0)));
  EXPECT_TRUE(log.messages("Presets").empty());
}

TEST(StoreLocation, TheFileLivesInTheApplicationsFolderOfTheDataFolder) {
  testing::TempDir data;
  const testing::ScopedEnvironment dataHome("XDG_DATA_HOME", data.path().toStdString());
  EXPECT_EQ(JSONPresetStore::defaultPath(), data.path() + "/io.tarnivox.Tarnivox/presets.json");
}

TEST_F(StoreTest, AnUnreadableElementIsLoggedAndTheFileCopiedAsItsBackup) {
  const QByteArray original = fileWith(std::string(kPreset) + "," + kPresetWithoutID, kRule);
  put(path, original);
  const auto loaded = store.load();
  ASSERT_EQ(loaded.presets.size(), 1u);
  EXPECT_EQ(loaded.presets[0].name, "Работа");
  EXPECT_EQ(loaded.rules.size(), 1u);
  const auto messages = log.messages("Presets");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with("Skipped an unreadable preset or rule: ")) << messages[0];
  EXPECT_EQ(contents(store.backupPath(0)), original);
  EXPECT_EQ(contents(path), original);
}

TEST_F(StoreTest, AFileThatCannotBeReadWholeMovesAsideAndTheListsStartEmpty) {
  for (const QByteArray& bytes : {QByteArray(), QByteArray("{}"), QByteArray(R"({"presets":[]})"),
                                 QByteArray("not json"), QByteArray(R"({"presets":{},"rules":[]})")}) {
    testing::TempDir folder;
    JSONPresetStore fresh(folder.path("presets.json"));
    put(fresh.path(), bytes);
    ScopedLogCapture capture;
    const auto loaded = fresh.load();
    EXPECT_TRUE(loaded.presets.empty() && loaded.rules.empty()) << bytes.constData();
    EXPECT_FALSE(QFileInfo::exists(fresh.path())) << bytes.constData();
    EXPECT_EQ(contents(fresh.backupPath(0)), bytes);
    const auto messages = capture.messages("Presets");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("Presets file unreadable, starting empty: ")) << messages[0];
  }
}

// What no presets file can be stops no start: the load neither waits on a pipe nor reads a device
// or a huge file, nor walks JSON nested a million deep. It moves aside as the newest backup (the
// same kind of thing it was), the log says why once, and the lists start empty.
TEST(HostilePresetsFile, IsMovedAsideWithoutWaitingOrReadingItWhole) {
  auto cases = testing::unreadableFiles(JSONPresetStore::maximumFileSize);
  cases.push_back({"rules nested a million levels deep", [](const QString& path) {
                     put(path, QByteArray::fromStdString(R"({"presets": [], "rules": [)" +
                                                         testing::nestedArrays(1'000'000) + "]}"));
                   }});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir folder;
    JSONPresetStore store(folder.path("presets.json"));
    ASSERT_NO_FATAL_FAILURE(c.make(store.path()));
    const auto kind = std::filesystem::symlink_status(store.path().toStdString()).type();
    const ScopedLogCapture capture;
    PresetStore::Contents loaded;
    ASSERT_TRUE(testing::endsWithin(std::chrono::seconds(60), store.path(), [&] { loaded = store.load(); }));
    EXPECT_TRUE(loaded.presets.empty() && loaded.rules.empty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(store.path().toStdString())));
    EXPECT_EQ(std::filesystem::symlink_status(store.backupPath(0).toStdString()).type(), kind);
    const auto messages = capture.messages("Presets");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("Presets file unreadable, starting empty: ")) << messages[0];
  }
}

TEST_F(StoreTest, BackupsRotateKeepThreeAndSkipACopyOfTheNewest) {
  // Four launches, each over a different file with an unreadable element, and no save.
  std::vector<QByteArray> versions;
  for (int launch = 0; launch < 4; ++launch) {
    versions.push_back(fileWith(kPresetWithoutID, std::string(kRule) + std::string(static_cast<std::size_t>(launch), ' ')));
    put(path, versions.back());
    store.load();
  }
  EXPECT_EQ(contents(store.backupPath(0)), versions[3]);
  EXPECT_EQ(contents(store.backupPath(1)), versions[2]);
  EXPECT_EQ(contents(store.backupPath(2)), versions[1]);
  EXPECT_FALSE(QFileInfo::exists(store.backupPath(3)));

  // The same file again: the backups stay as they are.
  store.load();
  EXPECT_EQ(contents(store.backupPath(0)), versions[3]);
  EXPECT_EQ(contents(store.backupPath(1)), versions[2]);
  EXPECT_EQ(contents(store.backupPath(2)), versions[1]);

  // The same bytes unreadable as a whole: moved away without a second copy.
  put(path, "{}");
  store.load();
  put(path, "{}");
  store.load();
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(contents(store.backupPath(0)), "{}");
  EXPECT_EQ(contents(store.backupPath(1)), versions[3]);
}

TEST_F(StoreTest, RotationWithGapsShiftsWhatThereIs) {
  put(store.backupPath(0), "older");
  put(path, fileWith(kPresetWithoutID, ""));
  store.load();
  EXPECT_EQ(contents(store.backupPath(1)), "older");
  EXPECT_EQ(contents(store.backupPath(0)), contents(path));
  EXPECT_FALSE(QFileInfo::exists(store.backupPath(2)));
}

TEST_F(StoreTest, SaveMakesTheFolderAndReadsBackEqualWithSortedKeys) {
  JSONPresetStore nested(dir.path("a/b/presets.json"));
  Preset preset{*Uuid::parse("11111111-2222-3333-4444-555555555555"), "Вечер", {}};
  preset.displays["1552-41006-12345"].brightness = 0.25f;
  const Rule rule(*Uuid::parse("AAAAAAAA-2222-3333-4444-555555555555"), false, RuleTrigger::screensSleep(true),
                  preset.id, std::string("echo hi"));
  nested.save({preset}, {rule});
  const QByteArray written = contents(nested.path());
  EXPECT_LT(written.indexOf("\"presets\""), written.indexOf("\"rules\""));
  EXPECT_TRUE(written.contains("\n  \"presets\"")) << "pretty-printed";
  const auto loaded = JSONPresetStore(nested.path()).load();
  EXPECT_EQ(loaded.presets, std::vector<Preset>{preset});
  EXPECT_EQ(loaded.rules, std::vector<Rule>{rule});
  EXPECT_FALSE(QFileInfo::exists(nested.backupPath(0)));
}

TEST_F(StoreTest, AnUnreadableElementIsWrittenBackInItsPlace) {
  put(path, fileWith(std::string(kPresetWithoutID) + "," + kPreset, ""));
  auto loaded = store.load();
  ASSERT_EQ(loaded.presets.size(), 1u);
  loaded.presets[0].name = "Другое";
  store.save(loaded.presets, loaded.rules);
  const auto text = contents(path).toStdString();
  const auto back = PresetFile::read(text);
  ASSERT_EQ(back.unreadablePresets.size(), 1u);
  EXPECT_EQ(back.unreadablePresets[0].position, 0u);
  EXPECT_EQ(back.presets[0].name, "Другое");
}

// A save killed half-way leaves its temporary file beside the presets file. The next load and
// the next save remove exactly such files: regular files of ours with the writer's own name
// pattern (".presets.json." six letters or digits ".tmp") that no running write holds. Files
// that merely look alike, symbolic links and what they point to stay.
TEST_F(StoreTest, LeftoversOfKilledSavesAreRemovedAndNothingElse) {
  const QStringList leftovers{".presets.json.AbC123.tmp", ".presets.json.000000.tmp", ".presets.json.zzzzzz.tmp"};
  const QStringList lookAlikes{
      ".presets.json.AbC12.tmp",    ".presets.json.AbC1234.tmp", ".presets.json.AbC-23.tmp",
      ".presets.json.AbC 23.tmp",   "presets.json.AbC123.tmp",   ".presets.json.AbC123.tmp.bak",
      ".presets.json.AbC123.TMP",   ".presets.jsonAAbC123.tmp",  ".other.json.AbC123.tmp",
      ".presets.json..AbC12.tmp",   "presets.json.backup",       "presets.json.bak",
  };
  const auto putAll = [&](const QStringList& names) {
    for (const auto& name : names) put(dir.path(name), "x");
  };
  putAll(leftovers);
  putAll(lookAlikes);
  // A folder and a symbolic link with a leftover's name, the link to a file elsewhere.
  ASSERT_TRUE(QDir().mkpath(dir.path(".presets.json.Folder.tmp")));
  testing::TempDir elsewhere;
  put(elsewhere.path("victim"), "keep me");
  ASSERT_TRUE(QFile::link(elsewhere.path("victim"), dir.path(".presets.json.Linked.tmp")));
  // The temporary file of a write that is still running (it holds its file locked).
  put(dir.path(".presets.json.Runner.tmp"), "x");
  const int running = ::open(QFile::encodeName(dir.path(".presets.json.Runner.tmp")).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(running, 0);
  ASSERT_EQ(::flock(running, LOCK_EX), 0);

  put(path, fileWith(kPreset, ""));
  EXPECT_EQ(store.load().presets.size(), 1u);
  for (const auto& name : leftovers) EXPECT_FALSE(QFileInfo::exists(dir.path(name))) << name.toStdString();
  for (const auto& name : lookAlikes) EXPECT_EQ(contents(dir.path(name)), "x") << name.toStdString();
  EXPECT_TRUE(QFileInfo(dir.path(".presets.json.Folder.tmp")).isDir());
  EXPECT_TRUE(QFileInfo(dir.path(".presets.json.Linked.tmp")).isSymLink());
  EXPECT_EQ(contents(elsewhere.path("victim")), "keep me");
  EXPECT_TRUE(QFileInfo::exists(dir.path(".presets.json.Runner.tmp")));

  // Once that write is gone, the next save removes its file too, and leaves none of its own.
  ::close(running);
  put(dir.path(".presets.json.Killed.tmp"), "x");
  store.save({}, {});
  EXPECT_FALSE(QFileInfo::exists(dir.path(".presets.json.Runner.tmp")));
  EXPECT_FALSE(QFileInfo::exists(dir.path(".presets.json.Killed.tmp")));
  const auto remaining = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  EXPECT_EQ(remaining.size(), lookAlikes.size() + 3) << remaining.join(' ').toStdString();
}

TEST_F(StoreTest, AFailedSaveThrowsAndLeavesTheFileAlone) {
  put(dir.path("blocker"), "a file where the folder should be");
  JSONPresetStore blocked(dir.path("blocker/presets.json"));
  EXPECT_THROW(blocked.save({}, {}), std::runtime_error);
  EXPECT_EQ(contents(dir.path("blocker")), "a file where the folder should be");
}

}  // namespace
}  // namespace tarnivox

namespace tarnivox {
namespace {

TEST_F(StoreTest, AnImportedFileReplacesTheCurrentOneAfterItsBackup) {
  EXPECT_EQ(store.fileBytes(), std::nullopt);
  store.replaceFile("first");  // nothing to back up yet
  EXPECT_FALSE(QFileInfo::exists(store.backupPath(0)));
  EXPECT_EQ(store.fileBytes(), "first");
  store.replaceFile("second");
  store.replaceFile("third");
  EXPECT_EQ(contents(path), "third");
  EXPECT_EQ(contents(store.backupPath(0)), "second");
  EXPECT_EQ(contents(store.backupPath(1)), "first");
}

TEST_F(StoreTest, NothingIsReplacedWithoutABackup) {
  ASSERT_TRUE(QDir().mkpath(path + "/kept"));  // a folder that cannot be copied to the backup
  EXPECT_THROW(store.replaceFile("imported"), std::runtime_error);
  EXPECT_TRUE(QFileInfo(path + "/kept").isDir());
  EXPECT_FALSE(QFileInfo::exists(store.backupPath(0)));
}

}  // namespace
}  // namespace tarnivox

// The video-filter model over the service double on a virtual clock: what is stored under
// "videoFilters", group peers, coalesced pushes and their generations, covers, areas and the
// capture permission, white levels, and the LUT folder (imports, loading, clean-up).
#include "Features/VideoFilters/VideoFilterModel.hpp"

#include <sys/stat.h>

#include <deque>
#include <fstream>

#include <QCoreApplication>
#include <QSignalSpy>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "tests/Support/Doubles/FakeDisplayRepository.hpp"
#include "tests/Support/Doubles/FakePictureServices.hpp"
#include "tests/Support/BackgroundJobs.hpp"
#include "tests/Support/FileContents.hpp"
#include "tests/Support/HostileFiles.hpp"
#include "tests/Support/RunTask.hpp"
#include "tests/Support/TempDir.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr DisplayID kMain = 1;
constexpr DisplayID kSide = 2;
constexpr DisplayID kThird = 3;

const char* const kWarmCube =
    "TITLE \"Warm\"\nLUT_3D_SIZE 2\n"
    "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";

class VideoFilterModelTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  testing::FakeVideoFilterService service;
  testing::FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  testing::TempDir temp;
  ScopedLogCapture log;
  testing::BackgroundJobs jobs;
  std::unique_ptr<VideoFilterModel> model;

  std::filesystem::path lutFolder() const { return std::filesystem::path(temp.path().toStdString()) / "luts"; }

  VideoFilterModel& make() {
    model = std::make_unique<VideoFilterModel>(service, repository, lutFolder(), defaults, clock,
                                               jobs.runner());
    return *model;
  }
  void finishWork() { jobs.finish(); }
  void runJob(std::size_t index) { jobs.run(index); }
  // Lets the coalescing delay pass and the bake finish.
  void pushNow() {
    clock.advance(VideoFilterModel::pushDelay);
    finishWork();
  }
  Json stored() const { return defaults.jsonData(VideoFilterModel::filtersKey).value_or(Json()); }
  std::filesystem::path writeFile(const std::string& name, const std::string& text) const {
    const auto path = std::filesystem::path(temp.path().toStdString()) / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(lutFolder(), code))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static VideoFilter contrast(double value) {
    VideoFilter filter;
    filter.contrast = value;
    return filter;
  }
};

TEST_F(VideoFilterModelTest, SetWritesTheDisplayAndItsPeersAndTheIdentityRemovesThem) {
  auto& filters = make();
  const std::string main = repository.hardwareKey(kMain);
  const std::string side = repository.hardwareKey(kSide);
  filters.peers = [&](const std::string& key) {
    return key == main ? std::set<std::string>{side, "9-9-9"} : std::set<std::string>{};
  };
  filters.set(contrast(1.2), kMain);
  EXPECT_EQ(filters.filter(kSide), contrast(1.2));
  ASSERT_EQ(filters.filters().size(), 3u);  // the offline member too
  EXPECT_TRUE(stored().contains("9-9-9"));
  EXPECT_EQ(stored()[side]["contrast"], 1.2);

  filters.reset(kMain);
  EXPECT_THAT(filters.filters(), IsEmpty());
  EXPECT_EQ(stored(), Json::object());
  EXPECT_EQ(filters.filter(kMain), VideoFilter());
}

TEST_F(VideoFilterModelTest, ABurstOfChangesMakesOnePushWithTheLastFilter) {
  auto& filters = make();
  filters.displaysChanged({kMain, kSide});
  pushNow();
  EXPECT_EQ(service.passUpdates, 1);
  EXPECT_THAT(service.passes, IsEmpty());  // no filter yet: no pass at all

  filters.set(contrast(1.1), kMain);
  clock.advance(5ms);
  filters.set(contrast(1.2), kMain);
  clock.advance(5ms);
  filters.set(contrast(1.3), kMain);
  clock.advance(5ms);
  EXPECT_EQ(service.passUpdates, 1);
  clock.advance(1ms);
  finishWork();
  EXPECT_EQ(service.passUpdates, 2);
  ASSERT_EQ(service.passes.size(), 1u);
  EXPECT_EQ(service.passes.at(kMain).filter, contrast(1.3));
}

TEST_F(VideoFilterModelTest, APushOvertakenByANewerOneNeverReachesTheService) {
  auto& filters = make();
  filters.displaysChanged({kMain});
  pushNow();
  const int before = service.passUpdates;

  filters.set(contrast(1.2), kMain);
  clock.advance(VideoFilterModel::pushDelay);  // the first bake starts
  filters.set(contrast(1.5), kMain);
  clock.advance(VideoFilterModel::pushDelay);  // the second one starts while the first still bakes
  ASSERT_EQ(jobs.size(), 2u);
  runJob(1);  // the newer one finishes first
  EXPECT_EQ(service.passUpdates, before + 1);
  EXPECT_EQ(service.passes.at(kMain).filter, contrast(1.5));
  runJob(0);  // the older one's late result is dropped
  EXPECT_EQ(service.passUpdates, before + 1);
  EXPECT_EQ(service.passes.at(kMain).filter, contrast(1.5));
}

TEST_F(VideoFilterModelTest, PassesCoversAndAreasGoToTheScreenADisplayStandsOn) {
  auto& filters = make();
  filters.screen = [](DisplayID id) { return id == kSide ? DisplayID{77} : id; };
  filters.displaysChanged({kMain, kSide});
  filters.set(contrast(1.2), kSide);
  filters.setCovered(true, kSide);
  filters.setCovered(true, kMain);
  pushNow();
  EXPECT_EQ(service.passes.count(77), 1u);
  EXPECT_EQ(service.passes.count(kSide), 0u);
  EXPECT_EQ(service.covered, (std::set<DisplayID>{kMain, 77}));

  // A covered display that goes offline leaves the cover set but stays remembered.
  filters.displaysChanged({kMain});
  pushNow();
  EXPECT_EQ(service.covered, (std::set<DisplayID>{kMain}));
  EXPECT_TRUE(filters.isCovered(kSide));
  const auto covers = defaults.value(VideoFilterModel::coversKey);
  ASSERT_TRUE(covers && covers->get<PropertyArray>());
  EXPECT_EQ(covers->get<PropertyArray>()->size(), 2u);

  filters.displaysChanged({kMain, kSide});
  filters.setArea(true, kSide);
  filters.setAreaPassesClicks(true, kSide);
  EXPECT_EQ(service.areas, (std::set<DisplayID>{77}));
  EXPECT_TRUE(service.areaPassesClicks.at(77));
  // The service reports the window it closed by the screen's id: every area on it goes.
  service.userClosesArea(77);
  EXPECT_THAT(filters.areas(), IsEmpty());
  EXPECT_THAT(filters.passingClicks(), IsEmpty());
}

TEST_F(VideoFilterModelTest, CoversAndAreasNeedCaptureAccessOnlyToSwitchOn) {
  auto& filters = make();
  filters.displaysChanged({kMain});
  service.permission = {false, false, 0};
  filters.setCovered(true, kMain);
  EXPECT_TRUE(filters.needsPermission());
  EXPECT_FALSE(filters.isCovered(kMain));
  EXPECT_FALSE(defaults.contains(VideoFilterModel::coversKey));
  filters.setArea(true, kMain);
  EXPECT_THAT(filters.areas(), IsEmpty());
  EXPECT_THAT(service.areas, IsEmpty());
  EXPECT_EQ(service.permission.requests, 2);

  // Granted on the next request: the flag clears.
  service.permission.grantsOnRequest = true;
  filters.setArea(true, kMain);
  EXPECT_FALSE(filters.needsPermission());
  EXPECT_EQ(filters.areas(), (std::set<DisplayID>{kMain}));
  // An area whose display leaves closes, clearing the last error with it.
  service.fail(kSide, "capture stopped");
  EXPECT_EQ(filters.lastError(), "Окно фильтра закрыто: capture stopped");
  filters.setAreaPassesClicks(true, kMain);
  filters.displaysChanged({kSide});
  EXPECT_THAT(filters.areas(), IsEmpty());
  EXPECT_THAT(filters.passingClicks(), IsEmpty());
  EXPECT_THAT(service.areas, IsEmpty());
  EXPECT_EQ(filters.lastError(), std::nullopt);
  // Switching off never asks.
  service.permission = {false, false, 0};
  filters.setCovered(false, kMain);
  EXPECT_EQ(service.permission.requests, 0);
}

TEST_F(VideoFilterModelTest, AWhiteLevelDimsWhiteOnlyAndFollowsTheBrightness) {
  struct Case {
    std::optional<double> nits;
    float gain;
  };
  auto& filters = make();
  filters.displaysChanged({kMain});
  std::optional<double> nits;
  filters.currentNits = [&](DisplayID) { return nits; };
  pushNow();
  filters.brightnessChanged();
  EXPECT_EQ(clock.pendingCount(), 0u);  // no white level anywhere: nothing to push

  VideoFilter white;
  white.whiteNits = 200;
  filters.set(white, kMain);
  pushNow();
  for (const auto& c : {Case{400.0, 0.5f}, Case{150.0, 1.0f}, Case{std::nullopt, 1.0f}, Case{0.0, 1.0f}}) {
    nits = c.nits;
    const int before = service.passUpdates;
    filters.brightnessChanged();
    pushNow();
    EXPECT_EQ(service.passUpdates, before + 1);
    EXPECT_EQ(service.passes.at(kMain), VideoFilterPass(white, nullptr, c.gain));
  }
}

TEST_F(VideoFilterModelTest, StoredFiltersAreReadEntryByEntryAndAnUnreadableOneIsWrittenBack) {
  const Json bad = {{"contrast", "high"}};
  defaults.setJsonData(VideoFilterModel::filtersKey,
                       Json{{"0-0-1", {{"contrast", 1.5}}},  // an older record: the rest neutral
                            {"0-0-2", bad},
                            {"0-0-3", {{"gamma", 1.2}, {"lut", {{"file", "../x.cube"}, {"name", "X"}}}}}});
  auto& filters = make();
  EXPECT_EQ(filters.filter(kMain), contrast(1.5));
  VideoFilter third;
  third.gamma = 1.2;
  EXPECT_EQ(filters.filter(kThird), third);  // the name outside the folder is dropped, the rest kept
  EXPECT_EQ(filters.filter(kSide), VideoFilter());
  const auto errors = log.messages("VideoFilter");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_THAT(errors, ElementsAre(HasSubstr("0-0-2"), HasSubstr("0-0-3")));

  filters.set(contrast(1.1), kMain);
  EXPECT_EQ(stored()["0-0-2"], bad);
  EXPECT_FALSE(stored()["0-0-3"].contains("lut"));
  EXPECT_EQ(log.messages("VideoFilter").size(), 2u);  // logged once, not again at every write
  // Writing the display again replaces the kept record.
  filters.set(contrast(1.3), kSide);
  EXPECT_EQ(stored()["0-0-2"]["contrast"], 1.3);
}

// Stored filters nested a million levels deep are read as no filters: the model starts, the
// stored value stays as it is until a save replaces it, and the log says why once.
TEST_F(VideoFilterModelTest, StoredFiltersNestedBeyondAnyRecordAreLeftAsTheyAre) {
  const std::string text = R"({"0-0-1": {"contrast": )" + testing::nestedArrays(1'000'000) + "}}";
  const Bytes data(text.begin(), text.end());
  defaults.setValue(VideoFilterModel::filtersKey, PropertyValue(data));
  auto& filters = make();
  EXPECT_THAT(filters.filters(), IsEmpty());
  EXPECT_EQ(defaults.data(VideoFilterModel::filtersKey), data);
  EXPECT_FALSE(defaults.jsonData(VideoFilterModel::filtersKey));  // asked again: not logged again
  const auto messages = log.messages("Settings");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages.front(), HasSubstr("videoFilters"));
  EXPECT_THAT(messages.front(), HasSubstr("nested more than"));
}

TEST_F(VideoFilterModelTest, ImportingACubeCopiesItBytewiseAndRemovingEmptiesTheFolder) {
  auto& filters = make();
  filters.displaysChanged({kMain});
  const auto source = writeFile("warm.cube", kWarmCube);
  testing::runTask([&]() -> QCoro::Task<void> {
    auto import = filters.importLUT(source, kMain);
    finishWork();
    co_await import;
  }());
  const auto entries = folderEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(LUTReference::isValidFileName(entries[0]));
  EXPECT_EQ(testing::readFile(QString::fromStdString((lutFolder() / entries[0]).string())), kWarmCube);
  const Json entry = stored()[repository.hardwareKey(kMain)];
  EXPECT_EQ(entry["lut"], (Json{{"file", entries[0]}, {"name", "Warm"}}));
  EXPECT_EQ(entry["lutMix"], 1);
  pushNow();
  ASSERT_EQ(service.passes.count(kMain), 1u);
  EXPECT_TRUE(service.passes.at(kMain).cube);  // the table is in the picture

  filters.removeLUT(kMain);
  EXPECT_THAT(folderEntries(), IsEmpty());
  EXPECT_THAT(filters.luts(), IsEmpty());
  EXPECT_EQ(filters.filter(kMain), VideoFilter());
}

TEST_F(VideoFilterModelTest, AFileThatIsNoThreeDTableChangesNothing) {
  struct Case {
    const char* name;
    std::string text;
  };
  auto& filters = make();
  filters.set(contrast(1.2), kMain);
  for (const auto& c : {Case{"one.cube", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n"}, Case{"empty.cube", ""}}) {
    SCOPED_TRACE(c.name);
    const auto source = writeFile(c.name, c.text);
    testing::runTask([&]() -> QCoro::Task<void> {
      auto import = filters.importLUT(source, kMain);
      finishWork();
      co_await import;
    }());
    EXPECT_EQ(filters.lastError(), "Не удалось прочитать файл: нужен 3D LUT в формате .cube");
    EXPECT_THAT(folderEntries(), IsEmpty());
    EXPECT_EQ(filters.filter(kMain), contrast(1.2));
  }
  EXPECT_THAT(log.messages("VideoFilter"), ElementsAre(HasSubstr("LUT import failed"), HasSubstr("LUT import failed")));
}

// A ".cube" file larger than the largest table is refused before it is read, whether imported
// or named by a stored filter; so is what is no regular file. The import says why in the log and
// shows its error; at start the filter renders without the table and the log says why once.
TEST_F(VideoFilterModelTest, AFileNoTableCanBeIsRefusedWithoutReadingIt) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
  };
  const std::vector<Case> cases{
      {"larger than any table",
       [](const std::filesystem::path& path) {
         std::ofstream(path) << kWarmCube;
         std::filesystem::resize_file(path, LUT3D::maximumFileSize + 1);
       },
       "larger than"},
      {"a pipe without a writer",
       [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "not a regular file"},
      {"a link to a device without end",
       [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/zero", path); },
       "not a regular file"},
  };
  const std::string stored = "0D1B4C51-7F2A-4E0B-9A36-1C2D3E4F5A6B.cube";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(lutFolder());
    std::filesystem::create_directories(lutFolder());
    ASSERT_NO_FATAL_FAILURE(c.make(lutFolder() / stored));
    VideoFilter withTable;
    withTable.lut = LUTReference{stored, "Huge"};
    defaults.setJsonData(VideoFilterModel::filtersKey, Json{{repository.hardwareKey(kMain), withTable.toJson()}});
    const ScopedLogCapture capture;
    auto& filters = make();
    finishWork();
    EXPECT_THAT(filters.luts(), IsEmpty());
    EXPECT_THAT(capture.messages("VideoFilter"), ElementsAre(AllOf(HasSubstr("Stored LUT left out"), HasSubstr(c.reason))));

    testing::runTask([&]() -> QCoro::Task<void> {
      auto import = filters.importLUT(lutFolder() / stored, kSide);
      finishWork();
      co_await import;
    }());
    EXPECT_EQ(filters.lastError(), "Не удалось прочитать файл: нужен 3D LUT в формате .cube");
    EXPECT_FALSE(filters.filter(kSide).lut);
    const auto messages = capture.messages("VideoFilter");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_THAT(messages.back(), AllOf(HasSubstr("LUT import failed"), HasSubstr(c.reason)));
  }
}

TEST_F(VideoFilterModelTest, TablesLoadAtStartAndCleanUpKeepsWhatIsNotOurs) {
  std::filesystem::create_directories(lutFolder());
  const std::string kept = "0D1B4C51-7F2A-4E0B-9A36-1C2D3E4F5A6B.cube";
  const std::string stray = "11111111-2222-4333-8444-555555555555.cube";
  std::ofstream(lutFolder() / kept) << kWarmCube;
  std::ofstream(lutFolder() / stray) << kWarmCube;
  std::ofstream(lutFolder() / "notes.txt") << "mine";
  std::filesystem::create_directory(lutFolder() / "11111111-2222-4333-8444-000000000000.cube");
  VideoFilter withTable;
  withTable.lut = LUTReference{kept, "Warm"};
  defaults.setJsonData(VideoFilterModel::filtersKey, Json{{repository.hardwareKey(kMain), withTable.toJson()}});

  auto& filters = make();
  filters.displaysChanged({kMain});
  ASSERT_EQ(jobs.size(), 1u);  // the tables are read off the main thread
  EXPECT_THAT(filters.luts(), IsEmpty());
  pushNow();  // the first push bakes before the table has arrived
  EXPECT_EQ(filters.luts().count(kept), 1u);
  EXPECT_FALSE(service.passes.at(kMain).cube);
  pushNow();  // the table's arrival pushes again
  EXPECT_TRUE(service.passes.at(kMain).cube);

  // Clearing another display's table cleans up: the stray copy goes, the rest stays.
  filters.removeLUT(kSide);
  EXPECT_THAT(folderEntries(),
              ElementsAre(kept, "11111111-2222-4333-8444-000000000000.cube", "notes.txt"));
}

TEST_F(VideoFilterModelTest, NoReferencedTableReadsNothing) {
  make();
  EXPECT_TRUE(jobs.empty());
  EXPECT_EQ(clock.pendingCount(), 0u);
}

}  // namespace
}  // namespace tarnivox

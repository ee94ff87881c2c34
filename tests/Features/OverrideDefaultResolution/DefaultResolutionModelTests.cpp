// The default-resolution model over the desk's override folders and administrator prompt, and
// over an in-memory double where a write must be held open.

#include <gtest/gtest.h>

#include <QFileInfo>

#include <plist/plist.h>
#include <sys/stat.h>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/OverrideDefaultResolution/DefaultResolutionModel.hpp"
#include "Platform/Display/LibraryDisplayOverrides.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "Support/RunTask.hpp"
#include "Support/TempDir.hpp"
#include "System/Desk/DeskFile.hpp"
#include "DefaultResolutionTestDisplay.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

using Mode = DisplayOverridePlist::Mode;

using default_resolution_test::kKey;
using default_resolution_test::kPath;

Bytes textBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Runs the model over real files in a temporary folder. The members are built in the order they
// are declared and each needs earlier ones: base uses folder, desk uses base, files uses desk, and
// model uses files and defaults. Moving one above what it needs would use it before it is
// constructed.
struct DefaultResolutionOnTheDesk : ::testing::Test {
  testing::TempDir folder;
  std::string base = folder.path("Library").toStdString();
  DeskState desk{DeskFile::parse(R"({"overrides": {"root": "Overrides", "systemRoot": "System"}})", base)};
  LibraryDisplayOverrides files{desk};
  MemorySettingsStore defaults;
  ScopedLogCapture log;
  DefaultResolutionModel model{files, defaults};

  // The "Overrides" part repeats the root given in the desk's JSON above, so the two must change
  // together.
  std::string file(const std::string& path = kPath) const { return base + "/Overrides/" + path; }
  // Sets how the desk's administrator prompt is answered from now on. Tests that never call this
  // rely on the default, which lets the writes through.
  void answer(Desk::AdministratorAnswer answer) {
    desk.modify([answer](Desk& d, auto&) { d.administrator = answer; });
  }
};

TEST_F(DefaultResolutionOnTheDesk, InstallWritesTheMonitorsFileAndResetRemovesItWithItsFolder) {
  testing::runTask(model.install(Mode{2560, 1440, 60}, kKey));
  EXPECT_TRUE(model.errors().empty());
  const auto written = files.read(kPath, false);
  ASSERT_TRUE(written);
  struct stat status {};
  ASSERT_EQ(::stat(file().c_str(), &status), 0);
  // The mask drops the file type bits. What remains must let everyone read the file and its owner
  // alone write it.
  EXPECT_EQ(status.st_mode & 0777, 0644u);

  plist_t root = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(written->data()), static_cast<std::uint32_t>(written->size()), &root);
  ASSERT_TRUE(root);
  // The parser also accepts binary property lists, so the XML form needs a check of its own.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(written->data()), 5), "<?xml");
  std::uint64_t vendor = 0, product = 0;
  plist_get_uint_val(plist_dict_get_item(root, "DisplayVendorID"), &vendor);
  plist_get_uint_val(plist_dict_get_item(root, "DisplayProductID"), &product);
  // The file holds the ids as numbers, while the path spells them in hexadecimal: 4660 is 0x1234,
  // as in the folder DisplayVendorID-1234, and 22136 is 0x5678.
  EXPECT_EQ(vendor, 4660u);
  EXPECT_EQ(product, 22136u);
  std::uint64_t length = 0;
  // The pointer leads into the parsed tree, so it may be used only until plist_free below, which
  // releases the root with all its items.
  const char* data = plist_get_data_ptr(plist_dict_get_item(root, "default-resolution"), &length);
  EXPECT_TRUE(data);
  EXPECT_EQ(length, 12u);
  plist_free(root);
  EXPECT_EQ(model.installed(kPath), (Mode{2560, 1440, 60}));
  EXPECT_TRUE(defaults.contains(DefaultResolutionModel::recordsKey));

  // There was no file before the install, so the reset has nothing to bring back and removes the
  // file, its vendor folder and the record. As that was the last record, the settings key goes
  // too.
  testing::runTask(model.reset(kPath));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file())));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(base + "/Overrides/DisplayVendorID-1234")));
  EXPECT_FALSE(defaults.contains(DefaultResolutionModel::recordsKey));
  EXPECT_FALSE(model.installed(kPath));
}

TEST_F(DefaultResolutionOnTheDesk, ARefusedPromptLeavesNoTextRecordOrBusyPath) {
  answer(Desk::AdministratorAnswer::refuse);
  testing::runTask(model.install(Mode{2560, 1440, 60}, kKey));
  // Refusing the prompt is an answer and not a failure, so no error text appears, unlike when the
  // write itself fails.
  EXPECT_TRUE(model.errors().empty());
  EXPECT_TRUE(model.busy().empty());
  EXPECT_TRUE(model.records().empty());
  EXPECT_FALSE(defaults.contains(DefaultResolutionModel::recordsKey));
  EXPECT_FALSE(files.read(kPath, false));

  // Installed, then a refused reset leaves the file and its record.
  answer(Desk::AdministratorAnswer::approve);
  testing::runTask(model.install(Mode{2560, 1440, 60}, kKey));
  answer(Desk::AdministratorAnswer::refuse);
  testing::runTask(model.reset(kPath));
  EXPECT_TRUE(model.errors().empty());
  EXPECT_TRUE(model.busy().empty());
  EXPECT_EQ(model.installed(kPath), (Mode{2560, 1440, 60}));
}

TEST_F(DefaultResolutionOnTheDesk, ModesOutsideTheBoundsAreRefusedAndNothingIsWritten) {
  // The refused rows lie just outside a limit: width 639 and 16385, height 479, rate 0 and 481.
  // The accepted ones sit exactly on the limits, 640x480 at 1 and 16384x16384 at 480.
  const struct {
    Mode mode;
    bool accepted;
  } cases[] = {
      {{639, 480, 60}, false},     {{640, 479, 60}, false},         {{16385, 1080, 60}, false},
      {{1920, 1080, 0}, false},    {{1920, 1080, 481}, false},      {{640, 480, 1}, true},
      {{16384, 16384, 480}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode.width) + "x" + std::to_string(c.mode.height) + "@" +
                 std::to_string(c.mode.refreshRate));
    const auto journalBefore = desk.journal().size();
    testing::runTask(model.install(c.mode, kKey));
    if (c.accepted) {
      // The refused rows before have left an error under this same path, so an empty map also
      // shows that a valid install clears it.
      EXPECT_TRUE(model.errors().empty());
      EXPECT_EQ(model.installed(kPath), c.mode);
    } else {
      EXPECT_EQ(model.errors(), (std::map<std::string, QString>{
                                    {kPath, "Разрешение — от 640×480 до 16384×16384, от 1 до 480 Гц"}}));
      EXPECT_EQ(desk.journal().size(), journalBefore);  // no prompt, no step
    }
  }
}

TEST_F(DefaultResolutionOnTheDesk, AFailedStepShowsTheWriteText) {
  // A folder standing where the file goes makes the privileged step fail.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(file())));
  testing::runTask(model.install(Mode{2560, 1440, 60}, kKey));
  EXPECT_EQ(model.errors().at(kPath), "Не удалось записать файл: нужен пароль администратора");
  // A record says that the file in place is ours, so a write that failed must not leave one.
  EXPECT_TRUE(model.records().empty());
  EXPECT_TRUE(model.busy().empty());
}

// Runs the model over files held in memory, where a test can plant a file, count the writes or
// delay them. The model is held by pointer so that a test can build it again after preparing the
// settings.
struct DefaultResolutionRecords : ::testing::Test {
  testing::FakeOverrideFiles files;
  MemorySettingsStore defaults;
  VirtualClock clock;
  ScopedLogCapture log;
  std::unique_ptr<DefaultResolutionModel> model = std::make_unique<DefaultResolutionModel>(files, defaults);

  // Reads the mode from the bytes in place and not from the model's records, so it shows what was
  // really written. The result is empty when there is no file.
  std::optional<Mode> modeOnDisk() const {
    const auto bytes = files.read(kPath, false);
    if (!bytes) return std::nullopt;
    return DisplayOverridePlist::defaultResolution(*bytes);
  }
};

TEST_F(DefaultResolutionRecords, TwoInstallsKeepTheFirstPreviousAndResetBringsItBack) {
  const auto before = DisplayOverridePlist::make(Mode{1920, 1080, 60}, kKey, std::nullopt);
  files.files[kPath] = before;
  testing::runTask(model->install(Mode{2560, 1440, 60}, kKey));
  // This install replaces a file the model wrote itself. The kept previous must remain the
  // 1920x1080 one; taking 2560x1440 instead would make a reset bring back our own file and lose
  // the user's.
  testing::runTask(model->install(Mode{3840, 2160, 30}, kKey));
  EXPECT_EQ(model->records().at(kPath).previous, before);
  EXPECT_EQ(modeOnDisk(), (Mode{3840, 2160, 30}));
  testing::runTask(model->reset(kPath));
  EXPECT_EQ(files.files.at(kPath), before);
  EXPECT_TRUE(model->records().empty());
}

TEST_F(DefaultResolutionRecords, WithoutAFileTheSystemCopyIsTheBaseAndNoPreviousIsKept) {
  files.systemFiles[kPath] = DisplayOverridePlist::make(Mode{1920, 1080, 60}, kKey, std::nullopt);
  testing::runTask(model->install(Mode{2560, 1440, 60}, kKey));
  // The system copy serves as the starting content but was never in the place we write to. A reset
  // therefore removes our file instead of writing that copy there.
  EXPECT_EQ(model->records().at(kPath).previous, std::nullopt);
  EXPECT_EQ(modeOnDisk(), (Mode{2560, 1440, 60}));
  // Stored with the bytes as Base64 text and no "previous" at all.
  EXPECT_EQ(defaults.jsonData(DefaultResolutionModel::recordsKey),
            (Json{{kPath, {{"written", base64Encode(files.files.at(kPath))}}}}));
  testing::runTask(model->reset(kPath));
  EXPECT_FALSE(files.files.contains(kPath));
}

TEST_F(DefaultResolutionRecords, AFileReplacedOutsideIsForgottenByResetAndKeptByTheNextInstall) {
  testing::runTask(model->install(Mode{2560, 1440, 60}, kKey));
  const auto foreign = DisplayOverridePlist::make(Mode{1280, 800, 60}, kKey, std::nullopt);
  files.files[kPath] = foreign;
  // The file does hold a valid mode, 1280x800, but its bytes are no longer those we wrote, so it
  // does not count as installed.
  EXPECT_FALSE(model->installed(kPath));

  // A new install keeps the replaced file as what a reset brings back.
  testing::runTask(model->install(Mode{2560, 1440, 60}, kKey));
  EXPECT_EQ(model->records().at(kPath).previous, foreign);

  files.files[kPath] = foreign;
  const auto writes = files.writes;
  // The file now belongs to someone else, so the reset must neither delete it nor put the previous
  // one back. It drops the record and logs that.
  testing::runTask(model->reset(kPath));
  EXPECT_EQ(files.writes, writes);  // nothing written
  EXPECT_EQ(files.files.at(kPath), foreign);
  EXPECT_TRUE(model->records().empty());
  EXPECT_FALSE(defaults.contains(DefaultResolutionModel::recordsKey));
  EXPECT_EQ(log.messages("DisplayOverrides"),
            std::vector<std::string>{std::string("Display override ") + kPath + " changed outside the app, forgetting it"});
}

TEST_F(DefaultResolutionRecords, WhileAWriteRunsThePathIsBusyAndOtherRequestsForItAreIgnored) {
  files.clock = &clock;
  // Together with the clock this makes a write last two virtual seconds, so install returns while
  // its write is still open.
  files.delay = 2s;
  auto first = model->install(Mode{2560, 1440, 60}, kKey);
  EXPECT_EQ(model->busy(), std::set<std::string>{kPath});
  auto second = model->install(Mode{1920, 1080, 60}, kKey);
  // The second request ends at once instead of waiting for its turn. The write count stays at 1,
  // and the file ends up with the first request's mode.
  EXPECT_TRUE(second.isReady());
  EXPECT_EQ(files.writes, 1);
  clock.advance(2s);
  EXPECT_TRUE(first.isReady());
  EXPECT_TRUE(model->busy().empty());
  EXPECT_EQ(modeOnDisk(), (Mode{2560, 1440, 60}));
}

TEST_F(DefaultResolutionRecords, UnknownDisplaysAndUnreadableBasesAreRefusedWithTheirTexts) {
  // Errors are kept by override path, and this key yields none, so there is no place to show a
  // text.
  testing::runTask(model->install(Mode{2560, 1440, 60}, "not-a-key"));
  EXPECT_TRUE(model->errors().empty());  // no override path: nothing at all
  // A file is in place but cannot be parsed. The install must stop there, since writing over it
  // would lose whatever it holds.
  files.files[kPath] = textBytes("not a property list");
  testing::runTask(model->install(Mode{2560, 1440, 60}, kKey));
  EXPECT_EQ(model->errors().at(kPath), "Файл настроек этого монитора в системе не читается, он не изменён");
  // The count covers both installs above: neither got as far as a write.
  EXPECT_EQ(files.writes, 0);
}

TEST_F(DefaultResolutionRecords, StoredRecordsAreReadOneByOne) {
  const auto written = DisplayOverridePlist::make(Mode{2560, 1440, 60}, kKey, std::nullopt);
  // The same bytes stand in the file and in the stored record, which is what lets the reloaded
  // record count as installed.
  files.files[kPath] = written;
  // One good entry stands beside one whose bytes cannot be decoded. The bad one is left out
  // without taking the good one with it.
  defaults.setJsonData(DefaultResolutionModel::recordsKey,
                       Json{{kPath, DefaultResolutionModel::Record{written, std::nullopt}.toJson()},
                            {"DisplayVendorID-1/DisplayProductID-2", {{"written", "not base64 ***"}}}});
  // The fixture's first model was built over an empty store. The records are read at creation, so
  // a new one is needed to see them.
  model = std::make_unique<DefaultResolutionModel>(files, defaults);
  EXPECT_EQ(model->records().size(), 1u);
  EXPECT_EQ(model->installed(kPath), (Mode{2560, 1440, 60}));
}

}  // namespace
}  // namespace tarnivox

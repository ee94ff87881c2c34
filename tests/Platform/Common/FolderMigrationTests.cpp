#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "Entities/Common/LogStore.hpp"
#include "Platform/Common/FolderMigration.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

void put(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives a marker text, so a comparison tells it apart from an empty
// file, which gives an empty string.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// symlink_status looks at the name itself, so a link whose target is gone still counts as present.
// Plain exists() would follow the link and miss it.
bool present(const fs::path& path) { return fs::exists(fs::symlink_status(path)); }

// A socket file at `path`, as a run that ended without removing it leaves one.
void leaveSocket(const fs::path& path) {
  // bind() makes the file and close() does not take it away, so what remains is a name with nobody
  // listening behind it.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
  ::close(fd);
}

// The files of the earlier layout, by their place below the home folder.
const std::map<std::string, std::string> earlierFiles{
    {".local/share/Tarnivox/presets.json", R"({"presets":[],"rules":[]})"},
    {".local/share/Tarnivox/presets.json.bak", "backup 0"},
    {".local/share/Tarnivox/presets.json.bak.1", "backup 1"},
    {".local/share/Tarnivox/luts/0E4B.cube", "LUT_3D_SIZE 2"},
    {".local/share/Tarnivox/Desk/Overrides/DisplayVendorID-610/DisplayProductID-a050", "<plist/>"},
    {"Logs/Tarnivox/Tarnivox.log", "line\n"},
    {"Logs/Tarnivox/Tarnivox.1.log", "older line\n"},
};

// Where each of them belongs now.
std::string movedPlace(const std::string& earlier) {
  // Swaps the old folder prefix for the new one and keeps the rest: "Logs/Tarnivox/Tarnivox.1.log"
  // becomes ".local/state/io.tarnivox.Tarnivox/Tarnivox.1.log". A path under neither prefix comes
  // back unchanged.
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{".local/share/Tarnivox/", ".local/share/io.tarnivox.Tarnivox/"},
        {"Logs/Tarnivox/", ".local/state/io.tarnivox.Tarnivox/"}})
    if (earlier.starts_with(from)) return to + earlier.substr(from.size());
  return earlier;
}

class FolderMigrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [place, bytes] : earlierFiles) put(home / place, bytes);
    // Read and write for the owner alone is narrower than a new file usually gets, so the first
    // test can tell that the mode travelled with the file.
    fs::permissions(home / ".local/share/Tarnivox/presets.json", fs::perms::owner_read | fs::perms::owner_write);
  }

  // Answers like getenv: HOME is the fixture's home, other names come from the map, and a name not
  // in it gives null, as an unset variable would. The pointers lead into `home` and `variables`,
  // so with a temporary map they are good only during the call.
  AppPaths pathsWith(const std::map<std::string, std::string>& variables) const {
    return AppPaths::of([&](const char* name) -> const char* {
      if (std::string_view(name) == "HOME") return home.c_str();
      const auto it = variables.find(name);
      return it == variables.end() ? nullptr : it->second.c_str();
    });
  }

  testing::TempDir dir;
  // The order matters: the home lies in the temporary folder, and the paths are worked out from
  // the home by pathsWith.
  fs::path home = dir.path("home").toStdString();
  AppPaths paths = pathsWith({});
  ScopedLogCapture log;
};

TEST_F(FolderMigrationTest, TheEarlierLayoutMovesOverWholeWithOneNoticeAndLeavesNoOldFolder) {
  const auto outcome = FolderMigration::run(paths);
  EXPECT_EQ(outcome.moved, earlierFiles.size());
  EXPECT_THAT(outcome.left, ::testing::IsEmpty());
  for (const auto& [place, bytes] : earlierFiles) {
    EXPECT_EQ(contents(home / movedPlace(place)), bytes) << place;
    EXPECT_FALSE(present(home / place)) << place;
  }
  EXPECT_EQ(fs::status(paths.data / "presets.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(present(home / ".local/share/Tarnivox"));
  EXPECT_FALSE(present(home / "Logs")) << "nothing is left under ~/Logs, not even the folder";

  const auto lines = log.messages("Folders");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr("Moved 7 file(s) of the earlier folder layout"));
  EXPECT_THAT(lines[0], HasSubstr((home / ".local/share/Tarnivox").string() + " → " + paths.data.string()));
  EXPECT_THAT(lines[0], HasSubstr((home / "Logs/Tarnivox").string() + " → " + paths.state.string()));
  EXPECT_THAT(lines[0], HasSubstr("0 left where they were"));

  // Done once: the next start finds nothing to move and says nothing.
  EXPECT_EQ(FolderMigration::run(paths).moved, 0u);
  // The capture still holds the first run's line, so a count of one means that the second run
  // added none.
  EXPECT_EQ(log.messages("Folders").size(), 1u);
}

TEST_F(FolderMigrationTest, AFileAlreadyInTheNewPlaceIsNeverOverwrittenAndTheOldOneStays) {
  put(paths.data / "presets.json", "newer presets");
  put(paths.state / "Tarnivox.log", "newer log\n");
  const auto outcome = FolderMigration::run(paths);

  EXPECT_EQ(contents(paths.data / "presets.json"), "newer presets");
  EXPECT_EQ(contents(paths.state / "Tarnivox.log"), "newer log\n");
  EXPECT_EQ(contents(home / ".local/share/Tarnivox/presets.json"),
            earlierFiles.at(".local/share/Tarnivox/presets.json"));
  EXPECT_EQ(contents(home / "Logs/Tarnivox/Tarnivox.log"), "line\n");
  EXPECT_EQ(contents(paths.data / "presets.json.bak"), "backup 0") << "the others move all the same";
  // Two of the seven names are taken, so five files move.
  EXPECT_EQ(outcome.moved, earlierFiles.size() - 2);
  ASSERT_EQ(outcome.left.size(), 2u);
  // The entry from the data folder is expected ahead of the one from the log folder, and the log
  // line below repeats both in that order.
  EXPECT_THAT(outcome.left[0], HasSubstr((home / ".local/share/Tarnivox/presets.json").string() +
                                         " (a file of that name is already in " + paths.data.string() + ")"));

  const auto lines = log.messages("Folders");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr("Moved 5 file(s)"));
  EXPECT_THAT(lines[0], HasSubstr("2 left where they were: " + outcome.left[0] + ", " + outcome.left[1]));
}

TEST_F(FolderMigrationTest, AMoveThatFailsLeavesTheOldFiles) {
  // A plain file under the folder's name keeps the state folder from being created, so neither log
  // file has anywhere to go.
  put(paths.state, "a file where the state folder should be");
  const auto outcome = FolderMigration::run(paths);

  EXPECT_EQ(contents(home / "Logs/Tarnivox/Tarnivox.log"), "line\n");
  EXPECT_EQ(contents(home / "Logs/Tarnivox/Tarnivox.1.log"), "older line\n");
  EXPECT_EQ(contents(paths.data / "presets.json.bak.1"), "backup 1") << "the data folder moves all the same";
  EXPECT_EQ(outcome.moved, 5u);
  // A folder that cannot be moved is reported once as a whole: two log files stay behind, but
  // there is one entry, and the log line counts one.
  ASSERT_EQ(outcome.left.size(), 1u);
  EXPECT_THAT(outcome.left[0], HasSubstr((home / "Logs/Tarnivox").string()));
  EXPECT_THAT(log.messages("Folders"), ::testing::ElementsAre(HasSubstr("1 left where they were")));
}

TEST(FolderMigration, WithoutAnEarlierLayoutNothingIsMadeAndNothingSaid) {
  testing::TempDir dir;
  const fs::path home = dir.path().toStdString();
  fs::create_directories(home / "Logs");  // the user's own, empty
  ScopedLogCapture log;
  const auto paths =
      AppPaths::of([&](const char* name) { return std::string_view(name) == "HOME" ? home.c_str() : nullptr; });
  const auto outcome = FolderMigration::run(paths);
  EXPECT_EQ(outcome.moved, 0u);
  EXPECT_TRUE(outcome.left.empty());
  EXPECT_TRUE(log.messages("Folders").empty());
  EXPECT_FALSE(present(home / ".local"));
  // An empty Logs folder that was there before stays. In the first test the same folder goes,
  // because there the migration itself emptied it.
  EXPECT_TRUE(present(home / "Logs"));
}

// On another file system a file is copied whole, with its permissions, before the old one goes;
// links stay links, and a name already taken stays taken.
TEST(FolderMigration, AcrossFileSystemsFilesAreCopiedBeforeTheOldOnesGo) {
  // mkdtemp writes the name it chose over the X characters, so this has to be a writable array,
  // and `from` can be taken from it only afterwards.
  char pattern[] = "/dev/shm/tarnivox-migration-XXXXXX";
  if (!::mkdtemp(pattern)) GTEST_SKIP() << "no /dev/shm";
  const fs::path from = pattern;
  testing::TempDir dir;
  const fs::path to = dir.path("data/io.tarnivox.Tarnivox").toStdString();
  struct stat a {}, b {};
  // Equal device numbers mean one file system, where a plain rename would do and the copying would
  // go untested. The temporary folder is asked instead of `to`, which does not exist yet.
  if (::stat(from.c_str(), &a) != 0 || ::stat(dir.path().toUtf8().constData(), &b) != 0 || a.st_dev == b.st_dev) {
    fs::remove_all(from);
    GTEST_SKIP() << "/dev/shm and the temporary folder are one file system";
  }
  const std::string big(300'000, 'x');  // more than one read
  put(from / "presets.json", big);
  fs::permissions(from / "presets.json", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  put(from / "luts/a.cube", "lut");
  // The target is relative to the link's own folder, so the link leads to the moved luts/a.cube
  // once both are in the new place.
  fs::create_symlink("luts/a.cube", from / "current.cube");
  put(from / "taken", "old");
  put(to / "taken", "new");

  FolderMigration::Outcome outcome;
  FolderMigration::moveContents(from, to, outcome);
  // The three are presets.json, luts/a.cube and the link; the luts folder is not counted, and
  // "taken" is in `left`.
  EXPECT_EQ(outcome.moved, 3u);
  ASSERT_EQ(outcome.left.size(), 1u);
  EXPECT_THAT(outcome.left[0], HasSubstr((from / "taken").string()));
  EXPECT_EQ(contents(to / "presets.json"), big);
  EXPECT_EQ(fs::status(to / "presets.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(contents(to / "luts/a.cube"), "lut");
  EXPECT_EQ(fs::read_symlink(to / "current.cube"), "luts/a.cube");
  EXPECT_EQ(contents(to / "taken"), "new");
  EXPECT_EQ(contents(from / "taken"), "old");
  EXPECT_FALSE(present(from / "presets.json"));
  EXPECT_FALSE(present(from / "luts"));
  EXPECT_FALSE(present(from / "current.cube"));
  // This folder lies outside the TempDir and still holds "taken", so the test has to remove it
  // itself.
  fs::remove_all(from);
}

// The sockets and the lock that an earlier run kept in the data folder go once the runtime folder
// is elsewhere, unless a running copy still holds the lock.
TEST_F(FolderMigrationTest, SocketsAndLockLeftInTheDataFolderGoWhenNoCopyHoldsThem) {
  struct Case {
    const char* what;
    bool runtimeFolder, lockHeld, removed;
  };
  // The cases share one home. The earlier files move during the first, so in the later ones
  // presets.json.bak shows that clearing away the sockets spares other files in the data folder.
  for (const auto& c : {Case{"runtime folder set, lock free", true, false, true},
                        Case{"runtime folder set, lock held", true, true, false},
                        Case{"no runtime folder: they are in use where they are", false, false, false}}) {
    const auto paths = pathsWith(
        c.runtimeFolder ? std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", dir.path("run").toStdString()}}
                        : std::map<std::string, std::string>{});
    fs::create_directories(paths.data);
    leaveSocket(paths.data / "control.sock");
    leaveSocket(paths.data / "instance.sock");
    put(paths.data / "instance.lock", "4242");
    // A flock belongs to the opened file and not to the process, so this descriptor can play the
    // running copy: an attempt through another open() of the same file is refused while it holds
    // the lock.
    const int holder = ::open((paths.data / "instance.lock").c_str(), O_RDWR);
    if (c.lockHeld) {
      ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    }

    FolderMigration::run(paths);
    for (const char* name : {"control.sock", "instance.sock", "instance.lock"})
      EXPECT_EQ(present(paths.data / name), !c.removed) << c.what << ": " << name;
    EXPECT_EQ(contents(paths.data / "presets.json.bak"), "backup 0") << c.what;
    ::close(holder);
    // In two cases the files are still there, and bind() fails on a name that exists, so the next
    // case needs them gone.
    for (const char* name : {"control.sock", "instance.sock", "instance.lock"}) fs::remove(paths.data / name);
  }
}

}  // namespace
}  // namespace tarnivox

/*
 * Lays out small trees of desktop entries in a temporary folder and checks which entry id a
 * window's class and instance resolve to. One fixture writes a user and a system data folder whose
 * files each stand for one matching or skipping rule. Tests hand both folders to `DesktopEntries`,
 * the user's first because that order decides which of two entries with the same id counts, and
 * compare `identity` with the expected string. Further tests cover the reading that is kept until
 * `refresh`, folders that don't exist, and the folder list taken from the environment variables.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include "Linux/Workspace/DesktopEntries.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TempDir.hpp"

using namespace std::string_literals;

namespace tarnivox {
namespace {

using testing::ScopedEnvironment;
using testing::TempDir;

// Two XDG data folders, the user's before the system's, each with its applications.
struct Applications {
  TempDir folder;
  std::filesystem::path user() const { return folder.path("user").toStdString(); }
  std::filesystem::path system() const { return folder.path("system").toStdString(); }

  // Writes the bytes exactly as given, so a test can store Latin-1 or CRLF text. The file is
  // closed when the function returns, which puts the content on disk before anything reads it. A
  // failed assertion ends only this function, not the constructor or test that called it.
  static void write(const std::filesystem::path& data, const std::string& relative, const std::string& text) {
    const auto path = data / "applications" / relative;
    std::filesystem::create_directories(path.parent_path());
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
  }
  // The keys land in the `[Desktop Entry]` group because they are appended straight after its
  // header and the two common keys. Text for another group has to be put before or after the whole
  // result.
  static std::string entry(const std::string& keys) { return "[Desktop Entry]\nName=Some\nExec=some\n" + keys; }

  Applications() {
    write(user(), "org.example.Editor.desktop", entry("Type=Application\nStartupWMClass=editor-main\n"));
    // Shadowed by the user's entry of the same id.
    write(system(), "org.example.Editor.desktop", entry("Type=Application\nStartupWMClass=shadowed\n"));
    // The subfolder becomes part of the id: `kde/viewer.desktop` is expected as
    // `kde-viewer.desktop`.
    write(user(), "kde/viewer.desktop", entry("Type=Application\n"));
    // `Hidden=true` in the user's folder also has to suppress the system's entry of the same id,
    // written next, although that one names the class `gone`.
    write(user(), "gone.desktop", entry("Type=Application\nHidden=true\n"));
    write(system(), "gone.desktop", entry("Type=Application\nStartupWMClass=gone\n"));
    write(system(), "Player.desktop", entry("Type=Application\n"));
    write(system(), "org.gnome.Nautilus.desktop", entry("Type=Application\n"));
    write(system(), "link.desktop", entry("Type=Link\nStartupWMClass=linky\n"));
    // A lone byte E9 before the line end is not valid UTF-8, so the value can only be read as
    // Latin-1. The window in the matching case carries the same letter as UTF-8.
    write(system(), "cafe.desktop", entry("Type=Application\nStartupWMClass=Caf\xE9\n"));
    // The file holds `two\swords`, where `\s` is the escape for a space, so the value is `two
    // words`. The line ends are CRLF, and a carriage return left on the value would spoil the
    // match.
    write(system(), "spaced.desktop", entry("Type = Application\r\nStartupWMClass = two\\swords\r\n"));
    // The action group stands before the main one, so a parser that ignored group headers would
    // pick up `actionclass`.
    write(system(), "action.desktop", "[Desktop Action new]\nStartupWMClass=actionclass\n" + entry("Type=Application\n"));
    // The class key sits at the very start and the padding alone is as long as the limit, so the
    // file is larger than allowed. Reading just the first part would still find `huge`, which is
    // why the case shows that the whole entry is skipped.
    write(system(), "huge.desktop",
          entry("Type=Application\nStartupWMClass=huge\n") + std::string(DesktopEntries::maximumEntryBytes, '#'));
    write(system(), "a/b/c/d/e/deep.desktop", entry("Type=Application\nStartupWMClass=deep\n"));
    write(system(), "notes.txt", entry("Type=Application\nStartupWMClass=notes\n"));
    // Both claim the same class: the first by name wins.
    write(system(), "first.desktop", entry("Type=Application\nStartupWMClass=Twin\n"));
    write(system(), "second.desktop", entry("Type=Application\nStartupWMClass=Twin\n"));
    // A named pipe is never opened (reading it would wait for a writer).
    const auto pipe = system() / "applications" / "pipe.desktop";
    ::mkfifo(pipe.c_str(), 0600);
  }
};

// An expected identity ending in `.desktop` is the id of an entry. One without it is the window's
// own class name or instance, meaning that nothing matched.
struct MatchCase {
  const char* what;
  WindowClass window;
  std::string identity;
};

// In the cases for skipped entries the class asked for is the one written in the skipped file, so
// a wrong match shows up as an id such as `huge.desktop` instead of `huge`. The case for
// precedence uses the instance `player`, which alone would match `Player.desktop` by id, with a
// class that another entry claims through `StartupWMClass`.
TEST(DesktopEntries, MapsAWindowClassToTheInstalledEntryOrItsClassName) {
  Applications applications;
  DesktopEntries entries({applications.user(), applications.system()});
  const std::vector<MatchCase> cases = {
      {"StartupWMClass equals the class", {"x", "editor-main"}, "org.example.Editor.desktop"},
      {"StartupWMClass equals the instance", {"editor-main", "Other"}, "org.example.Editor.desktop"},
      {"a shadowed entry does not count", {"x", "shadowed"}, "shadowed"},
      {"the id of an entry in a subfolder", {"viewer", "kde-viewer"}, "kde-viewer.desktop"},
      {"the id without regard to case", {"player", "PLAYER"}, "Player.desktop"},
      {"the class is the id", {"org.gnome.Nautilus", "org.gnome.Nautilus"}, "org.gnome.Nautilus.desktop"},
      {"the instance is the id", {"org.gnome.nautilus", "Nautilus"}, "org.gnome.Nautilus.desktop"},
      {"StartupWMClass before an id", {"player", "editor-main"}, "org.example.Editor.desktop"},
      {"a hidden entry hides its id everywhere", {"gone", "gone"}, "gone"},
      {"only applications", {"linky", "linky"}, "linky"},
      {"Latin-1 in the file, as UTF-8 in the window", {"c", "Caf\u00E9"}, "cafe.desktop"},
      {"white space around the keys, escapes in the value", {"t", "two words"}, "spaced.desktop"},
      {"another group's keys do not count", {"a", "actionclass"}, "actionclass"},
      {"an entry past the size limit is not read", {"h", "huge"}, "huge"},
      {"an entry past the depth limit is not read", {"d", "deep"}, "deep"},
      {"only .desktop files", {"n", "notes"}, "notes"},
      {"the first of equal matches", {"t", "Twin"}, "first.desktop"},
      {"no entry at all: the class name", {"foot", "Foot"}, "Foot"},
      {"no class part: the instance", {"foot", ""}, "foot"},
  };
  for (const auto& c : cases) EXPECT_EQ(entries.identity(c.window), c.identity) << c.what;
}

TEST(DesktopEntries, ReadsTheFoldersOnceUntilRefreshed) {
  Applications applications;
  DesktopEntries entries({applications.user(), applications.system()});
  const WindowClass later{"later", "Later"};
  // Asking once before the new entry is written makes sure the folders have been read by then,
  // whether that happens on construction or on the first question.
  EXPECT_EQ(entries.identity(later), "Later");
  Applications::write(applications.user(), "org.example.Later.desktop",
                      Applications::entry("Type=Application\nStartupWMClass=Later\n"));
  // The file is on disk now, but the answer still comes from the earlier reading.
  EXPECT_EQ(entries.identity(later), "Later");
  entries.refresh();
  EXPECT_EQ(entries.identity(later), "org.example.Later.desktop");
}

TEST(DesktopEntries, MissingFoldersMatchNothing) {
  TempDir folder;
  DesktopEntries entries({folder.path("nothing").toStdString(), "/nonexistent-tarnivox-data"});
  EXPECT_EQ(entries.identity({"a", "B"}), "B");
}

// `std::nullopt` is a variable that is not set and an empty string is one set to nothing; both
// have to give the defaults.
struct FoldersCase {
  const char* what;
  std::optional<std::string> dataHome, home, dataDirs;
  std::vector<std::filesystem::path> folders;
};

// The data home comes first, then the other folders in their written order. For `x:/b::y` the
// relative `x` and `y` and the empty part drop out and `/b` stays, without the `/usr` defaults
// being added. A relative data home falls back to the one under `HOME`, and without `HOME` there
// is no data home in the list.
TEST(DesktopEntries, TakesTheXDGDataFoldersFromTheEnvironment) {
  const std::vector<FoldersCase> cases = {
      {"both set", "/d/home", "/h", "/a:/b", {"/d/home", "/a", "/b"}},
      {"defaults", std::nullopt, "/h", std::nullopt, {"/h/.local/share", "/usr/local/share", "/usr/share"}},
      {"empty counts as unset", "", "/h", "", {"/h/.local/share", "/usr/local/share", "/usr/share"}},
      {"relative paths are left out", "rel", "/h", "x:/b::y", {"/h/.local/share", "/b"}},
      {"no home either", std::nullopt, std::nullopt, "/b", {"/b"}},
  };
  for (const auto& c : cases) {
    // These have to be named locals: they must live until the folders have been read at the end of
    // the loop body.
    ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
    ScopedEnvironment home("HOME", c.home);
    ScopedEnvironment dataDirs("XDG_DATA_DIRS", c.dataDirs);
    EXPECT_EQ(DesktopEntries::dataFoldersFromEnvironment(), c.folders) << c.what;
  }
}

}  // namespace
}  // namespace tarnivox

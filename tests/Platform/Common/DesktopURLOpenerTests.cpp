/*
 * Checks which links the opener says it can open, on a desktop made of a few files in a temporary
 * folder. The fixture points the XDG variables and PATH into that folder before it builds the
 * opener, and the test adds and removes files between calls to canOpen, so the answers have to
 * follow what is on disk at that moment.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Platform/Common/DesktopURLOpener.hpp"
#include "Support/FileContents.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

// A desktop of the test's own: the XDG folders and the program search path inside one folder.
class DesktopURLOpenerTest : public ::testing::Test {
 protected:
  std::string at(const char* below) const { return dir.path(below).toStdString(); }
  void place(const QString& below, std::string_view text) {
    QDir().mkpath(QFileInfo(dir.path(below)).path());
    testing::writeFile(dir.path(below), text);
  }
  void placeOpener() {
    place("bin/xdg-open", "#!/bin/sh\nexit 0\n");
    // The search path only yields files that may be executed, so without the owner's execute bit
    // the script would not count as a program.
    QFile::setPermissions(dir.path("bin/xdg-open"), QFile::ReadOwner | QFile::ExeOwner);
  }

  // Members are built in this order: the folder comes first because at() needs it for each
  // variable below, and the opener comes last so that it never sees the real desktop's folders.
  testing::TempDir dir;
  testing::ScopedEnvironment dataHome{"XDG_DATA_HOME", at("data")};
  testing::ScopedEnvironment dataDirs{"XDG_DATA_DIRS", at("system")};
  testing::ScopedEnvironment configHome{"XDG_CONFIG_HOME", at("config")};
  testing::ScopedEnvironment configDirs{"XDG_CONFIG_DIRS", at("etc")};
  testing::ScopedEnvironment path{"PATH", at("bin")};
  DesktopURLOpener opener;
};

TEST_F(DesktopURLOpenerTest, AnAddressOfItsOwnSchemeNeedsAProgramThatDeclaresIt) {
  const std::string link = "shortcuts://create-shortcut";
  EXPECT_FALSE(opener.canOpen("https://example.org"));  // not even the desktop's opener
  placeOpener();
  EXPECT_TRUE(opener.canOpen("https://example.org"));
  EXPECT_FALSE(opener.canOpen(link));
  EXPECT_FALSE(opener.canOpen("no scheme at all"));

  struct Case {
    const char* what;
    QString file;
    const char* text;
    bool declared;
  };
  const Case cases[] = {
      {"another scheme's entry", "data/applications/mail.desktop",
       "[Desktop Entry]\nName=Mail\nMimeType=x-scheme-handler/mailto;text/plain;\n", false},
      {"an association that was removed", "config/mimeapps.list",
       "[Removed Associations]\nx-scheme-handler/shortcuts=editor.desktop\n", false},
      {"an association in the user's list", "config/mimeapps.list",
       "[Default Applications]\nx-scheme-handler/shortcuts=editor.desktop\n", true},
      {"the system's cache", "system/applications/mimeinfo.cache",
       "[MIME Cache]\nx-scheme-handler/shortcuts=editor.desktop;\n", true},
      {"a desktop entry of the user's", "data/applications/editor.desktop",
       "[Desktop Entry]\nName=Editor\nMimeType=text/plain;x-scheme-handler/shortcuts;\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    place(c.file, c.text);
    EXPECT_EQ(opener.canOpen(link), c.declared);
    // Two cases share mimeapps.list and three declare the scheme, so a file left behind could
    // answer for the next case.
    ASSERT_TRUE(QFile::remove(dir.path(c.file)));
  }
}

}  // namespace
}  // namespace tarnivox

/*
 * Checks size-limited reads and whole-file writes of settings against real files in a temporary
 * folder. Reads must return the exact bytes or throw with a reason, whatever kind of thing the
 * path names; writes must replace the old content and leave nothing else behind.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "Platform/Settings/LocalSettingsFiles.hpp"
#include "Support/FileContents.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

using testing::writeFile;

TEST(LocalSettingsFilesTest, ReadsAPlainFileUpToTheLimit) {
  testing::TempDir dir;
  writeFile(dir.path("a.json"), "12345");
  LocalSettingsFiles files;
  // The limit is inclusive: five bytes pass with a limit of 5, while the six in the next test
  // don't.
  EXPECT_EQ(files.read(dir.path("a.json"), 5), "12345");
}

TEST(LocalSettingsFilesTest, RefusesWhatIsNoPlainFileOrHoldsMoreThanTheLimit) {
  testing::TempDir dir;
  writeFile(dir.path("six.json"), "123456");
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path("pipe.json")).constData(), 0600), 0);  // no writer: open would wait
  ASSERT_TRUE(QFile::link("/dev/zero", dir.path("zero.json")));                     // endless, of size 0
  ASSERT_TRUE(QFile::link(dir.path("six.json"), dir.path("link.json")));
  ASSERT_TRUE(QDir().mkpath(dir.path("folder.json")));
  struct Case {
    const char* what;
    QString path;
    const char* reason;
  };
  const std::vector<Case> cases{
      {"one byte over", dir.path("six.json"), "larger than 5 bytes"},
      {"through a link, one byte over", dir.path("link.json"), "larger than 5 bytes"},
      {"a pipe", dir.path("pipe.json"), "not a regular file"},
      {"a device", dir.path("zero.json"), "not a regular file"},
      {"a folder", dir.path("folder.json"), "not a regular file"},
      {"missing", dir.path("missing.json"), "No such file or directory"},
  };
  LocalSettingsFiles files;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      files.read(c.path, 5);
      // Reached only when read returns. It records a failure without throwing, so the catch below
      // can't hide it.
      ADD_FAILURE() << "read";
    } catch (const std::runtime_error& error) {
      // Only the end of the message is compared, so text before the reason may vary.
      EXPECT_TRUE(std::string(error.what()).ends_with(c.reason)) << error.what();
    }
  }
}

TEST(LocalSettingsFilesTest, WriteReplacesTheFileWholeOrFails) {
  testing::TempDir dir;
  LocalSettingsFiles files;
  writeFile(dir.path("out.json"), "old");
  files.write(dir.path("out.json"), "new");
  QFile written(dir.path("out.json"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), "new");
  // QDir::Hidden makes the listing include dot files, so a leftover temporary with such a name
  // would show up too.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.json"});  // no temporary left

  // A regular file stands where the parent folder should be, so nothing can be created below it.
  writeFile(dir.path("plain"), "");
  EXPECT_THROW(files.write(dir.path("plain/out.json"), "x"), std::runtime_error);
}

}  // namespace
}  // namespace tarnivox

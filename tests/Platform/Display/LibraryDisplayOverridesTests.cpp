/*
 * Checks installing, reading and removing display override files through LibraryDisplayOverrides,
 * with real files below a temporary folder. A write goes through the desk's administrator prompt
 * and then through privileged steps, which the desk records in its journal; a read goes to the
 * overrides folder or the system folder. The tests compare three things: the file tree, the
 * journal and the captured log. Much of the work is on refusals, where a bad path, a folder, a
 * link or a pipe must leave everything as it was.
 */
#include <gtest/gtest.h>

#include "Support/RunTask.hpp"
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <sstream>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Display/DisplayOverrideWriteError.hpp"
#include "Entities/Display/PropertyListLimits.hpp"
#include "Platform/Display/LibraryDisplayOverrides.hpp"
#include "Support/TempDir.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

// A path relative to the overrides root, with both numbers in lower-case hexadecimal.
constexpr const char* kPath = "DisplayVendorID-610/DisplayProductID-a032";

// The order of the members matters: base is computed from folder, desk is parsed with base, and
// overrides is built on desk. Moving one above what it uses would read an object that is not yet
// constructed.
class OverridesTest : public ::testing::Test {
 protected:
  testing::TempDir folder;
  // The overrides root lies two levels below the temporary folder, so that what lies above it
  // can be checked.
  std::string base = folder.path("Library").toStdString();
  // The two folder names are relative and resolve against base, which root() and the test of
  // system reads rely on.
  DeskState desk{DeskFile::parse(R"({"overrides": {"root": "Overrides", "systemRoot": "System"}})", base)};
  LibraryDisplayOverrides overrides{desk};
  ScopedLogCapture log;

  QString root() const { return QString::fromStdString(base + "/Overrides"); }

  // Runs the write to its end and answers nullopt for success or the case of the error. No data
  // means removal. An exception of another type passes through and fails the test.
  std::optional<DisplayOverrideWriteErrorCase> write(std::optional<Bytes> data, std::string path) {
    try {
      testing::runTask(overrides.write(std::move(data), std::move(path)));
    } catch (const DisplayOverrideWriteError& error) {
      return error.errorCase();
    }
    return std::nullopt;
  }
};

TEST_F(OverridesTest, OnlyTheExactLowerCaseFormIsAcceptedForWritesAndReads) {
  EXPECT_TRUE(LibraryDisplayOverrides::isAcceptablePath(kPath));
  // A file outside the root that a bad path would reach.
  QDir().mkpath(QString::fromStdString(base));
  // This file sits beside the root, so "../secret" leads to it. So does the row with three parent
  // steps: they undo the product and the vendor component and then leave the root.
  QFile outside(QString::fromStdString(base + "/secret"));
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.write("x");
  outside.close();
  // The rows cover an upper-case digit, an extra component, empty numbers, parent steps, an
  // absolute path, a doubled slash and an empty path. The one ending in a newline matters because
  // the end anchor of many pattern matchers also accepts the position before a final newline.
  for (const char* path :
       {"DisplayVendorID-610/DisplayProductID-A032", "DisplayVendorID-610/DisplayProductID-a032/x",
        "DisplayVendorID-/DisplayProductID-1", "DisplayVendorID-610/DisplayProductID-", "DisplayVendorID-610/../secret",
        "../secret", "DisplayVendorID-610/DisplayProductID-a032/../../../secret", "/etc/passwd",
        "DisplayVendorID-610//DisplayProductID-a032", "DisplayVendorID-610/DisplayProductID-a032\n", ""}) {
    EXPECT_FALSE(LibraryDisplayOverrides::isAcceptablePath(path)) << path;
    EXPECT_EQ(write(Bytes{1, 2}, path), DisplayOverrideWriteErrorCase::fileWriteInvalidFileName) << path;
    EXPECT_FALSE(overrides.read(path, false)) << path;
  }
  EXPECT_FALSE(overrides.read("../secret", false));
  EXPECT_TRUE(desk.journal().empty());  // nothing was run
  // The first message belongs to the first row of the loop, the one with the upper-case digit.
  EXPECT_EQ(log.messages("DisplayOverrides").front(),
            "Display override write refused: unexpected path DisplayVendorID-610/DisplayProductID-A032");
}

TEST_F(OverridesTest, InstalledBytesArriveExactlyAndRemovalTidiesEmptiedFolders) {
  // Quotes, a backslash, command substitutions and mixed line endings would all be altered or
  // executed if the content went through a shell command or a text conversion.
  const std::string text = "<plist>'quoted' \"double\" back\\slash $(rm -rf ~) `x`\nnew line\r\n</plist>";
  const Bytes bytes(text.begin(), text.end());
  EXPECT_EQ(write(bytes, kPath), std::nullopt);
  EXPECT_EQ(overrides.read(kPath, false), bytes);
  const QFile::Permissions permissions = QFile::permissions(root() + "/" + kPath);
  // The mask drops the bits Qt reports for the current user, which depend on who runs the test.
  // What remains must be 0644: the owner reads and writes, group and others only read. The owner's
  // execute bit is in the mask so that it would be noticed.
  EXPECT_EQ(permissions & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOwner),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  EXPECT_EQ(log.messages("DisplayOverrides").front(),
            "Writing display override DisplayVendorID-610/DisplayProductID-a032, remove: false");
  const auto journal = desk.journal();
  ASSERT_FALSE(journal.empty());
  // The prompt comes first, before any privileged step is recorded.
  EXPECT_EQ(journal.front(), "administrator prompt: Tarnivox меняет настройки монитора в системе.");
  // "quoted" is a word from the installed text, so finding it would mean that the content had
  // leaked into a recorded command.
  for (const auto& line : journal) EXPECT_EQ(line.find("quoted"), std::string::npos) << line;

  // Replacing keeps one file with the new bytes.
  EXPECT_EQ(write(Bytes{'a'}, kPath), std::nullopt);
  EXPECT_EQ(overrides.read(kPath, false), Bytes{'a'});

  EXPECT_EQ(write(std::nullopt, kPath), std::nullopt);
  EXPECT_FALSE(overrides.read(kPath, false));
  // Removing the only file empties the vendor folder, and removing that empties the root, so both
  // go.
  EXPECT_FALSE(QDir(root() + "/DisplayVendorID-610").exists());
  EXPECT_FALSE(QDir(root()).exists());
  EXPECT_TRUE(QDir(QString::fromStdString(base)).exists());  // nothing above the root goes
}

TEST_F(OverridesTest, RemovingKeepsFoldersThatStillHoldSomething) {
  EXPECT_EQ(write(Bytes{'1'}, kPath), std::nullopt);
  // A second product of the same vendor keeps the vendor folder occupied when the first is
  // removed.
  EXPECT_EQ(write(Bytes{'2'}, "DisplayVendorID-610/DisplayProductID-a033"), std::nullopt);
  EXPECT_EQ(write(std::nullopt, kPath), std::nullopt);
  EXPECT_TRUE(QDir(root() + "/DisplayVendorID-610").exists());
  // A file never installed: success, folders as they were.
  EXPECT_EQ(write(std::nullopt, "DisplayVendorID-1e6d/DisplayProductID-5b09"), std::nullopt);
  EXPECT_TRUE(QDir(root()).exists());
}

TEST_F(OverridesTest, CancelledPromptIsACancellationAndAFailedStepNoPermission) {
  // The answer is changed on the live desk, and the overrides object built earlier sees it at the
  // next write.
  desk.modify([](Desk& d, auto&) { d.administrator = Desk::AdministratorAnswer::refuse; });
  EXPECT_EQ(write(Bytes{1}, kPath), DisplayOverrideWriteErrorCase::cancelled);
  EXPECT_FALSE(overrides.read(kPath, false));
  EXPECT_TRUE(log.messages("DisplayOverrides").back().starts_with("Display override write failed: "));

  desk.modify([](Desk& d, auto&) { d.administrator = Desk::AdministratorAnswer::approve; });
  QDir().mkpath(QString::fromStdString(base));
  QFile blocker(root());  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The prompt is approved this time, but a folder cannot be made where a file stands, so it is a
  // step that fails and not the question.
  EXPECT_EQ(write(Bytes{1}, kPath), DisplayOverrideWriteErrorCase::fileWriteNoPermission);

  // The blocking file is still there, yet the expected error is a different one: without the
  // prompt no step gets as far as meeting it.
  desk.setMissing(std::string(AdministratorPrompt::facilityName));
  EXPECT_EQ(write(Bytes{1}, kPath), DisplayOverrideWriteErrorCase::launchFailed);
}

TEST_F(OverridesTest, SystemReadsComeFromTheSystemFolder) {
  EXPECT_EQ(write(Bytes{'w'}, kPath), std::nullopt);
  // The test writes this file directly, since write() installs only into the overrides folder.
  const QString systemFile = QString::fromStdString(base + "/System/") + kPath;
  QDir().mkpath(QFileInfo(systemFile).absolutePath());
  QFile file(systemFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("s");
  file.close();
  EXPECT_EQ(overrides.read(kPath, true), Bytes{'s'});
  EXPECT_EQ(overrides.read(kPath, false), Bytes{'w'});
}

TEST_F(OverridesTest, BytesReachThePrivilegedStepOnlyOnItsStandardInput) {
  // 70000 bytes exceed 65536, a common capacity of a pipe, so the input has to be fed while the
  // step is reading it.
  const Bytes bytes(70000, 0x5A);
  EXPECT_EQ(write(bytes, kPath), std::nullopt);
  EXPECT_EQ(overrides.read(kPath, false), bytes);
  // Every path the privileged steps are given is a system tool or lies in the overrides folder:
  // no file of the user's is copied by path.
  const std::string rootPath = root().toStdString() + "/";
  bool sawInput = false;
  for (const auto& line : desk.journal()) {
    // Other entries, such as the prompt's text, are no commands and are skipped.
    if (!line.starts_with("run ")) continue;
    // One step fed with all 70000 bytes is enough; the flag stays set for the lines after it.
    sawInput = sawInput || line.ends_with(" < 70000 bytes");
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      if (!word.starts_with('/')) continue;
      // rootPath ends in a slash, so a sibling folder whose name merely begins like the root does
      // not pass.
      EXPECT_TRUE(word.starts_with("/bin/") || word.starts_with("/usr/bin/") || word.starts_with(rootPath))
          << word << " in " << line;
    }
  }
  // Without this the loop would also pass on a journal that holds no commands.
  EXPECT_TRUE(sawInput);
  // Nothing is left beside the installed file.
  EXPECT_EQ(QDir(root() + "/DisplayVendorID-610").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"DisplayProductID-a032"});
}

TEST_F(OverridesTest, AFolderAtTheTargetIsRefusedAndLeftAsItWas) {
  const QString target = root() + "/" + kPath;
  ASSERT_TRUE(QDir().mkpath(target));
  const auto permissions = QFile::permissions(target);
  EXPECT_EQ(write(Bytes{'x'}, kPath), DisplayOverrideWriteErrorCase::fileWriteNoPermission);
  EXPECT_TRUE(QFileInfo(target).isDir());
  EXPECT_EQ(QFile::permissions(target), permissions);
  // Moving a file onto an existing folder would put it inside that folder, so the folder must
  // still be empty, hidden entries included.
  EXPECT_TRUE(QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  EXPECT_EQ(QDir(root() + "/DisplayVendorID-610").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"DisplayProductID-a032"});  // no temporary file left behind
  EXPECT_TRUE(log.messages("DisplayOverrides").back().starts_with("Display override write failed: "));
}

TEST_F(OverridesTest, ASymbolicLinkAtTheTargetIsRefusedAndWhatItNamesUntouched) {
  // A file of the user's that a link at the target would have the administrator overwrite.
  const QString secret = QString::fromStdString(base) + "/secret";
  QDir().mkpath(root() + "/DisplayVendorID-610");
  QFile file(secret);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("mine");
  file.close();
  // Only the owner may read the file. If setting the permissions of an installed file followed the
  // link, group and others would gain access and the last check would fail.
  QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner);
  const QString target = root() + "/" + kPath;
  ASSERT_TRUE(QFile::link(secret, target));

  EXPECT_EQ(write(Bytes{'x'}, kPath), DisplayOverrideWriteErrorCase::fileWriteNoPermission);
  // isSymLink looks at the link itself, so this fails if a regular file has replaced it.
  EXPECT_TRUE(QFileInfo(target).isSymLink());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("mine"));
  EXPECT_EQ(QFile::permissions(secret) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions{});
}

TEST_F(OverridesTest, ReadsRefuseWhatIsNoRegularFileOrLargerThanAnyOverride) {
  const QString target = root() + "/" + kPath;
  QDir().mkpath(root() + "/DisplayVendorID-610");
  // A pipe with no writer: reading it must not wait.
  ASSERT_EQ(mkfifo(target.toLocal8Bit().constData(), 0600), 0);
  EXPECT_FALSE(overrides.read(kPath, false));
  // The name must be free again, because QFile::link does not replace an existing file.
  QFile::remove(target);
  // The link leads to a device that never ends, so a read that merely collected bytes up to the
  // end would not finish.
  ASSERT_TRUE(QFile::link("/dev/zero", target));
  EXPECT_FALSE(overrides.read(kPath, false));
  QFile::remove(target);
  QFile big(target);
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // One byte above the limit is refused, and the resize below to exactly the limit is accepted, so
  // the limit itself is still allowed.
  ASSERT_TRUE(big.resize(static_cast<qint64>(PropertyListLimits::maxBytes) + 1));
  big.close();
  EXPECT_FALSE(overrides.read(kPath, false));
  ASSERT_TRUE(big.resize(static_cast<qint64>(PropertyListLimits::maxBytes)));
  EXPECT_EQ(overrides.read(kPath, false)->size(), PropertyListLimits::maxBytes);
}

}  // namespace
}  // namespace tarnivox

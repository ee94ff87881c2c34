#include <gtest/gtest.h>

#include "Support/RunTask.hpp"
#include <QDir>
#include <QFile>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Display/DisplayOverrideWriteError.hpp"
#include "Platform/Display/LibraryDisplayOverrides.hpp"
#include "Support/TempDir.hpp"
#include "System/Desk/DeskFile.hpp"

namespace tarnivox {
namespace {

constexpr const char* kPath = "DisplayVendorID-610/DisplayProductID-a032";

class OverridesTest : public ::testing::Test {
 protected:
  testing::TempDir folder;
  // The overrides root lies two levels below the temporary folder, so that what lies above it
  // can be checked.
  std::string base = folder.path("Library").toStdString();
  DeskState desk{DeskFile::parse(R"({"overrides": {"root": "Overrides", "systemRoot": "System"}})", base)};
  LibraryDisplayOverrides overrides{desk};
  ScopedLogCapture log;

  QString root() const { return QString::fromStdString(base + "/Overrides"); }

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
  QFile outside(QString::fromStdString(base + "/secret"));
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.write("x");
  outside.close();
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
  EXPECT_EQ(log.messages("DisplayOverrides").front(),
            "Display override write refused: unexpected path DisplayVendorID-610/DisplayProductID-A032");
}

TEST_F(OverridesTest, InstalledBytesArriveExactlyAndRemovalTidiesEmptiedFolders) {
  const std::string text = "<plist>'quoted' \"double\" back\\slash $(rm -rf ~) `x`\nnew line\r\n</plist>";
  const Bytes bytes(text.begin(), text.end());
  EXPECT_EQ(write(bytes, kPath), std::nullopt);
  EXPECT_EQ(overrides.read(kPath, false), bytes);
  const QFile::Permissions permissions = QFile::permissions(root() + "/" + kPath);
  EXPECT_EQ(permissions & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOwner),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  EXPECT_EQ(log.messages("DisplayOverrides").front(),
            "Writing display override DisplayVendorID-610/DisplayProductID-a032, remove: false");
  const auto journal = desk.journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.front(), "administrator prompt: Tarnivox меняет настройки монитора в macOS.");
  for (const auto& line : journal) EXPECT_EQ(line.find("quoted"), std::string::npos) << line;

  // Replacing keeps one file with the new bytes.
  EXPECT_EQ(write(Bytes{'a'}, kPath), std::nullopt);
  EXPECT_EQ(overrides.read(kPath, false), Bytes{'a'});

  EXPECT_EQ(write(std::nullopt, kPath), std::nullopt);
  EXPECT_FALSE(overrides.read(kPath, false));
  EXPECT_FALSE(QDir(root() + "/DisplayVendorID-610").exists());
  EXPECT_FALSE(QDir(root()).exists());
  EXPECT_TRUE(QDir(QString::fromStdString(base)).exists());  // nothing above the root goes
}

TEST_F(OverridesTest, RemovingKeepsFoldersThatStillHoldSomething) {
  EXPECT_EQ(write(Bytes{'1'}, kPath), std::nullopt);
  EXPECT_EQ(write(Bytes{'2'}, "DisplayVendorID-610/DisplayProductID-a033"), std::nullopt);
  EXPECT_EQ(write(std::nullopt, kPath), std::nullopt);
  EXPECT_TRUE(QDir(root() + "/DisplayVendorID-610").exists());
  // A file never installed: success, folders as they were.
  EXPECT_EQ(write(std::nullopt, "DisplayVendorID-1e6d/DisplayProductID-5b09"), std::nullopt);
  EXPECT_TRUE(QDir(root()).exists());
}

TEST_F(OverridesTest, CancelledPromptIsACancellationAndAFailedStepNoPermission) {
  desk.modify([](Desk& d, auto&) { d.administrator = Desk::AdministratorAnswer::refuse; });
  EXPECT_EQ(write(Bytes{1}, kPath), DisplayOverrideWriteErrorCase::cancelled);
  EXPECT_FALSE(overrides.read(kPath, false));
  EXPECT_TRUE(log.messages("DisplayOverrides").back().starts_with("Display override write failed: "));

  desk.modify([](Desk& d, auto&) { d.administrator = Desk::AdministratorAnswer::approve; });
  QDir().mkpath(QString::fromStdString(base));
  QFile blocker(root());  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_EQ(write(Bytes{1}, kPath), DisplayOverrideWriteErrorCase::fileWriteNoPermission);

  desk.setMissing(std::string(AdministratorPrompt::facilityName));
  EXPECT_EQ(write(Bytes{1}, kPath), DisplayOverrideWriteErrorCase::launchFailed);
}

TEST_F(OverridesTest, SystemReadsComeFromTheSystemFolder) {
  EXPECT_EQ(write(Bytes{'w'}, kPath), std::nullopt);
  const QString systemFile = QString::fromStdString(base + "/System/") + kPath;
  QDir().mkpath(QFileInfo(systemFile).absolutePath());
  QFile file(systemFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("s");
  file.close();
  EXPECT_EQ(overrides.read(kPath, true), Bytes{'s'});
  EXPECT_EQ(overrides.read(kPath, false), Bytes{'w'});
}

}  // namespace
}  // namespace tarnivox

/*
 * Checks how the widget snapshot is saved to and loaded from a file in a shared folder, and that
 * failures end in a log message and an empty snapshot instead of an exception. Each test points
 * XDG_DATA_HOME at a temporary folder, sets up the file or an obstacle in its place, and then
 * calls the store. Contents are compared on disk as well as through the store, so a fault shared
 * by saving and loading would still show.
 */
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Platform/Widgets/WidgetStore.hpp"
#include "tests/Support/ScopedEnvironment.hpp"
#include "tests/Support/TempDir.hpp"

namespace tarnivox {
namespace {

// The store's folder under a data folder of the test's own.
class WidgetStoreTest : public ::testing::Test {
 protected:
  // Declared before the environment variable that takes its path.
  testing::TempDir temp;
  testing::ScopedEnvironment data{"XDG_DATA_HOME", temp.path().toStdString()};
  ScopedLogCapture log;

  std::filesystem::path file() const { return WidgetStore::fileLocation(); }
  void write(const std::string& text) const {
    std::filesystem::create_directories(file().parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // store reads it.
    std::ofstream(file()) << text;
  }
  std::string read() const {
    std::ifstream in(file());
    // The empty braces are the end-of-stream iterator. A file that cannot be opened reads as an
    // empty string.
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

WidgetSnapshot onePanel() {
  WidgetSnapshot snapshot;
  snapshot.displays.push_back({"1552-41010-0", "Встроенный экран", 0.5, false});
  snapshot.presets.push_back({*Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), "Вечер"});
  return snapshot;
}

TEST_F(WidgetStoreTest, SavesInTheSharedFolderAndLoadsBack) {
  EXPECT_EQ(file(), std::filesystem::path(temp.path().toStdString()) / "io.tarnivox.Tarnivox/AppGroup/widgets.json");
  WidgetStore::save(onePanel());
  EXPECT_EQ(read(), onePanel().encoded());
  EXPECT_EQ(WidgetStore::load(), onePanel());
  struct stat info {};
  ASSERT_EQ(::stat(file().parent_path().c_str(), &info), 0);
  // The mask strips the file type bits from st_mode; 0700 leaves the folder to its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(log.messages("Widgets").empty());
}

TEST_F(WidgetStoreTest, NoFileYetLoadsEmptyWithoutAMessage) {
  EXPECT_EQ(WidgetStore::load(), WidgetSnapshot{});
  EXPECT_TRUE(log.messages("Widgets").empty());
}

TEST_F(WidgetStoreTest, AFileWithoutPresetsLoadsEmptyAndSaysSo) {
  write(R"({"displays":[{"id":"1","name":"a","blackout":false}]})");
  EXPECT_EQ(WidgetStore::load(), WidgetSnapshot{});
  const auto messages = log.messages("Widgets");
  ASSERT_EQ(messages.size(), 1u);
  // Finding the prefix at position 0 tests how the message starts, and the reason after it may
  // vary.
  EXPECT_EQ(messages[0].rfind("Widget snapshot unreadable: ", 0), 0u) << messages[0];
  // The file stays until the next save replaces it.
  EXPECT_EQ(read(), R"({"displays":[{"id":"1","name":"a","blackout":false}]})");
}

TEST_F(WidgetStoreTest, AFolderInPlaceOfTheFileIsNoSnapshot) {
  // Makes a directory named like the snapshot file. The single message expected at the end is the
  // save's, so this load stays silent.
  std::filesystem::create_directories(file());
  EXPECT_EQ(WidgetStore::load(), WidgetSnapshot{});
  // And a save cannot replace it: logged, nothing thrown.
  WidgetStore::save(onePanel());
  const auto messages = log.messages("Widgets");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Widget snapshot not saved: ", 0), 0u) << messages[0];
}

TEST_F(WidgetStoreTest, WithoutASharedFolderNothingIsWritten) {
  // A file where the folder should be.
  const auto folder = file().parent_path();
  std::filesystem::create_directories(folder.parent_path());
  // With a plain file at the folder's path the folder cannot be created, so the save has to give
  // up before writing.
  std::ofstream(folder) << "x";
  WidgetStore::save(onePanel());
  EXPECT_EQ(log.messages("Widgets"),
            std::vector<std::string>{"App Group io.tarnivox.Tarnivox unavailable: widgets show nothing"});
}

}  // namespace
}  // namespace tarnivox

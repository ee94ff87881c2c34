/*
 * Pins how CommandLineModel keeps a stored switch in step with a control server and how it manages
 * the symlink to the tvx tool. The paths of the tool and the link lie in a temporary home for most
 * tests, while the server is a fake and the settings live in memory. Each makeModel() thus acts
 * like a new launch over the state left so far. A model takes up the switch, the link and PATH
 * when it is created, so tests prepare these first; install() looks at the link and PATH again.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Entities/Common/LogStore.hpp"
#include "Features/CommandLine/CommandLineModel.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

class CommandLineModelTest : public ::testing::Test {
 protected:
  std::filesystem::path home() const { return dir.path().toStdString(); }
  // This file is never created, so the installed links dangle: being installed depends on where
  // the link points, not on whether the tool exists.
  std::filesystem::path tool() const { return home() / "app/bin/tvx"; }
  std::filesystem::path link() const { return home() / ".local/bin/tvx"; }

  std::unique_ptr<CommandLineModel> makeModel() {
    return std::make_unique<CommandLineModel>(server, tool(), link(), defaults,
                                              [](std::vector<std::string>) -> QCoro::Task<ControlProtocol::Reply> {
                                                // No test here sends a command, so an empty reply
                                                // will do.
                                                co_return ControlProtocol::Reply{};
                                              });
  }

  testing::TempDir dir;
  testing::FakeCommandServer server;
  MemorySettingsStore defaults;
};

TEST_F(CommandLineModelTest, WithNothingStoredTheChannelStaysClosed) {
  auto model = makeModel();
  EXPECT_FALSE(model->isEnabled());
  EXPECT_EQ(server.starts, 0);
  EXPECT_FALSE(model->error());
}

TEST_F(CommandLineModelTest, AStoredSwitchOpensTheChannelAtCreationAndAFailureKeepsItOn) {
  defaults.setValue("commandLineEnabled", PropertyValue(true));
  // The temporary model is gone at the end of this line, before the failing one is made.
  EXPECT_EQ(makeModel()->isEnabled(), true);
  EXPECT_EQ(server.starts, 1);

  server.refuseStart = true;
  ScopedLogCapture log;
  auto failing = makeModel();
  // The switch keeps the stored value although the channel did not open; only error() tells the
  // difference.
  EXPECT_TRUE(failing->isEnabled());
  EXPECT_EQ(failing->error(), "Не удалось открыть канал для tvx");
  EXPECT_EQ(log.messages("CommandLine"), std::vector<std::string>{"Control socket failed: Cannot bind the control socket"});
}

TEST_F(CommandLineModelTest, EveryAssignmentStoresAndReapplies) {
  auto model = makeModel();
  model->setEnabled(true);
  model->setEnabled(true);
  // Setting true twice starts the server twice: an equal value is not skipped, so switching on
  // again also retries.
  EXPECT_EQ(server.starts, 2);
  EXPECT_TRUE(defaults.boolValue("commandLineEnabled"));
  model->setEnabled(false);
  EXPECT_FALSE(server.running);
  EXPECT_EQ(defaults.value("commandLineEnabled"), PropertyValue(false));
  model->setEnabled(true);
  model->stop();  // quit: closes without touching the switch
  EXPECT_FALSE(server.running);
  EXPECT_TRUE(model->isEnabled());
  EXPECT_TRUE(defaults.boolValue("commandLineEnabled"));
}

TEST_F(CommandLineModelTest, InstallCreatesTheFolderAndTheLinkAndReplacesOldOrDanglingLinks) {
  auto model = makeModel();
  EXPECT_FALSE(model->isInstalled());
  model->install();
  EXPECT_TRUE(model->isInstalled());
  EXPECT_EQ(std::filesystem::read_symlink(link()), tool());

  for (const std::filesystem::path& old : {home() / "other/tvx", home() / "missing/tvx"}) {
    // create_symlink fails on an existing path, so the link from the previous step has to go
    // first.
    std::filesystem::remove(link());
    std::filesystem::create_symlink(old, link());
    auto again = makeModel();
    // A link to another path does not count as installed, and install() swaps it for one to
    // tool().
    EXPECT_FALSE(again->isInstalled());
    again->install();
    EXPECT_TRUE(again->isInstalled());
    EXPECT_EQ(std::filesystem::read_symlink(link()), tool());
  }
}

TEST_F(CommandLineModelTest, ARegularFileInTheWayIsKeptAndReported) {
  // An output stream does not create folders, so without this the file would not be written.
  std::filesystem::create_directories(link().parent_path());
  std::ofstream(link()) << "mine";
  auto model = makeModel();
  ScopedLogCapture log;
  model->install();
  EXPECT_FALSE(model->isInstalled());
  EXPECT_EQ(model->error(), "Не удалось создать ссылку в ~/.local/bin");
  // symlink_status does not follow links, so a link to a regular file would not pass here.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(link())));
  ASSERT_EQ(log.messages("CommandLine").size(), 1u);
  EXPECT_TRUE(log.messages("CommandLine")[0].starts_with("tvx link failed: "));
}

TEST_F(CommandLineModelTest, OnlyTheExactToolPathCountsAsInstalled) {
  std::filesystem::create_directories(link().parent_path());
  // Names the same file as tool(), yet std::filesystem::path treats the doubled slash as equal
  // when comparing. The expected false therefore means that the link's text decides. The other
  // destination is relative and fails too.
  const std::string doubled = tool().parent_path().string() + "//tvx";
  for (const std::string& destination : {std::string("app/bin/tvx"), doubled}) {
    std::filesystem::remove(link());
    std::filesystem::create_symlink(destination, link());
    EXPECT_FALSE(makeModel()->isInstalled()) << destination;
  }
}

// The install row says whether a bare "tvx" finds the link: its folder on the PATH.
TEST_F(CommandLineModelTest, TellsWhetherTheLinksFolderIsOnThePath) {
  // The folders have to exist for the entry that reaches them through a link to be recognised.
  std::filesystem::create_directories(home() / ".local/bin");
  std::filesystem::create_directory_symlink(home() / ".local/bin", home() / "bin-link");
  const auto folder = (home() / ".local/bin").string();
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", false},
      {"/usr/local/bin:/usr/bin:/bin", false},
      {"/usr/bin:" + folder, true},
      {folder + "/:/usr/bin", true},                               // a trailing slash
      {(home() / ".local/./bin").string() + ":/usr/bin", true},    // written another way
      {(home() / "bin-link").string(), true},                      // the same folder through a link
      {"/usr/bin::.", false},                                      // the working folder counts for nothing
      {(home() / ".local").string(), false},
  };
  for (const auto& [path, expected] : cases)
    EXPECT_EQ(CommandLineModel::isOnPath(home() / ".local/bin", path), expected) << path;

  testing::ScopedEnvironment onPath("PATH", "/usr/bin:" + folder);
  auto model = makeModel();
  EXPECT_TRUE(model->isLinkFolderOnPath());
  // The model was made with the folder on PATH, and this change goes unnoticed until install()
  // reads the variable again.
  testing::ScopedEnvironment offPath("PATH", std::string("/usr/bin"));
  int changes = 0;
  QObject::connect(model.get(), &CommandLineModel::isInstalledChanged, [&] { ++changes; });
  model->install();  // read again with the link
  EXPECT_TRUE(model->isInstalled());
  EXPECT_FALSE(model->isLinkFolderOnPath());
  // Both the link and the PATH answer changed, but one signal covers them.
  EXPECT_EQ(changes, 1);
}

TEST_F(CommandLineModelTest, TheSystemWideCommandQuotesThePath) {
  // Nothing is stored, so the channel stays closed and the null handler is not called.
  CommandLineModel model(server, "/opt/My Apps/tvx", link(), defaults, nullptr);
  EXPECT_EQ(model.systemLinkCommand(), "sudo ln -sf '/opt/My Apps/tvx' /usr/local/bin/tvx");
  // A quote in the path neither ends the word nor lets the rest run.
  CommandLineModel quoted(server, "/opt/Bob's $(x)/tvx", link(), defaults, nullptr);
  // Inside single quotes the shell expands nothing, so $(x) stays text. The quote in the name
  // becomes '\'': close the word, add an escaped quote, open it again.
  EXPECT_EQ(quoted.systemLinkCommand(), "sudo ln -sf '/opt/Bob'\\''s $(x)/tvx' /usr/local/bin/tvx");
}

}  // namespace
}  // namespace tarnivox

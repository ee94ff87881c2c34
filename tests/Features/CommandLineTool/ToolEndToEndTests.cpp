// The `tvx` program against the application's own channel: the command-line model with the real
// control socket, served by this test's event loop, and the tool started as a process. Only the
// command handler is the test's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>

#include "Entities/Command/AppCommand.hpp"
#include "Entities/Command/ControlProtocol.hpp"
#include "Entities/Common/AppPaths.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/CommandLine/CommandLineModel.hpp"
#include "Platform/Command/UnixSocketCommandServer.hpp"
#include "Support/EventLoop.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

namespace fs = std::filesystem;
using Reply = ControlProtocol::Reply;
using Words = std::vector<std::string>;
using testing::ScopedEnvironment;

const std::string unreachable =
    "tvx: Tarnivox не запущен или командная строка выключена (Интеграции › Командная строка)\n";
const std::string help = "tvx — управление дисплеями Tarnivox\n\n" + std::string(AppCommand::usage) + "\n";

// The control socket when the runtime folder is `runtime` ($XDG_RUNTIME_DIR).
fs::path socketUnder(const fs::path& runtime) {
  return ControlProtocol::socketURL(AppPaths::of([&](const char* name) -> const char* {
    return std::string_view(name) == "XDG_RUNTIME_DIR" ? runtime.c_str() : nullptr;
  }));
}

struct ToolRun {
  int status = -1;
  std::string out, err;
};

class ToolEndToEndTest : public ::testing::Test {
 protected:
  // The application's side for a runtime folder: the channel, switched on.
  void open(const fs::path& runtime) {
    runtime_ = runtime;
    openAt(socketUnder(runtime));
  }
  void openAt(const fs::path& socket) {
    server_.emplace(socket, clock_);
    model_.emplace(*server_, home() / "tvx", home() / ".local/bin/tvx", defaults_,
                   [this](Words words) -> QCoro::Task<Reply> { co_return answer(std::move(words)); });
    model_->setEnabled(true);
  }

  // The test's handler: "list" lists one display, "brightness" finds none, anything else is
  // not understood.
  Reply answer(Words words) {
    requests_.push_back(words);
    if (words.front() == "list") return {0, "Test\t1552-41006-12345\t50 %\t1512×982 HiDPI 120 Гц"};
    if (words.front() == "brightness") return {1, "Экран «" + words.at(1) + "» не подключён"};
    return {2, "Не понял команду. Список команд: tvx help"};
  }

  ToolRun tvx(const Words& words) {
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", runtime_.string());
    QStringList arguments;
    for (const auto& word : words) arguments << QString::fromStdString(word);
    const auto result = testing::runProcess(QStringLiteral(TARNIVOX_TVX_PATH), arguments);
    return {result.exitCode, result.output.toStdString(), result.errors.toStdString()};
  }

  fs::path home() const { return dir_.path().toStdString(); }

  testing::TempDir dir_;
  VirtualClock clock_;
  MemorySettingsStore defaults_;
  fs::path runtime_ = home() / "run";
  std::optional<UnixSocketCommandServer> server_;
  std::optional<CommandLineModel> model_;
  std::vector<Words> requests_;
};

TEST_F(ToolEndToEndTest, WordsGoToTheApplicationAndItsReplyDecidesOutputAndStatus) {
  open(home() / "run");
  struct Case {
    Words words;
    int status;
    std::string out, err;
    std::optional<Words> request;  // what reached the handler; absent: nothing
  };
  const std::vector<Case> cases{
      {{"list"}, 0, "Test\t1552-41006-12345\t50 %\t1512×982 HiDPI 120 Гц\n", "", Words{"list"}},
      {{"brightness", "Nope", "50"}, 1, "", "tvx: Экран «Nope» не подключён\n", Words{"brightness", "Nope", "50"}},
      {{"brightness", "Левый «монитор» 2", "50"},
       1,
       "",
       "tvx: Экран «Левый «монитор» 2» не подключён\n",
       Words{"brightness", "Левый «монитор» 2", "50"}},
      {{"frobnicate"}, 2, "", "tvx: Не понял команду. Список команд: tvx help\n", Words{"frobnicate"}},
      {{"Help"}, 2, "", "tvx: Не понял команду. Список команд: tvx help\n", Words{"Help"}},
      {{"list", "help"}, 0, "Test\t1552-41006-12345\t50 %\t1512×982 HiDPI 120 Гц\n", "", Words{"list", "help"}},
      {{}, 0, help, "", std::nullopt},
      {{"help"}, 0, help, "", std::nullopt},
      {{"-h"}, 0, help, "", std::nullopt},
      {{"--help", "list"}, 0, help, "", std::nullopt},
  };
  for (const auto& c : cases) {
    requests_.clear();
    const auto run = tvx(c.words);
    const std::string name = c.words.empty() ? "(no words)" : c.words.front();
    EXPECT_EQ(run.status, c.status) << name;
    EXPECT_EQ(run.out, c.out) << name;
    EXPECT_EQ(run.err, c.err) << name;
    EXPECT_EQ(requests_, c.request ? std::vector<Words>{*c.request} : std::vector<Words>{}) << name;
  }
}

TEST_F(ToolEndToEndTest, WithTheChannelSwitchedOffOnlyHelpWorks) {
  open(home() / "run");
  model_->setEnabled(false);
  for (const auto& [words, status, out, err] : std::vector<std::tuple<Words, int, std::string, std::string>>{
           {{"list"}, 3, "", unreachable}, {{"--help"}, 0, help, ""}}) {
    const auto run = tvx(words);
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, err);
  }
  model_->setEnabled(true);
  EXPECT_EQ(tvx({"list"}).status, 0) << "switched on again, the channel answers";
  EXPECT_TRUE(requests_.size() == 1);
}

// Both ends take a socket path of up to 107 bytes; past that the application cannot open the
// channel and the tool says why rather than trying a cut path.
TEST_F(ToolEndToEndTest, BothEndsShareTheSocketPathLimit) {
  const std::size_t tail = std::string("/io.tarnivox.Tarnivox/control.sock").size();
  for (const auto& [pathBytes, status, err] : std::vector<std::tuple<std::size_t, int, std::string>>{
           {107, 0, ""}, {108, 3, "tvx: слишком длинный путь к сокету\n"}}) {
    const fs::path runtime = home() / std::string(pathBytes - tail - home().native().size() - 1, 'd');
    ASSERT_EQ(socketUnder(runtime).native().size(), pathBytes);
    model_.reset();
    open(runtime);
    EXPECT_EQ(model_->error().has_value(), status != 0) << pathBytes;
    const auto run = tvx({"list"});
    EXPECT_EQ(run.status, status) << pathBytes;
    EXPECT_EQ(run.err, err) << pathBytes;
  }
}

// The tool finds the socket in the runtime folder, or in the data folder when $XDG_RUNTIME_DIR is
// unset, empty or relative; the application listens there (ControlProtocol::socketURL).
TEST_F(ToolEndToEndTest, TheToolFindsTheSocketWithAndWithoutARuntimeFolder) {
  const fs::path run = home() / "run", data = home() / "data";
  struct Case {
    std::optional<std::string> runtime;
    fs::path socket;
  };
  const std::vector<Case> cases{
      {run.string(), run / "io.tarnivox.Tarnivox/control.sock"},
      {run.string() + "/./", run / "io.tarnivox.Tarnivox/control.sock"},
      {std::nullopt, data / "io.tarnivox.Tarnivox/control.sock"},
      {"", data / "io.tarnivox.Tarnivox/control.sock"},
      {"run", data / "io.tarnivox.Tarnivox/control.sock"},
  };
  const ScopedEnvironment dataHome("XDG_DATA_HOME", data.string());
  for (const auto& c : cases) {
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(ControlProtocol::socketURL(AppPaths::current()), c.socket) << c.runtime.value_or("(unset)");
    model_.reset();
    openAt(c.socket);
    const auto result = testing::runProcess(QStringLiteral(TARNIVOX_TVX_PATH), {"list"});
    EXPECT_EQ(result.exitCode, 0) << c.runtime.value_or("(unset)") << ": " << result.errors.toStdString();
    EXPECT_EQ(result.output.toStdString(), "Test\t1552-41006-12345\t50 %\t1512×982 HiDPI 120 Гц\n");
  }
}

}  // namespace
}  // namespace tarnivox

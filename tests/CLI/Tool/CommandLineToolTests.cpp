/*
 * Runs the command-line tool's entry point in the test process against a control socket in a fresh
 * temporary folder and checks the exit status and the exact bytes on its two output streams. Cases
 * that need an answer start a one-shot server thread first, which takes one request and plays back
 * a scripted reply; the others leave the socket absent. Output goes to temporary files that are
 * read back after each run, so a test that runs the tool several times must empty them in between.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CLI/CommandLineTool.hpp"
#include "Entities/Command/AppCommand.hpp"
#include "Entities/Command/ControlProtocol.hpp"

namespace tarnivox {
namespace {

namespace fs = std::filesystem;

// The control socket when `folder` is the runtime folder.
fs::path socketIn(const fs::path& folder) { return ControlProtocol::socketURL(AppPaths{.runtime = folder}); }

// Counts bytes instead of looking for a terminator, so a NUL inside the output survives. The
// position is left at the end of the file.
std::string contents(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  while (const auto n = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, n);
  return text;
}

// A stand-in for the application's control socket: accepts one connection, reads one request
// line and answers with the given pieces (or closes without a word).
class FakeApplication {
 public:
  // The socket is already listening when the constructor returns, so a client may connect at once:
  // its connection waits in the queue until the thread accepts it.
  FakeApplication(const fs::path& runtime, std::vector<std::string> replyPieces)
      : pieces_(std::move(replyPieces)) {
    const fs::path socketPath = socketIn(runtime);
    fs::create_directories(socketPath.parent_path());
    listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener_, 1), 0);
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeApplication() {
    thread_.join();
    ::close(listener_);
  }
  // Joining first makes the request complete and readable without a lock, since only the server
  // thread writes it. The empty thread put in its place keeps the thread joinable for a second
  // call and for the destructor. Both joins wait for a client, so the tool must have connected
  // before.
  const std::string& request() {
    thread_.join();
    thread_ = std::thread([] {});
    return request_;
  }

 private:
  void serve() {
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) return;
    char buffer[1024];
    // One read may bring only part of the line, so reading goes on until the newline, or until the
    // client closes or an error ends it.
    while (request_.find('\n') == std::string::npos) {
      const auto n = ::read(connection, buffer, sizeof buffer);
      if (n <= 0) break;
      request_.append(buffer, static_cast<std::size_t>(n));
    }
    for (const auto& piece : pieces_) {
      [[maybe_unused]] auto written = ::write(connection, piece.data(), piece.size());
      // The pause makes it likely that the client sees the pieces in separate reads instead of one
      // merged block.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(connection);
  }

  std::vector<std::string> pieces_;
  int listener_ = -1;
  std::string request_;
  std::thread thread_;
};

class CommandLineToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the chosen name in place of the X's.
    char pattern[] = "/tmp/tvx-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    runtime_ = pattern;
    // Temporary files are open for both writing and reading, and vanish when closed.
    out_ = std::tmpfile();
    err_ = std::tmpfile();
  }
  void TearDown() override {
    std::fclose(out_);
    std::fclose(err_);
    fs::remove_all(runtime_);
  }
  int run(const std::vector<std::string>& words) {
    return CommandLineTool::run(words, socketIn(runtime_), out_, err_);
  }

  fs::path runtime_;
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
};

// Nothing listens on the socket here, so status 0 shows that these words, and no words at all, are
// answered without connecting.
TEST_F(CommandLineToolTest, HelpNeedsNoApplication) {
  const std::string expected = "tvx — управление дисплеями Tarnivox\n\n" + std::string(AppCommand::usage) + "\n";
  for (const auto& words : std::vector<std::vector<std::string>>{{}, {"help"}, {"-h"}, {"--help", "x"}}) {
    // The last read left the position at the end. Truncating alone would let the next output start
    // there, with NUL bytes filling the gap before it.
    std::rewind(out_);
    ASSERT_EQ(::ftruncate(fileno(out_), 0), 0);
    EXPECT_EQ(run(words), 0);
    EXPECT_EQ(contents(out_), expected);
  }
}

TEST_F(CommandLineToolTest, WithoutTheApplicationTheConnectFailureIsReported) {
  EXPECT_EQ(run({"list"}), 3);
  EXPECT_EQ(contents(err_), "tvx: Tarnivox не запущен или командная строка выключена (Интеграции › Командная строка)\n");
}

// A socket address holds 108 bytes of path with its terminating NUL; letters count by their
// UTF-8 bytes. A path that fits is tried (and, with nobody listening, not reached); one byte more
// is refused before connecting, never cut short.
TEST_F(CommandLineToolTest, TheSocketPathMayTakeTheWholeAddressButNotOneByteMore) {
  const std::size_t tail = std::string("/control.sock").size();
  struct Case {
    std::size_t pathBytes;
    std::string letter;  // fills the runtime folder's name
    std::string err;
  };
  const std::string unreachable =
      "tvx: Tarnivox не запущен или командная строка выключена (Интеграции › Командная строка)\n";
  const std::string tooLong = "tvx: слишком длинный путь к сокету\n";
  const std::vector<Case> cases{
      {107, "a", unreachable}, {108, "a", tooLong}, {107, "й", unreachable}, {108, "й", tooLong}, {300, "a", tooLong}};
  for (const auto& c : cases) {
    ASSERT_EQ(::ftruncate(fileno(err_), 0), 0);
    std::rewind(err_);
    // The 1 is the slash between the two folders. With the 15-byte temporary folder and the
    // 13-byte tail, a 107-byte path leaves 107 - 13 - 15 - 1 = 78 bytes: 39 two-byte letters. For
    // 108 bytes it is 79, so one "b" fills the odd byte. The folder is never created; only its
    // path matters.
    const std::size_t room = c.pathBytes - tail - runtime_.native().size() - 1;  // the folder name's bytes
    std::string name;
    while (name.size() + c.letter.size() <= room) name += c.letter;
    name.append(room - name.size(), 'b');
    const fs::path runtime = runtime_ / name;
    ASSERT_EQ(socketIn(runtime).native().size(), c.pathBytes);
    EXPECT_EQ(CommandLineTool::run({"list"}, socketIn(runtime), out_, err_), 3) << c.pathBytes << c.letter;
    EXPECT_EQ(contents(err_), c.err) << c.pathBytes << c.letter;
  }
}

TEST_F(CommandLineToolTest, SendsTheWordsUnchangedAndGathersAReplyInPieces) {
  // The reply is split inside the JSON object and its newline comes alone, so the tool has to join
  // several reads before parsing.
  FakeApplication app(runtime_, {R"({"status":0,)", R"("text":"Экран 1\nЭкран 2"})", "\n"});
  EXPECT_EQ(run({"HELP", "Left Monitor"}), 0);  // a capitalised help word goes to the application
  EXPECT_EQ(app.request(), "[\"HELP\",\"Left Monitor\"]\n");
  EXPECT_EQ(contents(out_), "Экран 1\nЭкран 2\n");
  EXPECT_EQ(contents(err_), "");
}

// A reply with status 0 prints its text and a newline, or nothing for an empty text; another
// status sends the text to the error stream and becomes the exit status. A reply that can't be
// used gives 3.
TEST_F(CommandLineToolTest, FailureRepliesGoToStandardErrorWithTheirStatus) {
  struct Case {
    std::string reply;
    int status;
    std::string out, err;
  };
  const std::vector<Case> cases{
      {R"({"status":1,"text":"Монитор не ответил"})"
       "\n",
       1, "", "tvx: Монитор не ответил\n"},
      {R"({"status":2,"text":"Не понял команду. Список команд: tvx help"})"
       "\n",
       2, "", "tvx: Не понял команду. Список команд: tvx help\n"},
      {R"({"status":0,"text":""})"
       "\n",
       0, "", ""},
      {R"({"status":0})"
       "\n",
       3, "", "tvx: приложение не ответило\n"},
      {"", 3, "", "tvx: приложение не ответило\n"},  // closed without an answer
      {R"({"status":0,"text":"a\u0000b"})"
       "\n",
       0, std::string("a\0b\n", 4), ""},
      {R"({"status":0,"text":"a"} {"status":1,"text":"b"})"
       "\n",
       3, "", "tvx: приложение не ответило\n"},  // one reply, not two
      {R"({"status":7,"text":"x"})"
       "\n",
       7, "", "tvx: x\n"},
  };
  for (const auto& c : cases) {
    std::rewind(out_);
    std::rewind(err_);
    ASSERT_EQ(::ftruncate(fileno(out_), 0), 0);
    ASSERT_EQ(::ftruncate(fileno(err_), 0), 0);
    // An empty reply becomes no pieces at all, so the server closes right after reading the
    // request.
    FakeApplication app(runtime_, c.reply.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.reply});
    EXPECT_EQ(run({"brightness", "Main", "50"}), c.status) << c.reply;
    EXPECT_EQ(contents(out_), c.out);
    EXPECT_EQ(contents(err_), c.err);
    app.request();
    // Closing a Unix socket leaves its file behind, and the next round's bind would fail on the
    // existing path.
    fs::remove(socketIn(runtime_));
  }
}

}  // namespace
}  // namespace tarnivox

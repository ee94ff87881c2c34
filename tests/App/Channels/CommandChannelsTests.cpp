// The command channels end to end, with real clients: socat on the control socket, curl on the
// HTTP interface, each run as a process, bounded in time, while the event loop serves it; and a
// bus connection of its own on a session bus of the test's own (a sender must stay on the bus
// until its notification is checked, which a process such as dbus-send does not).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QTcpServer>

#include "Entities/Command/AppCommand.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/CommandLine/CommandLineModel.hpp"
#include "Features/Console/ConsoleModel.hpp"
#include "Features/HTTPInterface/HTTPInterfaceModel.hpp"
#include "Features/Notifications/DistributedNotificationsModel.hpp"
#include "Platform/Command/UnixSocketCommandServer.hpp"
#include "Platform/Credentials/FileCredentialStore.hpp"
#include "Platform/HTTP/LoopbackHTTPServer.hpp"
#include "Platform/Log/OSLogStoreReader.hpp"
#include "Platform/Notifications/DistributedNotificationChannel.hpp"
#include "Platform/Settings/FileSettingsStore.hpp"
#include "Support/BusClient.hpp"
#include "Support/EventLoop.hpp"
#include "Support/RunTask.hpp"
#include "Support/SessionBus.hpp"
#include "Support/TempDir.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

// Four tests each drive one channel (control socket, HTTP, D-Bus, console line) from its outer end
// to the point where a command would run. The fixture's recording executor takes the handler's
// place in three of them; the D-Bus test collects links through a callback instead. Servers,
// stores and models are locals of each test, so nothing but the bus is shared between tests.
// Registering the environment in a static initialiser puts it in place before the tests run.
// GoogleTest then owns the object, so nothing here may delete it.
[[maybe_unused]] const auto* bus = ::testing::AddGlobalTestEnvironment(new testing::SessionBus);

using Reply = ControlProtocol::Reply;
using Words = std::vector<std::string>;

// Stands in for the command executor: records the words and answers the listing.
struct RecordingExecutor {
  std::vector<Words> requests;
  std::vector<HTTPControl::Route> routes;

  // The handler keeps a pointer to this executor, so the executor must outlive the model that
  // holds the handler. The fixture owns it and the models are test locals, which gives that order.
  CommandServer::Handler words() {
    return [this](Words w) -> QCoro::Task<Reply> {
      requests.push_back(w);
      co_return Reply{0, "Main 1920×1080"};
    };
  }
  HTTPInterfaceModel::RouteHandler route() {
    return [this](HTTPControl::Route r) -> QCoro::Task<Reply> {
      routes.push_back(r);
      co_return Reply{0, "Main 1920×1080"};
    };
  }
};

class CommandChannelsTest : public ::testing::Test {
 protected:
  std::filesystem::path home() const { return dir.path().toStdString(); }
  // Server and client both take the path from here, so they agree on it; only the runtime
  // directory is set, which keeps the socket inside the temporary directory.
  std::filesystem::path socket() const { return ControlProtocol::socketURL(AppPaths{.runtime = home() / "run"}); }
  QString settingsFile() const { return dir.path(".config/io.tarnivox.Tarnivox/settings.json"); }

  // Declared first and so destroyed last, after the other members and after the test's own stores
  // and servers that use its files.
  testing::TempDir dir;
  VirtualClock clock;
  RecordingExecutor executor;
};

TEST_F(CommandChannelsTest, TheControlSocketServesSocatAndGoesAwayWhenSwitchedOff) {
  if (!testing::hasProgram("socat")) GTEST_SKIP() << "socat is not installed (scripts/setup.sh)";
  MemorySettingsStore defaults;
  UnixSocketCommandServer server(socket(), clock);
  CommandLineModel model(server, home() / "app/tvx", home() / ".local/bin/tvx", defaults, executor.words());
  model.setEnabled(true);

  // The keyword struct is needed because the function stat hides the type of the same name.
  struct stat status {};
  ASSERT_EQ(::stat(socket().c_str(), &status), 0);
  // The mask drops the file type bits, leaving the permissions: read and write for the owner,
  // nothing for group or others.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  const QString address = "UNIX-CONNECT:" + QString::fromStdString(socket().string());
  // Input ends right after the request; -t 6 lets socat wait up to six seconds for the reply,
  // where its default of half a second could cut it off.
  const auto listing = testing::runProcess("socat", {"-t", "6", "-", address}, "[\"list\"]\n");
  EXPECT_EQ(listing.exitCode, 0);
  EXPECT_EQ(listing.output.toStdString(), "{\"status\":0,\"text\":\"Main 1920×1080\"}\n");
  EXPECT_EQ(executor.requests, std::vector<Words>{Words{"list"}});

  // This is valid JSON, but its elements are numbers rather than words, so the answer is status 2
  // with a message.
  const auto unreadable = testing::runProcess("socat", {"-t", "6", "-", address}, "[1,2]\n");
  EXPECT_EQ(unreadable.output.toStdString(), "{\"status\":2,\"text\":\"Не удалось прочитать запрос\"}\n");

  model.setEnabled(false);
  // symlink_status does not follow links, so even a dangling link left at the path would fail
  // this.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(socket())));
}

TEST_F(CommandChannelsTest, TheHTTPInterfaceWantsTheBearerTokenWhichNeverReachesTheSettingsFile) {
  if (!testing::hasProgram("curl")) GTEST_SKIP() << "curl is not installed (scripts/setup.sh)";
  // A free port for the interface.
  QTcpServer probe;
  // Port 0 lets the system choose; the number has to be read before close, after which serverPort
  // gives 0.
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const auto port = probe.serverPort();
  probe.close();

  FileSettingsStore defaults(settingsFile(), clock);
  defaults.setValue("httpInterfacePort", PropertyValue(static_cast<std::int64_t>(port)));
  // Planted before the model is built, so the checks on the file below can show that both the key
  // and its value are gone.
  defaults.setValue("httpInterfaceToken", PropertyValue("left-by-an-old-version"));
  FileCredentialStore credentials(home() / ".config/io.tarnivox.Tarnivox/credentials");
  LoopbackHTTPServer server(clock);
  HTTPInterfaceModel model(server, defaults, credentials, clock, executor.route());
  model.regenerateToken();
  model.setEnabled(true);
  const auto url = QString("http://127.0.0.1:%1/list").arg(port);

  // With the body discarded, curl's output is the status code alone.
  const auto refused = testing::runProcess("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code}", "-m", "5", url});
  EXPECT_EQ(refused.output, "401");
  const auto wrong = testing::runProcess(
      "curl", {"-s", "-o", "/dev/null", "-w", "%{http_code}", "-m", "5", "-H", "Authorization: Bearer " + QString(64, 'a'), url});
  EXPECT_EQ(wrong.output, "401");
  const auto allowed = testing::runProcess(
      "curl", {"-s", "-m", "5", "-w", "|%{http_code}", "-H", "Authorization: Bearer " + QString::fromStdString(model.token()), url});
  // The interface ends the text with a newline, and curl's -w then appends the bar and the code.
  EXPECT_EQ(allowed.output.toStdString(), "Main 1920×1080\n|200");
  // Three requests were sent and one route recorded, so the two answered 401 never reached the
  // executor.
  ASSERT_EQ(executor.routes.size(), 1u);
  EXPECT_TRUE(executor.routes[0].isList());

  // 9,000 bytes of head without its blank line.
  const auto tooLarge = testing::runProcess(
      "curl", {"-s", "-i", "-m", "5", "-H", "X-Padding: " + QString(9'000, 'p'), "-H",
               "Authorization: Bearer " + QString::fromStdString(model.token()), url});
  // The token is right here, so the refusal comes from the size of the head.
  EXPECT_THAT(tooLarge.output.toStdString(), ::testing::StartsWith("HTTP/1.1 413 Content Too Large\r\n"));

  model.setPort(80);
  EXPECT_EQ(model.port(), port);
  // A 401 shows the server still listening on the old port; curl would print 000 if it could not
  // connect.
  EXPECT_EQ(testing::runProcess("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code}", "-m", "5", url}).output, "401");

  // The store runs on the virtual clock, so the real time spent in curl does not bring its write
  // due.
  clock.advance(2s);  // the settings file is written
  QFile file(settingsFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto stored = file.readAll();
  // Finding this key proves the settings were written, so the absences checked next mean
  // something.
  EXPECT_TRUE(stored.contains("httpInterfaceEnabled"));
  EXPECT_FALSE(stored.contains(QByteArray::fromStdString(model.token())));
  EXPECT_FALSE(stored.contains("httpInterfaceToken"));
  EXPECT_FALSE(stored.contains("left-by-an-old-version"));
  EXPECT_EQ(credentials.secret("http-interface-token"), model.token());
}

TEST_F(CommandChannelsTest, ADBusSignalFromTheSameUserRunsItsLinkOnlyWhileTheChannelIsOn) {
  if (testing::SessionBus::address().isEmpty()) GTEST_SKIP() << "needs dbus-daemon (scripts/setup.sh)";
  MemorySettingsStore defaults;
  DistributedNotificationChannel channel;
  DistributedNotificationsModel model(channel, defaults);
  std::vector<std::string> links;
  model.onCommand = [&](std::string link) { links.push_back(std::move(link)); };
  testing::BusClient sender("sender");
  ASSERT_TRUE(sender.isConnected());
  const QVariantList send{"io.tarnivox.Tarnivox.command", "tarnivox://open/desk"};

  model.setEnabled(true);
  sender.sendNotification(send);
  // The 5,000 ms are an upper bound; pumping stops once a link arrives.
  ASSERT_TRUE(testing::pumpUntil([&] { return !links.empty(); }, 5'000));
  EXPECT_EQ(links, std::vector<std::string>{"tarnivox://open/desk"});
  // The model hands over the link as text, and parsing it gives the command to open the desk.
  EXPECT_EQ(*AppCommand::parse(std::string_view(links[0])), AppCommand::open(AppCommand::Surface::desk));

  model.setEnabled(false);
  sender.sendNotification(send);
  // A signal that must not arrive cannot be waited for, so the loop runs a fixed 300 ms to give a
  // wrongly delivered one time to show.
  testing::pumpFor(300);
  EXPECT_EQ(links.size(), 1u);
}

TEST_F(CommandChannelsTest, AConsoleLineReachesTheHandlerAsTheToolsWords) {
  auto store = std::make_shared<LogStore>();
  OSLogStoreReader reader(store);
  ConsoleModel console(reader, executor.words(), clock);
  // The leading tvx is dropped and the guillemets hold two words together, so the handler gets two
  // words, not four.
  console.setInput("tvx preset «Мой пресет»");
  testing::runTask(console.submit());
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(executor.requests, std::vector<Words>{(Words{"preset", "Мой пресет"})});
  EXPECT_EQ(console.runs().back().reply, (Reply{0, "Main 1920×1080"}));
}

}  // namespace
}  // namespace tarnivox

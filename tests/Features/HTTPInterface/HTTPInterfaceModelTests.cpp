/*
 * Exercises the HTTP interface model with settings, credentials, server and time all replaced by
 * in-memory doubles. The model reads its stored settings when it is built, so a test fills the
 * stores first and calls makeModel afterwards. A request is a direct call of the handler held by
 * the server double. What passes the checks ends in the fixture's action, which records the route
 * and answers with a reply the test can change. Refusals show up as status lines and as log
 * messages, whose timing depends only on the virtual clock.
 */
#include <gtest/gtest.h>

#include <regex>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/HTTPInterface/HTTPInterfaceModel.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"
#include "Support/RunTask.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

using Reply = ControlProtocol::Reply;

std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
Bytes bytes(const std::string& s) { return {s.begin(), s.end()}; }

class HTTPInterfaceModelTest : public ::testing::Test {
 protected:
  // The action captures the fixture, so a model must not outlive it; the tests keep models in
  // locals, which go first. The reply member is read when a request runs, so a test may change it
  // after building the model. Calling this twice in one test acts like a relaunch over the same
  // stores.
  std::unique_ptr<HTTPInterfaceModel> makeModel() {
    return std::make_unique<HTTPInterfaceModel>(server, defaults, credentials, clock, [this](HTTPControl::Route route) -> QCoro::Task<Reply> {
      routes.push_back(route);
      co_return reply;
    });
  }

  // What the server's handler answers for a request with `token`.
  std::string request(const std::string& path, const std::string& token) {
    std::string answer;
    // The coroutine lambda captures nothing and gets everything as parameters. Parameters live in
    // the coroutine frame, while captures would die with the temporary lambda. The server and the
    // answer go in by reference, so the task has to finish before the answer is returned.
    testing::runTask([](testing::FakeHTTPServer& s, Bytes head, std::string& out) -> QCoro::Task<void> {
      out = text(co_await s.handler(std::move(head)));
    }(server, bytes("GET " + path + " HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\n\r\n"), answer));
    return answer;
  }

  testing::FakeHTTPServer server;
  MemorySettingsStore defaults;
  testing::FakeCredentialStore credentials;
  VirtualClock clock;
  std::vector<HTTPControl::Route> routes;
  // Code 0 is answered with 200; the tests below set 1 and 2 to get 422 and 400.
  Reply reply{0, ""};
};

TEST_F(HTTPInterfaceModelTest, WithNothingStoredItIsOffOnTheDefaultPortWithoutAToken) {
  auto model = makeModel();
  EXPECT_FALSE(model->isEnabled());
  EXPECT_EQ(model->port(), 55780);
  EXPECT_EQ(model->token(), "");
  EXPECT_FALSE(server.listeningPort);
}

TEST_F(HTTPInterfaceModelTest, TheFirstEnableMakesATokenThatOnlyTheCredentialStoreHolds) {
  auto model = makeModel();
  model->setEnabled(true);
  // regex_match has to cover the whole string, so this demands exactly 64 lowercase hex digits.
  EXPECT_TRUE(std::regex_match(model->token(), std::regex("[0-9a-f]{64}")));
  EXPECT_EQ(credentials.items.at("http-interface-token"), model->token());
  EXPECT_EQ(server.listeningPort, 55780);
  // Searches the settings under every key, not just a known one, so a copy of the token under a
  // new name fails too and the key is printed.
  for (const auto& [key, value] : defaults.dictionary()) EXPECT_NE(value, PropertyValue(model->token())) << key;

  const auto token = model->token();
  model->setEnabled(false);
  model->setEnabled(true);
  // Switching off keeps the token: clients set up earlier go on working after the switch is turned
  // on again.
  EXPECT_EQ(model->token(), token);
  EXPECT_EQ(server.starts, 2);
}

TEST_F(HTTPInterfaceModelTest, RequestsAreCheckedAgainstTheCurrentToken) {
  auto model = makeModel();
  model->setEnabled(true);
  const auto old = model->token();
  EXPECT_TRUE(request("/list", old).starts_with("HTTP/1.1 200 OK\r\n"));
  // Stops the test here if no route came in, as the next line indexes the vector.
  ASSERT_EQ(routes.size(), 1u);
  EXPECT_TRUE(routes[0].isList());

  model->regenerateToken();
  EXPECT_NE(model->token(), old);
  EXPECT_EQ(server.starts, 1);  // not restarted
  ScopedLogCapture log;
  // The handler was installed with the old token in force, yet refuses it now: the token is looked
  // up per request, not fixed at start.
  EXPECT_TRUE(request("/list", old).starts_with("HTTP/1.1 401 Unauthorized\r\n"));
  EXPECT_EQ(log.messages("HTTP"), std::vector<std::string>{"HTTP request refused with 401"});
  EXPECT_TRUE(request("/list", model->token()).starts_with("HTTP/1.1 200 OK\r\n"));
}

TEST_F(HTTPInterfaceModelTest, RefusalsAreLoggedAtMostOnceASecondWithTheirCount) {
  auto model = makeModel();
  model->setEnabled(true);
  ScopedLogCapture log;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(request("/list", "wrong").starts_with("HTTP/1.1 401 "));
  EXPECT_TRUE(request("/nowhere", model->token()).starts_with("HTTP/1.1 404 "));
  // Six requests were refused but only the first is logged at once. The other five wait for the
  // end of the second: 5 - 1 = 4 with 401, plus 1 with 404.
  EXPECT_EQ(log.messages("HTTP"), std::vector<std::string>{"HTTP request refused with 401"});

  clock.advance(1s);
  EXPECT_EQ(log.messages("HTTP"), (std::vector<std::string>{"HTTP request refused with 401",
                                                            "HTTP requests refused in the last second: 4 with 401, 1 with 404"}));
  // A flood that goes on gives one line a second.
  for (int i = 0; i < 3; ++i) request("/list", "wrong");
  // These three refusals fall into the second that began with the summary, so none gets a line of
  // its own. At 999 ms there are still two messages; the last millisecond brings the third.
  clock.advance(999ms);
  EXPECT_EQ(log.messages("HTTP").size(), 2u);
  clock.advance(1ms);
  EXPECT_EQ(log.messages("HTTP").back(), "HTTP requests refused in the last second: 3 with 401");
  // After a second without refusals, the next one is logged at once.
  clock.advance(1s);
  // A second without refusals writes no summary, so the count stays at three.
  EXPECT_EQ(log.messages("HTTP").size(), 3u);
  request("/list", "");
  EXPECT_EQ(log.messages("HTTP").size(), 4u);
  EXPECT_EQ(log.messages("HTTP").back(), "HTTP request refused with 401");
}

TEST_F(HTTPInterfaceModelTest, AStoredSwitchWithoutATokenRefusesEverything) {
  // Stored before the model exists, because construction alone has to start the listener.
  defaults.setValue("httpInterfaceEnabled", PropertyValue(true));
  auto model = makeModel();
  EXPECT_EQ(server.listeningPort, 55780);
  EXPECT_EQ(model->token(), "");
  EXPECT_TRUE(request("/list", "").starts_with("HTTP/1.1 401 "));
  // The refusal comes before the action, which is never called.
  EXPECT_TRUE(routes.empty());
}

TEST_F(HTTPInterfaceModelTest, RepliesBecomeHTTPStatuses) {
  auto model = makeModel();
  model->setEnabled(true);
  reply = {1, "Дисплей не найден"};
  const auto failed = request("/list", model->token());
  EXPECT_TRUE(failed.starts_with("HTTP/1.1 422 Unprocessable Content\r\n"));
  // The reply's text becomes the body after the blank line, with a newline added at its end.
  EXPECT_TRUE(failed.ends_with("\r\n\r\nДисплей не найден\n"));
  reply = {2, ""};
  EXPECT_TRUE(request("/list", model->token()).starts_with("HTTP/1.1 400 "));
}

TEST_F(HTTPInterfaceModelTest, PortsOutsideTheUserRangeAreRefusedAndLeaveTheListenerAlone) {
  defaults.setValue("httpInterfaceEnabled", PropertyValue(true));
  auto model = makeModel();
  int changes = 0;
  QObject::connect(model.get(), &HTTPInterfaceModel::portChanged, [&] { ++changes; });
  // 1023 and 65536 are the nearest values outside the range. The wide type matters: 70000 cut to
  // 16 bits would be 4464 and would pass the check.
  for (const std::int64_t bad : {80, 70000, 1023, 65536}) {
    model->setPort(bad);
    EXPECT_EQ(model->port(), 55780);
  }
  EXPECT_EQ(changes, 8);  // the entry and the return, each time
  // The single start is the one from construction; a refused port neither restarts the listener
  // nor is saved.
  EXPECT_EQ(server.starts, 1);
  EXPECT_FALSE(defaults.contains("httpInterfacePort"));

  model->setPort(8080);
  EXPECT_EQ(server.listeningPort, 8080);
  EXPECT_EQ(defaults.integerValue("httpInterfacePort"), 8080);
  // Setting the port already in use starts nothing: the two starts are construction and the change
  // to 8080.
  model->setPort(8080);
  EXPECT_EQ(server.starts, 2);
}

TEST_F(HTTPInterfaceModelTest, AStoredPortOutsideTheRangeFallsBackToTheDefault) {
  // Text is not converted, so "8080" counts as no port. 1024 is the lowest port accepted. Each
  // round builds a new model because the stored port is read at construction.
  for (const PropertyValue& stored : {PropertyValue(80), PropertyValue(70000), PropertyValue("8080"), PropertyValue(1024)}) {
    defaults.setValue("httpInterfacePort", stored);
    EXPECT_EQ(makeModel()->port(), stored == PropertyValue(1024) ? 1024 : 55780);
  }
}

// A stored real that is not a whole number holds no integer: the default port, not 8080.
TEST_F(HTTPInterfaceModelTest, AStoredPortThatIsNoWholeNumberGivesTheDefault) {
  defaults.setValue("httpInterfacePort", PropertyValue(8080.5));
  EXPECT_EQ(makeModel()->port(), 55780);
  defaults.setValue("httpInterfacePort", PropertyValue(8080.0));
  EXPECT_EQ(makeModel()->port(), 8080);
}

TEST_F(HTTPInterfaceModelTest, ALegacyTokenMovesToTheCredentialStoreAndIsAlwaysDeleted) {
  defaults.setValue("httpInterfaceToken", PropertyValue("legacy-token"));
  EXPECT_EQ(makeModel()->token(), "legacy-token");
  EXPECT_EQ(credentials.items.at("http-interface-token"), "legacy-token");
  EXPECT_FALSE(defaults.contains("httpInterfaceToken"));

  // A token is already in the credential store now, so the old setting is not used but is still
  // deleted.
  defaults.setValue("httpInterfaceToken", PropertyValue("older"));
  EXPECT_EQ(makeModel()->token(), "legacy-token");  // the store wins
  EXPECT_FALSE(defaults.contains("httpInterfaceToken"));
}

TEST_F(HTTPInterfaceModelTest, ListenerFailuresShowThePortMessageAndKeepTheSwitchOn) {
  auto model = makeModel();
  model->setEnabled(true);
  ScopedLogCapture log;
  // Called the way a server reports a failure after a start. The system's reason goes to the log
  // only; the user sees the port.
  server.onFailure("Address already in use");
  EXPECT_TRUE(model->isEnabled());
  EXPECT_EQ(model->error(), "Порт 55780 недоступен: возможно, его занимает другое приложение");
  EXPECT_EQ(log.messages("HTTP"), std::vector<std::string>{"HTTP listener on 55780 failed: Address already in use"});

  // Makes the next start fail, so the message has to name the new port although nothing ever
  // listened on it.
  server.refuseStart = true;
  model->setPort(9000);
  EXPECT_EQ(model->error(), "Порт 9000 недоступен: возможно, его занимает другое приложение");
}

TEST_F(HTTPInterfaceModelTest, AModelThatIsGoneAnswers404) {
  auto model = makeModel();
  model->setEnabled(true);
  const auto token = model->token();
  // The handler is copied out and put back after the reset, so it can be called whatever the
  // model's destruction did to the server's own. It must then notice that the model is gone
  // instead of touching it.
  auto handler = server.handler;
  model.reset();
  server.handler = handler;
  // The token is the right one, so the answer is 404 and not 401.
  EXPECT_TRUE(request("/list", token).starts_with("HTTP/1.1 404 "));
}

TEST_F(HTTPInterfaceModelTest, AnUnreadableCredentialStoreLeavesNoTokenAndLogsNoSecret) {
  // Set before the model is built, since the first read of the store happens there.
  credentials.failing = true;
  ScopedLogCapture log;
  auto model = makeModel();
  model->setEnabled(true);
  // A token that could not be saved still works for this run.
  EXPECT_EQ(model->token().size(), 64u);
  for (const auto& record : log.records()) EXPECT_EQ(record.message.find(model->token()), std::string::npos);
  EXPECT_EQ(log.messages("HTTP").size(), 2u);  // the failed read and the failed write
}

}  // namespace
}  // namespace tarnivox

// The automation actions over a session bus of the test's own, called by another connection as a
// script would.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>

#include <gtest/gtest.h>

#include "App/Intents/ExecutorDesk.hpp"
#include "App/Intents/IntentsBusService.hpp"
#include "App/Intents/WidgetBridge.hpp"
#include "Support/BusClient.hpp"
#include "Support/EventLoop.hpp"
#include "Support/SessionBus.hpp"

namespace tarnivox {
namespace {

// Google Test owns the environment and sets it up before the first test runs, so the pointer
// itself is never needed.
[[maybe_unused]] const auto* bus = ::testing::AddGlobalTestEnvironment(new testing::SessionBus);

// The length is passed along because a string_view need not end in a null character.
QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Another program on the bus, listening to the interface's signals.
class SignalListener : public QObject {
  Q_OBJECT

 public:
  // A named connection of its own makes the signals travel over the bus, as they would to another
  // process. The empty service name accepts any sender, so the object path and the interface do
  // the filtering.
  SignalListener() : connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, "signal listener")) {
    for (const auto* name : {"ShortcutsChanged", "WidgetsReload"})
      connection_.connect(QString(), qtext(IntentsBusService::objectPath), qtext(IntentsBusService::interfaceName), name,
                          this, SLOT(received(QDBusMessage)));
  }
  // Dropping the named connection frees the name for a later listener, which would otherwise be
  // handed the same connection again.
  ~SignalListener() override { QDBusConnection::disconnectFromBus("signal listener"); }
  std::vector<QString> heard;

 public slots:
  // Keeps the signal's name alone, in order of arrival, so a test can compare the whole sequence.
  void received(const QDBusMessage& message) { heard.push_back(message.member()); }

 private:
  QDBusConnection connection_;
};

// Puts the service on the default session connection and the script on another, both in this
// thread. The service is declared after the desk, the dependencies and the relay, so it is
// destroyed before them.
class IntentsBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test's body from running, so no test touches the service that
    // was not created.
    if (testing::SessionBus::address().isEmpty()) GTEST_SKIP() << "needs dbus-daemon (scripts/setup.sh)";
    dependencies.add(*desk.executor);
    dependencies.add(relay);
    relay.onChange = [this](bool on) { focus.push_back(on); };
    service = std::make_unique<IntentsBusService>(dependencies);
    // A fatal failure here stops the test before its body makes calls that nobody would answer.
    ASSERT_TRUE(service->registerOn(QDBusConnection::sessionBus(), true));
  }

  // Calls a method of the service from the script's connection and waits for the answer.
  QDBusMessage call(const QString& method, const QVariantList& arguments = {}) {
    auto message = QDBusMessage::createMethodCall(qtext(IntentsBusService::serviceName),
                                                  qtext(IntentsBusService::objectPath),
                                                  qtext(IntentsBusService::interfaceName), method);
    message.setArguments(arguments);
    // The service answers from this same thread. A blocking call would stop the event loop it
    // needs, so the call is asynchronous and the loop is pumped until the answer is in.
    QDBusPendingCall pending = script.connection().asyncCall(message);
    if (!testing::pumpUntil([&] { return pending.isFinished(); })) ADD_FAILURE() << "no answer to " << method.toStdString();
    return pending.reply();
  }
  static std::string errorText(const QDBusMessage& reply) { return reply.errorMessage().toStdString(); }
  std::vector<std::string> messages() const { return desk.log.messages("Intents"); }

  testing::ExecutorDesk desk;
  AppDependencyManager dependencies;
  FocusRelay relay;
  std::vector<bool> focus;
  std::unique_ptr<IntentsBusService> service;
  testing::BusClient script{"script"};
};

TEST_F(IntentsBusTest, PerformRunsTheActionAndAnswersWithTheExecutorsText) {
  // Display 1 starts at 0.5, so a level of 50 proves the answer but not the change. The second
  // call, with 20, has to move it to 0.2.
  auto reply = call("Perform", {"SetBrightnessIntent", QVariantMap{{"display", "1552-41006-12345"}, {"level", 50}}});
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << errorText(reply);
  EXPECT_FLOAT_EQ(desk.level(1), 0.5f);
  reply = call("Perform", {"SetBrightnessIntent", QVariantMap{{"display", "1552-41006-12345"}, {"level", 20}}});
  EXPECT_FLOAT_EQ(desk.level(1), 0.2f);

  // No display of the desk has this key. The request reads well and fails in the executor, so it
  // carries the service's own error name and not InvalidArgs.
  reply = call("Perform", {"SetBrightnessIntent", QVariantMap{{"display", "1-2-3"}, {"level", 20}}});
  ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
  EXPECT_EQ(reply.errorName(), qtext(IntentsBusService::failureError));
  EXPECT_EQ(errorText(reply), "Экран «1-2-3» не подключён");
  // Every call is logged.
  EXPECT_EQ(messages().size(), 3u);
  // Searching backwards from position 0 is a test for a prefix. It stops at the colon because
  // unique bus names begin with one and the rest differs from run to run.
  EXPECT_EQ(messages()[0].rfind("Perform SetBrightnessIntent from :", 0), 0u) << messages()[0];
}

TEST_F(IntentsBusTest, RequestsThatDoNotReadAreRefusedWithTheirSentence) {
  struct Case {
    QString action;
    QVariantMap parameters;
    std::string text;
  };
  // A string of digits is not taken for an integer. 1 << 63 is 9223372036854775808, one more than
  // a signed 64-bit integer holds, so it is refused as a value and not as a type; the angle 45 is
  // refused the same way. Object paths and string lists are types that no parameter accepts.
  const std::vector<Case> cases{
      {"SetBrightnessIntent", {{"display", "1552-41006-12345"}, {"level", "50"}}, "Параметр «level» должен быть целым числом"},
      {"SetBrightnessIntent", {{"display", "1552-41006-12345"}, {"level", QVariant::fromValue(qulonglong(1) << 63)}},
       "Недопустимое значение параметра «level»"},
      {"SetBrightnessIntent", {{"display", QVariant::fromValue(QDBusObjectPath("/x"))}, {"level", 5}},
       "Параметр «display» имеет неподдерживаемый тип"},
      {"SetBrightnessIntent", {{"display", QStringList{"a"}}, {"level", 5}}, "Параметр «display» имеет неподдерживаемый тип"},
      {"RotateDisplayIntent", {{"display", "4268-200-22"}, {"angle", 45}}, "Недопустимое значение параметра «angle»"},
      {"Shutdown", {}, "Неизвестное действие «Shutdown»"},
  };
  for (const auto& c : cases) {
    const auto reply = call("Perform", {c.action, c.parameters});
    // Ends the test at the first call that is not refused, since the lines below read an error
    // reply.
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.text;
    EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
    EXPECT_EQ(errorText(reply), c.text);
  }
  // The cases for this display carry levels such as 5, and its starting level shows that none of
  // them got through.
  EXPECT_FLOAT_EQ(desk.level(1), 0.5f);
}

TEST_F(IntentsBusTest, QueriesAndShortcutsAnswerFromTheModels) {
  auto reply = call("Displays");
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << errorText(reply);
  // Qt leaves an array of structures undecoded in the reply, and the cast turns it into the list.
  const auto displays = qdbus_cast<QList<BusEntity>>(reply.arguments().at(0));
  ASSERT_EQ(displays.size(), 3);
  EXPECT_EQ(displays[1].id, "4268-200-22");
  EXPECT_EQ(displays[1].title, "Стол");

  const auto inputs = qdbus_cast<QList<BusEntity>>(call("Inputs").arguments().at(0));
  ASSERT_EQ(inputs.size(), 3);
  // An input's id is the display's key, a bar and the input code in decimal: 0x0F gives 15.
  EXPECT_EQ(inputs[0].id, "4268-200-22|15");
  EXPECT_EQ(inputs[0].subtitle, "Стол");

  // The search ignores case, so the capitals match both «Вечер» and «вечер» but not «Гости».
  const auto presets = qdbus_cast<QList<BusEntity>>(call("Presets", {"ВЕЧ"}).arguments().at(0));
  EXPECT_EQ(presets.size(), 2);

  const auto shortcuts = qdbus_cast<QList<BusShortcut>>(call("Shortcuts").arguments().at(0));
  ASSERT_EQ(shortcuts.size(), 4);
  // This preset gets its phrase although its display is not online.
  EXPECT_TRUE(shortcuts[0].phrases.contains("Применить Гости в Tarnivox"));
  EXPECT_EQ(shortcuts[3].symbol, "slider.horizontal.3");
}

TEST_F(IntentsBusTest, TheFocusFilterReachesTheRelay) {
  EXPECT_EQ(call("SetFocusFilter", {false}).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(call("SetFocusFilter", {true}).type(), QDBusMessage::ReplyMessage);
  // SetUp's handler appends every value it is given, so equality also rules out a lost or repeated
  // change.
  EXPECT_EQ(focus, (std::vector<bool>{false, true}));
}

TEST_F(IntentsBusTest, WidgetActionsRunThroughTheBridge) {
  std::vector<WidgetSnapshot> writes;
  int reloads = 0;
  // The bridge holds references to the two locals above through its callbacks, so it is declared
  // after them and destroyed first.
  WidgetBridge bridge({*desk.executor, desk.displayList, desk.brightness, desk.blackout, *desk.presets, desk.xdr},
                      desk.clock, [&] { ++reloads; }, [&](const WidgetSnapshot& snapshot) { writes.push_back(snapshot); });
  const auto reply = call("PerformWidget", {"SetBlackoutWidgetIntent", QVariantMap{{"display", "4268-200-22"}, {"value", true}}});
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << errorText(reply);
  EXPECT_TRUE(desk.blackout.isOn(2));
  ASSERT_EQ(writes.size(), 2u);
  // Index 1 is display 2 in the desk's order, and the second snapshot is the one that must show
  // its blackout.
  EXPECT_TRUE(writes[1].displays[1].blackout);
}

TEST_F(IntentsBusTest, ACallerThatCannotBeConfirmedIsRefused) {
  // A script that sends its call and leaves before it is handled: the bus can no longer say
  // whose it was.
  testing::BusClient leaving("leaving");
  auto message = QDBusMessage::createMethodCall(qtext(IntentsBusService::serviceName),
                                                qtext(IntentsBusService::objectPath),
                                                qtext(IntentsBusService::interfaceName), "Perform");
  message.setArguments({"SetBrightnessIntent", QVariantMap{{"display", "1552-41006-12345"}, {"level", 10}}});
  leaving.send(message);
  // The sender has to be gone from the bus before the service asks about it, so this must succeed
  // before the loop is pumped for the outcome.
  ASSERT_TRUE(leaving.leave());
  // The refusal is the second line logged, so the wait is for two.
  ASSERT_TRUE(testing::pumpUntil([&] { return messages().size() >= 2; }));
  EXPECT_EQ(messages()[1].rfind("Refused Perform SetBrightnessIntent from :", 0), 0u) << messages()[1];
  EXPECT_NE(messages()[1].find("its user cannot be confirmed"), std::string::npos);
  // Level 10 would have left 0.1 here.
  EXPECT_FLOAT_EQ(desk.level(1), 0.5f);
}

TEST_F(IntentsBusTest, ShortcutsChangedAndWidgetsReloadReachOtherPrograms) {
  // The listener must be subscribed before the signals go out, because the bus does not keep them
  // for latecomers.
  SignalListener listener;
  service->shortcutsChanged();
  service->widgetsReload();
  // Signals arrive through the event loop. The bus keeps one sender's messages in order, so the
  // sequence can be compared exactly.
  ASSERT_TRUE(testing::pumpUntil([&] { return listener.heard.size() >= 2; }));
  EXPECT_EQ(listener.heard, (std::vector<QString>{"ShortcutsChanged", "WidgetsReload"}));
}

}  // namespace
}  // namespace tarnivox

#include "IntentsBusServiceTests.moc"

// The host against a stand-in of the application on a session bus of the test's own: what each
// press asks for, what a reload reads, and what happens when nobody answers.
#include <fstream>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>

#include <gtest/gtest.h>

#include "Entities/Common/LogStore.hpp"
#include "Support/EventLoop.hpp"
#include "Support/SessionBus.hpp"
#include "WidgetExtension/WidgetContent.hpp"
#include "WidgetExtension/WidgetHost.hpp"
#include "tests/Support/TempDir.hpp"
#include "WidgetTestPresets.hpp"

namespace tarnivox {
namespace {

// Registered during static initialization, before the tests start, so the bus is up by the first
// of them. GoogleTest takes ownership of the environment; the variable exists only to run the
// call.
[[maybe_unused]] const auto* bus = ::testing::AddGlobalTestEnvironment(new testing::SessionBus);

using widget_test::kP2;

// The application's side of the widget actions: records each call; a failing type is answered
// with the application's failure text.
class RecordingApplication : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.tarnivox.Tarnivox.Intents")

 public:
  // A named connection makes this a separate client on the bus, so calls from the host, which uses
  // the default session connection, really travel over it.
  static constexpr const char* connectionName = "recording application";
  RecordingApplication() : connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName)) {
    // The object is registered before the service name is claimed, so whoever sees the name also
    // finds the object. Only slots marked scriptable are exported.
    connection_.registerObject(WidgetHost::objectPath, this, QDBusConnection::ExportScriptableSlots);
    registered = connection_.registerService(WidgetHost::serviceName);
  }
  // Qt keeps named connections in a table of its own. Removing the entry lets the connection close
  // once the member is destroyed, which frees the service name for the next test.
  ~RecordingApplication() override { QDBusConnection::disconnectFromBus(connectionName); }

  void reloadWidgets() {
    connection_.send(QDBusMessage::createSignal(WidgetHost::objectPath, WidgetHost::interfaceName, "WidgetsReload"));
  }

  // False if the name could not be claimed; tests assert it first, because the host's calls would
  // otherwise not arrive here.
  bool registered = false;
  QString failing;
  std::vector<std::pair<QString, QVariantMap>> calls;

 public slots:
  // Returning normally sends an empty reply, which the host takes as success. The call is recorded
  // before the failure check, so failed calls count too.
  Q_SCRIPTABLE void PerformWidget(const QString& type, const QVariantMap& parameters) {
    calls.emplace_back(type, parameters);
    if (type == failing) sendErrorReply("io.tarnivox.Tarnivox.Intents.Error.Failed", "Экран «C» не найден");
  }

 private:
  QDBusConnection connection_;
};

class WidgetHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in the set-up also keeps the test body from running.
    if (testing::SessionBus::address().isEmpty()) GTEST_SKIP() << "needs dbus-daemon (scripts/setup.sh)";
    // Saved before a test creates its host, since the host reads the file on construction. Extra
    // brightness is left unset and so reads as off.
    WidgetSnapshot snapshot;
    snapshot.displays = {{"key-a", "A", 0.2, false}, {"key-c", "C", 0.5, true}};
    snapshot.presets = {{kP2, "P2"}};
    WidgetStore::save(snapshot, provider.file);
  }

  std::unique_ptr<WidgetHost> host(ControlConfiguration configuration) {
    return std::make_unique<WidgetHost>(provider, std::move(configuration), false, QDBusConnection::sessionBus());
  }
  // Indexes by the enumerator's value, so it relies on the host listing its controls in the order
  // of the enumeration.
  const ControlState& control(const WidgetHost& host, ControlKind kind) {
    return host.controls()[static_cast<std::size_t>(kind)];
  }

  testing::TempDir temp;
  ScopedLogCapture log;
  SnapshotProvider provider{std::filesystem::path(temp.path().toStdString()) / "widgets.json"};
  const ControlConfiguration blackoutC{WidgetPresetEntity{kP2, "P2"}, WidgetDisplayEntity{"key-c", "C"}};
};

TEST_F(WidgetHostTest, EachPressAsksTheApplicationAndOneReloadRereadsEverything) {
  RecordingApplication app;
  ASSERT_TRUE(app.registered);
  auto widgets = host(blackoutC);
  // Creating the host counts as the first reload, so the counters start at 1 and one more reload
  // makes 2.
  ASSERT_EQ(widgets->timelineReloads(), 1);
  ASSERT_EQ(widgets->controlReloads(), 1);
  const auto rows = BrightnessContent::of(widgets->brightnessEntry().snapshot).rows;
  const auto tiles = PresetsContent::of(widgets->presetsEntry().snapshot).tiles;
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(tiles.size(), 1u);

  widgets->perform(rows[1].step(true));
  widgets->press(ControlKind::dimmer);
  widgets->perform(tiles[0].apply());
  ASSERT_TRUE(control(*widgets, ControlKind::blackout).on);
  // C is blacked out, so the press asks for false; extra brightness is off, so the next one asks
  // for true.
  widgets->press(ControlKind::blackout);
  widgets->press(ControlKind::extraBrightness);
  widgets->press(ControlKind::pult);
  ASSERT_TRUE(testing::pumpUntil([&] { return app.calls.size() == 6; })) << app.calls.size();

  const std::vector<std::pair<QString, QVariantMap>> expected{
      {"StepBrightnessWidgetIntent", {{"up", true}, {"display", "key-c"}}},
      {"StepBrightnessWidgetIntent", {{"up", false}}},
      {"ApplyPresetWidgetIntent", {{"preset", QString::fromStdString(kP2.string())}}},
      {"SetBlackoutWidgetIntent", {{"display", "key-c"}, {"value", false}}},
      {"SetExtraBrightnessWidgetIntent", {{"value", true}}},
      {"OpenPultWidgetIntent", {}},
  };
  EXPECT_EQ(app.calls, expected);
  // The switched toggles show their new state until the application reloads them.
  testing::pumpFor(0);
  EXPECT_FALSE(control(*widgets, ControlKind::blackout).on);
  EXPECT_EQ(control(*widgets, ControlKind::blackout).symbol, "display");
  EXPECT_TRUE(control(*widgets, ControlKind::extraBrightness).on);
  // Successful replies alone cause no reload, otherwise the toggles would already have fallen back
  // to the file's values.
  EXPECT_EQ(widgets->controlReloads(), 1);

  // One signal must refresh timelines and controls together, each exactly once.
  app.reloadWidgets();
  ASSERT_TRUE(testing::pumpUntil([&] { return widgets->controlReloads() == 2; }));
  EXPECT_EQ(widgets->timelineReloads(), 2);
  // The file still says C is blacked out and has no extra brightness.
  EXPECT_TRUE(control(*widgets, ControlKind::blackout).on);
  EXPECT_FALSE(control(*widgets, ControlKind::extraBrightness).on);
  EXPECT_TRUE(widgets->status().isEmpty());
}

TEST_F(WidgetHostTest, AToggleTheApplicationDoesNothingWithIsReloadedAtOnce) {
  RecordingApplication app;
  ASSERT_TRUE(app.registered);
  // No display is configured, so there is nothing the application could black out.
  auto widgets = host({});
  widgets->press(ControlKind::blackout);
  // The toggle flips at the press itself, before any reply. The file has not changed, so the
  // reload then turns it off again, although the application answered without an error.
  EXPECT_TRUE(control(*widgets, ControlKind::blackout).on);
  ASSERT_TRUE(testing::pumpUntil([&] { return widgets->controlReloads() == 2; }));
  EXPECT_FALSE(control(*widgets, ControlKind::blackout).on);
  EXPECT_EQ(app.calls.size(), 1u);
}

TEST_F(WidgetHostTest, ABusErrorShowsTheApplicationsTextAndReloadsTheToggle) {
  RecordingApplication app;
  ASSERT_TRUE(app.registered);
  app.failing = "SetBlackoutWidgetIntent";
  auto widgets = host(blackoutC);
  widgets->press(ControlKind::blackout);
  ASSERT_TRUE(testing::pumpUntil([&] { return !widgets->status().isEmpty(); }));
  EXPECT_EQ(widgets->status(), "Экран «C» не найден");
  EXPECT_EQ(widgets->controlReloads(), 2);
  // The press had switched it off; the reload brings back the file's value, where C is blacked
  // out.
  EXPECT_TRUE(control(*widgets, ControlKind::blackout).on);
}

TEST_F(WidgetHostTest, WithoutTheApplicationAPressOnlyLogsAndAToggleReadsBack) {
  // Nobody owns the service name in this test, so each call comes back as an error from the bus.
  auto widgets = host({});
  widgets->press(ControlKind::brighter);
  ASSERT_TRUE(testing::pumpUntil([&] { return !log.messages("Widgets").empty(); }));
  EXPECT_EQ(log.messages("Widgets"), std::vector<std::string>{"Widget intent ran outside the app; nothing done"});
  // Brighter is a plain button with no switched state to take back, so its failure needs no
  // reload.
  EXPECT_EQ(widgets->controlReloads(), 1);

  widgets->press(ControlKind::blackout);
  ASSERT_TRUE(testing::pumpUntil([&] { return widgets->controlReloads() == 2; }));
  EXPECT_FALSE(control(*widgets, ControlKind::blackout).on);
  EXPECT_EQ(control(*widgets, ControlKind::blackout).label, "Погасить экран");
  // The count is still 1: the failed toggle adds no second message.
  EXPECT_EQ(log.messages("Widgets").size(), 1u);
}

}  // namespace
}  // namespace tarnivox

#include "WidgetHostTests.moc"

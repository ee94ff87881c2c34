// Gamma dimming in a GNOME session, against a Mutter display configuration of the test's own
// (python3-dbusmock with GetResources, GetCrtcGamma and SetCrtcGamma written here): headless
// Mutter has no CRTC that takes ramps ("Invalid crtc id"), so the ramps are read back from this
// service's own state, never from ours. The refusal of the real headless Mutter is tested too.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Brightness/BrightnessError.hpp"
#include "Entities/Brightness/GammaDimming.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Linux/Mutter/MutterGammaTables.hpp"
#include "Platform/Brightness/GammaDimmingService.hpp"
#include "Support/DBusMock.hpp"
#include "Support/DBusMockCalls.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/EventLoop.hpp"
#include "Support/PrivateBus.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox::testing {
namespace {

const QString mutterName = "org.gnome.Mutter.DisplayConfig";
const QString mutterPath = "/org/gnome/Mutter/DisplayConfig";

// The service's state: DP-1 on CRTC 0 (256 entries), HDMI-1 on CRTC 1 (1024 entries), Meta-0
// without a CRTC, DP-2 on CRTC 2, whose ramps Mutter will not give ("Invalid crtc id").
const char* const resetState = R"(
curve = lambda n, g: [int(round(65535 * (i / (n - 1)) ** g)) for i in range(n)]
self.serial = 7
self.outputs = [('DP-1', 0), ('HDMI-1', 1), ('Meta-0', -1), ('DP-2', 2)]
self.ramps = {0: [curve(256, 1.8)] * 3, 1: [curve(1024, 2.2)] * 3}
self.refuse = {}
)";

const char* const getResources = R"(
ret = (dbus.UInt32(self.serial), [],
       [(dbus.UInt32(i), dbus.Int64(i), dbus.Int32(c), dbus.Array([], signature='u'), n,
         dbus.Array([], signature='u'), dbus.Array([], signature='u'), dbus.Dictionary({}, signature='sv'))
        for i, (n, c) in enumerate(self.outputs)],
       [], 8192, 8192)
)";

const char* const checkCall = R"(
if args[0] != self.serial:
    raise dbus.exceptions.DBusException('The requested configuration is based on stale information',
                                        name='org.freedesktop.DBus.Error.AccessDenied')
if args[1] not in self.ramps:
    raise dbus.exceptions.DBusException('Invalid crtc id', name='org.freedesktop.DBus.Error.InvalidArgs')
)";

const std::string getCrtcGamma = std::string(checkCall) + R"(
ret = tuple(dbus.Array(channel, signature='q') for channel in self.ramps[args[1]])
)";

const std::string setCrtcGamma = std::string(checkCall) + R"(
if args[1] in self.refuse:
    raise dbus.exceptions.DBusException(self.refuse[args[1]], name='org.freedesktop.DBus.Error.AccessDenied')
self.ramps[args[1]] = [list(args[2]), list(args[3]), list(args[4])]
)";

std::vector<std::uint16_t> curve(std::size_t size, double exponent) {
  std::vector<std::uint16_t> out(size);
  for (std::size_t i = 0; i < size; ++i)
    out[i] = static_cast<std::uint16_t>(std::lround(65535 * std::pow(double(i) / double(size - 1), exponent)));
  return out;
}

std::optional<std::string> connectorOf(DisplayID display) {
  switch (display) {
    case 1: return "DP-1";
    case 2: return "HDMI-1";
    case 3: return "Meta-0";
    case 4: return "DP-2";
    default: return std::nullopt;
  }
}

std::size_t countContaining(const std::vector<std::string>& messages, std::string_view part) {
  return static_cast<std::size_t>(std::count_if(messages.begin(), messages.end(), [&](const std::string& message) {
    return message.find(part) != std::string::npos;
  }));
}

class MutterGamma : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_ = new PrivateBus;
    mock_ = new DBusMock(bus_->address(), mutterName, DBusMock::Plain{mutterPath, mutterName});
    if (!mock_->isRunning()) return;
    const auto add = [](const QString& name, const QString& in, const QString& out, const std::string& code) {
      mock_->mock(mutterPath, "AddMethod", {mutterName, name, in, out, QString::fromStdString(code)});
    };
    add("GetResources", "", "ua(uxiiiiiuaua{sv})a(uxiausauaua{sv})a(uxuudu)ii", getResources);
    add("GetCrtcGamma", "uu", "aqaqaq", getCrtcGamma);
    add("SetCrtcGamma", "uuaqaqaq", "", setCrtcGamma);
    add("Exec", "s", "", "exec(args[0], {'self': self, 'dbus': dbus})");
  }
  static void TearDownTestSuite() {
    delete mock_;
    delete bus_;
    mock_ = nullptr;
    bus_ = nullptr;
  }

  void SetUp() override {
    if (!mock_->isRunning()) GTEST_SKIP() << mock_->whyNotRunning();
    exec(resetState);
    mock_->mock(mutterPath, "ClearCalls");
    connectionName_ = QUuid::createUuid().toString();
    connection_ = QDBusConnection::connectToBus(bus_->address(), connectionName_);
    ASSERT_TRUE(connection_.isConnected());
  }
  void TearDown() override {
    service_.reset();
    tables_.reset();
    QDBusConnection::disconnectFromBus(connectionName_);
  }

  static void exec(const std::string& code) {
    const auto reply = mock_->call(mutterPath, mutterName, "Exec", {QString::fromStdString(code)});
    ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
  }
  // The CRTC's ramps as the service holds them (red only: the three move together here).
  static std::vector<std::uint16_t> red(std::uint32_t crtc) {
    const auto reply = mock_->call(mutterPath, mutterName, "GetCrtcGamma", {7u, crtc});
    if (reply.type() != QDBusMessage::ReplyMessage) return {};
    const auto entries = qdbus_cast<QList<ushort>>(reply.arguments().at(0));
    return {entries.begin(), entries.end()};
  }
  static std::size_t setCalls() {
    const auto calls = recordedCalls(*mock_, mutterPath);
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [](const auto& call) { return call.method == "SetCrtcGamma"; }));
  }

  // Tables and the dimming service over them, once the first reading is done.
  void start() {
    tables_ = MutterGammaTables::make(connection_, "wayland-test", runtime_.path("run").toStdString(), connectorOf);
    tables_->onTablesChanged = [this] { ++tablesChanged_; };
    ASSERT_TRUE(pumpUntil([&] { return tables_->isReady(); }));
    tablesChanged_ = 0;  // the first reading's
    service_ = std::make_unique<GammaDimmingService>(repository_, defaults_, tables_, windows_);
  }
  std::filesystem::path savedFile() const { return tables_->savedFile(); }

  static PrivateBus* bus_;
  static DBusMock* mock_;
  QString connectionName_;
  QDBusConnection connection_{QString()};
  TempDir runtime_;
  FakeDisplayRepository repository_ = [] {
    FakeDisplayRepository online;
    for (const DisplayID id : {1u, 2u, 3u, 4u})
      online.displayList.emplace_back(id, "Monitor " + std::to_string(id), false, std::nullopt, false, std::nullopt,
                                      false, false);
    return online;
  }();
  MemorySettingsStore defaults_;
  DeskState desk_{Desk{}};
  WindowServer windows_{desk_};
  std::shared_ptr<MutterGammaTables> tables_;
  std::unique_ptr<GammaDimmingService> service_;
  int tablesChanged_ = 0;
  ScopedLogCapture log_;
};

PrivateBus* MutterGamma::bus_ = nullptr;
DBusMock* MutterGamma::mock_ = nullptr;

// Dimming DP-1 to 30 % scales CRTC 0's own ramps by 0.37 and leaves HDMI-1's alone; the originals
// are in the runtime folder while they are changed, and the quit gives them back exactly.
TEST_F(MutterGamma, DimsTheCrtcOfItsConnectorAndGivesTheOriginalsBackAtTheQuit) {
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_TRUE(tables_->acceptsTables(1));
  EXPECT_TRUE(tables_->acceptsTables(2));
  const auto original0 = curve(256, 1.8);
  const auto original1 = curve(1024, 2.2);

  service_->setBrightness(Brightness(0.3), 1);
  const float factor = GammaDimming::multiplier(Brightness(0.3));
  ASSERT_TRUE(pumpUntil([&] { return red(0) != original0; }));
  const auto dimmed = red(0);
  ASSERT_EQ(dimmed.size(), 256u);
  for (std::size_t i = 0; i < dimmed.size(); ++i) EXPECT_NEAR(dimmed[i], original0[i] * factor, 2.0) << i;
  EXPECT_EQ(red(1), original1);
  EXPECT_TRUE(service_->canAdjustColor(1));
  EXPECT_TRUE(std::filesystem::exists(savedFile()));

  // The quit: the ramps go out before the connection closes with the process, no answer awaited.
  const auto saved = savedFile();
  service_->restore();
  tables_->restoreAll();
  service_.reset();
  tables_.reset();
  QDBusConnection::disconnectFromBus(connectionName_);
  EXPECT_TRUE(pumpUntil([&] { return red(0) == original0; }));
  EXPECT_EQ(red(1), original1);
  EXPECT_FALSE(std::filesystem::exists(saved));
}

// A display whose output drives no CRTC, or whose CRTC Mutter will not read, takes no tables (the
// dimming service then dims it with an overlay, where it has a screen; here it has none, so the
// level is refused), nothing is sent to Mutter, and the log says why once, also after Mutter's
// configuration changed and was read again.
TEST_F(MutterGamma, WithoutACrtcOrWithACrtcMutterWillNotReadNoTableIsTakenAndTheLogSaysWhyOnce) {
  ASSERT_NO_FATAL_FAILURE(start());
  for (const DisplayID display : {3u, 4u}) {
    SCOPED_TRACE(display);
    EXPECT_FALSE(tables_->acceptsTables(display));
    EXPECT_FALSE(service_->canAdjustColor(display));
    EXPECT_THROW(service_->setBrightness(Brightness(0.5), display), BrightnessError);
  }
  // Mutter's configuration changes (DP-1 gets another CRTC): read again, said no second time.
  exec("self.outputs[0] = ('DP-1', 5); self.ramps[5] = self.ramps[0]");
  mock_->mock(mutterPath, "EmitSignal", {mutterName, "MonitorsChanged", "", QVariantList{}});
  ASSERT_TRUE(pumpUntil([&] { return tablesChanged_ > 0; }));
  EXPECT_EQ(setCalls(), 0u);
  EXPECT_EQ(countContaining(log_.messages("Gamma"), "No gamma ramps for Meta-0: it drives no CRTC"), 1u);
  EXPECT_EQ(countContaining(log_.messages("Gamma"), "No gamma ramps for DP-2: Mutter answered Invalid crtc id"), 1u);
}

// Ramps Mutter takes the call for but refuses (its colour manager holds the CRTC) move the display
// to an overlay, said once, and the CRTC keeps its own ramps.
TEST_F(MutterGamma, RampsMutterRefusesMoveTheDisplayToAnOverlay) {
  ASSERT_NO_FATAL_FAILURE(start());
  exec("self.refuse = {0: 'The CRTC gamma is managed by the color manager'}");
  service_->setBrightness(Brightness(0.4), 1);
  ASSERT_TRUE(pumpUntil([&] { return !service_->canAdjustColor(1); }))
      << ::testing::PrintToString(log_.messages("Gamma"));
  EXPECT_EQ(red(0), curve(256, 1.8));
  EXPECT_EQ(countContaining(log_.messages("Gamma"),
                            "Mutter refused the gamma ramps of DP-1: The CRTC gamma is managed by the color manager"),
            1u);
  EXPECT_EQ(countContaining(log_.messages("Brightness"), "Display 1 refused a gamma table, overlay instead"), 1u);
  EXPECT_FALSE(service_->canAdjustColor(1));
}

// Ramps sent under a configuration Mutter has since replaced are no refusal: the configuration is
// read again and the display list's change asks for the tables anew, which then arrive.
TEST_F(MutterGamma, RampsSentUnderAStaleConfigurationAreSentAgainAfterItIsReadAnew) {
  ASSERT_NO_FATAL_FAILURE(start());
  exec("self.serial = 8");
  service_->setBrightness(Brightness(0.3), 1);
  ASSERT_TRUE(pumpUntil([&] { return tablesChanged_ > 0; }));
  EXPECT_TRUE(service_->canAdjustColor(1));
  service_->reapply({1});
  const auto original0 = curve(256, 1.8);
  EXPECT_TRUE(pumpUntil([&] {
    const auto reply = mock_->call(mutterPath, mutterName, "GetCrtcGamma", {8u, 0u});
    return reply.type() == QDBusMessage::ReplyMessage &&
           qdbus_cast<QList<ushort>>(reply.arguments().at(0)).at(255) < original0[255] / 2;
  })) << ::testing::PrintToString(log_.messages("Gamma")) << ::testing::PrintToString(log_.messages("Brightness"))
      << setCalls();
}

// Mutter numbers its CRTCs anew when its configuration changes: once DP-1's CRTC is number 1 and
// HDMI-1's number 0, DP-1's originals go back to number 1 at the quit, and HDMI-1's CRTC is left
// alone.
TEST_F(MutterGamma, RampsHeldForAnOutputFollowItWhenMutterNumbersItsCrtcsAnew) {
  ASSERT_NO_FATAL_FAILURE(start());
  service_->setBrightness(Brightness(0.3), 1);
  ASSERT_TRUE(pumpUntil([&] { return red(0) != curve(256, 1.8); }));
  exec("self.outputs[0] = ('DP-1', 1); self.outputs[1] = ('HDMI-1', 0)\n"
       "self.ramps[0], self.ramps[1] = self.ramps[1], self.ramps[0]");
  mock_->mock(mutterPath, "EmitSignal", {mutterName, "MonitorsChanged", "", QVariantList{}});
  ASSERT_TRUE(pumpUntil([&] { return tablesChanged_ > 0; }));
  const auto saved = savedFile();
  service_->restore();
  tables_->restoreAll();
  EXPECT_TRUE(pumpUntil([&] { return red(1) == curve(256, 1.8); }));
  EXPECT_EQ(red(0), curve(1024, 2.2));
  EXPECT_FALSE(std::filesystem::exists(saved));
}

// While GNOME's Night Light is on it owns every CRTC's ramps: no display takes tables (software
// dimming shows as overlays), said once; when it goes off the CRTCs are read again and the display
// list's change asks for the tables anew.
TEST_F(MutterGamma, WhileNightLightIsOnNoDisplayTakesTables) {
  const QString color = "org.gnome.SettingsDaemon.Color";
  const QString colorPath = "/org/gnome/SettingsDaemon/Color";
  DBusMock nightLight(bus_->address(), color, DBusMock::Plain{colorPath, color});
  ASSERT_TRUE(nightLight.isRunning()) << nightLight.whyNotRunning();
  nightLight.mock(colorPath, "AddProperty", {color, "NightLightActive", QVariant::fromValue(QDBusVariant(true))});

  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_FALSE(tables_->acceptsTables(1));
  EXPECT_FALSE(service_->canAdjustColor(1));
  mock_->mock(mutterPath, "EmitSignal", {mutterName, "MonitorsChanged", "", QVariantList{}});
  nightLight.mock(colorPath, "UpdateProperties", {color, QVariantMap{{"NightLightActive", false}}});
  ASSERT_TRUE(pumpUntil([&] { return tablesChanged_ > 0; }));
  EXPECT_TRUE(tables_->acceptsTables(1));
  EXPECT_EQ(countContaining(log_.messages("Gamma"), "GNOME's Night Light owns the gamma ramps"), 1u);
  EXPECT_EQ(setCalls(), 0u);
}

// A run that was killed left CRTCs 0 and 1 dimmed; another program has since set CRTC 1. The next
// start gives CRTC 0 its originals back before anything else, leaves CRTC 1 with the other
// program's ramps, and removes the file.
TEST_F(MutterGamma, TheNextStartPutsBackOnlyTheRampsThatAKilledRunLeft) {
  ASSERT_NO_FATAL_FAILURE(start());
  service_->setBrightness(Brightness(0.2), 1);
  service_->setBrightness(Brightness(0.2), 2);
  ASSERT_TRUE(pumpUntil([&] { return red(0) != curve(256, 1.8) && red(1) != curve(1024, 2.2); }));
  // Killed: nothing restored, the file stays.
  const auto saved = savedFile();
  service_.reset();
  tables_.reset();
  ASSERT_TRUE(std::filesystem::exists(saved));
  exec("self.ramps[1] = [[min(65535, 3 * v) for v in self.ramps[1][0]]] * 3");
  const auto others = red(1);

  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(red(0), curve(256, 1.8));
  EXPECT_EQ(red(1), others);
  EXPECT_FALSE(std::filesystem::exists(savedFile()));
  EXPECT_EQ(countContaining(log_.messages("Gamma"), "Restored the gamma ramps of DP-1"), 1u);
  EXPECT_EQ(countContaining(log_.messages("Gamma"), "Left the gamma ramps of HDMI-1 (CRTC 1) as they are"), 1u);
}

}  // namespace
}  // namespace tarnivox::testing

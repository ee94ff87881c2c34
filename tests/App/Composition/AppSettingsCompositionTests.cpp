// The app settings in the composed application: keep-awake over a login-manager stand-in from the
// first fan-out to the will-terminate work, the settings import reloading the presets, the
// login item's entry and the updater of a build without a key.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/KeepAwake/KeepAwakeModel.hpp"
#include "Features/LaunchAtLogin/LaunchAtLoginModel.hpp"
#include "Features/TransferSettings/SettingsTransferModel.hpp"
#include "Features/UpdateApp/UpdateNotice.hpp"
#include "Features/UpdateApp/UpdatesModel.hpp"
#include "CompositionDesk.hpp"
#include "Support/Login1StandIn.hpp"
#include "Support/PrivateBus.hpp"

namespace tarnivox {
namespace {

using Composition = testing::CompositionDesk;

TEST_F(Composition, KeepAwakeHoldsTheLockFromTheFirstFanOutUntilQuitting) {
  testing::PrivateBus bus;
  if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  testing::Login1StandIn login1(bus.address());
  ASSERT_TRUE(login1.isServing());
  systemBus = bus.address();
  defaults.setValue(KeepAwakeModel::enabledKey, PropertyValue(true));
  build();
  // Two external monitors on the desk.
  // The stand-in's count includes a lock still on its way: wait for the service to have it.
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends") && !logs.messages("Power").empty(); }));
  EXPECT_EQ(login1.held(), 1);
  EXPECT_TRUE(app->keepAwake().hasExternal());
  EXPECT_EQ(logs.messages("Power"), std::vector<std::string>{"Preventing idle sleep"});

  app->willTerminate();
  EXPECT_TRUE(settle([&] { return login1.held() == 0; }));
  EXPECT_EQ(login1.inhibitors.size(), 1u);
  EXPECT_EQ(logs.messages("Power"), (std::vector<std::string>{"Preventing idle sleep", "Idle sleep allowed again"}));
}

TEST_F(Composition, KeepAwakeOffHoldsNothing) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  EXPECT_TRUE(app->keepAwake().hasExternal());
  EXPECT_FALSE(app->keepAwake().isEnabled());
  EXPECT_TRUE(logs.messages("Power").empty());  // nothing asked of the login manager
}

TEST_F(Composition, ASettingsImportReloadsThePresets) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  ASSERT_TRUE(app->presets().presets().empty());
  QFile file(dir.path("import.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"format":"io.tarnivox.Tarnivox.settings","version":1,"defaults":{},"presets":{"presets":[)"
             R"({"id":"11111111-2222-3333-4444-555555555555","name":"Работа","displays":{}}],"rules":[]}})");
  file.close();
  app->settingsTransfer().importFrom(dir.path("import.json"));
  ASSERT_FALSE(app->settingsTransfer().failed()) << *app->settingsTransfer().message();
  ASSERT_EQ(app->presets().presets().size(), 1u);
  EXPECT_EQ(app->presets().presets()[0].name, "Работа");
}

TEST_F(Composition, TheLoginItemIsTheAutostartEntryOfThisProgram) {
  build();
  EXPECT_FALSE(app->launchAtLogin().isEnabled());
  app->launchAtLogin().setEnabled(true);
  EXPECT_EQ(app->launchAtLogin().status(), LoginItemStatus::on);
  QFile entry(dir.path("config/autostart/io.tarnivox.Tarnivox.desktop"));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  EXPECT_TRUE(entry.readAll().contains(("Exec=\"" + dir.path("app/Tarnivox") + "\"\n").toUtf8()));
}

TEST_F(Composition, WithoutAKeyTheUpdaterNeverChecks) {
  build();
  EXPECT_EQ(logs.messages("Updates"), std::vector<std::string>{"Updates are off: no public key for updates is set"});
  EXPECT_FALSE(app->updates().canCheck());
  app->updates().check();
  EXPECT_FALSE(app->updates().availableVersion());
  // The control panel holds the update notice, empty while no version waits.
  std::unique_ptr<QWidget> content(app->controlPanelContent());
  const auto* notice = content->findChild<UpdateNotice*>();
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isHidden());
}

}  // namespace
}  // namespace tarnivox

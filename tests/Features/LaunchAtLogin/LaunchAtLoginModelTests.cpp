/*
 * Checks a model that turns a login item on and off and shows the status the item reports. The
 * first tests use a scripted item that can throw; the later ones use a real XDG autostart entry in
 * a temporary folder. A change goes from setEnabled to registerItem or unregisterItem. If that
 * throws, the model keeps a text for the user, logs the exception's message and still shows the
 * item's actual status.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Entities/Common/LogStore.hpp"
#include "Features/LaunchAtLogin/LaunchAtLoginModel.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"

namespace tarnivox {
namespace {

// A login item whose changes can be made to fail, counting what it was asked.
class ScriptedLoginItem : public testing::FakeLoginItem {
 public:
  bool failing = false;
  int registrations = 0;
  int unregistrations = 0;
  // The count goes up before the throw, so failed attempts are counted too. A failure never
  // reaches the base class, which leaves the fake's status as it was.
  void registerItem() override {
    ++registrations;
    if (failing) throw std::runtime_error("The autostart folder is not writable");
    FakeLoginItem::registerItem();
  }
  void unregisterItem() override {
    ++unregistrations;
    if (failing) throw std::runtime_error("The autostart entry cannot be removed");
    FakeLoginItem::unregisterItem();
  }
};

TEST(LaunchAtLoginModelTest, CreationReadsTheStatus) {
  ScriptedLoginItem item;
  item.current = LoginItemStatus::on;
  const LaunchAtLoginModel model(item);
  EXPECT_EQ(model.status(), LoginItemStatus::on);
  EXPECT_TRUE(model.isEnabled());
  EXPECT_FALSE(model.error());
}

TEST(LaunchAtLoginModelTest, WaitingForApprovalReadsAsOnAndTurningItOnAgainRegistersAgain) {
  ScriptedLoginItem item;
  // With this flag the registration ends in requiresApproval instead of on.
  item.needsApproval = true;
  LaunchAtLoginModel model(item);
  model.setEnabled(true);
  EXPECT_EQ(model.status(), LoginItemStatus::requiresApproval);
  EXPECT_TRUE(model.isEnabled());
  // The model reads as enabled already, yet the call must still reach the item, since a pending
  // approval may need a new request. The count therefore goes from 1 to 2.
  model.setEnabled(true);
  EXPECT_EQ(item.registrations, 2);

  // Approved elsewhere: seen at the next refresh.
  item.current = LoginItemStatus::on;
  QSignalSpy status(&model, &LaunchAtLoginModel::statusChanged);
  model.refresh();
  EXPECT_EQ(model.status(), LoginItemStatus::on);
  // The first refresh moves the status from requiresApproval to on and signals. This one finds the
  // same status, so the count stays at 1.
  model.refresh();
  EXPECT_EQ(status.count(), 1);
}

TEST(LaunchAtLoginModelTest, AFailedChangeShowsTheTextAndTheRealStatusUntilTheNextChange) {
  ScriptedLoginItem item;
  item.current = LoginItemStatus::on;
  LaunchAtLoginModel model(item);
  item.failing = true;
  ScopedLogCapture log;
  model.setEnabled(false);
  EXPECT_EQ(model.error(), "Не удалось изменить автозапуск");
  EXPECT_EQ(model.status(), LoginItemStatus::on);  // as the system reports it
  EXPECT_EQ(log.messages("LoginItem"),
            std::vector<std::string>{"Login item unregister failed: The autostart entry cannot be removed"});

  model.setEnabled(true);
  // The capture still holds the line of the failed unregister, so the newest one is compared.
  EXPECT_EQ(log.messages("LoginItem").back(), "Login item register failed: The autostart folder is not writable");

  item.failing = false;
  // The spy is attached while the error text is still set, so the one signal it counts is the
  // clearing of that text.
  QSignalSpy error(&model, &LaunchAtLoginModel::errorChanged);
  model.setEnabled(false);
  EXPECT_FALSE(model.error());
  EXPECT_EQ(error.count(), 1);
  EXPECT_EQ(model.status(), LoginItemStatus::off);
}

TEST(LaunchAtLoginModelTest, OpenSystemSettingsAsksTheService) {
  ScriptedLoginItem item;
  LaunchAtLoginModel model(item);
  model.openSystemSettings();
  EXPECT_EQ(item.settingsOpened, 1);
}

}  // namespace
}  // namespace tarnivox

#include <QDir>
#include <QFile>

#include "Platform/LoginItem/XDGAutostartLoginItem.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

TEST(LaunchAtLoginOverTheAutostartEntry, OnWritesItOffRemovesItWithAPathThatHoldsASpace) {
  testing::TempDir dir;
  const QString entry = dir.path("config/autostart/io.tarnivox.Tarnivox.desktop");
  XDGAutostartLoginItem item(entry, dir.path("My Apps/Tarnivox"), nullptr);
  LaunchAtLoginModel model(item);
  EXPECT_FALSE(model.isEnabled());
  model.setEnabled(true);
  EXPECT_EQ(model.status(), LoginItemStatus::on);
  QFile written(entry);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The newlines around the pattern make it match a whole line. The quotes keep the space in the
  // path from splitting it into a program and an argument when the entry is launched.
  EXPECT_TRUE(written.readAll().contains(("\nExec=\"" + dir.path("My Apps/Tarnivox") + "\"\n").toUtf8()));
  model.setEnabled(false);
  EXPECT_EQ(model.status(), LoginItemStatus::off);
  EXPECT_FALSE(QFile::exists(entry));
  EXPECT_FALSE(model.error());
}

TEST(LaunchAtLoginOverTheAutostartEntry, AFolderThatCannotBeWrittenSaysSoAndStaysOff) {
  testing::TempDir dir;
  ASSERT_TRUE(QDir().mkpath(dir.path("config")));
  QFile blocker(dir.path("config/autostart"));  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The entry's parent is a regular file here, so the write fails whatever rights the user running
  // the test has.
  XDGAutostartLoginItem item(dir.path("config/autostart/io.tarnivox.Tarnivox.desktop"), "/opt/T", nullptr);
  LaunchAtLoginModel model(item);
  ScopedLogCapture log;
  model.setEnabled(true);
  EXPECT_EQ(model.error(), "Не удалось изменить автозапуск");
  EXPECT_EQ(model.status(), LoginItemStatus::off);
  EXPECT_FALSE(model.isEnabled());
  // Fatal, because the next line reads element 0.
  ASSERT_EQ(log.messages("LoginItem").size(), 1u);
  EXPECT_TRUE(log.messages("LoginItem")[0].starts_with("Login item register failed: Cannot write "));
}

}  // namespace
}  // namespace tarnivox

/*
 * Drives an UpdateController from both sides: the framework object plays background finds and
 * availability changes, while the controller, or an UpdatesModel on top of it, is asked to check.
 * Results are read from the framework's own counters, from the captured log and from callbacks
 * that append to a recorder. The key settles at construction whether the updater starts, so each
 * key tried gets a new framework and controller. Framework and recorder are declared before the
 * controller, so they outlive it.
 */
#include <gtest/gtest.h>

#include "App/UpdateController.hpp"
#include "Entities/Common/Base64.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Features/UpdateApp/UpdatesModel.hpp"

namespace tarnivox {
namespace {

// Sizes 31, 32 and 33 all encode to 44 characters and differ only in padding (two, one and no
// '='), so the text's length cannot tell a good key from a bad one.
QString keyOf(std::size_t size) { return QString::fromStdString(base64Encode(Bytes(size, 0x5a))); }

const QString kKey = keyOf(32);

struct Recorded {
  std::vector<std::optional<std::string>> versions;
  std::vector<bool> canCheck;
  int activations = 0;
};

// The lambdas hold `recorded` by reference, so it must outlive the controller. The two callbacks
// are set after construction: anything reported from inside the constructor would not be recorded.
std::unique_ptr<UpdateController> makeController(UpdateFramework& framework, const QString& key, Recorded& recorded) {
  auto controller = std::make_unique<UpdateController>(framework, key, [&recorded] { ++recorded.activations; });
  controller->onUpdateAvailable = [&recorded](std::optional<std::string> v) { recorded.versions.push_back(v); };
  controller->onCanCheckChange = [&recorded](bool can) { recorded.canCheck.push_back(can); };
  return controller;
}

TEST(UpdateControllerTest, WithoutAUsableKeyTheUpdaterStaysOffAndReportsNothing) {
  // Each tries to pass for a key: the build's placeholder, nothing, one byte short or over, the
  // right length with bits past the last byte set, white space, another alphabet.
  std::string nonCanonical = kKey.toStdString();
  nonCanonical[nonCanonical.size() - 2] = 'b';  // decodes to the same 32 bytes, but is not their encoding
  ASSERT_EQ(base64Decode(nonCanonical)->size(), 32u);
  struct Case {
    const char* what;
    QString key;
    std::string reason;
  };
  // Repeated 0x5a bytes encode with neither '/' nor '+', so in the last case it is the replaced
  // 'W' that brings '_' into the key.
  const std::vector<Case> cases{
      {"placeholder", UpdateController::placeholderKey, "the public key for updates still holds its placeholder"},
      {"absent", QString(), "no public key for updates is set"},
      {"31 bytes", keyOf(31), "the public key for updates is not 32 bytes in base64"},
      {"33 bytes", keyOf(33), "the public key for updates is not 32 bytes in base64"},
      {"not canonical", QString::fromStdString(nonCanonical), "the public key for updates is not 32 bytes in base64"},
      {"trailing newline", kKey + "\n", "the public key for updates is not 32 bytes in base64"},
      {"url alphabet", QString(kKey).replace('/', '_').replace('+', '-').replace('W', '_'),
       "the public key for updates is not 32 bytes in base64"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateFramework framework;
    Recorded recorded;
    // Capture has to begin before the controller is built, since the refusal is expected in the
    // log as soon as construction returns.
    ScopedLogCapture log;
    auto controller = makeController(framework, c.key, recorded);
    EXPECT_EQ(log.messages("Updates"), std::vector<std::string>{"Updates are off: " + c.reason});
    EXPECT_FALSE(framework.isStarted());
    EXPECT_FALSE(controller->canCheckForUpdates());
    framework.findInBackground({"2.1"});
    framework.setCanCheck(false);
    framework.setCanCheck(true);
    controller->checkForUpdates();
    EXPECT_EQ(framework.userChecks(), 0);
    EXPECT_TRUE(recorded.versions.empty());
    EXPECT_TRUE(recorded.canCheck.empty());
    // Still the one message from construction: the finds, changes and check above add nothing to
    // the log.
    EXPECT_EQ(log.messages("Updates").size(), 1u);
  }
}

TEST(UpdateControllerTest, ABackgroundFindIsAnnouncedInsideTheApplicationUntilAttendedOrFinished) {
  UpdateFramework framework;
  Recorded recorded;
  ScopedLogCapture log;
  auto controller = makeController(framework, kKey, recorded);
  EXPECT_TRUE(framework.isStarted());
  EXPECT_TRUE(log.messages("Updates").empty());

  framework.findInBackground({"2.1"});
  EXPECT_EQ(log.messages("Updates"), std::vector<std::string>{"Update 2.1 found in the background: showing a reminder"});
  EXPECT_TRUE(framework.windowsShown().empty());  // no window of the framework's own takes focus
  controller->checkForUpdates();
  EXPECT_EQ(recorded.activations, 1);
  EXPECT_EQ(framework.userChecks(), 1);
  framework.attend();
  framework.finish();
  // Withdrawals are not merged: one version is followed by two empty values.
  EXPECT_EQ(recorded.versions, (std::vector<std::optional<std::string>>{"2.1", std::nullopt, std::nullopt}));

  // An update the framework would show in focus at once is left to it.
  framework.findInBackground({"3.0", true});
  EXPECT_EQ(framework.windowsShown(), std::vector<std::string>{"3.0"});
  // Still three entries, so 3.0 went to the framework's window without a reminder.
  EXPECT_EQ(recorded.versions.size(), 3u);
}

TEST(UpdateControllerTest, BothPropertiesAreTheUpdatersOwn) {
  UpdateFramework framework;
  Recorded recorded;
  auto controller = makeController(framework, kKey, recorded);
  // One property is written through the controller and read from the framework, then the reverse,
  // which would expose a stale copy on either side.
  controller->setChecksAutomatically(true);
  EXPECT_TRUE(framework.automaticallyChecksForUpdates());
  framework.setAutomaticallyChecksForUpdates(false);
  EXPECT_FALSE(controller->checksAutomatically());
  framework.setCanCheck(false);
  EXPECT_FALSE(controller->canCheckForUpdates());
  framework.setCanCheck(true);
  EXPECT_EQ(recorded.canCheck, (std::vector<bool>{false, true}));
}

TEST(UpdateControllerTest, TheModelShowsWhatTheUpdaterFound) {
  UpdateFramework framework;
  // No activation callback is given, and the model's check must still reach the framework.
  UpdateController controller(framework, kKey, nullptr);
  UpdatesModel model(controller);
  EXPECT_TRUE(model.canCheck());
  framework.findInBackground({"2.1"});
  EXPECT_EQ(model.availableVersion(), "2.1");
  model.check();
  EXPECT_EQ(framework.userChecks(), 1);
  framework.attend();
  EXPECT_FALSE(model.availableVersion());
  framework.setCanCheck(false);
  EXPECT_FALSE(model.canCheck());
}

// Fails in a build that has a real key compiled in.
TEST(UpdateControllerTest, TheDefaultBuildLeavesUpdatesOff) {
  EXPECT_EQ(UpdateController::buildPublicKey(), UpdateController::placeholderKey);
}

}  // namespace
}  // namespace tarnivox

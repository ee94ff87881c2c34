// The application as a user starts it: headless, in a home folder of its own, on the built-in
// desk. A second launch hands its link to the first and exits; `tvx list` answers right after
// launch; SIGTERM quits cleanly and leaves no socket behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <filesystem>

#include "Support/TempDir.hpp"

using ::testing::HasSubstr;

namespace tarnivox {
namespace {

class Launch : public ::testing::Test {
 protected:
  void SetUp() override {
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.path(".local/share"));
    environment.insert("XDG_CONFIG_HOME", home.path(".config"));
    environment.insert("XDG_STATE_HOME", home.path(".local/state"));
    environment.insert("XDG_RUNTIME_DIR", home.path("run"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("TARNIVOX_DESK");
    QDir().mkpath(home.path("run"));
    QDir().mkpath(home.path(".config/io.tarnivox.Tarnivox"));
    QFile settings(home.path(".config/io.tarnivox.Tarnivox/settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(R"({"commandLineEnabled": true})");
  }

  void start(QProcess& process, const QStringList& arguments = {}) const {
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TARNIVOX_APP_PATH), arguments);
    ASSERT_TRUE(process.waitForStarted(10'000));
  }

  struct Result {
    int status = -1;
    QString out;
  };
  Result tvx(const QStringList& words) const {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TARNIVOX_TVX_PATH), words);
    if (!process.waitForFinished(10'000)) return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
  }

  // Reads what the process has written to standard error until it contains `text`.
  static bool waitForLog(QProcess& process, QString& log, const QString& text, int timeoutMs = 30'000) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
      process.waitForReadyRead(50);
      log += QString::fromUtf8(process.readAllStandardError());
      if (log.contains(text)) return true;
    }
    return false;
  }

  std::filesystem::path folder() const { return home.path(".local/share/io.tarnivox.Tarnivox").toStdString(); }

  testing::TempDir home;
  QProcessEnvironment environment;
};

TEST_F(Launch, ASecondLaunchHandsTheDeskLinkToTheFirstAndSIGTERMLeavesNoSocket) {
  QProcess first;
  start(first);
  QString firstLog;
  ASSERT_TRUE(waitForLog(first, firstLog, "Tarnivox is ready")) << firstLog.toStdString();
  // At start, the monitor of the built-in desk as its EDID names it.
  EXPECT_THAT(firstLog.toStdString(), HasSubstr("Display 2 EDID name: DELL U2720Q"));

  // The control socket answers as soon as the commands are ready: the desk's three displays.
  Result listing;
  for (int attempt = 0; attempt < 100 && listing.status != 0; ++attempt) {
    listing = tvx({"list"});
    if (listing.status != 0) QThread::msleep(100);
  }
  ASSERT_EQ(listing.status, 0) << firstLog.toStdString();
  EXPECT_EQ(listing.out.count('\n'), 3) << listing.out.toStdString();

  QProcess second;
  start(second);
  ASSERT_TRUE(second.waitForFinished(10'000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  const auto secondLog = QString::fromUtf8(second.readAllStandardError());
  EXPECT_THAT(secondLog.toStdString(),
              HasSubstr("Already running as pid " + std::to_string(first.processId()) +
                        "; handing over 1 URL(s) and exiting"));
  EXPECT_THAT(secondLog.toStdString(), ::testing::Not(HasSubstr("Tarnivox is ready")));
  EXPECT_TRUE(waitForLog(first, firstLog, "Received tarnivox://open/desk from another launch")) << firstLog.toStdString();

  first.terminate();  // SIGTERM
  ASSERT_TRUE(first.waitForFinished(10'000));
  firstLog += QString::fromUtf8(first.readAllStandardError());
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0) << firstLog.toStdString();
  EXPECT_THAT(firstLog.toStdString(), HasSubstr("Tarnivox has quit"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder() / "control.sock")));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder() / "instance.sock")));

  // With the first copy gone, the next launch is the first copy again.
  QProcess next;
  start(next);
  QString nextLog;
  EXPECT_TRUE(waitForLog(next, nextLog, "Tarnivox is ready")) << nextLog.toStdString();
  next.terminate();
  EXPECT_TRUE(next.waitForFinished(10'000));
}

TEST_F(Launch, ALinkGivenToASecondLaunchReachesTheFirst) {
  QProcess first;
  start(first);
  QString firstLog;
  ASSERT_TRUE(waitForLog(first, firstLog, "Tarnivox is ready")) << firstLog.toStdString();

  QProcess second;
  start(second, {"tarnivox://open/pult"});
  ASSERT_TRUE(second.waitForFinished(10'000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(waitForLog(first, firstLog, "Received tarnivox://open/pult from another launch")) << firstLog.toStdString();
  first.terminate();
  EXPECT_TRUE(first.waitForFinished(10'000));
}

}  // namespace
}  // namespace tarnivox

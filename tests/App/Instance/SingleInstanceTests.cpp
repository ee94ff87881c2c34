#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLocalSocket>

#include "App/SingleInstance.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Support/EventLoop.hpp"
#include "Support/TempDir.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

using Links = std::vector<std::string>;

class SingleInstanceTest : public ::testing::Test {
 protected:
  std::filesystem::path folder() const { return dir.path("io.tarnivox.Tarnivox").toStdString(); }

  testing::TempDir dir;
  VirtualClock clock;
};

TEST_F(SingleInstanceTest, ALaterCopyHandsItsLinksToTheFirstInOrder) {
  SingleInstance first(folder(), clock);
  ASSERT_TRUE(first.isFirst());
  std::vector<Links> received;
  first.onLinks = [&](Links links) { received.push_back(std::move(links)); };

  SingleInstance second(folder(), clock);
  EXPECT_FALSE(second.isFirst());
  EXPECT_EQ(second.runningPid(), ::getpid());
  int finished = 0;
  second.handOver({"tarnivox://open/desk", "tarnivox://preset/Вечер"}, [&] { ++finished; });
  ASSERT_TRUE(testing::pumpUntil([&] { return finished > 0; }));
  const std::vector<Links> expected{Links{"tarnivox://open/desk", "tarnivox://preset/Вечер"}};
  EXPECT_EQ(received, expected);

  // The fallback that follows does not finish the hand-over a second time.
  clock.advance(3s);
  testing::pumpFor(50);
  EXPECT_EQ(finished, 1);

  struct stat status {};
  ASSERT_EQ(::lstat(folder().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(SingleInstanceTest, AHandOverWithoutLinksStillReachesTheFirstCopy) {
  SingleInstance first(folder(), clock);
  std::vector<Links> received;
  first.onLinks = [&](Links links) { received.push_back(std::move(links)); };
  SingleInstance second(folder(), clock);
  bool finished = false;
  second.handOver({}, [&] { finished = true; });
  ASSERT_TRUE(testing::pumpUntil([&] { return finished; }));
  const std::vector<Links> expected{Links{}};
  EXPECT_EQ(received, expected);
}

TEST_F(SingleInstanceTest, WithNobodyListeningTheLaterCopyGivesUpAtTheFallback) {
  // The lock is held, but its holder has no socket yet (or any more).
  SingleInstance first(folder(), clock);
  ::unlink(first.socketPath().c_str());
  SingleInstance second(folder(), clock);
  ASSERT_FALSE(second.isFirst());
  bool finished = false;
  second.handOver({"tarnivox://open/desk"}, [&] { finished = true; });
  for (int step = 0; step < 19; ++step) {
    clock.advance(100ms);
    testing::pumpFor(5);
  }
  EXPECT_FALSE(finished);
  clock.advance(100ms);
  EXPECT_TRUE(finished);
}

TEST_F(SingleInstanceTest, TheFirstCopyRemovesItsSocketAndFreesTheLockWhenItEnds) {
  std::filesystem::path socket;
  {
    SingleInstance first(folder(), clock);
    socket = first.socketPath();
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(socket)));
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(socket)));
  SingleInstance next(folder(), clock);
  EXPECT_TRUE(next.isFirst());
}

TEST_F(SingleInstanceTest, AStaleSocketFileDoesNotKeepTheNextFirstCopyFromListening) {
  std::filesystem::create_directories(folder());
  {
    QFile stale(QString::fromStdString((folder() / "instance.sock").string()));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  }
  SingleInstance first(folder(), clock);
  std::vector<Links> received;
  first.onLinks = [&](Links links) { received.push_back(std::move(links)); };
  SingleInstance second(folder(), clock);
  bool finished = false;
  second.handOver({"tarnivox://open/pult"}, [&] { finished = true; });
  ASSERT_TRUE(testing::pumpUntil([&] { return finished; }));
  EXPECT_EQ(received.size(), 1u);
}

TEST_F(SingleInstanceTest, LinesWithControlCharactersAreDropped) {
  SingleInstance first(folder(), clock);
  std::vector<Links> received;
  first.onLinks = [&](Links links) { received.push_back(std::move(links)); };
  SingleInstance second(folder(), clock);
  bool finished = false;
  second.handOver({"tarnivox://open/desk\r", "tarnivox://open/\x1b[31mpult", "tarnivox://open/pult"},
                  [&] { finished = true; });
  ASSERT_TRUE(testing::pumpUntil([&] { return finished; }));
  const std::vector<Links> expected{Links{"tarnivox://open/pult"}};
  EXPECT_EQ(received, expected);
}

// One argument is one link: a link holding a line feed must not reach the first copy as two.
TEST_F(SingleInstanceTest, ALinkHoldingAControlCharacterIsNotHandedOverAndNeverSplits) {
  ScopedLogCapture log;
  SingleInstance first(folder(), clock);
  std::vector<Links> received;
  first.onLinks = [&](Links links) { received.push_back(std::move(links)); };
  SingleInstance second(folder(), clock);
  bool finished = false;
  second.handOver({"tarnivox://open/desk\ntarnivox://preset/Чужой", "tarnivox://open/pult",
                   "tarnivox://open/desk\xC2\x85tarnivox://preset/Чужой"},
                  [&] { finished = true; });
  ASSERT_TRUE(testing::pumpUntil([&] { return finished; }));
  const std::vector<Links> expected{Links{"tarnivox://open/pult"}};
  EXPECT_EQ(received, expected);
  const std::string dropped = "Dropped a link holding a control character; not handing it over";
  EXPECT_EQ(log.messages("App"), (std::vector<std::string>{dropped, dropped}));

  // The first copy drops such a line from any client, also a C1 control (U+0085, next line).
  QLocalSocket client;
  client.connectToServer(QString::fromStdString(first.socketPath().string()));
  ASSERT_TRUE(client.waitForConnected(2000));
  client.write("tarnivox://open/desk\xC2\x85tarnivox://preset/x\ntarnivox://open/desk\n\n");
  ASSERT_TRUE(testing::pumpUntil([&] { return received.size() == 2; }));
  EXPECT_EQ(received[1], Links{"tarnivox://open/desk"});
}

TEST_F(SingleInstanceTest, AnEndlessRequestIsDroppedUnread) {
  SingleInstance first(folder(), clock);
  bool called = false;
  first.onLinks = [&](Links) { called = true; };
  QLocalSocket client;
  client.connectToServer(QString::fromStdString(first.socketPath().string()));
  ASSERT_TRUE(client.waitForConnected(2000));
  // More than 64 KiB of one line that never ends.
  client.write(QByteArray(SingleInstance::readLimit + 4096, 'x'));
  ASSERT_TRUE(testing::pumpUntil([&] { return client.state() == QLocalSocket::UnconnectedState; }));
  EXPECT_FALSE(called);
}

TEST_F(SingleInstanceTest, AConnectionThatSendsNothingIsClosedAfterItsTimeLimit) {
  SingleInstance first(folder(), clock);
  QLocalSocket client;
  client.connectToServer(QString::fromStdString(first.socketPath().string()));
  ASSERT_TRUE(client.waitForConnected(2000));
  testing::pumpFor(50);
  clock.advance(SingleInstance::connectionLimit - 1ms);
  testing::pumpFor(50);
  EXPECT_EQ(client.state(), QLocalSocket::ConnectedState);
  clock.advance(1ms);
  EXPECT_TRUE(testing::pumpUntil([&] { return client.state() == QLocalSocket::UnconnectedState; }));
}

TEST_F(SingleInstanceTest, AFolderThatIsALinkIsNotUsed) {
  const auto elsewhere = dir.path("elsewhere").toStdString();
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directory_symlink(elsewhere, folder());
  SingleInstance first(folder(), clock);
  // It runs as the first copy, without taking a lock or listening through the link.
  EXPECT_TRUE(first.isFirst());
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

}  // namespace
}  // namespace tarnivox

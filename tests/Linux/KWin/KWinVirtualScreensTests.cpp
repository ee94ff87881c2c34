// Virtual screens on a headless KWin of the suite's own. KWin offers its screen casts only to a
// program whose installed desktop entry names them: the application's own entry as the build makes
// it, its Exec turned to this test program, is put where KWin looks (and taken away again), and
// KWin's answer to a new client is read back from its registry. KWin's virtual backend
// (`--virtual`) makes no virtual outputs: it refuses each stream with its own words, which is the
// refusal tested here. That a screen KWin makes is an output in `kscreen-doctor -o` until it is
// removed cannot run on a headless KWin 5.27 (a KWin nested in it, `--wayland-display`, whose
// backend makes them, ends when asked for one).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Settings/DesktopEntry.hpp"
#include "Linux/KWin/KWinVirtualScreens.hpp"
#include "Support/EventLoop.hpp"
#include "Support/HeadlessKWin.hpp"
#include "Support/PrivatePipeWire.hpp"
#include "Support/SourcePath.hpp"

namespace tarnivox::testing {
namespace {

VirtualScreenConfig screen(std::int64_t width, std::int64_t height) {
  return VirtualScreenConfig(Uuid::random(), "Виртуальный", width, height, false, std::nullopt,
                             VirtualScreenConfig::screenProductID, std::nullopt, std::nullopt);
}

struct Failure {
  Uuid id;
  std::string reason;
};

class KWinVirtualScreensTest : public WithHeadlessKWin<> {
 protected:

  // The application's desktop entry as the build makes it.
  static std::string builtEntry() {
    std::ifstream file(buildFolder() / "App" / "io.tarnivox.Tarnivox.desktop");
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  static QString entryPath() { return QDir(kwin->applicationsDir()).filePath("io.tarnivox.Tarnivox.desktop"); }

  // Whether a new connection of this program to the KWin at `socket` is offered its screen casts.
  static bool offered(const QString& socket) {
    const auto connection = WaylandConnection::open(socket.toStdString());
    return connection->isUsable() && KWinVirtualScreens(connection, PipeWireRemote::sessionDaemon()).isSupported();
  }
  // Puts the application's entry, started as this program, where KWin looks for it, or takes it
  // away; then waits until both KWins' answers to a new client follow (each reads the list anew).
  static bool trusted(bool granted) {
    QDir().mkpath(kwin->applicationsDir());
    if (granted) {
      auto entry = DesktopEntry::mainGroup(builtEntry());
      QString text = QString::fromStdString(builtEntry());
      text.replace(QString::fromStdString("Exec=" + entry.at("Exec")),
                   QString::fromStdString("Exec=" + DesktopEntry::execValue(
                                                        QCoreApplication::applicationFilePath().toStdString())));
      QFile file(entryPath());
      if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.toUtf8().size()) return false;
    } else {
      QFile::remove(entryPath());
    }
    return pumpUntil([&] { return offered(kwin->socket()) == granted; }, 60000);
  }

  // The service on the nested KWin, or on its host.
  std::unique_ptr<KWinVirtualScreens> service(const PipeWireRemote& pipeWire) {
    connection_ = WaylandConnection::open(kwin->socket().toStdString());
    auto made = std::make_unique<KWinVirtualScreens>(connection_, pipeWire);
    made->onDisplayFailed = [this](const Uuid& id, const std::string& reason) { failures_.push_back({id, reason}); };
    return made;
  }
  // The outputs KWin lists: its own two.
  static std::vector<QString> outputNames() {
    std::vector<QString> names;
    if (const auto all = kwin->outputs())
      for (const auto& output : *all) names.push_back(output.name);
    return names;
  }

  std::shared_ptr<WaylandConnection> connection_;
  std::vector<Failure> failures_;
};

// The entry the build makes starts the installed program by its absolute path (KWin matches the
// running executable against it) and names the screen casts.
TEST_F(KWinVirtualScreensTest, TheApplicationsDesktopEntryNamesTheScreenCastsAndItsInstalledProgram) {
  const auto entry = DesktopEntry::mainGroup(builtEntry());
  ASSERT_TRUE(entry.contains("Exec")) << builtEntry();
  EXPECT_EQ(entry.at("X-KDE-Wayland-Interfaces"), "zkde_screencast_unstable_v1");
  EXPECT_TRUE(entry.at("Exec").starts_with("\"/")) << entry.at("Exec");
  EXPECT_TRUE(entry.at("Exec").ends_with("/bin/Tarnivox\"")) << entry.at("Exec");
}

// Without the entry KWin offers this program no screen casts: the page's reason says what to do.
TEST_F(KWinVirtualScreensTest, WithoutItsDesktopEntryKWinOffersNoVirtualScreensAndTheReasonSaysWhy) {
  ASSERT_TRUE(trusted(false));
  auto screens = service(PipeWireRemote::sessionDaemon());
  EXPECT_FALSE(screens->isSupported());
  EXPECT_EQ(screens->boundVersion(), 0u);
  EXPECT_EQ(screens->unavailableReason(), KWinVirtualScreens::notTrusted);
  EXPECT_THROW(screens->create(screen(1280, 720)), VirtualDisplayError);
  EXPECT_EQ(outputNames(), (std::vector<QString>{"Virtual-0", "Virtual-1"}));
}

// With the entry KWin offers its screen casts at the newest version this build knows, and is
// asked for a virtual output of the screen's size. Its virtual backend refuses the stream with its
// own words; the screen fails with them (the virtual-screens page shows them as the screen's
// error), and no output is left.
TEST_F(KWinVirtualScreensTest, WithItsDesktopEntryKWinIsAskedAndItsRefusalFailsTheScreenWithItsReason) {
  ASSERT_TRUE(trusted(true));
  // The PipeWire daemon of KWin's session, which the screen's consumer would join.
  PrivatePipeWire pipeWire(kwin->runtimeDir(), kwin->busAddress());
  if (!pipeWire.installed()) GTEST_SKIP() << pipeWire.whyNotRunning();
  ASSERT_TRUE(pipeWire.isRunning()) << pipeWire.whyNotRunning();
  auto screens = service(PipeWireRemote::socketAt(pipeWire.socketPath().toStdString()));
  ASSERT_TRUE(screens->isSupported());
  EXPECT_EQ(screens->boundVersion(), KWinVirtualScreens::newestScreencast);
  EXPECT_EQ(screens->unavailableReason(), "");
  const auto config = screen(1024, 768);
  const DisplayID display = screens->create(config);
  ASSERT_TRUE(pumpUntil([&] { return !failures_.empty(); }, 60000));
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_.front().id, config.id());
  const std::string refused = "KWin refused the virtual output: ";
  EXPECT_TRUE(failures_.front().reason.starts_with(refused)) << failures_.front().reason;
  EXPECT_GT(failures_.front().reason.size(), refused.size()) << "KWin's own words follow";
  EXPECT_EQ(screens->lastFailure(), failures_.front().reason);
  EXPECT_FALSE(screens->isVirtual(display));
  EXPECT_EQ(screens->displayOfOutput(KWinVirtualScreens::outputName(KWinVirtualScreens::askedName(config))),
            std::nullopt);
  EXPECT_EQ(outputNames(), (std::vector<QString>{"Virtual-0", "Virtual-1"}));
  ASSERT_TRUE(trusted(false));
}

}  // namespace
}  // namespace tarnivox::testing

// The PipeWire consumer against a real daemon: a headless Mutter's virtual monitor is the node it
// connects to, and the daemon and WirePlumber are the test's own. Frames arrive in shared memory
// in the format agreed; a node that is not there, a daemon that is not there and a daemon that goes
// are reported with their reasons. libpipewire is opened when first asked for, not with the
// program, and a connection without it fails at once with the loader's reason.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QDBusMessage>

#include "Linux/Common/BusAccess.hpp"
#include "Linux/Mutter/MutterScreenCast.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Linux/PipeWire/PipeWireStreamConsumer.hpp"
#include "Linux/Portal/PortalScreenCapture.hpp"
#include "System/Capture/CaptureStream.hpp"
#include "Support/EventLoop.hpp"
#include "Support/HeadlessMutter.hpp"
#include "Support/PortalStandIn.hpp"
#include "Support/PrivateBus.hpp"
#include "Support/PrivatePipeWire.hpp"
#include "Support/RunTask.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox::testing {
namespace {

bool isLoaded(const char* soname) {
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

// Read before any test runs: whether the program brought libpipewire with itself.
const bool pipeWireLoadedAtStart = isLoaded("libpipewire-0.3.so.0");

// What a consumer reported, written on the PipeWire thread and read on the test's.
struct Reports {
  std::mutex mutex;
  std::vector<PipeWireStreamState> states;
  std::string error;
  std::optional<PipeWireVideoFormat> format;
  std::optional<PipeWireVideoFrame> frame;  // its data pointer is not kept valid
  std::size_t frameBytes = 0;
  std::size_t nonZeroBytes = 0;

  PipeWireStreamConsumer::Callbacks callbacks() {
    PipeWireStreamConsumer::Callbacks made;
    made.stateChanged = [this](PipeWireStreamState state, const std::string& why) {
      const std::lock_guard lock(mutex);
      states.push_back(state);
      if (!why.empty()) error = why;
    };
    made.formatChanged = [this](const PipeWireVideoFormat& agreed) {
      const std::lock_guard lock(mutex);
      format = agreed;
    };
    made.frame = [this](const PipeWireVideoFrame& received) {
      const std::lock_guard lock(mutex);
      if (frame || received.unchanged) return;
      frame = received;
      frameBytes = received.size;
      // The whole plane is readable where the consumer said it is.
      for (std::size_t at = 0; at < received.size; ++at) nonZeroBytes += received.data[at] != 0;
    };
    return made;
  }
  template <class F>
  bool holds(F condition) {
    const std::lock_guard lock(mutex);
    return condition(*this);
  }
};

class PipeWireStreamConsumerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mutter_ = new HeadlessMutter(HeadlessMutterOptions{{{1280, 1024}}, false});
    if (mutter_->isRunning()) pipeWire_ = new PrivatePipeWire(mutter_->runtimeDir(), mutter_->busAddress());
  }
  static void TearDownTestSuite() {
    delete pipeWire_;
    delete mutter_;
  }
  void SetUp() override {
    if (!mutter_->installed()) GTEST_SKIP() << mutter_->whyNotRunning();
    ASSERT_TRUE(mutter_->isRunning()) << mutter_->whyNotRunning();
    if (!pipeWire_->installed()) GTEST_SKIP() << pipeWire_->whyNotRunning();
    ASSERT_TRUE(pipeWire_->isRunning()) << pipeWire_->whyNotRunning();
  }

  static std::shared_ptr<PipeWireConnection> connect(const PipeWireRemote& remote, std::string* failure = nullptr,
                                                     std::mutex* guard = nullptr) {
    auto socket = remote.open();
    if (!std::holds_alternative<OwnedDescriptor>(socket)) return nullptr;
    return std::make_shared<PipeWireConnection>(std::move(std::get<OwnedDescriptor>(socket)),
                                                [failure, guard](const std::string& why) {
                                                  if (!failure) return;
                                                  const std::lock_guard lock(*guard);
                                                  *failure = why;
                                                });
  }

  // A virtual monitor's stream of Mutter's: its node, once Mutter names it.
  struct VirtualStream {
    QString session;
    std::optional<std::uint32_t> node;
  };
  static QCoro::Task<void> openVirtualStream(QDBusConnection bus, BusSignalRelay& relay, VirtualStream& out) {
    const auto session = co_await MutterScreenCast::createSession(bus);
    if (!session.error.isEmpty()) throw std::runtime_error(session.error.toStdString());
    out.session = session.path;
    const auto stream = co_await MutterScreenCast::recordVirtual(bus, session.path);
    if (!stream.error.isEmpty()) throw std::runtime_error(stream.error.toStdString());
    bus.connect(QString(), stream.path, QString::fromLatin1(MutterScreenCast::streamInterface),
                QStringLiteral("PipeWireStreamAdded"), &relay, SLOT(received(QDBusMessage)));
    const QString refused = co_await MutterScreenCast::start(bus, session.path);
    if (!refused.isEmpty()) throw std::runtime_error(refused.toStdString());
  }

  static inline HeadlessMutter* mutter_ = nullptr;
  static inline PrivatePipeWire* pipeWire_ = nullptr;
};

TEST_F(PipeWireStreamConsumerTest, FramesOfTheOfferedSizeArriveInSharedMemory) {
  OwnBusConnection bus(QDBusConnection::SessionBus, mutter_->busAddress(), QStringLiteral("consumer test"));
  VirtualStream stream;
  BusSignalRelay relay([&](const QDBusMessage& message) { stream.node = message.arguments().front().toUInt(); });
  runTask(openVirtualStream(bus.get(), relay, stream));
  ASSERT_TRUE(pumpUntil([&] { return stream.node.has_value(); }, 30000));

  auto connection = connect(PipeWireRemote::socketAt(pipeWire_->socketPath().toStdString()));
  ASSERT_TRUE(connection);
  Reports reports;
  auto consumer = std::make_unique<PipeWireStreamConsumer>(connection, *stream.node, PipeWireVideoOffer{640, 480, 59.94},
                                                           "test", reports.callbacks());
  ASSERT_TRUE(pumpUntil([&] { return reports.holds([](Reports& r) { return r.frame.has_value(); }); }, 60000))
      << reports.error;
  reports.holds([](Reports& r) {
    EXPECT_EQ(r.format->width, 640u);
    EXPECT_EQ(r.format->height, 480u);
    EXPECT_NEAR(r.format->maxRate, 59.94, 0.001);
    EXPECT_EQ(r.frame->format.width, 640u);
    EXPECT_GE(r.frame->stride, 640 * 4);
    EXPECT_EQ(r.frameBytes, std::size_t(r.frame->stride) * 480);
    EXPECT_NE(std::find(r.states.begin(), r.states.end(), PipeWireStreamState::streaming), r.states.end());
    EXPECT_TRUE(r.error.empty()) << r.error;
    return true;
  });
  // Mutter made the monitor at the consumer's size and rate.
  const auto state = mutter_->readBack();
  ASSERT_TRUE(state);
  ASSERT_EQ(state->monitors.size(), 2u);
  EXPECT_EQ(state->monitors[1].currentModeId, "640x480@59.940");

  consumer.reset();
  MutterScreenCast::stop(bus.get(), stream.session);
}

TEST_F(PipeWireStreamConsumerTest, ANodeThatIsNotThereFailsTheStreamWithTheDaemonsReason) {
  auto connection = connect(PipeWireRemote::socketAt(pipeWire_->socketPath().toStdString()));
  ASSERT_TRUE(connection);
  Reports reports;
  PipeWireStreamConsumer consumer(connection, 987654, PipeWireVideoOffer{640, 480, 60}, "test", reports.callbacks());
  ASSERT_TRUE(pumpUntil(
      [&] {
        return reports.holds([](Reports& r) {
          return !r.states.empty() && r.states.back() == PipeWireStreamState::failed;
        });
      },
      60000));
  reports.holds([](Reports& r) {
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(r.format.has_value());
    return true;
  });
}

TEST_F(PipeWireStreamConsumerTest, ADaemonThatIsNotThereOrGoesIsReported) {
  TempDir folder;
  const auto missing = PipeWireRemote::socketAt(folder.path("pipewire-0").toStdString()).open();
  ASSERT_TRUE(std::holds_alternative<std::string>(missing));
  EXPECT_NE(std::get<std::string>(missing).find("no PipeWire daemon at " + folder.path("pipewire-0").toStdString()),
            std::string::npos)
      << std::get<std::string>(missing);

  // A daemon of its own, stopped under a live connection and stream.
  PrivateBus bus;
  auto daemon = std::make_unique<PrivatePipeWire>(folder.path(), bus.address());
  ASSERT_TRUE(daemon->isRunning()) << daemon->whyNotRunning();
  std::mutex guard;
  std::string failure;
  auto connection = connect(PipeWireRemote::socketAt(daemon->socketPath().toStdString()), &failure, &guard);
  ASSERT_TRUE(connection);
  Reports reports;
  PipeWireStreamConsumer consumer(connection, 987654, PipeWireVideoOffer{640, 480, 60}, "test", reports.callbacks());
  daemon.reset();
  ASSERT_TRUE(pumpUntil(
      [&] {
        const std::lock_guard lock(guard);
        return !failure.empty();
      },
      60000));
  const std::lock_guard lock(guard);
  EXPECT_NE(failure.find("PipeWire connection lost"), std::string::npos) << failure;
}

// The desktop portal's path end to end, but for the user's click: a portal stand-in on the
// compositor's bus grants a stream whose node is a virtual monitor of Mutter's, and hands over a
// socket to the test's own daemon; the capture stream consumes it over that socket and delivers
// opaque BGRA frames of the size the monitor has (Mutter gives its virtual monitor a size of its
// choosing when any size is taken). (Last of the suite: the monitor it makes goes away
// with its session.)
TEST_F(PipeWireStreamConsumerTest, ThePortalsGrantedStreamReachesTheCaptureStreamOverTheHandedOverSocket) {
  PortalStandIn portal(mutter_->busAddress(), PortalStandIn::screenCast);
  if (!portal.isRunning()) GTEST_SKIP() << portal.whyNotRunning();
  OwnBusConnection bus(QDBusConnection::SessionBus, mutter_->busAddress(), QStringLiteral("portal consumer test"));
  VirtualStream virtualStream;
  BusSignalRelay relay([&](const QDBusMessage& message) { virtualStream.node = message.arguments().front().toUInt(); });
  runTask(openVirtualStream(bus.get(), relay, virtualStream));
  ASSERT_TRUE(pumpUntil([&] { return virtualStream.node.has_value(); }, 30000));
  ASSERT_TRUE(portal.serve(bus.get()));
  ASSERT_TRUE(portal.exec(QStringLiteral("self.streams = [(%1, (0, 0), (640, 480))]; self.pipewire = '%2'; "
                                         "self.next_tokens = ['granted-once']")
                              .arg(*virtualStream.node)
                              .arg(pipeWire_->socketPath())));
  MemorySettingsStore settings;
  PortalScreenCapture capture(bus.get(), settings, [] {
    return std::vector<PortalScreenCapture::Display>{{1, Rect(0, 0, 640, 480), std::pair<std::int64_t, std::int64_t>{640, 480}}};
  });
  CaptureContentFilter filter;
  filter.display = 1;
  CaptureConfiguration configuration;
  configuration.width = 640;
  configuration.height = 480;
  auto stream = capture.makeStream(filter, configuration);
  std::mutex guard;
  FrameRef frame;
  std::string ended;
  stream->onStopWithError = [&](const std::string& why) {
    const std::lock_guard lock(guard);
    ended = why;
  };
  stream->addOutput([&](const CaptureSample& sample) {
    const std::lock_guard lock(guard);
    if (sample.image && !frame) frame = sample.image;
  });
  stream->start();
  ASSERT_TRUE(pumpUntil(
      [&] {
        const std::lock_guard lock(guard);
        return frame != nullptr || !ended.empty();
      },
      60000));
  {
    const std::lock_guard lock(guard);
    ASSERT_TRUE(frame) << ended;
    EXPECT_GT(frame->width, 0);
    EXPECT_EQ(frame->bytesPerRow, std::size_t(frame->width) * 4);
    int transparent = 0;
    for (int y = 0; y < frame->height; y += 7)
      for (int x = 0; x < frame->width; x += 5) transparent += frame->pixel(x, y)[3] != 255;
    EXPECT_EQ(transparent, 0);
    EXPECT_TRUE(ended.empty()) << ended;
  }
  EXPECT_EQ(settings.stringValue(PortalScreenCapture::restoreTokenKey), "granted-once");
  // A monitor's stream has a size of its own, which the capture takes: the virtual monitor's mode.
  const auto state = mutter_->readBack();
  ASSERT_TRUE(state);
  const QString mode = QStringLiteral("%1x%2@").arg(frame->width).arg(frame->height);
  EXPECT_TRUE(std::any_of(state->monitors.begin(), state->monitors.end(),
                          [&](const auto& monitor) { return monitor.currentModeId.startsWith(mode); }))
      << mode.toStdString();
  stream->stop();
  MutterScreenCast::stop(bus.get(), virtualStream.session);
}

TEST(PipeWireLibraryTest, LibPipeWireIsOpenedWithTheFirstConnectionNotWithTheProgram) {
  EXPECT_FALSE(pipeWireLoadedAtStart) << "the program brought libpipewire with itself";
  int ends[2] = {-1, -1};
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  const OwnedDescriptor daemonEnd(ends[1]);  // a daemon that says nothing
  PipeWireConnection connection(OwnedDescriptor{ends[0]}, {});
  EXPECT_NE(connection.functions(), nullptr);
  EXPECT_TRUE(isLoaded("libpipewire-0.3.so.0"));
}

TEST(PipeWireLibraryTest, WithoutTheLibraryAConnectionFailsAtOnceAndSoDoItsStreams) {
  const auto absent = openPipeWireLibrary("libtarnivox-absent.so.0");
  int ends[2] = {-1, -1};
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  const OwnedDescriptor daemonEnd(ends[1]);
  std::vector<std::string> failures;
  auto connection = std::make_shared<PipeWireConnection>(
      OwnedDescriptor(ends[0]), [&](const std::string& why) { failures.push_back(why); }, *absent);
  ASSERT_EQ(failures.size(), 1u) << "reported before the connection is made";
  EXPECT_EQ(failures.front(),
            "no PipeWire library: cannot open libtarnivox-absent.so.0 (libtarnivox-absent.so.0: cannot open shared "
            "object file: No such file or directory)");
  EXPECT_EQ(connection->functions(), nullptr);
  // The socket was closed: the daemon's end reads its end.
  char byte = 0;
  EXPECT_EQ(::recv(daemonEnd.get(), &byte, 1, MSG_DONTWAIT), 0);

  Reports reports;
  auto consumer = std::make_unique<PipeWireStreamConsumer>(connection, 42, PipeWireVideoOffer{640, 480, 60}, "test",
                                                           reports.callbacks());
  reports.holds([](Reports& r) {
    EXPECT_EQ(r.states, std::vector<PipeWireStreamState>{PipeWireStreamState::failed});
    EXPECT_EQ(r.error, "no connection to PipeWire");
    return true;
  });
  consumer.reset();
  EXPECT_EQ(failures.size(), 1u);
}

TEST(PipeWireRateFraction, WholeRatesOverOneOthersOverAThousandNonsenseAsSixty) {
  struct Case {
    double rate;
    std::uint32_t numerator;
    std::uint32_t denominator;
  };
  const Case cases[] = {{60, 60, 1},         {75, 75, 1},        {59.94, 59940, 1000}, {23.976, 23976, 1000},
                        {0, 60, 1},          {-30, 60, 1},       {5000, 60, 1},
                        {std::numeric_limits<double>::quiet_NaN(), 60, 1}};
  for (const auto& c : cases) {
    const auto [numerator, denominator] = PipeWireStreamConsumer::rateFraction(c.rate);
    EXPECT_EQ(numerator, c.numerator) << c.rate;
    EXPECT_EQ(denominator, c.denominator) << c.rate;
  }
}

}  // namespace
}  // namespace tarnivox::testing

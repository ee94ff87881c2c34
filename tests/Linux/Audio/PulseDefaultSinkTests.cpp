/*
 * Checks that the default sink is followed on a real PulseAudio server, started for the test and
 * steered with pactl. The server object starts the process in its constructor and stops it in its
 * destructor, and tests skip when it could not serve. PulseDefaultSink connects to its socket,
 * takes in changes while the event loop runs, and feeds AudioOutputMatcher, which picks the
 * display. The second test covers a server that appears after the client and then goes away.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

#include "Linux/Audio/PulseDefaultSink.hpp"
#include "Platform/Audio/AudioOutputMatcher.hpp"
#include "Support/EventLoop.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

// A sound server of the test's own: PulseAudio without configuration, with its own runtime
// folder and socket, two null sinks (one described as an HDMI output to "DELL U2415", one as the
// built-in speakers) and nothing else.
class OwnSoundServer {
 public:
  // Serves at `socket`, or in a folder of its own.
  explicit OwnSoundServer(const QString& socket = {}) {
    const auto program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    // The constructor reports failure through `why_` and returns early, so callers must look at
    // isRunning before using the server.
    if (program.isEmpty()) {
      why_ = "pulseaudio is not installed";
      return;
    }
    // A caller that passes the socket knows the address before the server exists, which the late
    // start test needs.
    socket_ = socket.isEmpty() ? folder_.path(QStringLiteral("native")) : socket;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_.path());
    environment.insert(QStringLiteral("HOME"), folder_.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.path(QStringLiteral("config")));
    // Without these two variables the child is not pointed at the session or the sound server of
    // whoever runs the tests.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("PULSE_SERVER"));
    process_.setProcessEnvironment(environment);
    // Merged, so that the error output is part of what readAll returns for the failure text.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // `-n` skips the default configuration, and the idle time of -1 keeps the server up without
    // clients. The null sinks carry the properties of ALSA devices, since the transport is worked
    // out from those: "hdmi-stereo" and "HDMI 0" make `monitor` an HDMI output, while `speakers`
    // has an internal form factor and an analog profile.
    process_.start(program, {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                             QStringLiteral("--disable-shm=yes"), QStringLiteral("--use-pid-file=no"),
                             QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket_,
                             QStringLiteral("--load=module-null-sink sink_name=speakers sink_properties='device.description=\"Built-in Audio Analog Stereo\" "
                                            "device.api=alsa device.bus=pci device.form_factor=internal device.profile.name=analog-stereo'"),
                             QStringLiteral("--load=module-null-sink sink_name=monitor sink_properties='device.description=\"DELL U2415\" "
                                            "device.api=alsa device.bus=pci device.profile.name=hdmi-stereo alsa.name=\"HDMI 0\"'")});
    if (!process_.waitForStarted(30000)) {
      why_ = "pulseaudio did not start";
      return;
    }
    // The wait ends early if the process exits, so a server that fails at once does not cost the
    // full minute. The second look at the socket tells that exit from success.
    if (!testing::pumpUntil([&] { return QFile::exists(socket_) || process_.state() == QProcess::NotRunning; }, 60000) ||
        !QFile::exists(socket_)) {
      why_ = "pulseaudio did not serve: " + process_.readAll().right(600).toStdString();
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
  ~OwnSoundServer() {
    process_.terminate();
    // waitForFinished is also false for a process that was never started; the kill then does
    // nothing.
    if (!process_.waitForFinished(10000)) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }
  OwnSoundServer(const OwnSoundServer&) = delete;
  OwnSoundServer& operator=(const OwnSoundServer&) = delete;

  // Tells how the constructor ended, not whether the process is alive now.
  bool isRunning() const { return why_.empty(); }
  const std::string& whyNotRunning() const { return why_; }
  std::string address() const { return "unix:" + socket_.toStdString(); }

  // Runs pactl against this server; true when it succeeded.
  bool pactl(const QStringList& arguments) {
    auto environment = process_.processEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), QString::fromStdString(address()));
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("pactl"), arguments);
    // False covers a pactl that could not start, took over 30 s, crashed or returned an error
    // code.
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  }

 private:
  testing::TempDir folder_;
  QString socket_;
  QProcess process_;
  std::string why_;
};

Display namedDisplay(DisplayID id, std::string name) {
  return Display(id, std::move(name), false, std::nullopt, false, std::nullopt, false, false);
}

TEST(PulseDefaultSinkTest, TheDefaultSinkIsFollowedAndMatchedToTheDisplayItPlaysThrough) {
  OwnSoundServer server;
  if (!server.isRunning()) GTEST_SKIP() << server.whyNotRunning();
  // Sets a known starting point, and shows whether pactl works before anything is asserted through
  // it.
  if (!server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("speakers")}))
    GTEST_SKIP() << "pactl cannot reach the test's own sound server";
  auto sink = std::make_shared<PulseDefaultSink>(server.address());
  ASSERT_TRUE(testing::pumpUntil([&] {
    const auto now = sink->defaultSink();
    return now && now->description == "Built-in Audio Analog Stereo";
  }));
  const std::vector<Display> displays{namedDisplay(1, "Built-in Retina Display"), namedDisplay(2, "DELL U2415")};
  AudioOutputMatcher matcher(sink);
  // "Built-in Audio" and "Built-in Retina Display" share a word, yet speakers give no display name
  // and so match nothing.
  EXPECT_EQ(sink->displayOutputName(), std::nullopt);
  EXPECT_EQ(matcher.outputDisplay(displays), std::nullopt);

  ASSERT_TRUE(server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("monitor")}));
  // pactl returns before the client has heard of the change, so the new default is waited for.
  ASSERT_TRUE(testing::pumpUntil([&] { return sink->displayOutputName() == std::optional<std::string>("DELL U2415"); }));
  const auto now = sink->defaultSink();
  ASSERT_TRUE(now.has_value());
  EXPECT_EQ(now->properties.at("device.profile.name"), "hdmi-stereo");
  EXPECT_EQ(sinkTransport(*now), SinkTransport::hdmi);
  EXPECT_EQ(matcher.outputDisplay(displays), DisplayID{2});
}

TEST(PulseDefaultSinkTest, AServerThatStartsLaterIsConnectedToAndOneThatGoesLeavesNoSink) {
  testing::TempDir folder;
  const auto socket = folder.path(QStringLiteral("native"));
  // No server at this address yet: nothing is read, and nothing waits.
  PulseDefaultSink sink("unix:" + socket.toStdString());
  EXPECT_EQ(sink.defaultSink(), std::nullopt);
  EXPECT_EQ(sink.displayOutputName(), std::nullopt);

  auto server = std::make_unique<OwnSoundServer>(socket);
  if (!server->isRunning()) GTEST_SKIP() << server->whyNotRunning();
  // Asked again every two seconds: found within a generous while.
  ASSERT_TRUE(testing::pumpUntil([&] { return sink.defaultSink().has_value(); }, 60000));
  // The count must grow as well, so that the sink's absence comes from a newer reading than this
  // one.
  const auto before = sink.readings();
  server.reset();
  EXPECT_TRUE(testing::pumpUntil([&] { return sink.readings() > before && !sink.defaultSink(); }, 60000));
}

}  // namespace
}  // namespace tarnivox

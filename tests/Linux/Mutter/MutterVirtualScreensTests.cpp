// Virtual screens on a headless Mutter with a PipeWire daemon and WirePlumber of the test's own:
// each screen is a monitor of Mutter's own, read back with gdbus (never through our code), at the
// size and refresh rate the screen asks for; removing the screen removes the monitor. Failures
// reach the service's error path with their reason.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Linux/Common/BusAccess.hpp"
#include "Linux/Mutter/MutterVirtualScreens.hpp"
#include "Support/EventLoop.hpp"
#include "Support/HeadlessMutter.hpp"
#include "Support/PrivateBus.hpp"
#include "Support/PrivatePipeWire.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox::testing {
namespace {

// Each call draws a new random id, so two calls with the same size are two different screens. A
// test that means the same screen again has to keep the config.
VirtualScreenConfig screen(std::int64_t width, std::int64_t height, std::optional<std::vector<double>> rates = {}) {
  return VirtualScreenConfig(Uuid::random(), "Виртуальный", width, height, false, std::nullopt,
                             VirtualScreenConfig::screenProductID, std::nullopt, std::move(rates));
}

struct Failure {
  Uuid id;
  std::string reason;
};

// One Mutter and one PipeWire daemon serve the whole suite, while the bus connection and the
// failures are new for each test. A virtual monitor left behind would show up in the next test's
// readings, so services must end with their test.
class MutterVirtualScreensTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mutter_ = new HeadlessMutter(HeadlessMutterOptions{{{1920, 1080}}, false});
    // PipeWire lives in Mutter's runtime directory and on its bus, so Mutter has to run first. If
    // it doesn't, pipeWire_ stays null.
    if (mutter_->isRunning()) pipeWire_ = new PrivatePipeWire(mutter_->runtimeDir(), mutter_->busAddress());
  }
  static void TearDownTestSuite() {
    delete pipeWire_;
    delete mutter_;
    pipeWire_ = nullptr;
    mutter_ = nullptr;
  }

  // The order matters: pipeWire_ is null unless Mutter runs, so it is touched only after that is
  // asserted. A program that isn't installed skips the test; one that is installed but doesn't run
  // fails it.
  void SetUp() override {
    if (!mutter_->installed()) GTEST_SKIP() << mutter_->whyNotRunning();
    ASSERT_TRUE(mutter_->isRunning()) << mutter_->whyNotRunning();
    if (!pipeWire_->installed()) GTEST_SKIP() << pipeWire_->whyNotRunning();
    ASSERT_TRUE(pipeWire_->isRunning()) << pipeWire_->whyNotRunning();
    bus_ = std::make_unique<OwnBusConnection>(QDBusConnection::SessionBus, mutter_->busAddress(),
                                              QStringLiteral("virtual screens test"));
    ASSERT_TRUE(bus_->isConnected());
  }

  // By default the service meets the suite's own daemon through the real library. Tests of
  // failures replace one of the two and leave the rest working, so the reason they get belongs to
  // what they replaced.
  std::unique_ptr<MutterVirtualScreens> service(std::optional<PipeWireRemote> remote = {},
                                                PipeWireLibraryAccess library = pipeWireLibrary) {
    auto made = std::make_unique<MutterVirtualScreens>(
        bus_->get(), remote.value_or(PipeWireRemote::socketAt(pipeWire_->socketPath().toStdString())), true,
        std::move(library));
    // The callback writes into the fixture, which outlives the services the tests hold as locals.
    made->onDisplayFailed = [this](const Uuid& id, const std::string& reason) { failures_.push_back({id, reason}); };
    return made;
  }

  // The current mode of every monitor Mutter has beyond its own first one, as Mutter reports it.
  static std::vector<std::string> virtualModes() {
    // A failed reading gives an empty list as well, so an empty result means that no virtual
    // monitor was seen, not that Mutter was surely read.
    std::vector<std::string> modes;
    if (const auto state = mutter_->readBack())
      for (const auto& monitor : state->monitors)
        if (monitor.connector != "Meta-0") modes.push_back(monitor.currentModeId.toStdString());
    // Sorted here and in awaitModes(), so that the order in which Mutter lists its monitors
    // doesn't matter to the comparison.
    std::sort(modes.begin(), modes.end());
    return modes;
  }
  // Waits until Mutter reports exactly these modes for the virtual monitors; they are the last read.
  static std::vector<std::string> awaitModes(std::vector<std::string> wanted) {
    std::sort(wanted.begin(), wanted.end());
    std::vector<std::string> modes = virtualModes();
    const QDeadlineTimer deadline(60000);
    while (modes != wanted && !deadline.hasExpired()) {
      // Waiting has to run the event loop: the service works through D-Bus answers in this same
      // thread, and a plain sleep would hold up the very change awaited.
      pumpFor(100);
      modes = virtualModes();
    }
    // After the deadline the last reading goes back as it is, so the caller's EXPECT_EQ shows what
    // Mutter had instead.
    return modes;
  }

  static inline HeadlessMutter* mutter_ = nullptr;
  static inline PrivatePipeWire* pipeWire_ = nullptr;
  std::unique_ptr<OwnBusConnection> bus_;
  std::vector<Failure> failures_;
};

TEST_F(MutterVirtualScreensTest, AScreenIsAMonitorOfItsSizeAndRateUntilItIsRemoved) {
  struct Case {
    std::int64_t width;
    std::int64_t height;
    std::optional<std::vector<double>> rates;
    std::string mode;
  };
  // Without rates the monitor runs at 60; with 50 and 75 it gets 75, which is neither the first of
  // the list nor the default.
  const Case cases[] = {
      {1280, 720, std::nullopt, "1280x720@60.000"},
      {1024, 768, std::vector<double>{50, 75}, "1024x768@75.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    auto screens = service();
    const auto config = screen(c.width, c.height, c.rates);
    const DisplayID display = screens->create(config);
    // The display id follows from the config's id alone, so it is known before Mutter has made the
    // monitor.
    EXPECT_EQ(display, MutterVirtualScreens::displayIDOf(config.id()));
    EXPECT_EQ(screens->create(config), display) << "a second create finds the live screen";
    EXPECT_TRUE(screens->isVirtual(display));

    EXPECT_EQ(awaitModes({c.mode}), std::vector<std::string>{c.mode});
    // Mutter listing the monitor and the service knowing what is shown are two separate events, so
    // the second gets a wait of its own.
    ASSERT_TRUE(pumpUntil([&] { return screens->shown(config.id()).has_value(); }, 30000));
    EXPECT_EQ(screens->shown(config.id())->width, std::uint32_t(c.width));

    screens->destroy(config.id());
    // The service forgets the screen at once, while Mutter takes the monitor away later; hence a
    // direct check here and a wait below.
    EXPECT_FALSE(screens->isVirtual(display));
    EXPECT_EQ(awaitModes({}), std::vector<std::string>{});
    screens->destroy(config.id());  // again: nothing
  }
  // The text after << is evaluated only when the check fails, so front() isn't called on an empty
  // list.
  EXPECT_TRUE(failures_.empty()) << failures_.front().reason;
}

TEST_F(MutterVirtualScreensTest, TwoScreensAtOnceAndRemovingOneLeavesTheOther) {
  auto screens = service();
  const auto wide = screen(1280, 720);
  const auto square = screen(800, 800);
  screens->create(wide);
  screens->create(square);
  EXPECT_EQ(awaitModes({"1280x720@60.000", "800x800@60.000"}),
            (std::vector<std::string>{"1280x720@60.000", "800x800@60.000"}));

  // Removing the first of the two shows that the screens don't share one session whose end would
  // take both.
  screens->destroy(wide.id());
  EXPECT_EQ(awaitModes({"800x800@60.000"}), std::vector<std::string>{"800x800@60.000"});
  EXPECT_TRUE(screens->isVirtual(MutterVirtualScreens::displayIDOf(square.id())));

  // The service's end ends the rest.
  screens.reset();
  EXPECT_EQ(awaitModes({}), std::vector<std::string>{});
  EXPECT_TRUE(failures_.empty()) << failures_.front().reason;
}

TEST_F(MutterVirtualScreensTest, TheDisplayListFindsEachScreensMonitorUnderTheScreensDisplay) {
  auto screens = service();
  const auto wide = screen(1280, 720);
  const auto square = screen(800, 800, std::vector<double>{30});
  screens->create(wide);
  screens->create(square);
  // The sizes and rates differ on purpose: the map below is keyed by mode, and two monitors with
  // one mode would fall together.
  ASSERT_EQ(awaitModes({"1280x720@60.000", "800x800@30.000"}),
            (std::vector<std::string>{"1280x720@60.000", "800x800@30.000"}));
  ASSERT_TRUE(pumpUntil([&] { return screens->shown(wide.id()) && screens->shown(square.id()); }, 30000));

  // What the display list would ask of each monitor Mutter reports.
  const auto displayOf = [&](const MutterMonitorReading& monitor) {
    const QRegularExpression mode(R"((\d+)x(\d+)@([\d.]+))");
    const auto match = mode.match(monitor.currentModeId);
    return screens->displayOfMonitor(monitor.connector.toStdString(), monitor.product.toStdString(),
                                     match.captured(1).toUInt(), match.captured(2).toUInt(),
                                     match.captured(3).toDouble());
  };
  // A virtual monitor of no live screen's size or rate is none of ours, and takes none.
  const std::string product(MutterVirtualScreens::virtualMonitorProduct);
  // These are asked before the real monitors, so a wrong match would show here or as a screen
  // already taken below. The first has no live screen's size, and the second has the wide screen's
  // size but 75 instead of 60.
  EXPECT_EQ(screens->displayOfMonitor("Meta-98", product, 640, 480, 60), std::nullopt);
  EXPECT_EQ(screens->displayOfMonitor("Meta-99", product, 1280, 720, 75), std::nullopt);
  // 800x800 at 30 fits the square screen, so size and rate can't be the ground for refusing this
  // one.
  EXPECT_EQ(screens->displayOfMonitor("Meta-97", "MetaVirtualMonitor", 800, 800, 30), std::nullopt);

  const auto state = mutter_->readBack();
  ASSERT_TRUE(state);
  std::map<std::string, std::optional<DisplayID>> found;
  for (const auto& monitor : state->monitors) found[monitor.currentModeId.toStdString()] = displayOf(monitor);
  EXPECT_EQ(found.at("1920x1080@60.000"), std::nullopt) << "Mutter's own monitor is none of ours";
  EXPECT_EQ(found.at("1280x720@60.000"), MutterVirtualScreens::displayIDOf(wide.id()));
  EXPECT_EQ(found.at("800x800@30.000"), MutterVirtualScreens::displayIDOf(square.id()));
  // A second round must give the same answers: a screen matched to its monitor stays with it and
  // isn't used up by the first question.
  for (const auto& monitor : state->monitors)
    EXPECT_EQ(displayOf(monitor), found.at(monitor.currentModeId.toStdString())) << "asked again";

  screens->destroy(wide.id());
  // The reading is from before the removal and still lists the monitor, as a display list may for
  // a moment. The removed screen's id must not come back for it.
  for (const auto& monitor : state->monitors)
    if (monitor.currentModeId == "1280x720@60.000") {
      EXPECT_EQ(displayOf(monitor), std::nullopt);
    }
}

TEST_F(MutterVirtualScreensTest, ANewRefreshRateRemakesTheMonitorAtItUnderTheSameDisplay) {
  auto screens = service();
  auto config = screen(1280, 720);
  const DisplayID display = screens->create(config);
  EXPECT_EQ(awaitModes({"1280x720@60.000"}), std::vector<std::string>{"1280x720@60.000"});

  config.setRefreshRates(std::vector<double>{30});
  screens->updateModes(config);
  // The list holds the new mode alone, so the monitor at 60 is gone and not merely joined by
  // another.
  EXPECT_EQ(awaitModes({"1280x720@30.000"}), std::vector<std::string>{"1280x720@30.000"});
  EXPECT_TRUE(screens->isVirtual(display));

  // The size is the same but the id is new, which shows that screens are told apart by id.
  EXPECT_THROW(screens->updateModes(screen(1280, 720)), VirtualDisplayError) << "a screen never made";
  screens->destroy(config.id());
  EXPECT_EQ(awaitModes({}), std::vector<std::string>{});
  EXPECT_TRUE(failures_.empty()) << failures_.front().reason;
}

TEST_F(MutterVirtualScreensTest, WhatCannotBeMadeFailsAtOnceWithItsReason) {
  // The folder is empty, so the path names a socket that isn't there.
  TempDir folder;
  auto noDaemon = service(PipeWireRemote::socketAt(folder.path("pipewire-0").toStdString()));
  const auto config = screen(1280, 720);
  EXPECT_THROW(noDaemon->create(config), VirtualDisplayError);
  EXPECT_NE(noDaemon->lastFailure().find("no PipeWire daemon at"), std::string::npos) << noDaemon->lastFailure();
  EXPECT_FALSE(noDaemon->isVirtual(MutterVirtualScreens::displayIDOf(config.id())));

  // A machine without libpipewire: the loader's reason.
  const auto absent = openPipeWireLibrary("libtarnivox-absent.so.0");
  // The lambda holds its own copy of absent, which keeps the library object alive for as long as
  // the service may ask for it.
  auto noLibrary = service({}, [absent]() -> const PipeWireLibrary& { return *absent; });
  // Caught by hand because EXPECT_THROW checks only the type, and the error's case matters:
  // creationFailed here, unsupported for the service without screen casts below.
  try {
    noLibrary->create(config);
    ADD_FAILURE() << "made a screen without libpipewire";
  } catch (const VirtualDisplayError& error) {
    EXPECT_EQ(error.errorCase(), VirtualDisplayErrorCase::creationFailed);
  }
  EXPECT_EQ(noLibrary->lastFailure(),
            "no PipeWire for the virtual monitor: cannot open libtarnivox-absent.so.0 (libtarnivox-absent.so.0: "
            "cannot open shared object file: No such file or directory)");
  EXPECT_FALSE(noLibrary->isVirtual(MutterVirtualScreens::displayIDOf(config.id())));

  MutterVirtualScreens withoutScreenCast(bus_->get(), PipeWireRemote::socketAt(pipeWire_->socketPath().toStdString()),
                                         false);
  EXPECT_FALSE(withoutScreenCast.isSupported());
  EXPECT_EQ(withoutScreenCast.unavailableReason(), MutterVirtualScreens::noScreenCast);
  try {
    withoutScreenCast.create(config);
    ADD_FAILURE() << "made a screen without screen casts";
  } catch (const VirtualDisplayError& error) {
    EXPECT_EQ(error.errorCase(), VirtualDisplayErrorCase::unsupported);
  }

  auto screens = service();
  const auto backing = VirtualScreenConfig::hiDPIBacking({1280, 720}, "Подложка", "1-2-3");
  EXPECT_THROW(screens->create(backing), VirtualDisplayError) << "Mutter makes no HiDPI backings";
  EXPECT_THROW(screens->mirror(1, std::nullopt), VirtualDisplayError);
  // Time for a monitor started by mistake to appear; awaitModes({}) would be content with an empty
  // list at the first look.
  pumpFor(300);
  EXPECT_EQ(virtualModes(), std::vector<std::string>{}) << "nothing was made on Mutter";
}

TEST_F(MutterVirtualScreensTest, ARefusalAfterTheAnswerReachesTheFailureWithMuttersReason) {
  // A bus without Mutter: the session is refused once the screen's display id was given.
  PrivateBus elsewhere;
  ASSERT_FALSE(elsewhere.address().isEmpty());
  // Only the bus is wrong here. The PipeWire socket is the suite's working one, so create() gets
  // past its immediate checks and the refusal comes later, from the bus.
  OwnBusConnection otherBus(QDBusConnection::SessionBus, elsewhere.address(), QStringLiteral("no mutter"));
  MutterVirtualScreens screens(otherBus.get(), PipeWireRemote::socketAt(pipeWire_->socketPath().toStdString()), true);
  std::vector<Failure> failures;
  screens.onDisplayFailed = [&](const Uuid& id, const std::string& reason) { failures.push_back({id, reason}); };
  const auto config = screen(1280, 720);
  const DisplayID display = screens.create(config);
  ASSERT_TRUE(pumpUntil([&] { return !failures.empty(); }, 30000));
  EXPECT_EQ(failures.front().id, config.id());
  EXPECT_NE(failures.front().reason.find("Mutter refused a screen-cast session"), std::string::npos)
      << failures.front().reason;
  // ServiceUnknown is the bus's own error for a name that nobody owns, so the D-Bus cause must
  // survive into the reason.
  EXPECT_NE(failures.front().reason.find("ServiceUnknown"), std::string::npos) << failures.front().reason;
  EXPECT_FALSE(screens.isVirtual(display));
  EXPECT_EQ(screens.lastFailure(), failures.front().reason);
  // Made again, it is tried afresh.
  screens.create(config);
  // The second failure shows that the failed screen wasn't kept: a create() that found it still
  // live would return its display and start nothing.
  ASSERT_TRUE(pumpUntil([&] { return failures.size() == 2; }, 30000));
}

TEST_F(MutterVirtualScreensTest, AStreamThatNeverStreamsEndsTheScreenAndItsSession) {
  // The consumer reaches another PipeWire daemon than Mutter's: Mutter's node is not there. That
  // daemon may report the missing node as the stream's failure, or say nothing, and then the
  // screen's wait for a picture ends it; which comes first depends on the daemons, so either
  // reason will do. What must hold: the screen ends with a reason, and nothing is left on Mutter.
  TempDir folder;
  PrivateBus otherBus;
  // The second daemon has its own folder and bus, apart from Mutter's. The service still talks to
  // the real Mutter through bus_, so a session does begin there and has to be ended.
  PrivatePipeWire other(folder.path(), otherBus.address());
  ASSERT_TRUE(other.isRunning()) << other.whyNotRunning();
  auto screens = service(PipeWireRemote::socketAt(other.socketPath().toStdString()));
  const auto config = screen(1280, 720);
  const DisplayID display = screens->create(config);
  // The limit is long because the failure may come only after the screen's own wait for a picture
  // has run out.
  ASSERT_TRUE(pumpUntil([&] { return !failures_.empty(); }, 120000));
  EXPECT_EQ(failures_.front().id, config.id());
  const auto& reason = failures_.front().reason;
  EXPECT_TRUE(reason.find("the virtual monitor's PipeWire stream failed: ") != std::string::npos ||
              reason.find("virtual monitor did not come within") != std::string::npos)
      << reason;
  EXPECT_FALSE(screens->isVirtual(display));
  EXPECT_EQ(awaitModes({}), std::vector<std::string>{}) << "nothing is left on Mutter";
}

}  // namespace
}  // namespace tarnivox::testing

/*
 * Runs DRMDisplayRepository on a made-up sysfs tree and checks its displays, names, ids and modes,
 * largely against what the RandR side gives for the same output and EDID. A test changes the tree,
 * then calls refresh() or delivers a hotplug notice; the repository reads again, and a stream from
 * changes() tells whether the list became different. Writing to the tree alone reports nothing.
 * Delayed readings hang on a VirtualClock, so they happen only when a test advances it, and can be
 * checked to the millisecond.
 */
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Display/EDIDFixture.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Linux/Common/OutputIdentity.hpp"
#include "Linux/DRM/DRMDisplayRepository.hpp"
#include "Linux/DRM/DRMHotplug.hpp"
#include "Linux/RandR/RandRChange.hpp"
#include "Linux/RandR/RandRDisplayRepository.hpp"
#include "Support/DRMSysfsTree.hpp"
#include "Support/HostileFiles.hpp"
#include "Support/RunTask.hpp"
#include "Support/TempDir.hpp"
#include "Support/TestUdevEventSource.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::DRMSysfsTree;
using Adapter = DRMSysfsTree::Adapter;

// Holds the stream by reference across the wait, so the stream must outlive the task.
QCoro::Task<void> nextChange(EventStream<std::monostate>& stream) { co_await stream.next(); }

// Whether one change is waiting; takes it.
bool tookOneChange(EventStream<std::monostate>& stream) {
  // Asked first, because waiting on a stream with nothing pending would not end by itself. The
  // second question below makes two queued changes fail: one is taken, one is left, and the answer
  // is false.
  if (!stream.hasPending()) return false;
  testing::runTask(nextChange(stream));
  return !stream.hasPending();
}

class DRMDisplayRepositoryTest : public ::testing::Test {
 protected:
  // Each call makes a new repository on the same tree and clock, which stands for a new run of the
  // program.
  std::unique_ptr<DRMDisplayRepository> open() { return std::make_unique<DRMDisplayRepository>(tree.root(), clock); }

  // Returns a copy, so callers may pass the temporary list that read() gives and keep the result.
  // The connector is named without its card, as DP-1.
  static std::optional<DRMDisplayRepository::Listed> find(const std::vector<DRMDisplayRepository::Listed>& listed,
                                                          const std::string& connector) {
    for (const auto& each : listed)
      if (each.connector == connector) return each;
    return std::nullopt;
  }

  // The id the X server's list gives an output of that name showing that EDID: RandR reads the
  // base block alone.
  static DisplayID randrID(const std::string& output, const Bytes& edid) {
    // New for each call, so the id rests on this name and EDID alone and not on ids given out
    // before.
    DisplayIDs ids;
    return ids.idFor(output, Bytes(edid.begin(), edid.begin() + std::min<std::size_t>(edid.size(), 128)));
  }
  static RandROutput randrOutput(const std::string& name, const Bytes& edid) {
    RandROutput output;
    output.name = name;
    // The min keeps an empty or short EDID from being read past its end.
    output.edid.assign(edid.begin(), edid.begin() + std::min<std::size_t>(edid.size(), 128));
    return output;
  }

  // A desk: the laptop's panel, a monitor on DisplayPort, an unplugged HDMI port, a monitor
  // without EDID, a monitor plugged in but not lit, and a connector that lists no mode.
  void addDesk() {
    // Lists two modes; the first, 1024x768, is the one expected as current.
    tree.add({"card0-eDP-1", "connected", "enabled", panel, "1024x768\n800x600\n", 3, Adapter::childFolder});
    tree.add({"card0-DP-1", "connected", "enabled", dell, "2560x1440\n1920x1080\n", 5, Adapter::ddcLink});
    // Has an EDID although unplugged: an EDID alone must not put a connector on the list.
    tree.add({"card0-HDMI-A-1", "disconnected", "disabled", hp, "", 6, Adapter::ddcLink});
    tree.add({"card0-DP-2", "connected", "enabled", {}, "1920x1080\n", -1, Adapter::none});
    tree.add({"card0-DP-3", "connected", "disabled", hp, "1920x1200\n", 7, Adapter::displayPortAux});
    // Connected and enabled, but with no mode there is no size to show, so it must be left out.
    tree.add({"card0-HDMI-A-2", "connected", "enabled", hp, "", 8, Adapter::ddcLink});
  }

  testing::TempDir folder;
  DRMSysfsTree tree{folder.path().toStdString()};
  // Repositories are given this clock, so it has to outlive them; those opened in a test's body
  // are gone before the fixture's members.
  VirtualClock clock;
  const Bytes panel = testing::edidFixture("Digital_BOE_BOE0834_EBAE3DD6A1AA").bytes;
  const Bytes dell = testing::edidFixture("Digital_Dell_DELA057_DCCAB94A5DEE").bytes;
  const Bytes hp = testing::edidFixture("Digital_HP_HPN3485_9016C35828FB").bytes;
};

TEST_F(DRMDisplayRepositoryTest, ListsEachLitConnectorAsTheXServersListNamesTheSameOutputAndMonitor) {
  addDesk();
  ASSERT_GT(dell.size(), 128u);  // the extension block must not change the id
  const auto repository = open();
  const auto listed = repository->read();
  // Three of the desk's six: HDMI-A-1 is disconnected, DP-3 is not enabled and HDMI-A-2 lists no
  // mode.
  ASSERT_EQ(listed.size(), 3u);
  // In the connectors' order.
  EXPECT_EQ(listed[0].connector, "DP-1");
  EXPECT_EQ(listed[1].connector, "DP-2");
  EXPECT_EQ(listed[2].connector, "eDP-1");

  struct Expected {
    const char* connector;
    const Bytes* edid;
    const char* name;
    bool builtIn;
    bool fallback;
    // Null where no literal key is expected; the key is then checked against RandR's alone.
    const char* hardwareKey;
    DisplayMode mode;
    std::optional<Size> sizeMM;
  };
  const Bytes none;
  // DP-2 has no EDID, so its port names it, its rate is 60 and its physical size is unknown. The
  // panel has an EDID, yet shows the built-in screen's fixed name and counts as a name fallback.
  const Expected expected[] = {
      {"DP-1", &dell, "DELL U2711", false, false, "4268-41047-809843020", {1, 2560, 1440, 2560, 1440, 59.95055, true},
       Size{600, 340}},
      {"DP-2", &none, "DP-2", false, true, nullptr, {1, 1920, 1080, 1920, 1080, 60, true}, std::nullopt},
      {"eDP-1", &panel, "Встроенный экран", true, true, nullptr, {1, 1024, 768, 1024, 768, 60.00384, true},
       Size{210, 160}},
  };
  for (const auto& want : expected) {
    SCOPED_TRACE(want.connector);
    const auto got = find(listed, want.connector);
    ASSERT_TRUE(got);
    const auto& display = got->display;
    EXPECT_EQ(display.id(), randrID(want.connector, *want.edid));
    // The expected identity comes from the RandR code itself, fed the same name and base block, so
    // a change on either side that parts the two lists fails here.
    const auto randr = RandRDisplayRepository::identity(randrOutput(want.connector, *want.edid));
    EXPECT_EQ(got->identity, randr);
    EXPECT_EQ(repository->hardwareKey(display.id()), hardwareKeyOf(randr));
    if (want.hardwareKey) {
      EXPECT_EQ(repository->hardwareKey(display.id()), want.hardwareKey);
    }
    EXPECT_EQ(display.name(), want.name);
    EXPECT_EQ(display.systemName(), want.name);
    EXPECT_EQ(display.isBuiltIn(), want.builtIn);
    EXPECT_EQ(display.isNameFallback(), want.fallback);
    EXPECT_FALSE(display.isSidecar());
    EXPECT_FALSE(display.isAsleep());
    ASSERT_TRUE(display.currentMode());
    const auto mode = *display.currentMode();
    EXPECT_EQ(mode.id, want.mode.id);
    EXPECT_EQ(mode.width, want.mode.width);
    EXPECT_EQ(mode.height, want.mode.height);
    EXPECT_EQ(mode.pixelWidth, want.mode.pixelWidth);
    EXPECT_EQ(mode.pixelHeight, want.mode.pixelHeight);
    // The table holds rounded rates, hence the tolerance.
    EXPECT_NEAR(mode.refreshRate, want.mode.refreshRate, 1e-3);
    EXPECT_TRUE(mode.isUsableForDesktop);
    EXPECT_EQ(got->physicalSizeMM, want.sizeMM);
    // The current mode is the only one offered, though DP-1's file lists 1920x1080 too.
    EXPECT_EQ(repository->modes(display.id()), std::vector<DisplayMode>{mode});
    // On this desk the built-in panel is the main display, so one column serves both checks.
    EXPECT_EQ(got->isMain, want.builtIn);
  }
  EXPECT_EQ(repository->mainDisplay(), find(listed, "eDP-1")->display.id());

  // displays() is the same list.
  std::vector<Display> displays;
  for (const auto& each : listed) displays.push_back(each.display);
  EXPECT_EQ(repository->displays(), displays);
  // The same ids on every reading and in a new run.
  EXPECT_EQ(open()->displays(), displays);

  // No display has this id: the answer is an empty list and a key of zeros, not an error.
  EXPECT_TRUE(repository->modes(12345).empty());
  EXPECT_EQ(repository->hardwareKey(12345), "0-0-0");
}

TEST_F(DRMDisplayRepositoryTest, TheUsersNameReplacesTheShownNameOnly) {
  addDesk();
  const auto repository = open();
  // Called with the monitor's hardware key; no value leaves the name as it was. It is set before
  // read(), which builds the names.
  repository->customName = [](const std::string& key) -> std::optional<std::string> {
    if (key == "4268-41047-809843020") return "Desk";
    return std::nullopt;
  };
  // Hides the fixture's EDID bytes of the same name for the rest of the test.
  const auto dell = find(repository->read(), "DP-1");
  ASSERT_TRUE(dell);
  EXPECT_EQ(dell->display.name(), "Desk");
  EXPECT_EQ(dell->display.systemName(), "DELL U2711");
  EXPECT_FALSE(dell->display.isNameFallback());
}

TEST_F(DRMDisplayRepositoryTest, TheMainDisplayIsTheBuiltInPanelElseTheFirst) {
  struct Case {
    const char* what;
    std::vector<std::string> connectors;
    std::optional<std::string> main;
  };
  // The desktop case adds HDMI-A-1 before DP-2 and still expects DP-2: the first display is the
  // first by name, not by order of adding. The old laptop's LVDS-1 sorts after DP-1 and wins
  // because it is a panel.
  const Case cases[] = {
      {"a laptop with a monitor", {"card0-eDP-1", "card0-DP-1"}, "eDP-1"},
      {"an old laptop", {"card0-DP-1", "card0-LVDS-1"}, "LVDS-1"},
      {"a tablet", {"card0-DSI-1"}, "DSI-1"},
      {"a desktop", {"card0-HDMI-A-1", "card0-DP-2"}, "DP-2"},
      {"nothing lit", {}, std::nullopt},
  };
  for (const auto& [what, connectors, main] : cases) {
    SCOPED_TRACE(what);
    // No connector has an EDID here, so the choice can rest only on their names.
    for (const auto& name : connectors) tree.add({name, "connected", "enabled", {}, "1920x1080\n", -1, Adapter::none});
    const auto repository = open();
    const auto listed = repository->read();
    const auto expected = main ? find(listed, *main) : std::nullopt;
    EXPECT_EQ(repository->mainDisplay(), expected ? std::optional(expected->display.id()) : std::nullopt);
    for (const auto& each : listed) {
      EXPECT_EQ(each.isMain, main == each.connector) << each.connector;
      // A panel without EDID is the built-in screen, named as the X server's list names it.
      EXPECT_EQ(each.display.isBuiltIn(), isBuiltInPanel(each.connector)) << each.connector;
      EXPECT_EQ(each.display.name(), each.display.isBuiltIn() ? "Встроенный экран" : each.connector);
    }
    // The tree is shared by all cases; a connector left behind would be listed in the next.
    for (const auto& name : connectors) tree.remove(name);
  }
}

TEST_F(DRMDisplayRepositoryTest, TheRefreshRateIsTheEDIDsTimingOfTheModesSizeElseSixty) {
  Bytes badChecksum = dell;
  // Byte 127 is the base block's checksum. Flipping one bit makes the block's sum wrong and leaves
  // all its other bytes as they were.
  badChecksum[127] ^= 0x01;
  struct Case {
    const char* what;
    const Bytes* edid;
    const char* modes;
    double rate;
  };
  // A rate needs a timing of exactly the current mode's size in a base block whose checksum holds;
  // otherwise it is 60. The HP has a timing for 1920x1200, but with 1920x1080 on the first line
  // the rate is 60.
  const Case cases[] = {
      {"the first detailed timing", &dell, "2560x1440\n", 59.95055},
      {"a size the base block has no timing for", &dell, "1280x1024\n", 60},
      {"the first timing of two of that size", &panel, "1024x768\n", 60.00384},
      {"another monitor's", &hp, "1920x1200\n", 59.950171},
      {"the first line decides, not a later one with a timing", &hp, "1920x1080\n1920x1200\n", 60},
      {"a base block whose checksum fails", &badChecksum, "2560x1440\n", 60},
  };
  for (const auto& [what, edid, modes, rate] : cases) {
    SCOPED_TRACE(what);
    tree.add({"card0-DP-1", "connected", "enabled", *edid, modes, -1, Adapter::none});
    const auto displays = open()->displays();
    ASSERT_EQ(displays.size(), 1u);
    ASSERT_TRUE(displays.front().currentMode());
    // The tolerance must stay below 0.00384, or the panel's 60.00384 could not be told from the
    // plain 60.
    EXPECT_NEAR(displays.front().currentMode()->refreshRate, rate, 1e-3);
    tree.remove("card0-DP-1");
  }
  // An EDID that fails its checksum names nothing: the connector's name stands in, as in RandR's list.
  tree.add({"card0-DP-1", "connected", "enabled", badChecksum, "2560x1440\n", -1, Adapter::none});
  const auto listed = open()->read();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed.front().display.name(), "DP-1");
  EXPECT_EQ(listed.front().display.id(), randrID("DP-1", badChecksum));
  EXPECT_EQ(listed.front().identity, RandRDisplayRepository::identity(randrOutput("DP-1", badChecksum)));
  // The physical size comes from the EDID as well, so a failed checksum leaves none.
  EXPECT_FALSE(listed.front().physicalSizeMM);
}

TEST_F(DRMDisplayRepositoryTest, TheSameMonitorOnTwoCardsPortsOfOneNameHasTwoIds) {
  tree.add({"card0-DP-1", "connected", "enabled", dell, "2560x1440\n", -1, Adapter::none});
  tree.add({"card1-DP-1", "connected", "enabled", dell, "2560x1440\n", -1, Adapter::none});
  const auto listed = open()->read();
  ASSERT_EQ(listed.size(), 2u);
  // The first card's port keeps the id RandR would give to DP-1; only the second has to differ.
  EXPECT_EQ(listed[0].display.id(), randrID("DP-1", dell));
  EXPECT_NE(listed[0].display.id(), listed[1].display.id());
  // DP-1 is already taken by card0, so this one goes by its full kernel name.
  EXPECT_EQ(listed[1].connector, "card1-DP-1");
}

TEST_F(DRMDisplayRepositoryTest, NothingCanBeSwitchedAndTheRefusalSaysWhy) {
  addDesk();
  const auto repository = open();
  const auto dell = find(repository->read(), "DP-1");
  ASSERT_TRUE(dell);
  const auto id = dell->display.id();
  const auto current = *dell->display.currentMode();
  struct Case {
    const char* what;
    DisplayMode mode;
    DisplayID display;
    DisplayModeError error;
  };
  DisplayMode other = current;
  // The desk's displays list a single mode with id 1, so 7 matches none, though the size and rate
  // are still the current ones.
  other.id = 7;
  // Only a mode the display does list is refused as unsupported; an unknown mode or an unknown
  // display is modeNotFound.
  const Case cases[] = {
      {"the current mode", current, id, DisplayModeError(DisplayModeErrorCase::failed, RandRStatus::unsupported)},
      {"a mode it does not list", other, id, DisplayModeError(DisplayModeErrorCase::modeNotFound)},
      {"an unknown display", current, 12345, DisplayModeError(DisplayModeErrorCase::modeNotFound)},
  };
  const auto before = repository->read();
  for (const auto& [what, mode, display, error] : cases) {
    SCOPED_TRACE(what);
    try {
      repository->apply(mode, display);
      // Reached only when apply returned without throwing. It records the failure and the
      // remaining cases still run.
      ADD_FAILURE() << "switched";
    } catch (const DisplayModeError& thrown) {
      EXPECT_EQ(thrown, error) << thrown.what();
    }
  }
  // Compares whole entries, so a refused switch may not alter the mode, the identity or the order.
  EXPECT_EQ(repository->read(), before);
}

TEST_F(DRMDisplayRepositoryTest, AReplugThroughRefreshIsOneChangeAndTheMonitorKeepsItsId) {
  addDesk();
  const auto repository = open();
  auto stream = repository->changes();
  const auto dell = find(repository->read(), "DP-1");
  ASSERT_TRUE(dell);
  const auto id = dell->display.id();

  // Nothing changed: no event, now or when it looks again.
  repository->refresh();
  // Lets the later readings that refresh() set up run as well; they find the same list and must
  // stay silent.
  clock.advance(10s);
  EXPECT_FALSE(stream.hasPending());

  tree.setStatus("card0-DP-1", "disconnected");
  repository->refresh();
  EXPECT_TRUE(tookOneChange(stream));
  EXPECT_FALSE(find(repository->read(), "DP-1"));
  clock.advance(10s);
  EXPECT_FALSE(stream.hasPending());

  tree.setStatus("card0-DP-1", "connected");
  repository->refresh();
  EXPECT_TRUE(tookOneChange(stream));
  const auto back = find(repository->read(), "DP-1");
  ASSERT_TRUE(back);
  // The id follows from the port and the EDID, and both are as before the unplugging.
  EXPECT_EQ(back->display.id(), id);
  clock.advance(10s);
  EXPECT_FALSE(stream.hasPending());

  // Another monitor in the same port is another display.
  DRMSysfsTree::write(tree.folder("card0-DP-1") / "edid", std::string(hp.begin(), hp.end()));
  repository->refresh();
  EXPECT_TRUE(tookOneChange(stream));
  const auto other = find(repository->read(), "DP-1");
  ASSERT_TRUE(other);
  EXPECT_NE(other->display.id(), id);
  EXPECT_EQ(other->display.name(), "HP Z24n G2");

  // A burst of changes before the consumer looks is one event.
  tree.setStatus("card0-DP-1", "disconnected");
  repository->refresh();
  tree.setStatus("card0-DP-2", "disconnected");
  repository->refresh();
  // Two refreshes each changed the list, but the consumer had not looked in between, so a single
  // event must hold both.
  EXPECT_TRUE(tookOneChange(stream));
  // DP-1 and DP-2 are unplugged now, which leaves the panel.
  EXPECT_EQ(repository->displays().size(), 1u);

  // A dropped stream gets nothing and stops nobody else's.
  auto kept = repository->changes();
  { auto dropped = repository->changes(); }
  tree.setStatus("card0-DP-1", "connected");
  repository->refresh();
  EXPECT_TRUE(tookOneChange(kept));
  // Each stream has its own pending change: taking it from kept does not use up this one.
  EXPECT_TRUE(tookOneChange(stream));
}

TEST_F(DRMDisplayRepositoryTest, AConnectorLitAfterTheKernelsNoticeIsFoundWhenItLooksAgain) {
  addDesk();
  const auto repository = open();
  auto stream = repository->changes();
  // Plugged in: the kernel's notice comes before the compositor lights the connector.
  tree.add({"card0-DP-4", "connected", "disabled", hp, "", -1, Adapter::none});
  // Finds the same list, since a connector that is not enabled is not listed, but sets up the
  // later readings this test relies on.
  repository->refresh();
  EXPECT_FALSE(stream.hasPending());
  DRMSysfsTree::write(tree.folder("card0-DP-4") / "enabled", "enabled\n");
  DRMSysfsTree::write(tree.folder("card0-DP-4") / "modes", "1920x1200\n1920x1080\n");
  // One millisecond short of the first later reading: the files are already changed, yet nobody
  // has read them.
  clock.advance(DRMDisplayRepository::lookAgainAfter.front() - 1ms);
  EXPECT_FALSE(stream.hasPending());
  clock.advance(1ms);
  EXPECT_TRUE(tookOneChange(stream));
  EXPECT_TRUE(find(repository->read(), "DP-4"));
  // Runs the remaining readings; DP-4 is already on the list, so they report nothing more.
  clock.advance(DRMDisplayRepository::lookAgainAfter.back());
  EXPECT_FALSE(stream.hasPending());

  // Lit later still: the last look finds it.
  tree.add({"card0-DP-5", "connected", "disabled", dell, "", -1, Adapter::none});
  repository->refresh();
  // This reading finds DP-5 still dark, so only a later one can bring it in.
  clock.advance(DRMDisplayRepository::lookAgainAfter.front());
  EXPECT_FALSE(stream.hasPending());
  DRMSysfsTree::write(tree.folder("card0-DP-5") / "enabled", "enabled\n");
  DRMSysfsTree::write(tree.folder("card0-DP-5") / "modes", "2560x1440\n");
  // The clock already stands at front() after the refresh, so adding back() - front() lands
  // exactly on the last reading.
  clock.advance(DRMDisplayRepository::lookAgainAfter.back() - DRMDisplayRepository::lookAgainAfter.front());
  EXPECT_TRUE(tookOneChange(stream));
  EXPECT_TRUE(find(repository->read(), "DP-5"));
  EXPECT_EQ(clock.pendingCount(), 0u);  // and then it stops looking
}

TEST_F(DRMDisplayRepositoryTest, TheHotplugMonitorsChangesRefreshTheListWhileItLives) {
  addDesk();
  auto owned = std::make_unique<testing::TestUdevEventSource>();
  // Taken before the pointer is moved away; it stays valid because the monitor now owns the
  // source.
  auto& source = *owned;
  DRMHotplugMonitor monitor(std::move(owned));
  auto repository = makeDRMDisplayRepository(clock, &monitor, tree.root());
  auto stream = repository->changes();

  tree.setStatus("card0-DP-1", "disconnected");
  // The notice does not cause a reading at once: the list is read when settleFor has passed, so
  // the clock is first stopped a millisecond before that.
  source.deliver({"change", "drm", "card0", true});
  // Read once the notices of that plug have come.
  clock.advance(DRMDisplayRepository::settleFor - 1ms);
  EXPECT_FALSE(stream.hasPending());
  clock.advance(1ms);
  EXPECT_TRUE(tookOneChange(stream));
  EXPECT_FALSE(find(repository->read(), "DP-1"));

  // Gone: the monitor's later notices reach nothing (the sanitizer sees any use of it).
  repository.reset();
  tree.setStatus("card0-DP-1", "connected");
  source.deliver({"change", "drm", "card0", true});
  clock.advance(10s);
  // The stream outlives its repository and can still be asked.
  EXPECT_FALSE(stream.hasPending());
}

TEST_F(DRMDisplayRepositoryTest, HostileConnectorFilesLeaveTheirConnectorOutOrNamelessWithoutWaiting) {
  for (const char* attribute : {"edid", "status", "enabled", "modes"}) {
    for (const auto& hostile : testing::unreadableFiles(attribute == std::string("edid") ? 128 * 256 : 4096)) {
      SCOPED_TRACE(std::string(attribute) + ": " + hostile.what);
      // A neighbour with whole files, to show that one bad connector does not cost the others
      // their place.
      tree.add({"card0-eDP-1", "connected", "enabled", panel, "1024x768\n", -1, Adapter::none});
      tree.add({"card0-DP-1", "connected", "enabled", dell, "2560x1440\n", -1, Adapter::none});
      const auto file = tree.folder("card0-DP-1") / attribute;
      std::filesystem::remove(file);
      hostile.make(QString::fromStdString(file.string()));
      std::vector<DRMDisplayRepository::Listed> listed;
      // The repository is opened inside the timed call, so whatever its construction reads counts
      // towards the ten seconds too.
      ASSERT_TRUE(testing::endsWithin(10s, QString::fromStdString(file.string()), [&] { listed = open()->read(); }));
      EXPECT_TRUE(find(listed, "eDP-1"));
      const auto dp = find(listed, "DP-1");
      if (attribute == std::string("edid")) {
        // Still a display, known by its port alone.
        ASSERT_TRUE(dp);
        EXPECT_EQ(dp->display.name(), "DP-1");
        EXPECT_EQ(dp->display.id(), randrID("DP-1", {}));
        // Without an EDID there is no timing to take a rate from, so the plain 60 stands in.
        EXPECT_NEAR(dp->display.currentMode()->refreshRate, 60, 1e-9);
      } else {
        // Without a readable status, enabled or modes file the connector cannot be taken as lit
        // with a known size, so it is left out altogether.
        EXPECT_FALSE(dp);
      }
      tree.remove("card0-eDP-1");
      tree.remove("card0-DP-1");
    }
  }
}

TEST_F(DRMDisplayRepositoryTest, NoConnectorsFolderIsAnEmptyList) {
  // A root that does not exist must not make the constructor fail.
  DRMDisplayRepository repository(tree.root() / "elsewhere", clock);
  EXPECT_TRUE(repository.displays().empty());
  EXPECT_FALSE(repository.mainDisplay());
  auto stream = repository.changes();
  repository.refresh();
  clock.advance(10s);
  // An empty list read again is still empty, which is no change.
  EXPECT_FALSE(stream.hasPending());
}

}  // namespace
}  // namespace tarnivox

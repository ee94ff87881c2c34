/*
 * Builds a made-up sysfs tree in a temporary folder, reads it with readDRMConnectors and compares
 * the fields of the result with what was written. A test adds or damages connectors first and
 * reads afterwards, and reaches a connector by its full kernel name. The DRMText checks need no
 * reading of the tree: they hand strings straight to the parsers, pairing input that must be taken
 * whole with input that must be refused.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>

#include <chrono>
#include <filesystem>

#include "Entities/Display/EDIDFixture.hpp"
#include "Linux/DRM/DRMConnectors.hpp"
#include "Support/DRMSysfsTree.hpp"
#include "Support/HostileFiles.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::DRMSysfsTree;
using Mode = DRMConnector::Mode;
using Status = DRMConnector::Status;

class DRMConnectors : public ::testing::Test {
 protected:
  // The pointer leads into the caller's vector, so that vector must outlive it. It is null when no
  // name matches, which is why callers assert it before use.
  const DRMConnector* find(const std::vector<DRMConnector>& connectors, const std::string& name) {
    for (const auto& connector : connectors)
      if (connector.name == name) return &connector;
    return nullptr;
  }

  testing::TempDir folder;
  // Built from the folder's path, so folder must stay declared above it; the tree is also
  // destroyed before its folder.
  DRMSysfsTree tree{folder.path().toStdString()};
  const Bytes panel = testing::edidFixture("Digital_BOE_BOE0834_EBAE3DD6A1AA").bytes;
  const Bytes dell = testing::edidFixture("Digital_Dell_DELA057_DCCAB94A5DEE").bytes;
  const Bytes hp = testing::edidFixture("Digital_HP_HPN3485_9016C35828FB").bytes;
};

TEST_F(DRMConnectors, ReadsEveryConnectorWithItsStateEDIDModeAndAdapterAsTheKernelLaysThemOut) {
  tree.add({"card1-eDP-1", "connected", "enabled", panel, "2560x1600\n1920x1200\n", 3, DRMSysfsTree::Adapter::childFolder});
  tree.add({"card1-DP-1", "connected", "enabled", dell, "3840x2160\n", 5, DRMSysfsTree::Adapter::ddcLink});
  tree.add({"card1-DP-2", "connected", "disabled", hp, "1920x1080i\n", 7, DRMSysfsTree::Adapter::displayPortAux});
  tree.add({"card1-HDMI-A-1", "disconnected", "disabled", {}, "", 6, DRMSysfsTree::Adapter::ddcLink});
  tree.add({"card1-Writeback-1", "unknown", "disabled", {}, "", -1, DRMSysfsTree::Adapter::none});
  // What else lives in class/drm: the card itself, render nodes, the version file.
  std::filesystem::create_directories(tree.root() / "class" / "drm" / "card1");
  std::filesystem::create_directories(tree.root() / "class" / "drm" / "renderD128");
  DRMSysfsTree::write(tree.root() / "class" / "drm" / "version", "drm 1.1.0 20060810\n");

  const auto connectors = readDRMConnectors(tree.root());
  // The five connectors added above: the card folder, the render node and the version file must
  // not count.
  ASSERT_EQ(connectors.size(), 5u);
  EXPECT_EQ(connectors.front().name, "card1-DP-1");  // ordered by name

  const auto* builtIn = find(connectors, "card1-eDP-1");
  ASSERT_TRUE(builtIn);
  EXPECT_EQ(builtIn->card, "card1");
  EXPECT_EQ(builtIn->connector, "eDP-1");
  EXPECT_EQ(builtIn->type, "eDP");
  EXPECT_TRUE(builtIn->builtIn);
  EXPECT_EQ(builtIn->status, Status::connected);
  EXPECT_TRUE(builtIn->enabled);
  EXPECT_EQ(builtIn->edid, panel);
  // The file lists 1920x1200 as well; only its first line becomes the mode.
  EXPECT_EQ(builtIn->mode, (Mode{2560, 1600}));
  EXPECT_EQ(builtIn->adapter, "i2c-3");

  const auto* monitor = find(connectors, "card1-DP-1");
  ASSERT_TRUE(monitor);
  EXPECT_FALSE(monitor->builtIn);
  EXPECT_EQ(monitor->edid, dell);
  EXPECT_EQ(monitor->adapter, "i2c-5");
  EXPECT_EQ(monitor->mode, (Mode{3840, 2160}));

  const auto* overAux = find(connectors, "card1-DP-2");
  ASSERT_TRUE(overAux);
  EXPECT_FALSE(overAux->enabled);
  EXPECT_EQ(overAux->adapter, "i2c-7");
  // Written as 1920x1080i: the trailing i is dropped and the size still counts.
  EXPECT_EQ(overAux->mode, (Mode{1920, 1080}));
  EXPECT_EQ(overAux->edid.size(), hp.size());

  const auto* unplugged = find(connectors, "card1-HDMI-A-1");
  ASSERT_TRUE(unplugged);
  // The type is the connector's name without its last number, so HDMI-A-1 gives HDMI-A, not HDMI.
  EXPECT_EQ(unplugged->type, "HDMI-A");
  EXPECT_EQ(unplugged->status, Status::disconnected);
  EXPECT_TRUE(unplugged->edid.empty());
  EXPECT_FALSE(unplugged->mode);

  const auto* writeback = find(connectors, "card1-Writeback-1");
  ASSERT_TRUE(writeback);
  EXPECT_EQ(writeback->status, Status::unknown);
  EXPECT_FALSE(writeback->adapter);
}

TEST_F(DRMConnectors, NoFolderGivesNoConnectors) {
  EXPECT_TRUE(readDRMConnectors(tree.root() / "elsewhere").empty());
}

// Damages one attribute file at a time and expects the loss of that field alone.
TEST_F(DRMConnectors, HostileFilesLeaveTheirFieldEmptyWithoutWaitingOrReadingPastTheirLimit) {
  for (const char* attribute : {"edid", "status", "modes", "enabled"}) {
    // An EDID may have 256 blocks of 128 bytes, 32768 in all, so its hostile files are built
    // around that size; the text attributes use 4096.
    for (const auto& hostile : testing::unreadableFiles(attribute == std::string("edid") ? 128 * 256 : 4096)) {
      SCOPED_TRACE(std::string(attribute) + ": " + hostile.what);
      tree.add({"card0-DP-1", "connected", "enabled", dell, "1920x1080\n", 5, DRMSysfsTree::Adapter::ddcLink});
      const auto file = tree.folder("card0-DP-1") / attribute;
      // The ordinary file has to go first, so that hostile.make can put something of its own at
      // the same path.
      std::filesystem::remove(file);
      hostile.make(QString::fromStdString(file.string()));
      std::vector<DRMConnector> connectors;
      // Reading such a file could block, so it runs under a time limit. The assertion leaves the
      // test before connectors is looked at if the reading did not end.
      ASSERT_TRUE(testing::endsWithin(10s, QString::fromStdString(file.string()),
                                      [&] { connectors = readDRMConnectors(tree.root()); }));
      ASSERT_EQ(connectors.size(), 1u);
      const auto& connector = connectors.front();
      // Both sides are truth values: a field is missing exactly when its own file is the hostile
      // one. With modes damaged, mode is empty while the EDID, status and enabled still read. The
      // std::string makes this a comparison of text, not of pointers.
      EXPECT_EQ(connector.edid.empty(), attribute == std::string("edid"));
      EXPECT_EQ(connector.status == Status::connected, attribute != std::string("status"));
      EXPECT_EQ(connector.mode.has_value(), attribute != std::string("modes"));
      EXPECT_EQ(connector.enabled, attribute != std::string("enabled"));
      EXPECT_EQ(connector.adapter, "i2c-5");
      // The next round adds the same name again with all its files whole.
      tree.remove("card0-DP-1");
    }
  }
}

TEST_F(DRMConnectors, AnEDIDThatIsNoWholeEDIDIsLeftOut) {
  const std::string good(dell.begin(), dell.end());
  struct Case {
    const char* what;
    std::string bytes;
    bool kept;
  };
  // An EDID is kept when it has the header and is 1 to 256 whole blocks long. 127 bytes is one
  // short of a block, 128 + 255 * 128 = 32768 is the longest kept, and one block more is refused.
  // The zero-filled blocks show that what follows the base block is not judged here.
  const Case cases[] = {
      {"the monitor's own", good, true},
      {"empty", "", false},
      {"cut short", good.substr(0, 127), false},
      {"one block and a bit", good + "x", false},
      {"no header", std::string(128, '\x55'), false},
      {"256 blocks", good.substr(0, 128) + std::string(255 * 128, '\0'), true},
      {"257 blocks", good.substr(0, 128) + std::string(256 * 128, '\0'), false},
  };
  for (const auto& [what, bytes, kept] : cases) {
    SCOPED_TRACE(what);
    EXPECT_EQ(DRMText::acceptEDID(bytes).size(), kept ? bytes.size() : 0u);
  }
}

TEST(DRMText, ConnectorNamesModesAndAdaptersAreReadOnlyWhenWhole) {
  struct Name {
    const char* text;
    std::optional<std::array<const char*, 3>> parsed;
  };
  // The first hyphen ends the card and the last one ends the type: card12-HDMI-A-2 gives card12,
  // HDMI-A-2 and HDMI-A. Card and connector both need a number, the type may not be empty, and
  // nothing may follow the last digit.
  const Name names[] = {
      {"card0-DP-1", std::array{"card0", "DP-1", "DP"}},
      {"card12-HDMI-A-2", std::array{"card12", "HDMI-A-2", "HDMI-A"}},
      {"card0-eDP-1", std::array{"card0", "eDP-1", "eDP"}},
      {"card0", std::nullopt},
      {"renderD128", std::nullopt},
      {"version", std::nullopt},
      {"card-DP-1", std::nullopt},
      {"cardX-DP-1", std::nullopt},
      {"card0-DP", std::nullopt},
      {"card0--1", std::nullopt},
      {"card0-DP-1x", std::nullopt},
      {"card0-D P-1", std::nullopt},
  };
  for (const auto& [text, parsed] : names) {
    SCOPED_TRACE(text);
    const auto name = DRMText::parseConnectorName(text);
    // Asserted, so that parsed holds a value whenever name does and can be dereferenced below.
    ASSERT_EQ(name.has_value(), parsed.has_value());
    if (name) {
      EXPECT_EQ(name->card, (*parsed)[0]);
      EXPECT_EQ(name->connector, (*parsed)[1]);
      EXPECT_EQ(name->type, (*parsed)[2]);
    }
  }
  for (const char* type : {"eDP", "LVDS", "DSI"}) EXPECT_TRUE(DRMText::isBuiltInType(type)) << type;
  // The lower-case edp is refused: types are matched by exact case.
  for (const char* type : {"DP", "HDMI-A", "DVI-D", "VGA", "edp"}) EXPECT_FALSE(DRMText::isBuiltInType(type)) << type;

  struct ModeCase {
    const char* text;
    std::optional<Mode> mode;
  };
  // Only the first line counts. A missing side, a zero size, a space, a sign or a number too big
  // even for 64 bits gives no mode at all rather than a partial one.
  const ModeCase modes[] = {
      {"1920x1080\n1280x720\n", Mode{1920, 1080}}, {"1920x1080i", Mode{1920, 1080}},
      {"", std::nullopt},        {"x1080", std::nullopt},
      {"1920x", std::nullopt},   {"0x0", std::nullopt},
      {"1920 x 1080", std::nullopt}, {"99999999999999999999x1", std::nullopt},
      {"-1920x1080", std::nullopt},
  };
  for (const auto& [text, mode] : modes) EXPECT_EQ(DRMText::parseMode(text), mode) << text;

  for (const char* name : {"i2c-0", "i2c-17"}) EXPECT_TRUE(DRMText::isAdapterName(name)) << name;
  // The name must be i2c- and digits to its end, so one with slashes cannot lead to another path;
  // seven digits are already too many.
  for (const char* name : {"i2c-", "i2c-x", "i2c-1/../2", "i2c", "i2c-1234567"})
    EXPECT_FALSE(DRMText::isAdapterName(name)) << name;

  EXPECT_EQ(DRMText::parseStatus("connected"), Status::connected);
  EXPECT_EQ(DRMText::parseStatus("disconnected"), Status::disconnected);
  // The whole word must match; starting with connected is not enough.
  EXPECT_EQ(DRMText::parseStatus("connected-ish"), Status::unknown);
}

}  // namespace
}  // namespace tarnivox

// The EDID override model over the built-in desk's I/O registry: display 2, the 27-inch monitor
// with a DELL U2720Q's EDID, takes virtual EDIDs through its AV service. What the desk is handed
// is read back by edid-decode, which must be installed (scripts/setup.sh).

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryFile>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/OverrideEDID/EDIDOverrideModel.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Platform/Display/IORegistryDisplayInfo.hpp"
#include "System/Desk/DeskFile.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

// edid-decode's report of the bytes; a failure of the test when the program is missing.
std::string edidDecode(const Bytes& bytes) {
  QTemporaryFile file;
  if (!file.open()) {
    ADD_FAILURE() << "no temporary file";
    return {};
  }
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  file.flush();
  QProcess process;
  process.start("edid-decode", {"-c", file.fileName()});
  if (!process.waitForStarted(30000)) {
    ADD_FAILURE() << "edid-decode is missing: install the Debian package edid-decode (scripts/setup.sh)";
    return {};
  }
  process.waitForFinished(60000);
  return process.readAllStandardOutput().toStdString();
}

// The desk's service, checking at every write that the change was recorded before it.
class RecordCheckingService : public EDIDOverrideService {
 public:
  RecordCheckingService(EDIDOverrideService& inner, const SettingsStore& defaults) : inner_(inner), defaults_(defaults) {}
  bool isSupported() const override { return inner_.isSupported(); }
  std::optional<Bytes> currentEDID(DisplayID display) const override { return inner_.currentEDID(display); }
  void setOverride(const std::optional<Bytes>& edid, DisplayID display) override {
    recordedAtWrites.push_back(defaults_.contains(EDIDOverrideModel::unconfirmedKey));
    inner_.setOverride(edid, display);
  }
  std::vector<bool> recordedAtWrites;

 private:
  EDIDOverrideService& inner_;
  const SettingsStore& defaults_;
};

struct EDIDOnTheDesk : ::testing::Test {
  static constexpr DisplayID monitor = 2;

  std::optional<Bytes> virtualEDID() const {
    return desk.read([](const Desk& d) { return d.display(monitor)->registry.virtualEDID; });
  }
  Bytes ownEDID() const {
    return desk.read([](const Desk& d) { return d.display(monitor)->edid; });
  }
  void online(const std::vector<DisplayID>& displays) {
    model.displaysChanged(displays, [this](DisplayID display) { return repository.hardwareKey(display); });
  }

  DeskState desk{DeskFile::builtIn("/tmp")};
  IORegistryDisplayInfo info{desk};
  CGDisplayRepository repository{desk};
  MemorySettingsStore defaults;
  RecordCheckingService service{info, defaults};
  VirtualClock clock;
  ScopedLogCapture log;
  EDIDOverrideModel model{service, defaults, clock};
  std::string key = repository.hardwareKey(monitor);
};

TEST_F(EDIDOnTheDesk, ANewNameReachesTheMonitorAsAValidEDIDAndGoesAfterTwentySeconds) {
  online({monitor});
  model.load(monitor, key);
  ASSERT_EQ(model.original(key), ownEDID());
  EDIDPatch patch;
  patch.name = "TEST";
  model.apply(patch, monitor, key);
  EXPECT_EQ(service.recordedAtWrites, std::vector<bool>{true});
  const auto handed = virtualEDID();
  ASSERT_TRUE(handed);
  const auto report = edidDecode(*handed);
  EXPECT_NE(report.find("Display Product Name: 'TEST'"), std::string::npos) << report;
  // Every block's checksum is right (a wrong one reads "Checksum: 0x01 (should be 0x4e)").
  EXPECT_NE(report.find("Checksum: 0x"), std::string::npos) << report;
  EXPECT_EQ(report.find("(should be 0x"), std::string::npos) << report;
  EXPECT_EQ(report.find("Invalid checksum"), std::string::npos) << report;

  clock.advance(20s);
  EXPECT_FALSE(virtualEDID());
  EXPECT_FALSE(defaults.contains(EDIDOverrideModel::unconfirmedKey));
  EXPECT_EQ(info.currentEDID(monitor), ownEDID());
}

TEST_F(EDIDOnTheDesk, AnUnconfirmedChangeOfAnEarlierRunGoesWhenTheMonitorAppears) {
  EDIDPatch left;
  left.name = "LEFT";
  info.setOverride(left.apply(ownEDID()), monitor);
  defaults.setJsonData(EDIDOverrideModel::unconfirmedKey,
                       Json{{key, EDIDOverrideModel::Unconfirmed{ownEDID(), left}.toJson()}});
  EDIDOverrideModel restarted(service, defaults, clock);
  restarted.displaysChanged({monitor}, [this](DisplayID display) { return repository.hardwareKey(display); });
  EXPECT_FALSE(virtualEDID());
  EXPECT_FALSE(defaults.contains(EDIDOverrideModel::unconfirmedKey));
}

TEST_F(EDIDOnTheDesk, AMonitorPluggedBackIsGivenItsKeptOverrideOnlyThirtySecondsAfterTheLastWrite) {
  defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  online({monitor});
  model.load(monitor, key);
  EDIDPatch patch;
  patch.name = "KEPT";
  model.apply(patch, monitor, key);
  model.keep();
  const auto kept = virtualEDID();
  ASSERT_TRUE(kept);

  // Unplugged and plugged in again: the monitor shows its own EDID until it is written again.
  const auto replugAfter = [&](Duration wait) {
    clock.advance(wait);
    online({});
    EXPECT_TRUE(desk.hotPlug(monitor));
    EXPECT_FALSE(virtualEDID());
    online({monitor});
    return virtualEDID() == kept;
  };
  EXPECT_FALSE(replugAfter(29s));
  EXPECT_TRUE(replugAfter(1s));  // 30 s after the write
}

}  // namespace
}  // namespace tarnivox

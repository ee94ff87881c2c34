/*
 * Checks how PresetExecutorAdapter captures the settings of the connected displays into a map by
 * hardware key, and how it applies such a map to them. The fixture lists three displays and owns a
 * double or a model for every feature; a test sets the doubles' fields, takes an executor from
 * make() and compares the report, the journal and the log. Applying is a coroutine that sleeps on
 * the fixture's VirtualClock, so it goes on only while a test advances that clock, which drive()
 * does.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "App/PresetExecutorAdapter.hpp"
#include "App/PresetModels.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "Support/Doubles/FakeLightServices.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

using Journal = std::vector<std::string>;
using Settings = std::map<std::string, DisplaySettings>;

std::string on(bool value) { return value ? "on" : "off"; }

// Every double writes what it is asked to change into one journal, so that the order of the
// steps across models shows.
struct Repository : testing::FakeDisplayRepository {
  Journal& journal;
  explicit Repository(Journal& j) : journal(j) {}
  void apply(const DisplayMode& mode, DisplayID display) override {
    // Written before the base class is called, so a switch that then fails still leaves its line:
    // the failing case below expects "mode 2 20" in the journal.
    journal.push_back("mode " + std::to_string(display) + " " + std::to_string(mode.id));
    FakeDisplayRepository::apply(mode, display);
  }
};

struct BrightnessService : testing::FakeBrightnessService {
  Journal& journal;
  explicit BrightnessService(Journal& j) : journal(j) {}
  void setBrightness(Brightness level, DisplayID display) override {
    // std::to_string prints six decimals, which is why the tests expect "0.400000" for 0.4.
    journal.push_back("brightness " + std::to_string(display) + " " + std::to_string(level.value()));
    FakeBrightnessService::setBrightness(level, display);
  }
};

// HiDPI takes a second of the clock to set up or end; the backing display appears in the
// repository only when `listsBacking` holds.
struct HiDPI : PresetExecutorAdapter::HiDPI {
  Journal& journal;
  Clock& clock;
  Repository& repository;
  std::set<DisplayID> on;
  std::map<DisplayID, Display> backings;  // physical display -> its backing display
  bool listsBacking = true;
  HiDPI(Journal& j, Clock& c, Repository& r) : journal(j), clock(c), repository(r) {}

  bool isBacking(DisplayID display) const override {
    // The ID is compared with the backing displays, which are the map's values; its keys are the
    // physical displays. Neither `on` nor the repository's list plays a part.
    for (const auto& [physical, backing] : backings)
      if (backing.id() == display) return true;
    return false;
  }
  bool isOn(DisplayID display) const override { return on.contains(display); }
  // Answers the display as the repository lists it now, not the copy in `backings`, so its current
  // mode may differ from the one stored there. A backing that is not listed counts as none.
  std::optional<Display> backingDisplay(DisplayID display) const override {
    const auto it = backings.find(display);
    if (it == backings.end()) return std::nullopt;
    for (const auto& listed : repository.displayList)
      if (listed.id() == it->second.id()) return listed;
    return std::nullopt;
  }
  QCoro::Task<> set(bool value, Display display) override {
    // The member set `on` hides the free function of the same name here, hence the qualified call.
    journal.push_back("hiDPI " + std::to_string(display.id()) + " " + tarnivox::on(value));
    // The steps that follow must come after "hiDPI done" in the journal; an executor that did not
    // await this task would write them before it. The display is a parameter by value, so the
    // coroutine keeps its own copy across the wait.
    co_await clock.sleep(1s);
    if (value) {
      on.insert(display.id());
      if (listsBacking && backings.contains(display.id())) repository.displayList.push_back(backings.at(display.id()));
    } else {
      // Switching off leaves the backing display in the repository's list; a test that needs it
      // gone has to take it out itself.
      on.erase(display.id());
    }
    journal.push_back("hiDPI done");
  }
};

struct ExtraBrightness : PresetExecutorAdapter::ExtraBrightness {
  Journal& journal;
  std::set<DisplayID> capable, enabled;
  std::map<DisplayID, double> factors;
  explicit ExtraBrightness(Journal& j) : journal(j) {}
  bool isCapable(DisplayID display) const override { return capable.contains(display); }
  bool isEnabled(DisplayID display) const override { return enabled.contains(display); }
  // A display without a stored factor has 1.0. The factor is kept apart from `enabled`, so a
  // display can have one while its extra brightness is off.
  double factor(DisplayID display) const override { return factors.contains(display) ? factors.at(display) : 1.0; }
  void setEnabled(bool value, DisplayID display) override {
    journal.push_back("xdr " + std::to_string(display) + " " + on(value));
    if (value) enabled.insert(display);
    else enabled.erase(display);
  }
  void setFactor(double factor, DisplayID display) override {
    journal.push_back("xdr " + std::to_string(display) + " factor " + std::to_string(factor));
    factors[display] = factor;
  }
};

struct ReferenceModes : PresetExecutorAdapter::ReferenceModes {
  Journal& journal;
  std::map<DisplayID, std::int64_t> activeModes;
  std::map<DisplayID, std::int64_t> counts;  // reference modes per display; none: refused
  std::map<DisplayID, std::int64_t> onRefresh;  // what a refresh reads from the service
  explicit ReferenceModes(Journal& j) : journal(j) {}
  std::optional<std::int64_t> active(DisplayID display) const override {
    const auto it = activeModes.find(display);
    return it == activeModes.end() ? std::nullopt : std::optional(it->second);
  }
  // Only a display with an entry in `onRefresh` changes; the others keep their last reading. A
  // capture that skipped the refresh would therefore miss a mode set through `onRefresh` alone.
  void refresh(DisplayID display) override {
    if (const auto it = onRefresh.find(display); it != onRefresh.end()) activeModes[display] = it->second;
  }
  bool set(std::int64_t index, DisplayID display) override {
    journal.push_back("reference " + std::to_string(display) + " " + std::to_string(index));
    // With a count of 3 the indexes 0 to 2 are accepted. A display without a count refuses even
    // index 0, and a refused call has already been written to the journal.
    if (!counts.contains(display) || index >= counts.at(display)) return false;
    activeModes[display] = index;
    return true;
  }
};

// The studio takes a second to start; it starts only on a display in `startable`.
struct Studio : PresetExecutorAdapter::Studio {
  Journal& journal;
  Clock& clock;
  std::vector<Display> targets;
  std::set<DisplayID> startable;
  std::set<DisplayID> tileIDs;
  // `selected` is the target chosen by select(), `running` the one that start() brought up; stop()
  // clears only `running`.
  std::optional<DisplayID> selected, running;
  Studio(Journal& j, Clock& c) : journal(j), clock(c) {}
  std::optional<DisplayID> activeTarget() const override { return running; }
  std::vector<Display> availableTargets() const override { return targets; }
  std::set<DisplayID> tiles() const override { return tileIDs; }
  bool isRunning() const override { return running.has_value(); }
  void select(Display target) override {
    journal.push_back("studio select " + std::to_string(target.id()));
    selected = target.id();
  }
  QCoro::Task<> start() override {
    journal.push_back("studio start");
    co_await clock.sleep(1s);
    // A refused start throws nothing and returns nothing: `running` just stays as it was, so the
    // executor has to ask afterwards to learn of the refusal.
    if (selected && startable.contains(*selected)) running = selected;
  }
  void stop() override {
    journal.push_back("studio stop");
    running.reset();
  }
};

struct Blackout : PresetExecutorAdapter::Blackout {
  Journal& journal;
  std::set<DisplayID> covered;
  std::set<DisplayID> withoutScreen;
  explicit Blackout(Journal& j) : journal(j) {}
  bool isOn(DisplayID display) const override { return covered.contains(display); }
  bool set(bool value, DisplayID display) override {
    journal.push_back("blackout " + std::to_string(display) + " " + on(value));
    // Only covering can be refused; taking a cover away succeeds on any display. The refused
    // attempt is in the journal all the same.
    if (value && withoutScreen.contains(display)) return false;
    if (value) covered.insert(display);
    else covered.erase(display);
    return true;
  }
};

DisplayMode mode(std::int32_t id, std::int64_t width, std::int64_t pixelWidth, double hertz) {
  // The heights follow from the widths at 16:9 in whole numbers: 1920 gives 1080, and 1512 gives
  // 850, the half being cut off.
  return DisplayMode{id, width, width * 9 / 16, pixelWidth, pixelWidth * 9 / 16, hertz, true};
}

Display display(DisplayID id, std::optional<DisplayMode> current, bool builtIn = false) {
  return Display(id, "Экран " + std::to_string(id), builtIn, current, false, std::nullopt, false, false);
}

SavedMode saved(const DisplayMode& m) { return SavedMode(m); }

class PresetExecutorTest : public ::testing::Test {
 protected:
  PresetExecutorTest() {
    repository.displayList = {display(1, mode(10, 1512, 3024, 120), true), display(2, mode(20, 1920, 1920, 60)),
                              display(3, mode(30, 2560, 2560, 60))};
    // Displays 90 and 91 have keys though they are not listed at first. If a capture failed to
    // leave out a backing or a tile, its key would then show up among the captured ones.
    repository.hardwareKeys = {{1, "1552-41006-1"}, {2, "1552-1-2"}, {3, "1552-1-3"}, {90, "0-0-90"}, {91, "0-0-91"}};
    repository.modeLists = {{1, {mode(10, 1512, 3024, 120), mode(11, 1728, 3456, 120)}},
                            {2, {mode(20, 1920, 1920, 60), mode(21, 1280, 1280, 60), mode(22, 1920, 1920, 50)}},
                            {3, {mode(30, 2560, 2560, 60)}},
                            {90, {mode(900, 1280, 2560, 60), mode(901, 1600, 3200, 60)}}};
    // The levels are 0.25, 0.5 and 0.75, which a float holds exactly, so the tests may compare
    // them with ==.
    for (DisplayID id : {1u, 2u, 3u}) brightnessService.levels[id] = Brightness(0.25f * static_cast<float>(id));
    // The model knows a level only after it has refreshed that display, so this has to come after
    // the service's levels are set.
    for (DisplayID id : {1u, 2u, 3u}) brightness.refresh(id);
    // Only display 2 has a backing, and the repository does not list it until HiDPI is switched on
    // or a test adds it.
    hiDPI.backings = {{2, display(90, mode(900, 1280, 2560, 60))}};
  }

  PresetExecutorAdapter::Models allModels() {
    // The repository and the brightness model are required; the five pointers may be null, which
    // stands for a desk without that feature. They are filled by position, so their order matters.
    return {repository, brightness, &hiDPI, &xdr, &blackout, &referenceModes, &studio};
  }
  PresetExecutorAdapter make(PresetExecutorAdapter::Models models) {
    // The callback counts how often the executor reports that modes were applied. It captures the
    // fixture, so the executor must not outlive it.
    return PresetExecutorAdapter(models, [this] { ++modeAppliedCalls; });
  }

  // Runs an apply to its end, moving the clock a second at a time while it waits.
  PresetApplyReport drive(PresetExecutorAdapter& executor, Settings settings) {
    std::optional<PresetApplyReport> report;
    // The lambda captures nothing and takes everything as parameters: a coroutine's frame keeps
    // its parameters, while captures would live in the closure, which is gone at the end of this
    // statement.
    auto task = [](PresetExecutorAdapter& e, Settings s, std::optional<PresetApplyReport>* out) -> QCoro::Task<> {
      *out = co_await e.apply(std::move(s));
    }(executor, std::move(settings), &report);
    // An apply that never waits has its report before the loop, so the clock does not move. One
    // that sets up HiDPI and starts the studio takes two rounds. The limit of 30 keeps an apply
    // that hangs from looping forever.
    for (int second = 0; second < 30 && !report; ++second) clock.advance(1s);
    EXPECT_TRUE(report) << "the apply never ended";
    return report.value_or(PresetApplyReport{{"never ended"}});
  }

  // Members are built in the order they are declared. The journal and the clock come first because
  // the doubles below bind references to them, and the repository has to precede `hiDPI`, as the
  // service has to precede the brightness model.
  Journal journal;
  VirtualClock clock;
  Repository repository{journal};
  BrightnessService brightnessService{journal};
  BrightnessModel brightness{brightnessService, clock};
  HiDPI hiDPI{journal, clock, repository};
  ExtraBrightness xdr{journal};
  ReferenceModes referenceModes{journal};
  Studio studio{journal, clock};
  Blackout blackout{journal};
  ScopedLogCapture log;
  int modeAppliedCalls = 0;
};

// ---- Capture ----------------------------------------------------------------------------------

TEST_F(PresetExecutorTest, CaptureAsksEveryModelAboutEachDisplay) {
  // Three states of extra brightness: display 1 is on with 1.6 and is captured so; display 3 can
  // but is off, which gives 0 in spite of its stored factor 2.0; display 2 cannot, so its field
  // stays unset.
  xdr.capable = {1, 3};
  xdr.enabled = {1};
  xdr.factors = {{1, 1.6}, {3, 2.0}};
  blackout.covered = {3};
  referenceModes.onRefresh = {{3, 2}};  // read fresh, not from before
  studio.targets = {display(2, std::nullopt), display(3, std::nullopt)};
  studio.running = 3;
  auto executor = make(allModels());

  // A field left unset means that the feature does not apply, which is different from false. The
  // built-in display gets no HiDPI value, and no studio value since it is not among the studio's
  // targets.
  DisplaySettings builtIn;
  builtIn.mode = saved(mode(10, 1512, 3024, 120));
  builtIn.brightness = 0.25f;
  builtIn.xdrBoost = 1.6f;
  builtIn.blackout = false;
  DisplaySettings second;
  second.mode = saved(mode(20, 1920, 1920, 60));
  second.brightness = 0.5f;
  // HiDPI is captured as false, not left unset, for both external displays, even for display 3,
  // which has no entry in `backings`.
  second.hiDPI = false;
  second.blackout = false;
  second.studio = false;
  DisplaySettings third;
  third.mode = saved(mode(30, 2560, 2560, 60));
  third.brightness = 0.75f;
  third.hiDPI = false;
  third.xdrBoost = 0.0f;
  third.blackout = true;
  third.referenceMode = 2;
  third.studio = true;
  EXPECT_EQ(executor.currentSettings(), (Settings{{"1552-41006-1", builtIn}, {"1552-1-2", second}, {"1552-1-3", third}}));
  EXPECT_TRUE(journal.empty()) << "a capture changes nothing";
}

TEST_F(PresetExecutorTest, CaptureTakesTheModeOfTheHiDPIBackingAndLeavesBackingsTilesAndRepeatedKeysOut) {
  hiDPI.on = {2};
  // The listed backing runs mode 901 while the copy in `hiDPI.backings` holds mode 900, so the
  // mode expected below can only come from the repository's list.
  repository.displayList.push_back(display(90, mode(901, 1600, 3200, 60)));
  repository.displayList.push_back(display(91, mode(30, 2560, 2560, 60)));  // a studio tile
  studio.tileIDs = {91};
  repository.displayList.push_back(display(4, mode(30, 2560, 2560, 60)));
  repository.hardwareKeys[4] = "1552-1-3";  // the same key as display 3, which comes first
  brightness.refresh(4);  // display 4 has no level
  auto executor = make(allModels());

  const auto settings = executor.currentSettings();
  std::vector<std::string> keys;
  // The map is sorted by key as text, so "1552-41006-1" comes last although it belongs to display
  // 1.
  for (const auto& [key, value] : settings) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"1552-1-2", "1552-1-3", "1552-41006-1"}));
  EXPECT_EQ(settings.at("1552-1-2").mode, saved(mode(901, 1600, 3200, 60)));
  EXPECT_EQ(settings.at("1552-1-2").hiDPI, true);
  EXPECT_EQ(settings.at("1552-1-3").mode, saved(mode(30, 2560, 2560, 60)));
  EXPECT_EQ(settings.at("1552-1-3").brightness, 0.75f) << "the first display of a key is the one captured";

  // Index 3 is display 90, the first one added after the fixture's three. With HiDPI still on and
  // no backing to read, the mode is left unset; display 2's own mode 20 is not taken in its place.
  repository.displayList.erase(repository.displayList.begin() + 3);  // the backing is not listed
  EXPECT_EQ(executor.currentSettings().at("1552-1-2").mode, std::nullopt);
}

TEST_F(PresetExecutorTest, WithoutTheOptionalModelsCaptureHoldsModeAndBrightnessOnly) {
  // The models not named here are null pointers, so the fields that need them stay unset and do
  // not turn into false.
  auto executor = make({repository, brightness});
  DisplaySettings expected;
  expected.mode = saved(mode(20, 1920, 1920, 60));
  expected.brightness = 0.5f;
  EXPECT_EQ(executor.currentSettings().at("1552-1-2"), expected);
}

// ---- Apply --------------------------------------------------------------------------------------

TEST_F(PresetExecutorTest, ApplyRunsTheStepsOfADisplayInTheirOrderAndWaitsForHiDPIAndTheStudio) {
  xdr.capable = {2};
  referenceModes.counts = {{2, 3}};
  studio.targets = {display(2, std::nullopt)};
  studio.startable = {2};
  DisplaySettings wanted;
  wanted.hiDPI = true;
  // Mode 901 is offered by the backing display 90 and not by display 2, so this step can succeed
  // only after HiDPI has been set up and the backing listed.
  wanted.mode = saved(mode(901, 1600, 3200, 60));
  wanted.referenceMode = 1;
  wanted.brightness = 0.4f;
  wanted.xdrBoost = 1.5f;
  wanted.studio = true;
  wanted.blackout = true;
  auto executor = make(allModels());

  const auto report = drive(executor, {{"1552-1-2", wanted}});
  EXPECT_EQ(report, PresetApplyReport{});
  // The mode goes to display 90 and every other step to display 2. The factor is set before extra
  // brightness is switched on, and the studio is stopped before it is started even though it was
  // not running.
  EXPECT_EQ(journal, (Journal{"hiDPI 2 on", "hiDPI done", "mode 90 901", "reference 2 1", "brightness 2 0.400000",
                              "xdr 2 factor 1.500000", "xdr 2 on", "studio stop", "studio select 2", "studio start",
                              "blackout 2 on"}));
  EXPECT_EQ(modeAppliedCalls, 1);
}

TEST_F(PresetExecutorTest, NothingToApplyCallsNothing) {
  auto executor = make(allModels());
  // The second map names a key that no connected display has. Such an entry is passed over in
  // silence: it is not among the skipped ones either.
  for (const auto& settings : {Settings{}, Settings{{"9-9-9", DisplaySettings{.brightness = 0.1f}}}}) {
    EXPECT_EQ(drive(executor, settings), PresetApplyReport{});
  }
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(modeAppliedCalls, 0);
}

TEST_F(PresetExecutorTest, TwoDisplaysWithOneKeyBothTakeTheEntry) {
  repository.displayList.push_back(display(4, mode(30, 2560, 2560, 60)));
  repository.hardwareKeys[4] = "1552-1-3";
  brightnessService.levels[4] = Brightness(0.1f);
  brightness.refresh(4);
  auto executor = make(allModels());
  drive(executor, {{"1552-1-3", DisplaySettings{.brightness = 0.9f}}});
  // Applying differs from capturing here: a capture reads only the first display of a repeated
  // key, while an apply sets them all, in the order of the list.
  EXPECT_EQ(journal, (Journal{"brightness 3 0.900000", "brightness 4 0.900000"}));
}

// The wanted mode is 1920×1080 at 60 Hz; display 2 runs mode 20 unless a case says otherwise.
TEST_F(PresetExecutorTest, AModeIsSwitchedOnlyWhenTheCurrentOneDoesNotMatch) {
  struct Case {
    std::string name;
    double currentHertz;
    std::optional<DisplayModeError> failure;
    Journal journal;
    std::vector<std::string> skipped;
    std::vector<std::string> log;
    int modeApplied;
  };
  // The tolerance includes its edge: 60.5 Hz still counts as 60, while 60.6 and 59.4 do not. A
  // failed switch is reported and logged, and it does not count as an applied mode.
  const std::vector<Case> cases{
      {"within half a hertz", 60.5, std::nullopt, {}, {}, {}, 0},
      {"beyond half a hertz", 60.6, std::nullopt, {"mode 2 20"}, {}, {}, 1},
      {"the switch fails",
       59.4,
       DisplayModeError(DisplayModeErrorCase::failed, 1001),
       {"mode 2 20"},
       {"1552-1-2.mode"},
       {"Preset mode on display 2 failed: " + std::string(DisplayModeError(DisplayModeErrorCase::failed, 1001).what())},
       0},
  };
  for (const auto& c : cases) {
    journal.clear();
    modeAppliedCalls = 0;
    // A capture for this case alone, so that the messages of an earlier case are not compared
    // again.
    ScopedLogCapture caseLog;
    // Mode 25 is in no list and the wanted mode has the ID 0, so IDs cannot decide the match; size
    // and rate do. Of the modes that display 2 offers, 20 fits and 22, of the same size, is out
    // with its 50 Hz.
    repository.displayList[1] = display(2, mode(25, 1920, 1920, c.currentHertz));
    // Set anew in each round, so a case without a failure also clears one left by the case before.
    repository.applyFailure = c.failure;
    auto executor = make(allModels());
    const auto report = drive(executor, {{"1552-1-2", DisplaySettings{.mode = saved(mode(0, 1920, 1920, 60))}}});
    EXPECT_EQ(journal, c.journal) << c.name;
    EXPECT_EQ(report.skipped, c.skipped) << c.name;
    EXPECT_EQ(caseLog.messages("Presets"), c.log) << c.name;
    EXPECT_EQ(modeAppliedCalls, c.modeApplied) << c.name;
  }
}

TEST_F(PresetExecutorTest, AModeNoDisplayOffersIsReportedAndTheOtherStepsGoOn) {
  auto executor = make(allModels());
  const auto report =
      drive(executor, {{"1552-1-3", DisplaySettings{.mode = saved(mode(0, 800, 800, 60)), .brightness = 0.3f}}});
  // Display 3 offers only the mode 2560 wide, so nothing matches a width of 800. The brightness of
  // the same entry is still set.
  EXPECT_EQ(report.skipped, std::vector<std::string>{"1552-1-3.mode"});
  EXPECT_EQ(journal, Journal{"brightness 3 0.300000"});
  EXPECT_EQ(log.messages("Presets"), std::vector<std::string>{"Preset mode on display 3 skipped: no matching mode"});
  EXPECT_EQ(modeAppliedCalls, 0);
}

TEST_F(PresetExecutorTest, AModeForAHiDPIBackingThatIsNotListedYetIsDeferredWithoutAReport) {
  // HiDPI is switched on, but display 90 never appears in the list, so the mode has no display to
  // go to yet. That is logged and is not counted as skipped.
  hiDPI.listsBacking = false;
  auto executor = make(allModels());
  const auto report =
      drive(executor, {{"1552-1-2", DisplaySettings{.mode = saved(mode(0, 1600, 3200, 60)), .hiDPI = true}}});
  EXPECT_EQ(report, PresetApplyReport{});
  EXPECT_EQ(journal, (Journal{"hiDPI 2 on", "hiDPI done"}));
  EXPECT_EQ(log.messages("Presets"),
            std::vector<std::string>{"Preset 1552-1-2: mode deferred until the HiDPI backing is listed"});
  EXPECT_EQ(modeAppliedCalls, 0);
}

TEST_F(PresetExecutorTest, TheDisplaysVisitedAreTheOnesOnlineWhenTheApplyStarts) {
  // Display 4 comes online while display 2's HiDPI is set up; its entry waits for the next apply.
  repository.hardwareKeys[4] = "1552-1-4";
  // The key and the level of display 4 are in place before the apply begins, so only its absence
  // from the list at that moment can keep the 0.8 from being set.
  brightnessService.levels[4] = Brightness(0.1f);
  brightness.refresh(4);
  hiDPI.listsBacking = false;
  auto executor = make(allModels());
  std::optional<PresetApplyReport> report;
  Settings settings{{"1552-1-2", DisplaySettings{.hiDPI = true}}, {"1552-1-4", DisplaySettings{.brightness = 0.8f}}};
  // drive() would run the apply to its end in one go; here the list has to change while it waits,
  // so the test starts the coroutine and moves the clock itself.
  auto task = [](PresetExecutorAdapter& e, Settings s, std::optional<PresetApplyReport>* out) -> QCoro::Task<> {
    *out = co_await e.apply(std::move(s));
  }(executor, std::move(settings), &report);
  // A QCoro task runs at once up to its first wait, so the first step is in the journal before the
  // clock has moved.
  EXPECT_EQ(journal, Journal{"hiDPI 2 on"}) << "the apply waits for HiDPI";
  repository.displayList.push_back(display(4, mode(30, 2560, 2560, 60)));
  clock.advance(1s);
  ASSERT_TRUE(report);
  EXPECT_EQ(journal, (Journal{"hiDPI 2 on", "hiDPI done"}));
}

TEST_F(PresetExecutorTest, ExtraBrightness) {
  struct Case {
    std::string name;
    // A value above 0 is the factor to set; 0 or less means off.
    float wanted;
    bool capable, enabled;
    Journal journal;
    std::vector<std::string> skipped;
  };
  // The factor comes before the switch, so the feature never comes on with an old factor.
  // Switching off is not held back by a missing capability: a display that is on but not capable
  // still gets its "off".
  const std::vector<Case> cases{
      {"0 on a display that cannot is accepted", 0, false, false, {}, {}},
      {"1.5 on a display that cannot is reported", 1.5f, false, false, {}, {"1552-1-3.xdrBoost"}},
      {"1.5 sets the factor, then switches on", 1.5f, true, false, {"xdr 3 factor 1.500000", "xdr 3 on"}, {}},
      {"1.5 while on sets the factor only", 1.5f, true, true, {"xdr 3 factor 1.500000"}, {}},
      {"0 switches off", 0, true, true, {"xdr 3 off"}, {}},
      {"below 0 switches off, capable or not", -1, false, true, {"xdr 3 off"}, {}},
      {"0 while off does nothing", 0, true, false, {}, {}},
  };
  for (const auto& c : cases) {
    journal.clear();
    xdr.capable = c.capable ? std::set<DisplayID>{3} : std::set<DisplayID>{};
    xdr.enabled = c.enabled ? std::set<DisplayID>{3} : std::set<DisplayID>{};
    auto executor = make(allModels());
    EXPECT_EQ(drive(executor, {{"1552-1-3", DisplaySettings{.xdrBoost = c.wanted}}}).skipped, c.skipped) << c.name;
    EXPECT_EQ(journal, c.journal) << c.name;
  }
}

TEST_F(PresetExecutorTest, Studio) {
  struct Case {
    std::string name;
    bool wanted;
    std::optional<DisplayID> running;
    std::set<DisplayID> startable;
    Journal journal;
    std::vector<std::string> skipped;
  };
  // To switch on is to stop, select and start, unless the studio runs on this display already. To
  // switch off touches it only where it runs on this display, so a studio on display 2 is left
  // alone. In the refused case display 3 is missing from `startable`, and nothing runs afterwards.
  const std::vector<Case> cases{
      {"already running here", true, 3, {3}, {}, {}},
      {"running elsewhere: stopped, then started here",
       true,
       2,
       {3},
       {"studio stop", "studio select 3", "studio start"},
       {}},
      {"not running: started", true, std::nullopt, {3}, {"studio stop", "studio select 3", "studio start"}, {}},
      {"refused", true, std::nullopt, {}, {"studio stop", "studio select 3", "studio start"}, {"1552-1-3.studio"}},
      {"off where it runs", false, 3, {}, {"studio stop"}, {}},
      {"off while it runs elsewhere", false, 2, {}, {}, {}},
  };
  for (const auto& c : cases) {
    journal.clear();
    studio.running = c.running;
    studio.startable = c.startable;
    auto executor = make(allModels());
    EXPECT_EQ(drive(executor, {{"1552-1-3", DisplaySettings{.studio = c.wanted}}}).skipped, c.skipped) << c.name;
    EXPECT_EQ(journal, c.journal) << c.name;
  }
}

TEST_F(PresetExecutorTest, ReferenceModeBrightnessAndBlackoutFailuresAreReportedInTheOrderTheyHappen) {
  // The fixture's own model has already read a level for display 2, so the test takes the level
  // away and reads displays 1 and 3 into a new model.
  brightnessService.levels.erase(2);
  BrightnessModel fresh(brightnessService, clock);  // display 2 never had a level
  for (DisplayID id : {1u, 3u}) fresh.refresh(id);
  blackout.withoutScreen = {2};
  blackout.covered = {3};
  auto executor = PresetExecutorAdapter({repository, fresh, &hiDPI, &xdr, &blackout, &referenceModes, &studio}, {});
  const auto report = drive(executor, {{"1552-1-2", DisplaySettings{.brightness = 0.5f, .blackout = true, .referenceMode = 0}},
                                       {"1552-1-3", DisplaySettings{.blackout = true, .referenceMode = 4}}});
  // The names follow the order of the steps, not that of the fields above: reference mode, then
  // brightness, then blackout. Display 3 comes after display 2.
  EXPECT_EQ(report.skipped, (std::vector<std::string>{"1552-1-2.referenceMode", "1552-1-2.brightness",
                                                      "1552-1-2.blackout", "1552-1-3.referenceMode"}));
  // The brightness of display 2 leaves no line, since without a known level the service is not
  // called. The refusals of the reference modes and of the blackout do, because there the attempt
  // was made.
  EXPECT_EQ(journal, (Journal{"reference 2 0", "blackout 2 on", "reference 3 4"})) << "display 3 is covered already";
  EXPECT_EQ(log.messages("Presets"),
            (std::vector<std::string>{"Preset 1552-1-2: reference mode skipped on display 2",
                                      "Preset 1552-1-2: brightness skipped, display 2 has no brightness level",
                                      "Preset 1552-1-2: blackout skipped, display 2 has no screen to cover",
                                      "Preset 1552-1-3: reference mode skipped on display 3"}));
}

// At start the displays are listed before their brightness levels are read; the gate opens once
// they are. An apply made before waits for it (at most five seconds), so that a preset applied
// right after start sets the monitor's brightness instead of skipping it; once the wait runs
// out it goes on with what is known.
TEST_F(PresetExecutorTest, AnApplyBeforeTheLevelsAreReadWaitsForTheGateAtMostFiveSeconds) {
  struct Case {
    const char* name;
    std::optional<Duration> opensAfter;  // none: the gate never opens
    Duration ends;                       // when the report arrives
    std::vector<std::string> skipped;
    Journal journal;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases{
      {"open already", 0s, 0s, {}, {"brightness 2 0.300000"}, {}},
      {"opens after two seconds", 2s, 2s, {}, {"brightness 2 0.300000"}, {}},
      {"never opens",
       std::nullopt,
       5s,
       {"1552-1-2.brightness"},
       {},
       {"Displays not loaded after 5 s, applying the preset anyway",
        "Preset 1552-1-2: brightness skipped, display 2 has no brightness level"}}};
  for (const auto& c : cases) {
    journal.clear();
    // The fixture's log collects the messages of all cases; this count marks where the present one
    // begins.
    const auto logged = log.messages("Presets").size();
    // A new model for each case, since one that has read its level once would hide the wait.
    BrightnessModel starting(brightnessService, clock);  // no display read yet
    ReadinessGate ready(clock);
    // What the first display refresh does: reads the levels, then opens the gate.
    const auto firstRefresh = [&] {
      starting.refresh(2);
      ready.open();
    };
    Timer refresh;
    // An empty optional is not equal to 0s, so the case in which the gate never opens takes
    // neither branch.
    if (c.opensAfter == 0s) firstRefresh();
    else if (c.opensAfter) refresh = clock.schedule(*c.opensAfter, firstRefresh);
    auto executor = PresetExecutorAdapter({repository, starting, &hiDPI, &xdr, &blackout, &referenceModes, &studio}, {});
    // The executor has to know the gate before apply() is called, or the apply would go on at once
    // without the level.
    executor.waitFor(ready);

    const Instant start = clock.monotonicNow();
    std::optional<PresetApplyReport> report;
    // Built outside the coroutine: GCC 12 refuses a braced list inside one.
    std::map<std::string, DisplaySettings> settings{{"1552-1-2", DisplaySettings{.brightness = 0.3f}}};
    auto task = [](PresetExecutorAdapter& e, std::map<std::string, DisplaySettings> applied,
                   std::optional<PresetApplyReport>* out) -> QCoro::Task<> {
      *out = co_await e.apply(std::move(applied));
    }(executor, std::move(settings), &report);
    // The gate that is open already gives a report before the first round, so no time passes. The
    // other two cases take two and five rounds of a second each.
    for (int second = 0; second < 30 && !report; ++second) {
      EXPECT_TRUE(journal.empty()) << c.name << ": nothing is set while the apply waits";
      clock.advance(1s);
    }
    ASSERT_TRUE(report) << c.name;
    EXPECT_EQ(clock.monotonicNow() - start, c.ends) << c.name;
    EXPECT_EQ(report->skipped, c.skipped) << c.name;
    EXPECT_EQ(journal, c.journal) << c.name;
    const auto messages = log.messages("Presets");
    // Skips what earlier cases logged. With no new message both iterators meet and the result is
    // empty.
    EXPECT_EQ(std::vector<std::string>(messages.begin() + std::ptrdiff_t(logged), messages.end()), c.log) << c.name;
  }
}

// The reference-mode model behind the executor: a mode the system refuses is skipped, one it
// accepts is not, and capture takes the mode the system reports.
TEST_F(PresetExecutorTest, TheReferenceModeModelReportsARefusedModeAsSkipped) {
  testing::FakeReferenceModeService service;
  service.modeLists = {{2, {ReferenceMode(1, "Web"), ReferenceMode(2, "Photo")}}};
  service.active = {{2, 1}};
  ReferenceModeModel model(service);
  model.displaysChanged({1, 2, 3});
  // Hides the fixture's double of the same name: here the executor talks to the real model through
  // its adapter, and only the service underneath is a fake.
  PresetReferenceModes referenceModes(model);
  auto executor = make({repository, brightness, nullptr, nullptr, nullptr, &referenceModes, nullptr});

  service.accept = false;
  EXPECT_EQ(drive(executor, {{"1552-1-2", DisplaySettings{.referenceMode = 2}}}).skipped,
            std::vector<std::string>{"1552-1-2.referenceMode"});
  // The model remembers the display whose mode was refused, besides the executor reporting it as
  // skipped.
  EXPECT_EQ(model.failed(), std::set<DisplayID>{2});
  service.accept = true;
  EXPECT_TRUE(drive(executor, {{"1552-1-2", DisplaySettings{.referenceMode = 2}}}).skipped.empty());
  EXPECT_EQ(model.active(2), 2);
  // The panel has no reference modes: a wish for one is skipped.
  EXPECT_EQ(drive(executor, {{"1552-41006-1", DisplaySettings{.referenceMode = 1}}}).skipped,
            std::vector<std::string>{"1552-41006-1.referenceMode"});

  service.active[2] = 1;  // changed behind our back: capture reads it afresh
  const auto captured = executor.currentSettings();
  EXPECT_EQ(captured.at("1552-1-2").referenceMode, 1);
  EXPECT_EQ(captured.at("1552-41006-1").referenceMode, std::nullopt);
}

// A model this desk does not have can do nothing for any display: wishes to switch its feature
// on are reported, wishes for it off are met as they stand.
TEST_F(PresetExecutorTest, WithoutAModelItsFeatureCanOnlyStayOff) {
  // The mode, 1280 wide, is number 21 in display 2's own list, so it can be applied although there
  // is no HiDPI model.
  DisplaySettings on{.mode = saved(mode(0, 1280, 1280, 60)), .hiDPI = true, .xdrBoost = 1.2f, .blackout = true,
                     .referenceMode = 0, .studio = true};
  DisplaySettings off{.hiDPI = false, .xdrBoost = 0, .blackout = false, .studio = false};
  auto executor = make({repository, brightness});
  // The wish for HiDPI is not in this list: without its model it passes without a report. Display
  // 3 asks only for features to be off and adds nothing.
  EXPECT_EQ(drive(executor, {{"1552-1-2", on}, {"1552-1-3", off}}).skipped,
            (std::vector<std::string>{"1552-1-2.referenceMode", "1552-1-2.xdrBoost", "1552-1-2.studio",
                                      "1552-1-2.blackout"}));
  EXPECT_EQ(journal, Journal{"mode 2 21"}) << "without HiDPI the mode goes to the display itself";
  EXPECT_EQ(modeAppliedCalls, 1);
}

}  // namespace
}  // namespace tarnivox

#include "App/Intents/AppCommandExecutor.hpp"

#include <cerrno>
#include <functional>

#include <gtest/gtest.h>

#include "App/Intents/ExecutorDesk.hpp"
#include "Entities/Settings/Experimental.hpp"

namespace tarnivox {

// GoogleTest finds PrintTo by argument-dependent lookup, which would not see it inside the unnamed
// namespace below. With it, a failed comparison prints the status and text of both replies.
void PrintTo(const ControlProtocol::Reply& reply, std::ostream* out) { *out << reply.status << " «" << reply.text << "»"; }

namespace {

using namespace std::chrono_literals;
using testing::ExecutorDesk;
using testing::Reply;

// The listing of an untouched desk: name, key, level and mode separated by tabs, one display to a
// line, no line break after the last. A dash fills the place of a level or mode the display does
// not have. Display 2 holds 0.125, which is listed as 13 %.
const std::string listed =
    "Test\t1552-41006-12345\t50 %\t1512×982 HiDPI 120 Гц\n"
    "Стол\t4268-200-22\t13 %\t1920×1080 60 Гц\n"
    "Проектор\t9-9-3\t—\t—";

// Has the signature of Row::prepare, so rows can pass it by name. It must run before the command
// is sent, since the gate is answered from this setting.
void experimentalOn(ExecutorDesk& desk) { desk.defaults.setValue(Experimental::defaultsKey, true); }


// One command and its outcome. The words go in already split, so a name with a blank in it stays
// one word. An aggregate filled by position: a row that needs only check has to put {} in the
// place of prepare.
struct Row {
  std::string what;
  std::vector<std::string> words;
  Reply expected;
  // Runs on the fresh desk before the command, to bring the models into the state the row is
  // about. Empty means the desk is used as built.
  std::function<void(ExecutorDesk&)> prepare = {};
  // Runs after the reply has been compared, for effects the reply does not tell. Empty means the
  // reply alone is judged.
  std::function<void(ExecutorDesk&)> check = {};
};

// One row per way a command word can go, each over a fresh desk.
TEST(AppCommandExecutor, RunsEveryCommandOverTheModels) {
  const std::string usage(AppCommand::usage);
  // Shared by night shift where the system has none and by the commands that have no model here,
  // so the rows cannot drift apart in their wording.
  const auto unavailable = Reply{1, "На этом компьютере так нельзя"};
  // Builds a check for one input code. The returned lambda holds the value by copy because it runs
  // long after this call has ended. Comparing the whole list also fails on a second write or on a
  // write to a display other than 2.
  const auto inputWritten = [](std::uint16_t value) {
    return [value](ExecutorDesk& desk) {
      const std::vector<std::tuple<VCPCode, std::uint16_t, DisplayID>> expected{{VCPCode::input, value, 2}};
      EXPECT_EQ(desk.ddc.writes, expected);
    };
  };
  // For a refused input: the refusal has to come before anything is sent to the monitor.
  const auto nothingWritten = [](ExecutorDesk& desk) { EXPECT_TRUE(desk.ddc.writes.empty()); };
  // Builds a check for the mode that display 2 was switched to, by mode id. With nullopt it
  // demands that no switch was asked for at all, which is how a refusal and an already current
  // resolution are told from a real switch.
  const auto switchedTo = [](std::optional<std::int32_t> mode) {
    return [mode](ExecutorDesk& desk) {
      std::vector<std::pair<DisplayID, std::int32_t>> applied;
      // Keeps only the id of each applied mode, so the rows need not spell out whole modes.
      for (const auto& [display, switched] : desk.repository.applied) applied.emplace_back(display, switched.id);
      using Applied = decltype(applied);
      // Both branches name Applied, giving the conditional one type: a single pair for display 2,
      // or an empty list.
      const Applied expected = mode ? Applied{{2, *mode}} : Applied{};
      EXPECT_EQ(applied, expected);
    };
  };
  // The order of the rows carries no meaning, since no desk outlives its row. Rows that expect a
  // lookup to work regardless of case use both Latin and Cyrillic names, because the two need
  // different case folding.
  const std::vector<Row> rows = {
      // Listing and help
      {"list", {"list"}, {0, listed}},
      {"list in capitals", {"LIST"}, {0, listed}},
      {"list with a display that lost its level", {"List"},
       {0, "Test\t1552-41006-12345\t50 %\t1512×982 HiDPI 120 Гц\n"
           "Стол\t4268-200-22\t—\t1920×1080 60 Гц\n"
           "Проектор\t9-9-3\t—\t—"},
       [](ExecutorDesk& desk) { desk.brightnessService.levels.erase(2); }},
      {"no words", {}, {0, usage}},
      {"help", {"help"}, {0, usage}},
      {"help with more words", {"HELP", "brightness"}, {0, usage}},
      {"words that do not parse", {"brightness", "Test", "lots"}, {2, "Не понял команду. Список команд: tvx help"}},
      {"a level out of range names the range", {"brightness", "Test", "150"},
       {2, "Яркость — целое число от 0 до 100: tvx brightness <экран> <0…100>"}, {},
       [](ExecutorDesk& desk) { EXPECT_TRUE(desk.brightnessService.setCalls.empty()); }},
      // Looking up displays
      {"a display that is not online", {"brightness", "Nope", "50"}, {1, "Экран «Nope» не подключён"}},
      {"a display by key", {"brightness", "4268-200-22", "40"}, {0, ""}, {},
       [](ExecutorDesk& desk) { EXPECT_FLOAT_EQ(desk.level(2), 0.4f); }},
      {"a display by the system's name in another case", {"brightness", "dell u2720q", "40"}, {0, ""}, {},
       [](ExecutorDesk& desk) { EXPECT_FLOAT_EQ(desk.level(2), 0.4f); }},
      {"a name with a blank around it is no name", {"brightness", "Test ", "40"}, {1, "Экран «Test » не подключён"}},
      // Brightness
      {"brightness 100", {"brightness", "Test", "100"}, {0, ""}, {},
       [](ExecutorDesk& desk) { EXPECT_EQ(desk.level(1), 1.0f); }},
      {"brightness 0", {"brightness", "test", "0"}, {0, ""}, {},
       [](ExecutorDesk& desk) { EXPECT_EQ(desk.level(1), 0.0f); }},
      {"brightness without control", {"brightness", "Epson", "50"}, {1, "У экрана «Проектор» нет управления яркостью"}},
      {"a level the display refuses is no success and is not listed", {"brightness", "Test", "30"},
       {1, "У экрана «Test» нет управления яркостью"},
       [](ExecutorDesk& desk) { desk.brightnessService.failWithStatus = -13; },
       [](ExecutorDesk& desk) { EXPECT_EQ(desk.executor->listing(), listed); }},
      {"a brightness step skips a target without a level", {"brightness", "up"}, {0, ""},
       [](ExecutorDesk& desk) { desk.executor->brightnessTargets = [] { return std::vector<DisplayID>{3, 2, 1}; }; },
       [](ExecutorDesk& desk) {
         // The targets are tried in the order 3, 2, 1. Display 3 has no level and is passed over,
         // so display 2 takes the step: 0.125 + 0.0625 = 0.1875.
         EXPECT_FLOAT_EQ(desk.level(2), 0.1875f);
         // Display 1 comes after the one that was stepped and keeps its level: a step changes one
         // display, not the whole list.
         EXPECT_FLOAT_EQ(desk.level(1), 0.5f);
       }},
      {"a brightness step with no target", {"brightness", "down"}, {0, ""},
       [](ExecutorDesk& desk) { desk.executor->brightnessTargets = [] { return std::vector<DisplayID>{3}; }; },
       [](ExecutorDesk& desk) { EXPECT_TRUE(desk.brightnessService.setCalls.empty()); }},
      // Presets
      {"a preset by name in another case takes the first of that name", {"preset", "ВЕЧЕР"}, {0, ""}, {},
       [](ExecutorDesk& desk) {
         // Two presets match this name when case is ignored; the next row reaches the other one,
         // which only its id can single out.
         EXPECT_EQ(desk.presets->activePresetID(), testing::eveningID);
         // The active id alone would not show that the preset was really carried out, or that it
         // was carried out only once.
         ASSERT_EQ(desk.presetExecutor.applied.size(), 1u);
       }},
      {"a preset by id", {"preset", "6e2c1a52-8e0b-4c59-9f3a-0d7c7f0b1a02"}, {0, ""}, {},
       [](ExecutorDesk& desk) { EXPECT_EQ(desk.presets->activePresetID(), testing::lowerEveningID); }},
      {"an unknown preset id is named in upper case", {"preset", "6e2c1a52-8e0b-4c59-9f3a-0d7c7f0b1aff"},
       {1, "Пресет «6E2C1A52-8E0B-4C59-9F3A-0D7C7F0B1AFF» не найден"}},
      {"an unknown preset name as typed", {"preset", "утро"}, {1, "Пресет «утро» не найден"}},
      {"a preset that reached no display is a failure", {"preset", "Гости"}, {1, "Экраны не подключены"}},
      // Monitor inputs and power
      {"input as 0x0F", {"input", "Стол", "0x0F"}, {0, ""}, {}, inputWritten(15)},
      {"input as 15", {"input", "Стол", "15"}, {0, ""}, {}, inputWritten(15)},
      {"input as displayport1", {"input", "Стол", "displayport1"}, {0, ""}, {}, inputWritten(15)},
      {"input as DisplayPort-1", {"input", "Стол", "DisplayPort-1"}, {0, ""}, {}, inputWritten(15)},
      {"input as dp1, as the usage shows", {"input", "DELL U2720Q", "dp1"}, {0, ""}, {}, inputWritten(15)},
      {"input by the user's name", {"input", "Стол", "приставка"}, {0, ""},
       [](ExecutorDesk& desk) { desk.monitors.rename(18, 2, "Приставка"); }, inputWritten(18)},
      {"an input that is not listed", {"input", "Стол", "hdmi3"},
       {1, "У «Стол» нет входа «hdmi3». Есть: DisplayPort 1, Ноутбук, HDMI 2"},
       [](ExecutorDesk& desk) { desk.monitors.rename(17, 2, "Ноутбук"); }, nothingWritten},
      {"a listed value that is not an input", {"input", "Стол", "0x10"},
       {1, "У «Стол» нет входа «0x10». Есть: DisplayPort 1, HDMI 1, HDMI 2"}},
      {"input on a display without DDC/CI", {"input", "Test", "hdmi1"},
       {1, "Монитор «Test» не переключает входы по DDC"}},
      {"input on a monitor that does not answer", {"input", "Стол", "hdmi2"}, {1, "Монитор не ответил — unsupported"},
       [](ExecutorDesk& desk) { desk.ddc.failure = DDCError::unsupported(); }},
      {"the input in use after a failed switch", {"input", "Стол", "hdmi1"}, {0, ""},
       [](ExecutorDesk& desk) {
         // The failure is in place only while the first switch runs, so that this switch fails and
         // the command itself meets a monitor that answers.
         desk.ddc.failure = DDCError::unsupported();
         ExecutorDesk::finish(desk.monitors.selectInput(15, 2));
         // Proves the starting state of the row. ASSERT leaves only this lambda, not the test, so
         // the command would still be sent after a failure here.
         ASSERT_EQ(desk.monitors.failed(), std::set<DisplayID>{2});
         desk.ddc.failure.reset();
       }},
      {"power off", {"poweroff", "Стол"}, {0, ""}, {},
       [](ExecutorDesk& desk) {
         // Has to stop the lambda when the list is empty, because the next line reads its first
         // element.
         ASSERT_EQ(desk.ddc.writes.size(), 1u);
         // Only the control that was written is checked, not the value sent to it.
         EXPECT_EQ(std::get<0>(desk.ddc.writes[0]), VCPCode::power);
       }},
      {"power off without DDC/CI", {"poweroff", "Проектор"}, {1, "Монитор «Проектор» не выключается по DDC"}},
      {"power off on a monitor that does not answer", {"poweroff", "4268-200-22"}, {1, "Монитор не ответил — unsupported"},
       [](ExecutorDesk& desk) { desk.ddc.failure = DDCError::unsupported(); }},
      {"power off on a monitor whose bus fails", {"poweroff", "Стол"},
       {1, "Монитор не ответил — I2C bus error: Input/output error (errno 5)"},
       [](ExecutorDesk& desk) { desk.ddc.failure = DDCError::ioFailed(DDCStatus::busError(EIO)); }},
      {"input on a monitor whose bus is busy", {"input", "Стол", "hdmi2"}, {1, "Монитор не ответил — bus busy"},
       [](ExecutorDesk& desk) { desk.ddc.failure = DDCError::ioFailed(DDCStatus::busy()); }},
      // Extra brightness
      {"extra brightness on the built-in panel only", {"extra", "on"}, {0, ""}, {},
       [](ExecutorDesk& desk) { EXPECT_EQ(desk.xdr.enabled(), DisplaySet{1}); }},
      {"extra brightness on the first of two built-in panels", {"xdr", "toggle"}, {0, ""},
       [](ExecutorDesk& desk) {
         // Display 3 now qualifies next to display 1. The toggle must still turn on display 1
         // alone.
         desk.xdrService.headroomMap[3] = {1, 8, true, false};
         // The service's map was changed behind the model's back; the refresh lets the model take
         // the new headroom in before the command asks for it.
         desk.xdr.refresh();
       },
       [](ExecutorDesk& desk) { EXPECT_EQ(desk.xdr.enabled(), DisplaySet{1}); }},
      {"extra brightness off", {"extra", "off"}, {0, ""}, [](ExecutorDesk& desk) { desk.xdr.setEnabled(true, 1); },
       [](ExecutorDesk& desk) { EXPECT_TRUE(desk.xdr.enabled().empty()); }},
      {"extra brightness on a panel without headroom", {"extra", "on"}, {1, "Этот экран не умеет экстра-яркость"},
       [](ExecutorDesk& desk) {
         // A potential of 1 counts as no headroom, so the command is refused although the panel is
         // online.
         desk.xdrService.headroomMap[1].potential = 1;
         desk.xdr.refresh();
       }},
      {"extra brightness with the panel offline", {"extra", "on"}, {1, "Этот экран не умеет экстра-яркость"},
       [](ExecutorDesk& desk) {
         // The first entry is the built-in panel, display 1. The change has to be fired after the
         // removal, so that the models learn of it.
         desk.repository.displayList.erase(desk.repository.displayList.begin());
         desk.repository.fireChange();
       }},
      {"extra brightness refused in low-power mode", {"extra", "on"},
       {1, "Экстра-яркость недоступна в режиме энергосбережения"},
       [](ExecutorDesk& desk) { desk.xdrService.current.isLowPowerMode = true; },
       [](ExecutorDesk& desk) { EXPECT_TRUE(desk.xdr.enabled().empty()); }},
      // System colour
      {"night shift toggled", {"nightshift", "toggle"}, {0, ""}, {},
       [](ExecutorDesk& desk) { EXPECT_TRUE(desk.systemColorService.nightShiftState->isOn); }},
      {"night shift where there is none", {"nightshift", "toggle"}, unavailable,
       [](ExecutorDesk& desk) { desk.systemColorService.nightShiftState.reset(); }},
      {"true tone refused", {"truetone", "on"}, {1, "Система не дала переключить настройку"},
       [](ExecutorDesk& desk) { desk.systemColorService.refuse = true; }},
      {"grayscale on then toggled off", {"grayscale", "toggle"}, {0, ""},
       [](ExecutorDesk& desk) { desk.systemColorService.grayscaleState = true; },
       [](ExecutorDesk& desk) { EXPECT_EQ(desk.systemColorService.grayscaleState, false); }},
      // Blackout
      {"blackout on", {"blackout", "Стол", "on"}, {0, ""}, {},
       [](ExecutorDesk& desk) { EXPECT_TRUE(desk.blackout.isOn(2)); }},
      {"blackout toggled twice is off", {"blackout", "Test", "toggle"}, {0, ""},
       [](ExecutorDesk& desk) { desk.blackout.set(true, 1); },
       [](ExecutorDesk& desk) { EXPECT_FALSE(desk.blackout.isOn(1)); }},
      {"blackout off for a display that is not black", {"blackout", "Test", "off"}, {0, ""}},
      {"blackout of a display without a screen", {"blackout", "Проектор", "on"},
       {1, "Экран «Проектор» сейчас нельзя погасить: он не показывает своё изображение"}},
      {"blackout of a display that is not online", {"blackout", "Nope", "on"}, {1, "Экран «Nope» не подключён"}},
      // Resolutions
      {"a resolution prefers the HiDPI group of its size", {"resolution", "Стол", "2560x1440"}, {0, ""}, {},
       switchedTo(12)},
      {"a resolution named without HiDPI", {"resolution", "DELL U2720Q", "2560x1440", "lodpi"}, {0, ""}, {},
       switchedTo(16)},
      {"a resolution keeps the refresh rate where the group has it", {"resolution", "Стол", "1920x1080", "hidpi"},
       {0, ""}, {}, switchedTo(11)},
      {"a size with only one density is taken as it is", {"resolution", "Стол", "1280x720"}, {0, ""}, {},
       switchedTo(18)},
      {"the resolution shown already switches nothing", {"resolution", "Стол", "1920x1080", "lodpi"}, {0, ""}, {},
       switchedTo(std::nullopt)},
      {"a density the size does not have", {"resolution", "Стол", "1280x720", "hidpi"},
       {1, "У «Стол» нет разрешения 1280×720"}, {}, switchedTo(std::nullopt)},
      {"a size the display does not have", {"resolution", "Test", "1920x1080"}, {1, "У «Test» нет разрешения 1920×1080"}},
      {"a refused switch is a failure", {"resolution", "Стол", "2560x1440"},
       {1, "Система не дала переключить «Стол» на 2560×1440"},
       [](ExecutorDesk& desk) { desk.repository.applyFailure = DisplayModeError(DisplayModeErrorCase::failed, 1001); }},
      {"a resolution of a display that is not online", {"resolution", "Nope", "1920x1080"},
       {1, "Экран «Nope» не подключён"}},
      // The experimental gate answers before any lookup
      {"disconnect with experimental features off", {"disconnect", "Nope"},
       {1, "Сначала включите «Экспериментальные функции» в «Основных»"}},
      {"reconnect with experimental features off", {"reconnect", "Test"},
       {1, "Сначала включите «Экспериментальные функции» в «Основных»"}},
      {"hdr with experimental features off", {"hdr", "Nope", "on"},
       {1, "Сначала включите «Экспериментальные функции» в «Основных»"}},
      // Features without a model in this build
      {"disconnect", {"disconnect", "Test"}, unavailable, experimentalOn},
      {"reconnect", {"reconnect", "Test"}, unavailable, experimentalOn},
      {"hdr", {"hdr", "Test", "on"}, unavailable, experimentalOn},
      {"scale", {"scale", "Test", "1200"}, unavailable},
      {"rotate", {"rotate", "Test", "90"}, unavailable},
      {"open the virtual screens", {"open", "virtual"}, {0, ""}, {},
       [](ExecutorDesk& desk) {
         EXPECT_EQ(desk.router.section(), MainSection::virtualScreens);
         // The desk has no window opener, so the section is chosen at once while the window
         // request is kept for later. Status 0 therefore does not mean that a window has appeared.
         EXPECT_EQ(desk.messages().back(), "Window main queued until a window opener exists");
       }},
      {"open the general settings", {"open", "GENERAL"}, {0, ""}, {},
       [](ExecutorDesk& desk) { EXPECT_EQ(desk.router.section(), MainSection::general); }},
  };
  for (const auto& row : rows) {
    // All rows run inside one test, so the trace is what tells which row a failure belongs to.
    SCOPED_TRACE(row.what);
    // A new desk for each row: levels, writes and settings left by one command must not reach the
    // next.
    ExecutorDesk desk;
    if (row.prepare) row.prepare(desk);
    EXPECT_EQ(desk.send(row.words), row.expected);
    if (row.check) row.check(desk);
  }
}

// Each kind of match is tried over the whole list before the next kind, so a better match further
// down beats a weaker one at the top. Display 4 stands first to prove it: its name is display 2's
// key and its system name is display 2's name, yet both texts must find display 2.
TEST(AppCommandExecutor, FindsADisplayByKeyThenNameThenSystemName) {
  ExecutorDesk desk;
  // Display 4 comes first and carries display 2's key as its name and «Стол» as its system name.
  desk.repository.displayList.insert(desk.repository.displayList.begin(),
                                     Display(4, "4268-200-22", false, std::nullopt, false, "стол", false, false));
  // Epson is also the system name of display 3, which stands earlier in the list. The text epson
  // must find display 5, because a name goes before a system name.
  desk.repository.displayList.push_back(Display(5, "Epson", false, std::nullopt, false, "Тест", false, false));
  desk.repository.fireChange();
  struct Case {
    std::string text;
    std::optional<DisplayID> found;
  };
  // Keys are compared whole, so 9-9 does not find 9-9-3. Empty text finds nothing rather than the
  // first display.
  for (const auto& [text, found] : {Case{"4268-200-22", 2}, Case{"СТОЛ", 2}, Case{"dell U2720Q", 2},
                                    Case{"epson", 5}, Case{"тест", 5}, Case{"9-9-3", 3}, Case{"9-9", std::nullopt},
                                    Case{"", std::nullopt}}) {
    const auto display = desk.executor->display(text);
    // Turns the display into its id, or nullopt when there is none, so that found and not found go
    // through one comparison. The text is added because no trace names the case.
    EXPECT_EQ(display ? std::optional(display->id()) : std::nullopt, found) << text;
  }
}

// A wait has two ways to end: the ready gate opens, or five seconds run out and the command runs
// regardless. A desk built with false starts with the gate closed, and start leaves the command
// pending where send expects a reply.
TEST(AppCommandExecutor, ACommandWaitsForTheDisplaysAtMostFiveSeconds) {
  ExecutorDesk opened(false);
  opened.start({"brightness", "Test", "80"});
  opened.clock.advance(4s);
  EXPECT_FALSE(opened.reply);
  EXPECT_FLOAT_EQ(opened.level(1), 0.5f);
  // The clock stands still here: opening the gate must release the command by itself, not at some
  // later tick.
  opened.executor->ready().open();
  EXPECT_EQ(opened.reply, (Reply{0, ""}));
  EXPECT_FLOAT_EQ(opened.level(1), 0.8f);

  ExecutorDesk late(false);
  late.start({"brightness", "Test", "80"});
  // 4999 ms and then 1 ms pin the bound to exactly 5000 ms: still waiting just before it, answered
  // on it.
  late.clock.advance(4999ms);
  EXPECT_FALSE(late.reply);
  late.clock.advance(1ms);
  EXPECT_EQ(late.reply, (Reply{0, ""}));
  EXPECT_FLOAT_EQ(late.level(1), 0.8f);
  // The whole log is compared: a command that ran without loaded displays leaves a second message,
  // so a wrong outcome can be traced to the early run.
  EXPECT_EQ(late.messages(), (std::vector<std::string>{"Run brightness Test 80",
                                                       "Displays not loaded after 5 s, running brightness Test 80 anyway"}));

  // The experimental gate comes after the wait.
  ExecutorDesk gated(false);
  gated.start({"hdr", "Nope", "on"});
  EXPECT_FALSE(gated.reply);
  gated.executor->ready().open();
  EXPECT_EQ(gated.reply->text, "Сначала включите «Экспериментальные функции» в «Основных»");
}

// Right after start-up or a display change the monitors' controls are read late in the refresh:
// a monitor command waits for them (within the readiness bound) rather than refuse untruly.
TEST(AppCommandExecutor, AMonitorCommandWaitsWhileTheMonitorsControlsAreRead) {
  ExecutorDesk desk;
  // A copy, taken before the erase, so that the same monitor can be put back later.
  const auto monitor = desk.ddc.monitors.at(2);
  desk.ddc.monitors.erase(2);
  // Reading the controls while the monitor is gone leaves no states, the situation in which an
  // input command would have nothing to find.
  ExecutorDesk::finish(desk.monitors.refresh());
  ASSERT_TRUE(desk.monitors.states().empty());
  // The displays change: the monitor answers again, and its controls are to be read anew.
  desk.ddc.monitors[2] = monitor;
  // Announces a read that has not happened yet. This is what holds the next command back; this
  // desk's ready gate is not closed.
  desk.monitors.expectRefresh();

  desk.start({"input", "Стол", "0x0F"});
  // Well inside the five seconds, so the missing reply shows a wait and not a refusal.
  desk.clock.advance(3s);
  EXPECT_FALSE(desk.reply);
  ExecutorDesk::finish(desk.monitors.refresh());
  // The reply is expected once the clock has moved on after the read, at 3.05 s in all. Without
  // this advance the waiting command may not have noticed the new states yet.
  desk.clock.advance(50ms);
  EXPECT_EQ(desk.reply, (Reply{0, ""}));
  const std::vector<std::tuple<VCPCode, std::uint16_t, DisplayID>> written{{VCPCode::input, 15, 2}};
  EXPECT_EQ(desk.ddc.writes, written);

  // A display whose controls are never read is refused once the bound has run out.
  desk.monitors.expectRefresh();
  // The earlier reply must go, or the check for a missing reply below would see the old one.
  desk.reply.reset();
  desk.start({"poweroff", "Проектор"});
  // 4950 ms and then 50 ms make up the full five seconds, so the refusal must not come before the
  // bound.
  desk.clock.advance(4950ms);
  EXPECT_FALSE(desk.reply);
  desk.clock.advance(50ms);
  EXPECT_EQ(desk.reply, (Reply{1, "Монитор «Проектор» не выключается по DDC"}));
}

// The gate stays closed and the clock is never moved, so the reply can only come if this command
// skips the wait.
TEST(AppCommandExecutor, OpenDoesNotWaitForTheDisplays) {
  ExecutorDesk desk(false);
  // The executor gets a plain pointer; the panel belongs to the desk.
  desk.executor->floatingControlPanel = &desk.floatingPanel;
  EXPECT_EQ(desk.send({"open", "pult"}), (Reply{0, ""}));
  EXPECT_TRUE(desk.floatingPanel.visible);
}

// A link has no caller to answer, so its failure goes to onFailure and to the log. A link that
// does not parse is logged as ignored, one that parses and then fails is logged with its reason,
// and the third link shows that earlier failures do not stop a later one.
TEST(AppCommandExecutor, LinksThatFailOrDoNotParseAreShownAndLogged) {
  ExecutorDesk desk;
  desk.executor->handle("tarnivox://nonsense");
  desk.executor->handle("tarnivox://brightness?display=Nope&value=50");
  desk.executor->handle("tarnivox://brightness?display=Test&value=30");
  // Two entries for three links: success is not reported.
  EXPECT_EQ(desk.failures, (std::vector<std::string>{"Ссылка не распознана", "Экран «Nope» не подключён"}));
  EXPECT_FLOAT_EQ(desk.level(1), 0.3f);
  const auto messages = desk.messages();
  EXPECT_EQ(messages.front(), "Ignored URL tarnivox://nonsense");
  // Searched for rather than taken by position, since other messages may stand around it.
  EXPECT_NE(std::find(messages.begin(), messages.end(),
                      "URL tarnivox://brightness?display=Nope&value=50 failed: Экран «Nope» не подключён"),
            messages.end());

  // Without a callback a failure must still reach the log, and the list stays at the two entries
  // from before.
  desk.executor->onFailure = nullptr;
  desk.executor->handle("tarnivox://brightness?display=Nope&value=50");
  EXPECT_EQ(desk.failures.size(), 2u);
  EXPECT_EQ(desk.messages().back(), "URL tarnivox://brightness?display=Nope&value=50 failed: Экран «Nope» не подключён");
}

// A hotkey hands over a ready command instead of text. The log writes it back as command words,
// poweroff Test, next to the same reason that is shown to the user.
TEST(AppCommandExecutor, HotkeyFailuresAreShownAndLogged) {
  ExecutorDesk desk;
  desk.executor->handleHotkey(AppCommand::monitorPowerOff("Test"));
  EXPECT_EQ(desk.failures, (std::vector<std::string>{"Монитор «Test» не выключается по DDC"}));
  EXPECT_EQ(desk.messages().back(), "Hotkey poweroff Test failed: Монитор «Test» не выключается по DDC");
}

// Two commands are still waiting when the executor is destroyed, one from a link and one whose
// caller expects a reply. Neither may act afterwards. The link ends without showing a failure,
// while the caller still gets a reply and is not left waiting.
TEST(AppCommandExecutor, ACommandWaitingWhenTheExecutorGoesEndsQuietly) {
  ExecutorDesk desk(false);
  desk.executor->handle("tarnivox://brightness?display=Test&value=30");
  desk.start({"brightness", "Test", "30"});
  desk.executor.reset();
  EXPECT_TRUE(desk.failures.empty());
  // Still the level the desk began with, so neither command wrote its 30 %.
  EXPECT_FLOAT_EQ(desk.level(1), 0.5f);
  EXPECT_EQ(desk.reply, (Reply{1, "На этом компьютере так нельзя"}));
}

// Inputs are listed only for display 2, the one monitor here that answers. A user's name belongs
// to one input code of one display: renaming 18 replaces its standard name and leaves 15 and 17
// with theirs.
TEST(AppCommandExecutor, MonitorInputsCarryTheUsersNamesElseTheStandardOnes) {
  ExecutorDesk desk;
  desk.monitors.rename(18, 2, "Приставка");
  std::vector<std::pair<std::uint8_t, std::string>> inputs;
  for (const auto& input : desk.executor->monitorInputs()) {
    EXPECT_EQ(input.display.id(), 2u);
    inputs.emplace_back(input.code, input.name);
  }
  EXPECT_EQ(inputs, (std::vector<std::pair<std::uint8_t, std::string>>{
                        {15, "DisplayPort 1"}, {17, "HDMI 1"}, {18, "Приставка"}}));
}

}  // namespace
}  // namespace tarnivox

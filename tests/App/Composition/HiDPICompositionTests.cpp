// HiDPI in the running application over the built-in desk: the scale command turns HiDPI on and
// switches the backing, the listing shows the backing's mode under the panel and never the
// backing itself, a width above the panel's own gives a plain mode, a preset turns HiDPI off,
// and quitting takes the backing away.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "App/AppComposition.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "Entities/Preset/Preset.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Platform/Presets/JSONPresetStore.hpp"
#include "CompositionDesk.hpp"

namespace tarnivox {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using testing::office;
constexpr char officeKey[] = "7789-23305-16843009";

class HiDPIComposition : public testing::CompositionDesk {
 protected:
  HiDPIComposition() : CompositionDesk(std::string(DeskFile::builtInText())) {}
  void TearDown() override { finishExchanges(); }

  ControlProtocol::Reply run(std::vector<std::string> words) {
    std::optional<ControlProtocol::Reply> reply;
    auto task = keep(app->commands().handle(std::move(words)), &reply);
    EXPECT_TRUE(settle([&] { return reply.has_value(); }));
    return reply.value_or(ControlProtocol::Reply{-1, "no reply"});
  }
  // Lets the display change that a command made reach the fan-out.
  void settleDisplays() {
    const auto listed = [&] {
      const auto backing = app->hiDPI().backingDisplay(office);
      return !app->hiDPI().isOn(office) || (backing && desk.snapshot().display(backing->id()));
    };
    ASSERT_TRUE(settle(listed));
    runFor(std::chrono::seconds(1));
  }
  std::vector<std::string> listLines() {
    const auto reply = run({"list"});
    std::vector<std::string> lines;
    std::string line;
    for (const char c : reply.text + "\n") {
      if (c != '\n') {
        line += c;
        continue;
      }
      lines.push_back(line);
      line.clear();
    }
    return lines;
  }
  std::string officeLine() {
    for (const auto& line : listLines())
      if (line.starts_with("Office 24\t")) return line;
    return {};
  }

 private:
  static QCoro::Task<> keep(QCoro::Task<ControlProtocol::Reply> task, std::optional<ControlProtocol::Reply>* reply) {
    *reply = co_await std::move(task);
  }
};

TEST_F(HiDPIComposition, TheScaleCommandTurnsHiDPIOnAndTheListingShowsTheBackingsModeUnderThePanel) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  EXPECT_EQ(steps.front(), "fan-out: HiDPI");

  const auto reply = run({"scale", "Office 24", "100"});  // below the range: its lower end
  EXPECT_EQ(reply.status, 0) << reply.text;
  settleDisplays();
  ASSERT_TRUE(app->hiDPI().isOn(office));
  EXPECT_FALSE(app->hiDPI().pendingScale());  // commands keep their change at once
  const auto lines = listLines();
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_THAT(officeLine(), HasSubstr("\t960×540 HiDPI 60 Гц"));
  EXPECT_THAT(run({"list"}).text, Not(HasSubstr("HiDPI\t")));  // no line for "Office 24 HiDPI"
  // A monitor with sharp modes of its own has no smooth scale.
  EXPECT_EQ(run({"scale", "DELL U2720Q", "1440"}).text, "Плавный масштаб для «DELL U2720Q» недоступен");
  // The backing is never found by name either.
  EXPECT_EQ(run({"scale", "Office 24 HiDPI", "1440"}).text, "Экран «Office 24 HiDPI» не подключён");

  // Wider than the panel: a plain mode of that width rather than a failure.
  const auto wide = run({"scale", "Office 24", "2400"});
  EXPECT_EQ(wide.status, 0) << wide.text;
  settleDisplays();
  EXPECT_THAT(officeLine(), HasSubstr("\t2400×1350 60 Гц"));
  // Far above the range: its upper end, twice the panel's width.
  EXPECT_EQ(run({"scale", "Office 24", "9000"}).status, 0);
  settleDisplays();
  EXPECT_THAT(officeLine(), HasSubstr("\t3840×2160 60 Гц"));
  // The resolution command works on the backing's modes while HiDPI is on.
  EXPECT_EQ(run({"resolution", "Office 24", "1920x1080"}).status, 0);
  settleDisplays();
  EXPECT_THAT(officeLine(), HasSubstr("\t1920×1080 HiDPI 60 Гц"));

  // Quitting unmirrors the panel and removes the backing; HiDPI stays remembered.
  const auto backing = app->hiDPI().backingDisplay(office)->id();
  app->willTerminate();
  EXPECT_FALSE(desk.snapshot().display(backing));
  EXPECT_EQ(desk.snapshot().display(office)->mirrorOf, 0u);
  EXPECT_TRUE(app->hiDPI().saved().contains(officeKey));
}

TEST_F(HiDPIComposition, APresetHoldingHiDPIOffTurnsItOff) {
  const auto presetID = *Uuid::parse("00000000-0000-0000-0000-000000000003");
  DisplaySettings sharpOff;
  sharpOff.hiDPI = false;
  JSONPresetStore(dir.path("support/Tarnivox/presets.json")).save({Preset{presetID, "Без HiDPI", {{officeKey, sharpOff}}}}, {});
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  ASSERT_EQ(run({"scale", "Office 24", "1440"}).status, 0);
  settleDisplays();
  ASSERT_TRUE(app->hiDPI().isOn(office));

  const auto reply = run({"preset", "Без HiDPI"});
  EXPECT_EQ(reply.status, 0) << reply.text;
  settleDisplays();
  EXPECT_FALSE(app->hiDPI().isOn(office));
  EXPECT_THAT(officeLine(), HasSubstr("\t1920×1080 60 Гц"));
  EXPECT_EQ(listLines().size(), 3u);
}

// The desk rearranged with HiDPI on for Office 24 (the monitor moved to the left of the built-in
// panel), the application quit and started again: the monitor is where it was left. HiDPI comes
// back on by itself at start; that is remembered state coming back, not a change through the
// application, so it does not keep the remembered arrangement from being restored.
TEST_F(HiDPIComposition, ARearrangedDeskComesBackAsItWasLeftAfterARestart) {
  constexpr DisplayID panel = 1;
  const auto officeOffset = [&]() -> std::optional<Point> {
    const auto* monitor = app->arrangement().placement(office);
    const auto* builtIn = app->arrangement().placement(panel);
    if (!monitor || !builtIn) return std::nullopt;
    return Point{monitor->frame.minX() - builtIn->frame.minX(), monitor->frame.minY() - builtIn->frame.minY()};
  };
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  const auto& listed = app->displayList().displays();
  const auto found = std::find_if(listed.begin(), listed.end(), [](const Display& d) { return d.id() == office; });
  ASSERT_NE(found, listed.end());
  auto on = app->hiDPI().set(true, *found);  // the HiDPI switch
  ASSERT_TRUE(settle([&] { return on.isReady(); }));
  settleDisplays();
  ASSERT_TRUE(app->hiDPI().isOn(office));
  runFor(std::chrono::seconds(5));  // the adopt window of the change is over

  const auto* monitor = app->arrangement().placement(office);
  ASSERT_TRUE(monitor);
  const Point left{-monitor->frame.width(), 0};
  app->arrangement().drop(office, left);
  ASSERT_FALSE(app->arrangement().lastError());
  runFor(std::chrono::seconds(5));
  ASSERT_EQ(officeOffset(), left);

  app->willTerminate();
  finishExchanges();
  app.reset();
  steps.clear();

  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  ASSERT_TRUE(settle([&] {
    const auto backing = app->hiDPI().backingDisplay(office);
    return backing && desk.snapshot().display(office)->mirrorOf == backing->id();
  }));
  runFor(std::chrono::seconds(10));
  EXPECT_EQ(officeOffset(), left);
  EXPECT_THAT(logs.messages("Restore"),
              ::testing::Not(::testing::Contains(
                  std::string("Restore: skipped, the configuration was changed through the app meanwhile"))));
}

}  // namespace
}  // namespace tarnivox

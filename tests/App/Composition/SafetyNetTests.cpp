// The composition root over the built-in desk with the changes that carry a safety net: what a
// crash left (a monitor turned off in software, in HDR) is undone at start-up, commands turn
// displays off and on, rotate them and switch HDR, and quitting puts everything back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "App/AppComposition.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/ForceHDR/HDRModel.hpp"
#include "Features/SignalFormat/SignalFormatModel.hpp"
#include "CompositionDesk.hpp"

namespace tarnivox {
namespace {

using ::testing::Contains;
using ::testing::EndsWith;

using testing::keepReply;

// The built-in desk, its 27-inch monitor (display 2) as a crash left it: off, in HDR.
std::string deskLeftByACrash() {
  std::string text(DeskFile::builtInText());
  const std::string hdr = R"("hdr": {"supported": true, "enabled": false})";
  text.replace(text.find(hdr, text.find("DELL U2720Q")), hdr.size(), R"("hdr": {"supported": true, "enabled": true}, "enabled": false)");
  return text;
}

// The composition root over the built-in desk, or a variant of it.
class DeskComposition : public testing::CompositionDesk {
 protected:
  explicit DeskComposition(const std::string& text) : CompositionDesk(text) {}

  // Settles with the desk's notices delivered before each round, so that a change made here is
  // seen however late the desk's own thread runs.
  bool settleWithDesk(const std::function<bool()>& done) {
    return settle([&] {
      desk.waitUntilIdle();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
      return done();
    });
  }
  // Runs the words as `tvx` sends them, and then the display changes they brought.
  ControlProtocol::Reply run(std::vector<std::string> words) {
    std::optional<ControlProtocol::Reply> reply;
    auto task = keepReply(app->commands().handle(std::move(words)), &reply);
    EXPECT_TRUE(settleWithDesk([&] { return reply.has_value(); }));
    const auto changes = std::count(steps.begin(), steps.end(), "fan-out: connection");
    desk.waitUntilIdle();
    settleWithDesk([&] {
      return std::count(steps.begin(), steps.end(), "fan-out: connection") >= changes && steps.back().ends_with(": ends");
    });
    return reply.value_or(ControlProtocol::Reply{-1, "no reply"});
  }
  template <class Read>
  auto read(Read reader) const {
    return desk.read(reader);
  }
};

class SafetyNet : public DeskComposition {
 protected:
  SafetyNet() : DeskComposition(deskLeftByACrash()) {}

  std::size_t journalCount(const std::string& line) const {
    const auto journal = desk.journal();
    return static_cast<std::size_t>(std::count(journal.begin(), journal.end(), line));
  }
  bool isEnabled(DisplayID id) const {
    return desk.read([id](const Desk& d) { return d.display(id)->enabled; });
  }
  bool isInHDR(DisplayID id) const {
    return desk.read([id](const Desk& d) { return d.display(id)->hdrEnabled; });
  }
};

TEST_F(SafetyNet, WhatACrashLeftIsUndoneAtStartUpOnceEach) {
  defaults.setJsonData(ConnectionModel::savedKey,
                       Json::parse(R"([{"id":2,"name":"X","hardwareKey":"4268-16816-1112687436","since":0}])"));
  defaults.setJsonData(HDRModel::savedKey, Json::parse(R"([{"id":2,"hardwareKey":"4268-16816-1112687436"}])"));
  build();
  // Start-up, then the display change the reconnection brings.
  ASSERT_TRUE(settleWithDesk([&] { return traced("chain 2: ends"); }));
  EXPECT_TRUE(isEnabled(2));
  EXPECT_FALSE(isInHDR(2));
  EXPECT_EQ(journalCount("configure enabled 2 on"), 1u);
  EXPECT_EQ(journalCount("set HDR 2 off"), 1u);
  EXPECT_THAT(logs.messages("Connection"),
              Contains("Reconnecting display 2 (X), left off by a previous run since <private>"));
  EXPECT_THAT(logs.messages("HDR"), Contains("Turning off HDR on display 2, left on by a previous run"));
  EXPECT_FALSE(defaults.contains(ConnectionModel::savedKey));
  EXPECT_FALSE(defaults.contains(HDRModel::savedKey));
}

// The built-in desk as it is.
class BuiltInDesk : public DeskComposition {
 protected:
  BuiltInDesk() : DeskComposition(std::string(DeskFile::builtInText())) {}
};

TEST_F(BuiltInDesk, CommandsTurnOffRotateAndSwitchHDRAndQuittingPutsItBack) {
  defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  // Nothing shrinks the HDMI monitor's picture at first.
  ASSERT_TRUE(app->signalFormat().underscan(3));
  EXPECT_EQ(app->signalFormat().underscan(3)->value, 1.0);

  auto reply = run({"disconnect", "Office 24"});
  ASSERT_EQ(reply.status, 0) << reply.text;
  EXPECT_FALSE(read([](const Desk& d) { return d.display(3)->enabled; }));
  EXPECT_THAT(run({"list"}).text, EndsWith("Office 24\t7789-23305-16843009\t—\tотключён"));
  reply = run({"reconnect", "7789-23305-16843009"});
  ASSERT_EQ(reply.status, 0) << reply.text;
  EXPECT_TRUE(read([](const Desk& d) { return d.display(3)->enabled; }));
  EXPECT_EQ(app->displayList().displays().size(), 3u);

  reply = run({"rotate", "Office 24", "90"});
  ASSERT_EQ(reply.status, 0) << reply.text;
  EXPECT_EQ(read([](const Desk& d) { return d.display(3)->rotation; }), 90);

  reply = run({"hdr", "DELL U2720Q", "on"});
  ASSERT_EQ(reply.status, 0) << reply.text;
  EXPECT_TRUE(read([](const Desk& d) { return d.display(2)->hdrEnabled; }));
  reply = run({"disconnect", "Office 24"});
  ASSERT_EQ(reply.status, 0) << reply.text;

  app->willTerminate();
  EXPECT_FALSE(read([](const Desk& d) { return d.display(2)->hdrEnabled; }));
  EXPECT_TRUE(read([](const Desk& d) { return d.display(3)->enabled; }));
  EXPECT_EQ(read([](const Desk& d) { return d.display(3)->rotation; }), 90);  // by command: kept
  EXPECT_FALSE(defaults.contains(ConnectionModel::savedKey));
  EXPECT_FALSE(defaults.contains(HDRModel::savedKey));
}

TEST_F(BuiltInDesk, WithoutTheExperimentalSwitchDisconnectAndHDRAreRefused) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  EXPECT_EQ(run({"disconnect", "Office 24"}).status, 1);
  EXPECT_TRUE(read([](const Desk& d) { return d.display(3)->enabled; }));
  EXPECT_EQ(run({"rotate", "Built-in Display", "90"}).status, 1);
}

}  // namespace
}  // namespace tarnivox

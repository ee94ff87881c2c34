// A monitor whose I2C transfers fail, behind the whole composition: what went wrong on the bus
// reaches the log and the command line's reply in words.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CompositionDesk.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"

namespace tarnivox {
namespace {

using testing::keepReply;

// The desk's DDC/CI monitor, which can also be powered off.
std::string powerOffDeskText() {
  auto text = testing::deskText();
  const std::string ddc = R"x("ddc": {"vcp": {"10": [50, 100], "62": [30, 100]}, "capabilities": "(vcp(10 62))"})x";
  const std::string withPower =
      R"x("ddc": {"vcp": {"10": [50, 100], "62": [30, 100], "D6": [1, 5]}, "capabilities": "(vcp(10 62 D6(01 04 05)))"})x";
  text.replace(text.find(ddc), ddc.size(), withPower);
  return text;
}

class FailingBus : public testing::CompositionDesk {
 protected:
  FailingBus() : CompositionDesk(powerOffDeskText()) {}

  bool canPowerOff() const {
    const auto& states = app->monitorControls().states();
    const auto it = states.find(testing::dell);
    return it != states.end() && it->second.powerOff.has_value();
  }
};

TEST_F(FailingBus, AWriteThatFailsOnTheBusIsToldInWordsByTheLogAndTheCommandsReply) {
  build();
  ASSERT_TRUE(settle([&] { return canPowerOff(); }));
  // From now on every transfer to the monitor fails on the bus.
  desk.modify([](Desk& d, auto&) { d.display(testing::dell)->ddc->ioErrors = 1'000'000; });

  std::optional<ControlProtocol::Reply> reply;
  auto command = keepReply(app->commands().handle(std::vector<std::string>{"poweroff", "Studio Monitor"}), &reply);
  ASSERT_TRUE(settle([&] { return reply.has_value(); }));

  const std::string words = "I2C bus error: Input/output error (errno 5)";
  EXPECT_EQ(reply->status, 1);
  EXPECT_EQ(reply->text, "Монитор не ответил — " + words);
  EXPECT_THAT(logs.messages("DDC"), ::testing::Contains("DDC write power failed on 2: " + words));
  for (const auto& record : logs.records())
    EXPECT_EQ(record.message.find("-536870"), std::string::npos) << record.category << ": " << record.message;
  finishExchanges();
}

}  // namespace
}  // namespace tarnivox

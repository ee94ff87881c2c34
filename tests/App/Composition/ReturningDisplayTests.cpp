// The composition root over a desk whose file drops a monitor and then adds it back: what was
// ended while the monitor was away stays ended when it returns.
#include <gtest/gtest.h>

#include <optional>

#include "App/AppComposition.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "System/Gamma/DisplayGamma.hpp"
#include "CompositionDesk.hpp"

namespace tarnivox {
namespace {

using testing::deskText;
using Composition = testing::CompositionDesk;

using testing::keepReply;

// The desk without its plain monitor (display 3).
std::string withoutPlainMonitor() {
  std::string text = deskText();
  const auto start = text.find(",\n    {\"id\": 3,");
  const auto end = text.find("]}", start) + 2;  // its modes and the display itself
  return text.erase(start, end - start);
}

TEST_F(Composition, AMonitorBlackedOutWhenUnpluggedComesBackWithItsOwnTable) {
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  DisplayGamma gamma(desk);
  const auto base = gamma.tablesInEffect(3);
  ASSERT_TRUE(base);

  std::optional<ControlProtocol::Reply> reply;
  auto blackingOut = keepReply(app->commands().handle({"blackout", "Plain Monitor", "on"}), &reply);
  ASSERT_TRUE(settle([&] { return reply.has_value(); }));
  ASSERT_EQ(reply->status, 0) << reply->text;
  ASSERT_NE(gamma.tablesInEffect(3), base);  // black

  // Each change of the file is settled when a refresh chain that began after it has ended.
  const auto followed = [&](const std::string& text, std::size_t displays) {
    const auto chainsBefore = std::count(steps.begin(), steps.end(), "fan-out: refresh chain");
    desk.followFile(DeskFile::parse(text, dir.path("desk").toStdString()));
    return settle([&] {
      const auto chains = std::count(steps.begin(), steps.end(), "fan-out: refresh chain");
      return chains > chainsBefore && steps.back().ends_with(": ends") &&
             app->displayList().displays().size() == displays;
    });
  };
  ASSERT_TRUE(followed(withoutPlainMonitor(), 2));
  ASSERT_TRUE(followed(deskText(), 3));
  EXPECT_EQ(gamma.tablesInEffect(3), base);
}

}  // namespace
}  // namespace tarnivox

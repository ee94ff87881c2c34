/*
 * Checks how battery and charger state is derived from a folder of power supplies, and how it is
 * streamed as automation events. Temporary folders with small attribute files take the place of
 * the system's own. One test builds a new observer per table row and reads its two flags; the
 * other keeps one observer, rewrites files and posts change notices by hand.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "Platform/Power/PowerSourceObserver.hpp"
#include "Support/TempDir.hpp"

namespace tarnivox {
namespace {

// One supply's folder with the given attribute files.
void supply(const testing::TempDir& root, const QString& name, const std::map<QString, QByteArray>& files) {
  // Works on an existing folder too, so a later call can rewrite one attribute and leave the
  // others in place. The file object closes at the end of its loop pass, which flushes the text
  // before anything reads it.
  QDir(root.path()).mkpath(name);
  for (const auto& [file, text] : files) {
    QFile out(root.path(name + "/" + file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The trailing newline means the reader has to trim before comparing, for example "Mains\n"
    // with "Mains".
    out.write(text + "\n");
  }
}

struct PowerTest : ::testing::Test {
  testing::TempDir root;
  // The member hides the free function of the same name, hence the qualified call.
  void supply(const QString& name, const std::map<QString, QByteArray>& files) { tarnivox::supply(root, name, files); }
};

TEST_F(PowerTest, BatteryAndChargersDecideTheState) {
  struct Case {
    const char* what;
    std::vector<std::pair<QString, std::map<QString, QByteArray>>> supplies;
    bool hasBattery;
    bool onBattery;
  };
  // One online charger is enough: in the USB-C row the mains adapter reads 0 but the USB supply
  // reads 1, so the laptop is not on battery. With no charger listed the battery's status decides,
  // and a battery of scope "Device" does not count.
  const std::vector<Case> cases{
      {"a desktop", {{"AC", {{"type", "Mains"}, {"online", "1"}}}}, false, false},
      {"a desktop on a UPS", {{"ups", {{"type", "UPS"}, {"status", "Discharging"}}}}, false, false},
      {"a laptop on mains", {{"AC", {{"type", "Mains"}, {"online", "1"}}}, {"BAT0", {{"type", "Battery"}, {"status", "Charging"}}}}, true, false},
      {"a laptop unplugged", {{"AC", {{"type", "Mains"}, {"online", "0"}}}, {"BAT0", {{"type", "Battery"}, {"status", "Discharging"}}}}, true, true},
      {"charging over USB-C", {{"ucsi", {{"type", "USB"}, {"online", "1"}}}, {"AC", {{"type", "Mains"}, {"online", "0"}}}, {"BAT0", {{"type", "Battery"}}}}, true, false},
      {"no charger listed, discharging", {{"BAT1", {{"type", "Battery"}, {"status", "Discharging"}}}}, true, true},
      {"no charger listed, full", {{"BAT1", {{"type", "Battery"}, {"status", "Full"}}}}, true, false},
      {"only a mouse battery", {{"hid-mouse", {{"type", "Battery"}, {"scope", "Device"}, {"status", "Discharging"}}}}, false, false},
  };
  for (const auto& c : cases) {
    // A new folder per row keeps supplies of earlier rows out of the result.
    testing::TempDir folder;
    for (const auto& [name, files] : c.supplies) tarnivox::supply(folder, name, files);
    PowerSupplyClass supplies(folder.path().toStdString());
    PowerSourceObserver observer(supplies);
    EXPECT_EQ(observer.hasBattery(), c.hasBattery) << c.what;
    EXPECT_EQ(observer.onBattery(), c.onBattery) << c.what;
  }
  PowerSupplyClass missing("/nonexistent/power_supply");
  PowerSourceObserver observer(missing);
  EXPECT_FALSE(observer.hasBattery());
  EXPECT_FALSE(observer.onBattery());
}

TEST_F(PowerTest, TheStateComesAtOnceAndAfterEveryNotice) {
  supply("AC", {{"type", "Mains"}, {"online", "1"}});
  supply("BAT0", {{"type", "Battery"}, {"status", "Charging"}});
  PowerSupplyClass supplies(root.path().toStdString());
  PowerSourceObserver observer(supplies);
  auto stream = observer.events();
  // Calls await_resume directly, outside a coroutine, which needs an event already waiting;
  // hasPending guards that.
  const auto take = [&] {
    QCoreApplication::processEvents();
    std::vector<AutomationEvent> out;
    while (stream.hasPending()) {
      auto next = stream.next();
      out.push_back(next.await_resume());
    }
    return out;
  };
  EXPECT_EQ(take(), std::vector<AutomationEvent>{AutomationEvent::powerSource(false)});
  supplies.postChange();  // nothing changed: the same state again
  EXPECT_EQ(take(), std::vector<AutomationEvent>{AutomationEvent::powerSource(false)});
  // Just "online" is rewritten; "type" stays from the first call. Both files change before the
  // single notice, so one event results.
  supply("AC", {{"online", "0"}});
  supply("BAT0", {{"status", "Discharging"}});
  supplies.postChange();
  EXPECT_EQ(take(), std::vector<AutomationEvent>{AutomationEvent::powerSource(true)});

  { auto dropped = std::move(stream); }
  supplies.postChange();
  QCoreApplication::processEvents();
  EXPECT_EQ(observer.liveStreams(), 0u);
}

}  // namespace
}  // namespace tarnivox

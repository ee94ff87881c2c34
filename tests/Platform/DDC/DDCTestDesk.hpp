#pragma once
// A desk with a built-in panel and two DDC/CI monitors (displays 2 and 5), a virtual clock and
// transfers run in place, for the DDC/CI tests.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoroTask>

#include "Entities/DDC/DDCError.hpp"
#include "Entities/DDC/VCPValue.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/DDC/TransferExecutor.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox::testing {

inline std::string ddcDeskText(const std::string& extraDisplays = "") {
  return R"desk({"displays": [
    {"id": 1, "builtIn": true, "vendor": 1552, "model": 41010},
    {"id": 5, "vendor": 4268, "model": 300, "serial": 55,
     "ddc": {"vcp": {"10": [70, 100]}, "capabilities": "(prot(monitor)type(lcd)model(B)vcp(10))"}},
    {"id": 2, "vendor": 4268, "model": 200, "serial": 22,
     "ddc": {"vcp": {"10": [30, 100], "62": [10, 100]}, "capabilities": "(prot(monitor)type(lcd)model(A)vcp(10 62))"}})desk" +
         extraDisplays + "]}";
}

// What a task ended with, and when.
template <class T>
struct Outcome {
  bool done = false;
  std::optional<T> value;
  std::optional<DDCError> error;
  Instant at{};
};

QCoro::Task<void> capture(QCoro::Task<VCPValue> task, Outcome<VCPValue>& out, const Clock& clock);
QCoro::Task<void> capture(QCoro::Task<std::string> task, Outcome<std::string>& out, const Clock& clock);
QCoro::Task<void> capture(QCoro::Task<std::set<DisplayID>> task, Outcome<std::set<DisplayID>>& out,
                          const Clock& clock);
QCoro::Task<void> capture(QCoro::Task<void> task, Outcome<bool>& out, const Clock& clock);

// The I2C lines of the desk journal.
inline std::vector<std::string> busLines(const DeskState& desk, const std::string& prefix = "i2c ") {
  std::vector<std::string> lines;
  for (const auto& line : desk.journal())
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

}  // namespace tarnivox::testing

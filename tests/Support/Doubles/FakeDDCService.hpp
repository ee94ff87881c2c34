/*
 * Answers control reads and writes from a table of monitors that the test fills. Both go through
 * one lookup, which throws the injected failure first, then `unsupported` for an unknown display
 * or code. An error is raised inside the coroutine, so the caller meets it when it awaits the
 * task.
 */
#pragma once
// In-memory monitors behind the DDC service, for model tests.
#include <map>
#include <optional>
#include <vector>

#include "Entities/Services/Display/DDCService.hpp"

namespace tarnivox::testing {

class FakeDDCService : public DDCService {
 public:
  struct Monitor {
    std::map<VCPCode, VCPValue> values;
    std::string capabilities;
  };
  std::map<DisplayID, Monitor> monitors;
  std::optional<DDCError> failure;  // thrown by reads, writes and capability requests
  std::vector<std::tuple<VCPCode, std::uint16_t, DisplayID>> writes;
  int invalidations = 0;

  QCoro::Task<std::set<DisplayID>> controllableDisplays() override {
    std::set<DisplayID> ids;
    for (const auto& [id, monitor] : monitors) ids.insert(id);
    co_return ids;
  }
  QCoro::Task<VCPValue> read(VCPCode code, DisplayID display) override {
    co_return valueFor(code, display);
  }
  QCoro::Task<void> write(VCPCode code, std::uint16_t value, DisplayID display) override {
    auto& stored = valueFor(code, display);
    // Only `current` changes, with no range check. A lookup that throws ends the coroutine before
    // this, so `writes` lists successful writes only.
    stored.current = value;
    writes.emplace_back(code, value, display);
    co_return;
  }
  QCoro::Task<std::string> capabilities(DisplayID display) override { co_return monitorFor(display).capabilities; }
  QCoro::Task<void> invalidate() override {
    ++invalidations;
    co_return;
  }

 private:
  Monitor& monitorFor(DisplayID display) {
    if (failure) throw *failure;
    const auto it = monitors.find(display);
    if (it == monitors.end()) throw DDCError::unsupported();
    return it->second;
  }
  // Returns a reference into the map, so `write` changes the stored value and not a copy.
  VCPValue& valueFor(VCPCode code, DisplayID display) {
    auto& monitor = monitorFor(display);
    const auto it = monitor.values.find(code);
    if (it == monitor.values.end()) throw DDCError::unsupported();
    return it->second;
  }
};

}  // namespace tarnivox::testing

#include "MonitorDesk.hpp"

namespace tarnivox::testing {

namespace {

// Coroutines live here rather than in the header: clang cannot emit inline ones with ASan.
QCoro::Task<void> track(QCoro::Task<void> task, bool& done) {
  co_await std::move(task);
  done = true;
}

QCoro::Task<void> discover(DDCService& service) { (void)co_await service.controllableDisplays(); }

}  // namespace

bool MonitorDesk::settle(QCoro::Task<void> task, Duration limit) {
  bool done = false;
  auto tracked = track(std::move(task), done);
  for (Duration spent{}; !done && spent < limit; spent += 10ms) clock.advance(10ms);
  return done;
}

bool MonitorDesk::rediscover() { return settle(discover(ddc)); }

}  // namespace tarnivox::testing

/*
 * Splits rows into bands that the calling thread and the helpers claim one at a time from a shared
 * counter. run() publishes a job under mutex_ and raises generation_; loop() wakes, claims bands
 * and counts them off, and the last one finished by a helper signals run(). The work itself runs
 * with mutex_ released.
 */
#include "Platform/Capture/RowWorkers.hpp"

#include <algorithm>

namespace tarnivox {

RowWorkers::RowWorkers(unsigned threads) : helpers_(threads) {}

RowWorkers::~RowWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

RowWorkers& RowWorkers::shared() {
  static RowWorkers pool(std::max(1u, std::thread::hardware_concurrency()) - 1);
  return pool;
}

void RowWorkers::run(int rows, const std::function<void(int, int)>& work) {
  if (rows <= 0) return;
  if (helpers_ == 0 || rows < 2) {
    work(0, rows);
    return;
  }
  // Held for the whole run, so `work` must not call run() on the same pool.
  std::lock_guard runLock(runMutex_);
  // The helpers start with the first picture: a process that never filters one has none.
  if (threads_.empty()) {
    threads_.reserve(helpers_);
    for (unsigned i = 0; i < helpers_; ++i) threads_.emplace_back([this] { loop(); });
  }
  // A few bands per thread even out threads that start late.
  const int bands = std::min(rows, static_cast<int>(threads_.size() + 1) * 4);
  std::unique_lock lock(mutex_);
  work_ = &work;
  rows_ = rows;
  bands_ = bands;
  nextBand_ = 0;
  finished_ = 0;
  ++generation_;
  wake_.notify_all();
  while (nextBand_ < bands_) {
    const int band = nextBand_++;
    lock.unlock();
    work(rows * band / bands, rows * (band + 1) / bands);
    lock.lock();
    ++finished_;
  }
  // work_ points at the caller's function, so run() may not return while a helper is still inside
  // it.
  done_.wait(lock, [&] { return finished_ == bands_; });
  work_ = nullptr;
}

void RowWorkers::loop() {
  std::size_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && work_ != nullptr && nextBand_ < bands_); });
    if (stopping_) return;
    seen = generation_;
    while (work_ != nullptr && nextBand_ < bands_) {
      const int band = nextBand_++;
      const auto* work = work_;
      const int rows = rows_;
      const int bands = bands_;
      lock.unlock();
      (*work)(rows * band / bands, rows * (band + 1) / bands);
      lock.lock();
      if (++finished_ == bands_) done_.notify_all();
    }
  }
}

}  // namespace tarnivox

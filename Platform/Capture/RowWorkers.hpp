#pragma once
// A fixed pool of threads that splits a picture's rows between them: `run(rows, work)` calls
// `work(first, end)` on disjoint bands covering 0…rows and returns when every band is done.
// One pool serves every frame filter of the process (`shared()`); calls from several threads
// take turns.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarnivox {

class RowWorkers {
 public:
  // `threads` helpers beside the calling thread, which takes a band too; they start with the
  // first run.
  explicit RowWorkers(unsigned threads);
  ~RowWorkers();
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;

  // One helper per processor beyond the first.
  static RowWorkers& shared();

  unsigned helpers() const { return helpers_; }
  void run(int rows, const std::function<void(int first, int end)>& work);

 private:
  void loop();

  std::mutex runMutex_;  // one run at a time
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(int, int)>* work_ = nullptr;
  int rows_ = 0;
  int nextBand_ = 0;
  int bands_ = 0;
  int finished_ = 0;
  std::size_t generation_ = 0;
  bool stopping_ = false;
  const unsigned helpers_;
  std::vector<std::thread> threads_;  // started by the first run, under runMutex_
};

}  // namespace tarnivox

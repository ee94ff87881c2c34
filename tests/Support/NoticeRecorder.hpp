#pragma once
// Records the reconfiguration notices a desk delivers, with the thread they arrived on.
// Header-only: only tests that link the system layer include it.

#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "System/Desk/DeskState.hpp"

namespace tarnivox::testing {

class NoticeRecorder {
 public:
  using Notice = std::pair<DisplayID, std::uint32_t>;

  explicit NoticeRecorder(DeskState& desk) : desk_(desk) { desk_.registerReconfiguration(&received, this); }
  ~NoticeRecorder() { desk_.removeReconfiguration(&received, this); }
  NoticeRecorder(const NoticeRecorder&) = delete;
  NoticeRecorder& operator=(const NoticeRecorder&) = delete;

  // Every notice so far, begin announcements included, once the system thread is idle.
  std::vector<Notice> all() {
    desk_.waitUntilIdle();
    std::lock_guard lock(mutex_);
    return notices_;
  }
  // The notices that say what changed, without the begin announcements; forgets all so far.
  std::vector<Notice> takeChanges() {
    desk_.waitUntilIdle();
    std::lock_guard lock(mutex_);
    std::vector<Notice> out;
    for (const auto& notice : notices_)
      if (!(notice.second & ReconfigurationFlag::beginConfiguration)) out.push_back(notice);
    notices_.clear();
    threads_.clear();
    return out;
  }
  std::vector<std::thread::id> threads() {
    desk_.waitUntilIdle();
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  static void received(DisplayID display, std::uint32_t flags, void* info) {
    auto* self = static_cast<NoticeRecorder*>(info);
    std::lock_guard lock(self->mutex_);
    self->notices_.push_back({display, flags});
    self->threads_.push_back(std::this_thread::get_id());
  }

  DeskState& desk_;
  std::mutex mutex_;
  std::vector<Notice> notices_;
  std::vector<std::thread::id> threads_;
};

}  // namespace tarnivox::testing

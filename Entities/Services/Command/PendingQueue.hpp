#pragma once
// Holds items until somebody is there to take them: items sent before a handler is attached wait
// in sending order and go to the handler as soon as it is attached. Main thread only.

#include <functional>
#include <utility>
#include <vector>

namespace tarnivox {

template <class Item>
class PendingQueue {
 public:
  using Handler = std::function<void(Item)>;

  // True when the item went to the handler at once, false when it was queued.
  bool send(Item item) {
    if (!handler_) {
      pending_.push_back(std::move(item));
      return false;
    }
    const Handler handler = handler_;  // the handler may attach another while it runs
    handler(std::move(item));
    return true;
  }

  // Replaces any earlier handler, then delivers every queued item to it in sending order. The
  // handler is stored first, so an item it sends itself meanwhile goes straight to it.
  void attach(Handler handler) {
    handler_ = handler;
    auto queued = std::exchange(pending_, {});
    for (auto& item : queued) handler(std::move(item));
  }

 private:
  std::vector<Item> pending_;
  Handler handler_;
};

}  // namespace tarnivox

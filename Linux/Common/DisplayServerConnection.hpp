#pragma once
// The application's one connection to its display server, shared by every facility that talks to
// that server: the socket is watched on the main thread's event loop, each event the server sends
// is handed to the listeners registered for it, in the order the server sent them, and the
// server's closing the connection is told once to everyone who asked. XcbConnection is the one to
// an X server; a connection to a Wayland compositor is another of the same shape.
//
// A facility that waited for a reply on the connection may have left events in its queue that
// the socket will not report again: it calls `scheduleTakeIn()`, which hands them out on the next
// turn of the event loop. A facility that must know of every event sent before it answers calls
// `takeIn()`. Main thread only.

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace tarnivox {

// Listeners held while the handles `add` returns live. Each call of `each` sees the listeners as
// they were when it began; one may add or drop listeners while it runs (`current` for a longer
// stretch).
template <class Listener>
class ConnectionListeners {
 public:
  [[nodiscard]] std::shared_ptr<void> add(Listener listener) {
    auto held = std::make_shared<Listener>(std::move(listener));
    listeners_.emplace(next_++, held);
    return held;
  }
  // The listeners now.
  std::vector<std::weak_ptr<Listener>> current() {
    std::erase_if(listeners_, [](const auto& entry) { return entry.second.expired(); });
    std::vector<std::weak_ptr<Listener>> now;
    now.reserve(listeners_.size());
    for (const auto& [key, listener] : listeners_) now.push_back(listener);
    return now;
  }
  template <class Call>
  void each(Call&& call) {
    for (const auto& weak : current())
      if (const auto listener = weak.lock()) call(*listener);
  }

 private:
  std::map<std::uint64_t, std::weak_ptr<Listener>> listeners_;
  std::uint64_t next_ = 0;
};

class DisplayServerConnection {
 public:
  virtual ~DisplayServerConnection();
  DisplayServerConnection(const DisplayServerConnection&) = delete;
  DisplayServerConnection& operator=(const DisplayServerConnection&) = delete;

  // Whether the server was reached and offers what every facility needs; when not, why.
  bool isUsable() const { return usable_; }
  const std::string& whyUnusable() const { return why_; }
  // False once the server closed the connection (or it was never usable).
  bool isAlive() const { return usable_ && !isClosed(); }

  // Hands every event the server sent so far to its listeners now, without waiting: those a wait
  // for a reply queued and those the socket holds. Called while an event is being handed out, it
  // reads what came since, which is handed out after the events before it.
  void takeIn();
  // The same on the next turn of the event loop (once, however often it is asked before).
  void scheduleTakeIn();
  // `lost` is called once, when the server has closed the connection.
  [[nodiscard]] std::shared_ptr<void> onLost(std::function<void()> lost);

 protected:
  DisplayServerConnection();
  // The connection is usable, its events arrive on `descriptor`.
  void watch(int descriptor);
  // Stops watching, before the connection is closed.
  void unwatch();
  void refuse(std::string why) { why_ = std::move(why); }

  // Moves what the server sent so far into the connection's queue, without waiting.
  virtual void readIn() = 0;
  // Hands the oldest queued event to its listeners; false when none is queued.
  virtual bool handOutNext() = 0;
  // After the last event of a take-in was handed out (not called when none was).
  virtual void handedOut() = 0;
  // Whether the server closed the connection.
  virtual bool isClosed() const = 0;

 private:
  bool usable_ = false;
  std::string why_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QObject mainThread_;  // the notifier's and the queued take-ins' context
  bool handingOut_ = false;
  bool takeInQueued_ = false;
  bool toldLoss_ = false;
  ConnectionListeners<std::function<void()>> lost_;
};

}  // namespace tarnivox

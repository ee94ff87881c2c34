#include "Linux/Session/SessionBoostConditions.hpp"

#include <exception>
#include <utility>

namespace tarnivox {

namespace {

// A coroutine that runs until its end and then waits to be destroyed by its owner, so that a
// feed still waiting for an event when its owner goes is destroyed with it.
struct Forwarding {
  struct promise_type {
    Forwarding get_return_object() { return Forwarding{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };

  explicit Forwarding(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  Forwarding(Forwarding&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Forwarding& operator=(Forwarding&&) = delete;
  ~Forwarding() {
    if (handle_) handle_.destroy();
  }
  bool done() const { return !handle_ || handle_.done(); }

 private:
  std::coroutine_handle<promise_type> handle_;
};

// Hands every event of `from` on until the consumer of `to` has gone.
Forwarding forward(EventStream<std::monostate> from, EventStream<std::monostate>::Sender to) {
  while (true) {
    co_await from.next();
    if (!to.send({})) co_return;
  }
}

}  // namespace

struct SessionBoostConditions::Feed {
  EventStream<std::monostate>::Sender sender;
  QMetaObject::Connection session;
  Forwarding inner;
  ~Feed() { QObject::disconnect(session); }
  bool ended() const { return inner.done() || !sender.isConnected(); }
};

SessionBoostConditions::SessionBoostConditions(XDRBoostService& inner, LogindSession& session)
    : inner_(inner), session_(session) {}

SessionBoostConditions::~SessionBoostConditions() = default;

std::map<DisplayID, EDRHeadroom> SessionBoostConditions::headrooms() const { return inner_.headrooms(); }

XDRConditions SessionBoostConditions::conditions() const {
  auto conditions = inner_.conditions();
  conditions.isAsleep = conditions.isAsleep || session_.isAsleep();
  conditions.isLocked = conditions.isLocked || session_.isLocked() || !session_.isActive();
  return conditions;
}

EventStream<std::monostate> SessionBoostConditions::changes() {
  dropEnded();
  auto [stream, made] = EventStream<std::monostate>::make(Buffering::newestOnly);
  const auto sender = made;
  auto feed = std::unique_ptr<Feed>(new Feed{sender, {}, forward(inner_.changes(), sender)});
  // A feed whose consumer went is dropped at the next call, or with this service.
  feed->session = QObject::connect(&session_, &LogindSession::changed, &session_, [sender] { sender.send({}); });
  feeds_.push_back(std::move(feed));
  return std::move(stream);
}

void SessionBoostConditions::dropEnded() {
  std::erase_if(feeds_, [](const auto& feed) { return feed->ended(); });
}

void SessionBoostConditions::setBoost(double factor, DisplayID display) { inner_.setBoost(factor, display); }

void SessionBoostConditions::setPrefersLift(bool prefersLift) { inner_.setPrefersLift(prefersLift); }

}  // namespace tarnivox

/*
 * Ends the run by whichever comes first, the finished work or the watchdog; both lead to end(),
 * whose flag stops the second.
 */
#include "App/QuitRequest.hpp"

namespace tarnivox {

QuitRequest::QuitRequest(Clock& clock, std::function<std::optional<Work>()> quitWork, std::function<void()> terminate)
    : clock_(clock), quitWork_(std::move(quitWork)), terminate_(std::move(terminate)) {}

QuitRequest::~QuitRequest() { *alive_ = false; }

void QuitRequest::request() {
  if (requested_) return;
  requested_ = true;
  auto work = quitWork_();
  if (!work) return end();
  watchdog_ = clock_.schedule(watchdog, [this] {
    logger_.error("Quit work still running after 3 s; quitting anyway");
    end();
  });
  (void)run(alive_, this, std::move(*work));
}

QCoro::Task<> QuitRequest::run(std::weak_ptr<bool> alive, QuitRequest* self, Work work) {
  // The work is a by-value parameter, so its captures live in the coroutine frame while it is
  // suspended.
  co_await work();
  // The lock fails once the object is gone, and self must not be touched then.
  if (!alive.lock()) co_return;
  self->watchdog_.reset();
  self->end();
}

void QuitRequest::end() {
  if (ended_) return;
  ended_ = true;
  terminate_();
}

}  // namespace tarnivox

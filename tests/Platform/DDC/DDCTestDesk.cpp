/*
 * Lets a test that is no coroutine look at how a task ended: the task is awaited, and its value or
 * its DDCError goes into an Outcome with the time on the clock. The overloads for tasks with a
 * value share one template.
 */
#include "DDCTestDesk.hpp"

namespace tarnivox::testing {

namespace {

// `out` and `clock` are held by reference across the wait, so both must outlive the returned task.
// Another kind of exception passes through and leaves `done` unset.
template <class T>
QCoro::Task<void> captureValue(QCoro::Task<T> task, Outcome<T>& out, const Clock& clock) {
  try {
    out.value = co_await std::move(task);
  } catch (const DDCError& error) {
    out.error = error;
  }
  out.done = true;
  out.at = clock.monotonicNow();
}

}  // namespace

QCoro::Task<void> capture(QCoro::Task<VCPValue> task, Outcome<VCPValue>& out, const Clock& clock) {
  return captureValue(std::move(task), out, clock);
}

QCoro::Task<void> capture(QCoro::Task<std::string> task, Outcome<std::string>& out, const Clock& clock) {
  return captureValue(std::move(task), out, clock);
}

QCoro::Task<void> capture(QCoro::Task<std::set<DisplayID>> task, Outcome<std::set<DisplayID>>& out,
                          const Clock& clock) {
  return captureValue(std::move(task), out, clock);
}

QCoro::Task<void> capture(QCoro::Task<void> task, Outcome<bool>& out, const Clock& clock) {
  try {
    co_await std::move(task);
    // A task without a value has nothing to store, so true stands for having ended without an
    // error.
    out.value = true;
  } catch (const DDCError& error) {
    out.error = error;
  }
  out.done = true;
  out.at = clock.monotonicNow();
}

}  // namespace tarnivox::testing

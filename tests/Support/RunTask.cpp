/*
 * Drives a coroutine from synchronous test code by pumping the event loop until a wrapper
 * coroutine flags its end.
 */
#include "Support/RunTask.hpp"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <exception>
#include <stdexcept>

namespace tarnivox::testing {

namespace {

QCoro::Task<void> capture(QCoro::Task<void> task, std::exception_ptr& error, bool& done) {
  try {
    co_await std::move(task);
  } catch (...) {
    error = std::current_exception();
  }
  // Reached after a normal end and after a caught exception alike, so a throwing task also stops
  // the loop at once.
  done = true;
}

}  // namespace

void runTask(QCoro::Task<void> task) {
  std::exception_ptr error;
  bool done = false;
  auto wrapper = capture(std::move(task), error, done);
  const QDeadlineTimer deadline(10'000);
  while (!done && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  if (!done) throw std::runtime_error("the task did not end within 10 s");
  if (error) std::rethrow_exception(error);
}

}  // namespace tarnivox::testing

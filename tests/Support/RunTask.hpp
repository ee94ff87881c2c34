#pragma once
#include <QCoroTask>

namespace tarnivox::testing {

// Runs the main thread's event loop until the task ends (at most 10 s), then rethrows what it
// threw.
void runTask(QCoro::Task<void> task);

}  // namespace tarnivox::testing

#pragma once
// Helpers for tests that talk to real sockets and real client programs while the main thread's
// event loop serves them.
#include <functional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarnivox::testing {

// Runs the event loop until `done` holds or `timeoutMs` of real time pass; returns `done()`.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 10'000);
// Runs the event loop for `ms` of real time.
void pumpFor(int ms);

struct ProcessResult {
  int exitCode = -1;  // -1: did not start, crashed or was killed at the time limit
  QByteArray output;  // standard output
  QByteArray errors;  // standard error
};

// Runs a program to its end (at most `timeoutMs`, then kills it), feeding `input` on its
// standard input, while the event loop keeps serving.
ProcessResult runProcess(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                         int timeoutMs = 15'000);
// Whether `program` is found on PATH.
bool hasProgram(const QString& program);

}  // namespace tarnivox::testing

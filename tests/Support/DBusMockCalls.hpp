#pragma once
// The calls a dbusmock object received, as its GetCalls records them: method and arguments, in
// the order they came.
#include <QDBusArgument>
#include <QVariantList>

#include <vector>

#include "Support/DBusMock.hpp"

namespace tarnivox::testing {

struct RecordedCall {
  QString method;
  QVariantList arguments;
};

inline std::vector<RecordedCall> recordedCalls(DBusMock& mock, const QString& path) {
  std::vector<RecordedCall> out;
  const auto reply = mock.calls(path);
  if (reply.arguments().isEmpty() || !reply.arguments().constFirst().canConvert<QDBusArgument>()) return out;
  const auto calls = reply.arguments().constFirst().value<QDBusArgument>();
  calls.beginArray();
  while (!calls.atEnd()) {
    quint64 time = 0;
    RecordedCall call;
    calls.beginStructure();
    calls >> time >> call.method >> call.arguments;
    calls.endStructure();
    out.push_back(std::move(call));
  }
  calls.endArray();
  return out;
}

}  // namespace tarnivox::testing

#include "Shared/Common/BlockingWork.hpp"

#include <algorithm>

#include <QThread>

namespace tarnivox {

QThreadPool& blockingWorkPool() {
  static QThreadPool pool;
  // Readers spend their time waiting, not computing: more of them than cores may run at once.
  static const bool configured = [] {
    pool.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
    pool.setObjectName(QStringLiteral("blocking work"));
    return true;
  }();
  (void)configured;
  return pool;
}

}  // namespace tarnivox

#pragma once
#include <QString>
#include <QTemporaryDir>

namespace tarnivox::testing {

// A fresh folder for one test, removed afterwards.
class TempDir {
 public:
  QString path(const QString& name = {}) const { return name.isEmpty() ? dir_.path() : dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};

}  // namespace tarnivox::testing

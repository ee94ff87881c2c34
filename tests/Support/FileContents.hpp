#pragma once
// Whole files for tests: what a file holds (empty when it cannot be read), and a file made to
// hold exactly some bytes.
#include <QFile>
#include <QString>

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tarnivox::testing {

inline std::string readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

inline void writeFile(const QString& path, std::string_view bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

}  // namespace tarnivox::testing

#pragma once
// Files in the user's folders that no reader may trust, for the tests of start-up loads: a pipe
// without a writer (opening it waits for one), a link to a device without end, a sparse file past
// a size limit, and JSON nested far deeper than any stack holds a recursive walk of it.
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tarnivox::testing {

// `value` with `depth` arrays around it.
inline std::string nestedArrays(std::size_t depth, std::string_view value = "0") {
  std::string text(depth, '[');
  text += value;
  text.append(depth, ']');
  return text;
}

struct HostileFile {
  const char* what;
  // Makes the thing at `path`.
  std::function<void(const QString& path)> make;
};

// A pipe, a link to /dev/zero, and a file one byte larger than `limit` (sparse: nothing is
// written), each where a file of at most `limit` bytes is read.
inline std::vector<HostileFile> unreadableFiles(std::size_t limit) {
  return {
      {"a pipe without a writer",
       [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
      {"a link to a device without end", [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }},
      {"a file past the limit",
       [limit](const QString& path) {
         {
           QFile file(path);
           ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }
         std::filesystem::resize_file(QFile::encodeName(path).toStdString(), limit + 1);
       }},
  };
}

// Runs `work` on a thread of its own and says whether it ended within `bound`. When it did not,
// a writer opens and closes `pipe`, so that work waiting on it goes on and the thread can end.
inline bool endsWithin(std::chrono::seconds bound, const QString& pipe, const std::function<void()>& work) {
  auto done = std::async(std::launch::async, work);
  if (done.wait_for(bound) == std::future_status::ready) {
    done.get();
    return true;
  }
  const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (writer >= 0) ::close(writer);
  done.get();
  return false;
}

}  // namespace tarnivox::testing

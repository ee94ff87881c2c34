/*
 * Checks that a running desk follows its file on disk, through a rewrite, a half-written version
 * and a replacement by another file. The watcher works through Qt's event loop, so after each
 * write the test runs the loop until the expected effect appears.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include "Entities/Common/LogStore.hpp"
#include "Support/NoticeRecorder.hpp"
#include "Support/TempDir.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskWatcher.hpp"

namespace tarnivox {
namespace {

// A failed ASSERT_TRUE leaves just this function, which must return void for it; the test itself
// goes on.
void writeFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
}

template <class F>
bool waitUntil(F&& done) {
  // Five seconds is the limit for a failing test; a passing one returns as soon as the condition
  // holds.
  const QDeadlineTimer deadline(5000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

TEST(DeskWatcher, DeskFollowsItsFileWithHotPlugNoticesAndIgnoresUnreadableVersions) {
  testing::TempDir folder;
  const QString path = folder.path("desk.json");
  writeFile(path, R"({"displays": [{"id": 1, "builtIn": true}]})");
  DeskState desk(DeskFile::load(path.toStdString()));
  DeskWatcher watcher(desk, path);
  testing::NoticeRecorder recorder(desk);
  ScopedLogCapture log;

  writeFile(path, R"({"displays": [{"id": 1, "builtIn": true}, {"id": 2, "vendor": 7}]})");
  ASSERT_TRUE(waitUntil([&] { return desk.snapshot().displays.size() == 2; }));
  EXPECT_EQ(recorder.all(), (std::vector<testing::NoticeRecorder::Notice>{
                                {2, ReconfigurationFlag::beginConfiguration}, {2, ReconfigurationFlag::added}}));

  writeFile(path, R"({"displays": [{"id": 1, "builtIn": true}, )");  // half written
  // The desk stays as it was, so there is no change to wait for; the log message shows that the
  // bad version has been read.
  ASSERT_TRUE(waitUntil([&] {
    const auto messages = log.messages("Desk");
    return !messages.empty() && messages.back().find("unreadable") != std::string::npos;
  }));
  EXPECT_EQ(desk.snapshot().displays.size(), 2u);

  // Replaced by another file, as editors save: still followed.
  const QString next = folder.path("next.json");
  writeFile(next, R"({"displays": [{"id": 2, "vendor": 7}]})");
  // QFile::rename does not overwrite, so the old file goes first and the path is empty for a
  // moment.
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QFile::rename(next, path));
  ASSERT_TRUE(waitUntil([&] { return desk.snapshot().displays.size() == 1; }));
  EXPECT_EQ(desk.snapshot().displays[0].id, 2u);
}

}  // namespace
}  // namespace tarnivox

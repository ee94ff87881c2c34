#pragma once
// Fills Qt's font database on a thread of its own from the moment it is made, so that the first
// text the main thread lays out (the main window's, or the HUD's at its first event) finds it
// filled instead of reading the system's font configuration itself. It is made as start-up
// begins: the rest of start-up (the world, the composition root, the first display refresh) runs
// meanwhile, and on an X server, where the displays are read at once, the main window is built
// straight after. The database is safe to use from any thread; it is filled under Qt's own lock,
// which the main thread's first text takes too, and the thread is joined when the warm-up goes
// (at the quit). So the thread runs at the scheduling class of the thread that starts it: on a
// busy machine a thread of the idle class would hardly run, and the main thread's first text and
// the quit would wait for it as long as the processors stay busy.

#include <functional>
#include <thread>

namespace tarnivox {

class FontDatabaseWarmUp {
 public:
  using Work = std::function<void()>;

  // Starts `work` (filling the font database unless a test gives other work) on a thread of its
  // own at once.
  explicit FontDatabaseWarmUp(Work work = fillFontDatabase);
  // Waits for the work.
  ~FontDatabaseWarmUp() = default;
  FontDatabaseWarmUp(const FontDatabaseWarmUp&) = delete;
  FontDatabaseWarmUp& operator=(const FontDatabaseWarmUp&) = delete;

  static void fillFontDatabase();

 private:
  Work work_;
  std::jthread thread_;  // last: joined before the rest goes
};

}  // namespace tarnivox

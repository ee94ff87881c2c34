/*
 * Checks how the Dock's edge is read and when the Dock is restarted to bring its bar back to the
 * main display. Real child processes stand in for the Dock: each desk description carries a
 * child's pid, SystemDock decides from the bar's position, and DockProcess sends the signal. The
 * outcome is read from the child's exit status, the desk's journal and the log.
 */
#include "Platform/Studio/SystemDock.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Entities/Common/LogStore.hpp"
#include "System/Capture/DeskCaptureStream.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {
namespace {

Desk deskWith(const std::string& dock) {
  return DeskFile::parse(R"({"displays": [
    {"id": 1, "main": true, "screenName": "Main", "modes": [{"id": 1, "width": 1920, "height": 1080}]},
    {"id": 2, "origin": [1920, 0], "screenName": "Side", "modes": [{"id": 2, "width": 1920, "height": 1080}]}],
    "dock": )" + dock + "}",
                         "/tmp");
}

// A child process standing for the Dock; it waits to be signalled.
struct Child {
  // The fork happens in this initializer, so both processes enter the constructor. The child stays
  // there in pause() and leaves through _exit, so it never runs the tests itself.
  pid_t pid = ::fork();
  Child() {
    if (pid == 0) {
      ::pause();
      ::_exit(0);
    }
  }
  ~Child() {
    // The check on pid matters after a failed fork: kill(-1, ...) would signal every process it
    // may reach. `reaped` keeps a pid that was already collected, and may be in use again, from
    // being signalled.
    if (pid > 0 && !reaped) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  // Whether it ended by SIGTERM (waits for it), or is still running.
  bool terminated() {
    // This wait blocks, so call it only once a signal is expected to have been sent.
    int status = 0;
    reaped = ::waitpid(pid, &status, 0) == pid;
    return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
  }
  bool running() const {
    // With WNOHANG, waitpid returns 0 while the child exists and has not ended.
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
  }
  bool reaped = false;
};

TEST(SystemDock, theEdgeIsTheOrientationPreferenceReadExactly) {
  struct Case {
    const char* dock;
    DockEdge edge;
  };
  // Only the exact lower-case words count: "Left", a number, null and a missing key give the
  // bottom edge.
  for (const auto& c : {Case{R"({"orientation": "left"})", DockEdge::left}, Case{R"({"orientation": "right"})", DockEdge::right},
                        Case{R"({"orientation": "bottom"})", DockEdge::bottom}, Case{R"({"orientation": "Left"})", DockEdge::bottom},
                        Case{R"({"orientation": 5})", DockEdge::bottom}, Case{R"({})", DockEdge::bottom},
                        Case{R"({"orientation": null})", DockEdge::bottom}}) {
    DeskState desk(deskWith(c.dock));
    WindowServer server(desk);
    DeskScreenCapture capture(desk, server, FrameDelivery::byTests);
    DockProcess process(desk);
    SystemDock dock(desk, capture, process);
    EXPECT_EQ(dock.edge(), c.edge) << c.dock;
  }
}

TEST(SystemDock, aBarOnASecondaryDisplayIsRestartedOnlyWhenNotOrphanedOnly) {
  Child child;
  ASSERT_GT(child.pid, 0);
  // The bar starts at x 2500, on the side display, which spans 1920 to 3840. It is therefore
  // misplaced but not orphaned.
  DeskState desk(deskWith(R"({"pid": )" + std::to_string(child.pid) + R"(, "bar": [2500, 1000, 600, 70]})"));
  WindowServer server(desk);
  DeskScreenCapture capture(desk, server, FrameDelivery::byTests);
  DockProcess process(desk);
  SystemDock dock(desk, capture, process);
  ScopedLogCapture logs;
  dock.moveToMainDisplay(true);
  EXPECT_TRUE(child.running());
  dock.moveToMainDisplay(false);
  EXPECT_TRUE(child.terminated());
  const auto journal = desk.journal();
  // One signal over both calls confirms that the first call, with true, sent none.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "signal 15 to " + std::to_string(child.pid)), 1);
  EXPECT_EQ(logs.messages("Studio"),
            std::vector<std::string>{"Dock sits at (2500.0, 1000.0, 600.0, 70.0), off the main display; restarting it"});
  // The Dock came up again at the bottom of the main display.
  const auto bar = dock.barFrame(child.pid);
  ASSERT_TRUE(bar);
  // Centred at the bottom: (1920 - 600) / 2 = 660 and 1080 - 70 = 1010.
  EXPECT_EQ(*bar, Rect(660, 1010, 600, 70));
}

TEST(SystemDock, aBarOnNoDisplayIsRestartedEvenWhenOrphanedOnlyAndOneOnTheMainDisplayNever) {
  Child orphaned, onMain;
  ASSERT_GT(orphaned.pid, 0);
  ASSERT_GT(onMain.pid, 0);
  {
    // x 9000 lies beyond the side display's right edge at 3840, so the bar is on no display.
    DeskState desk(deskWith(R"({"pid": )" + std::to_string(orphaned.pid) + R"(, "bar": [9000, 1000, 600, 70]})"));
    WindowServer server(desk);
    DeskScreenCapture capture(desk, server, FrameDelivery::byTests);
    DockProcess process(desk);
    SystemDock(desk, capture, process).moveToMainDisplay(true);
    EXPECT_TRUE(orphaned.terminated());
  }
  DeskState desk(deskWith(R"({"pid": )" + std::to_string(onMain.pid) + R"(, "bar": [600, 1000, 600, 70]})"));
  WindowServer server(desk);
  DeskScreenCapture capture(desk, server, FrameDelivery::byTests);
  DockProcess process(desk);
  SystemDock dock(desk, capture, process);
  dock.moveToMainDisplay(true);
  dock.moveToMainDisplay(false);
  EXPECT_TRUE(onMain.running());
}

TEST(DockProcess, onlyTheDesksDockIsEverSignalled) {
  Child dockChild, bystander;
  DeskState desk(deskWith(R"({"pid": )" + std::to_string(dockChild.pid) + "}"));
  DockProcess process(desk);
  // A pid other than the desk's Dock gives -1 and a "refused" journal entry, and the process lives
  // on.
  EXPECT_EQ(process.sendSignal(bystander.pid, SIGTERM), -1);
  EXPECT_EQ(process.sendSignal(1, SIGTERM), -1);
  EXPECT_TRUE(bystander.running());
  const auto journal = desk.journal();
  EXPECT_NE(std::find(journal.begin(), journal.end(), "signal 15 to " + std::to_string(bystander.pid) + " refused"),
            journal.end());
  // Without a Dock running, nothing at all.
  DeskState none(deskWith("{}"));
  EXPECT_EQ(DockProcess(none).sendSignal(bystander.pid, SIGTERM), -1);
  EXPECT_TRUE(bystander.running());
}

}  // namespace
}  // namespace tarnivox

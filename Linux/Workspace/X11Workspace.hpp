#pragma once
// The workspace of an X session, as its window manager reports it: the frontmost application is
// the one owning the window that the root window's _NET_ACTIVE_WINDOW names, heard through the
// root's PropertyNotify on the application's connection to the X server (XcbConnection, its
// socket watched on the main thread's event loop). The window's _NET_WM_PID is its process, and
// its WM_CLASS is turned into the identity the rules keep by DesktopEntries (the matching desktop
// entry's id, else the class name).
//
// It posts what the desk's workspace posts: when another application becomes frontmost, the
// deactivation of the one left and then the activation of the new one (windows of the same
// identity count as one application; no active window leaves none frontmost); when the frontmost
// application's process ends, its termination (watched through a pidfd, else by looking for
// /proc/<pid> every two seconds on the clock while it is frontmost). A window without a WM_CLASS
// is an application without identity: its activation posts nothing, as for a bare executable.
// A window whose WM_CLIENT_MACHINE names another machine has no process here.
// The screens' sleep comes from the server's DPMS power level (ScreenSleepWatch), read only while
// someone observes the screens' notices, from one reading's interval after the first observer
// on; a server without DPMS reports no screen sleep, said once in the log. Machine sleep and wake come from the login session, not from here.
//
// A Wayland session (or an X server that is XWayland) tells ordinary programs nothing about the
// frontmost application: there `isSupported()` is false, which is logged once, and nothing is
// ever posted. Properties are read with bounded lengths; a property that is missing, of another
// type or format, or not text reads as absent. Main thread only; observers are called on it.

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Linux/Workspace/DesktopEntries.hpp"
#include "Linux/Workspace/ScreenSleepWatch.hpp"
#include "Platform/Presets/WorkspaceNotices.hpp"

#include "Linux/Common/XcbConnection.hpp"

namespace tarnivox {

class X11Workspace final : public WorkspaceNotices {
 public:
  // `display` names the X server ("" for $DISPLAY); `waylandSession`: the process runs in a
  // Wayland session (WAYLAND_DISPLAY set); `dataFolders`: the XDG data folders the desktop
  // entries are looked for in (DesktopEntries::dataFoldersFromEnvironment()).
  X11Workspace(Clock& clock, const std::string& display, bool waylandSession,
               std::vector<std::filesystem::path> dataFolders);
  // The same over the application's connection to the server (none needed in a Wayland session).
  X11Workspace(Clock& clock, std::shared_ptr<XcbConnection> server, bool waylandSession,
               std::vector<std::filesystem::path> dataFolders);
  ~X11Workspace() override;
  X11Workspace(const X11Workspace&) = delete;
  X11Workspace& operator=(const X11Workspace&) = delete;

  // Whether the frontmost application can be known here; when not, why (for the log).
  bool isSupported() const { return connection_ != nullptr; }
  const std::string& whyUnsupported() const { return why_; }
  // Whether the server reports the screens' power state (DPMS); asked (and libxcb-dpms opened)
  // on the first call, which says in the log when it does not.
  bool hasScreenSleep();

  std::optional<Application> frontmostApplication() const { return frontmost_; }
  // The screens' state as last read; nothing while nobody observes it or it is unknown.
  std::optional<bool> screensAsleep() const { return screenSleep_.asleep(); }
  // The window _NET_ACTIVE_WINDOW named last (0: none).
  std::uint32_t activeWindow() const { return activeWindow_; }

  std::uint64_t addObserver(Notice name, Observer observer) override;
  void removeObserver(std::uint64_t token) override;

  // Reads _NET_ACTIVE_WINDOW now and posts what changed.
  void refresh();

 private:
  struct ProcessWatch;
  void noticed(const xcb_generic_event_t& event);
  void taken();
  void scheduleDispatch();
  std::optional<Application> application(std::uint32_t window);
  std::optional<std::string> property(std::uint32_t window, std::uint32_t atom, std::uint32_t type, int format,
                                      std::uint32_t maximumBytes);
  std::uint32_t atom(const char* name);
  std::uint32_t readActiveWindow();
  std::optional<bool> readScreensAsleep();
  void setFrontmost(std::optional<Application> application);
  void watchProcess();
  void processEnded(std::int32_t processID);
  void post(Notice name, const std::optional<Application>& application);
  void updateScreenWatch();

  Clock& clock_;
  DesktopEntries entries_;
  std::shared_ptr<XcbConnection> server_;
  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  std::uint32_t activeAtom_ = 0;
  std::uint32_t pidAtom_ = 0;
  std::uint32_t utf8Atom_ = 0;
  bool hasDPMS_ = false;
  bool dpmsProbed_ = false;
  std::string why_;
  std::uint32_t activeWindow_ = 0;
  std::optional<Application> frontmost_;
  std::unique_ptr<ProcessWatch> process_;
  ScreenSleepWatch screenSleep_;
  Timer firstWatch_;  // the screens' sleep watched first, one interval after the first observer
  std::map<std::uint64_t, std::pair<Notice, std::shared_ptr<Observer>>> observers_;
  std::uint64_t nextToken_ = 1;
  QObject mainThread_;  // the process watch's notices run through it
  bool activeChanged_ = false;  // since the last take-in
  std::shared_ptr<void> events_;
  std::shared_ptr<void> lost_;
  Logger log_{"Workspace"};
};

}  // namespace tarnivox

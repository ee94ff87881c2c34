/*
 * Follows the active window of an X server and turns it into notices about applications and screen
 * sleep. A property event only sets a flag; once the batch is taken in, the window is read again
 * and setFrontmost compares identities, moves the process watch and posts. Waiting for a reply can
 * queue events on the shared connection, so paths that ask the server schedule another take-in
 * afterwards. Screen sleep runs apart from this: observers switch the polling on, once DPMS has
 * been probed.
 */
#include "Linux/Workspace/X11Workspace.hpp"

#include <QMetaObject>
#include <QSocketNotifier>

#include <utility>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/syscall.h>
#include <unistd.h>
#include <xcb/dpms.h>
#include <xcb/xcb.h>

#include "Linux/RandR/XcbReply.hpp"
#include "Platform/Common/RuntimeLibrary.hpp"

namespace tarnivox {

namespace {

constexpr std::uint32_t windowBytes = 4;
constexpr std::uint32_t processBytes = 4;
constexpr Duration processPollInterval = std::chrono::seconds(2);
// The kernel's largest process id (PID_MAX_LIMIT on 64-bit machines); a larger number is no process.
constexpr std::uint32_t maximumProcessID = 4'194'304;

// At most HOST_NAME_MAX, and one byte to tell a longer name.
constexpr std::uint32_t machineBytes = 256;

std::string hostName() {
  // One byte more than gethostname may fill, so the text ends in a zero byte even when the name is
  // cut.
  char name[machineBytes + 1] = {};
  if (::gethostname(name, machineBytes) != 0) return {};
  return name;
}

bool processExists(std::int32_t processID) {
  return ::access(("/proc/" + std::to_string(processID)).c_str(), F_OK) == 0;
}

// libxcb-dpms is opened when the screens' sleep is first watched rather than with the program.
#define TARNIVOX_XCB_DPMS_FUNCTIONS(X) \
  X(xcb_dpms_, id)                     \
  X(xcb_dpms_, capable)                \
  X(xcb_dpms_, capable_reply)          \
  X(xcb_dpms_, info)                   \
  X(xcb_dpms_, info_reply)
TARNIVOX_RUNTIME_FUNCTIONS(XcbDPMSFunctions, "libxcb-dpms.so.0", TARNIVOX_XCB_DPMS_FUNCTIONS);

const RuntimeFunctions<XcbDPMSFunctions>& xcbDPMS() { return RuntimeFunctions<XcbDPMSFunctions>::shared(); }

}  // namespace

// The frontmost application's process, watched until it ends: its pidfd on the event loop, or
// where the kernel offers none, /proc/<pid> looked for on the clock.
struct X11Workspace::ProcessWatch {
  std::int32_t processID = 0;
  int descriptor = -1;
  std::unique_ptr<QSocketNotifier> notifier;
  Timer poll;
  ~ProcessWatch() {
    // The notifier goes before the descriptor is closed, so that it never watches a closed number
    // or one the system has given out again.
    notifier.reset();
    if (descriptor >= 0) ::close(descriptor);
  }
};

X11Workspace::X11Workspace(Clock& clock, const std::string& display, bool waylandSession,
                           std::vector<std::filesystem::path> dataFolders)
    : X11Workspace(clock, waylandSession ? nullptr : XcbConnection::open(display), waylandSession,
                   std::move(dataFolders)) {}

X11Workspace::X11Workspace(Clock& clock, std::shared_ptr<XcbConnection> server, bool waylandSession,
                           std::vector<std::filesystem::path> dataFolders)
    : clock_(clock),
      entries_(std::move(dataFolders)),
      screenSleep_(
          clock, [this] { return readScreensAsleep(); },
          [this](bool asleep) { post(asleep ? Notice::screensDidSleep : Notice::screensDidWake, std::nullopt); }) {
  // A refusal leaves `connection_` null, which is what isSupported() and the guards in the other
  // methods test.
  const auto refuse = [&](std::string why) {
    why_ = std::move(why);
    log_.notice("The frontmost application is not known: {}; rules for applications do not fire", why_);
  };
  if (waylandSession) {
    refuse("a Wayland session tells programs nothing about the frontmost application");
    return;
  }
  if (!server || !server->isUsable()) {
    refuse(server ? server->whyUnusable() : std::string(XcbConnection::noServer));
    return;
  }
  auto* connection = server->xcb();
  static constexpr std::string_view xwayland = "XWAYLAND";
  XcbReply<xcb_query_extension_reply_t> isXWayland(xcb_query_extension_reply(
      connection, xcb_query_extension(connection, xwayland.size(), xwayland.data()), nullptr));
  if (isXWayland && isXWayland->present) {
    // `server_` is not set yet, so scheduleDispatch() would do nothing here; the connection is
    // asked directly.
    server->scheduleTakeIn();
    refuse("the X server is XWayland, which knows only its own windows");
    return;
  }
  // The atom lookups below use `connection_`, so it is set before them.
  server_ = std::move(server);
  connection_ = connection;
  root_ = server_->root();
  activeAtom_ = atom("_NET_ACTIVE_WINDOW");
  pidAtom_ = atom("_NET_WM_PID");
  utf8Atom_ = atom("UTF8_STRING");

  events_ = server_->listen({XcbConnection::coreEvents({XCB_PROPERTY_NOTIFY}),
                             [this](const xcb_generic_event_t& event) { noticed(event); }, [this] { taken(); }});
  lost_ = server_->onLost(
      [this] { log_.error("The X server closed the connection that follows the frontmost application"); });
  // Selected before the first reading: a change made during that reading still arrives as an event
  // instead of falling between the two.
  server_->selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE);
  // What is frontmost now is where changes are measured from; it is not posted.
  activeWindow_ = readActiveWindow();
  frontmost_ = activeWindow_ ? application(activeWindow_) : std::nullopt;
  watchProcess();
  scheduleDispatch();
}

// Ends the process watch while the other members still live. Left to the declaration order,
// `mainThread_`, the context of its callbacks, would be destroyed before it.
X11Workspace::~X11Workspace() { process_.reset(); }

std::uint32_t X11Workspace::atom(const char* name) {
  const auto length = static_cast<std::uint16_t>(std::strlen(name));
  // The 0 after the connection has the server create a name it does not know yet, so an atom of 0
  // here means that the request failed.
  XcbReply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, length, name), nullptr));
  return reply ? reply->atom : 0;
}

std::optional<std::string> X11Workspace::property(std::uint32_t window, std::uint32_t name, std::uint32_t type,
                                                  int format, std::uint32_t maximumBytes) {
  // The length is asked for in units of four bytes, rounded up: 4 bytes make (4 + 3) / 4 = 1 unit,
  // 256 make 64. What the rounding adds is cut off again at the end.
  XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, name, XCB_ATOM_ANY, 0, (maximumBytes + 3) / 4),
      nullptr));
  // A property the window does not have comes back with format 0, so it ends here too.
  if (!reply || reply->format != format) return std::nullopt;
  // Text asked for as STRING may also be stored as UTF8_STRING; other types must match exactly.
  if (reply->type != type && !(type == XCB_ATOM_STRING && utf8Atom_ != 0 && reply->type == utf8Atom_))
    return std::nullopt;
  const auto length = static_cast<std::size_t>(std::max(0, xcb_get_property_value_length(reply.get())));
  const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
  return std::string(bytes, std::min<std::size_t>(length, maximumBytes));
}

std::optional<X11Workspace::Application> X11Workspace::application(std::uint32_t window) {
  const auto classBytes = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, WindowClass::maximumBytes);
  const auto windowClass = classBytes ? WindowClass::parse(*classBytes) : std::nullopt;
  Application found;
  // A process id means a process of this machine only when the window's client runs on it.
  const auto machine = property(window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, machineBytes);
  // A window that names no machine counts as local. With a name, it must equal the host name
  // exactly, or the process id is ignored.
  const bool local = !machine || *machine == hostName();
  if (const auto pid = property(window, pidAtom_, XCB_ATOM_CARDINAL, 32, processBytes);
      local && pid && pid->size() == 4) {
    // XCB delivers a 32-bit property as four bytes in this machine's byte order, so copying them
    // gives the number without relying on the buffer's alignment.
    std::uint32_t value = 0;
    std::memcpy(&value, pid->data(), 4);
    if (value > 0 && value <= maximumProcessID) found.processID = static_cast<std::int32_t>(value);
  }
  if (!windowClass) {
    if (found.processID == 0) return std::nullopt;
    return found;  // a process, but no identity
  }
  found.name = windowClass->name();
  found.bundleIdentifier = entries_.identity(*windowClass);
  return found;
}

std::uint32_t X11Workspace::readActiveWindow() {
  std::uint32_t window = 0;
  if (activeAtom_ == 0) return window;
  if (const auto value = property(root_, activeAtom_, XCB_ATOM_WINDOW, 32, windowBytes); value && value->size() == 4)
    std::memcpy(&window, value->data(), windowBytes);
  return window;
}

void X11Workspace::refresh() {
  // Without a supported server there is nothing to read, and a call does nothing.
  if (!connection_) return;
  activeWindow_ = readActiveWindow();
  setFrontmost(activeWindow_ ? application(activeWindow_) : std::nullopt);
}

// Two applications without identity compare equal, as do one without identity and none at all, so
// a move between them posts nothing. From identity A to a window without one, only A's
// deactivation is posted.
void X11Workspace::setFrontmost(std::optional<Application> now) {
  const auto identity = [](const std::optional<Application>& app) {
    return app ? app->bundleIdentifier : std::nullopt;
  };
  auto before = std::move(frontmost_);
  // Another window of the same application leaves it frontmost; its process is followed.
  const bool sameApplication = identity(before) == identity(now);
  // State and process watch are brought up to date before anything is posted, so an observer that
  // asks for frontmostApplication() sees the new one even during the deactivation notice.
  frontmost_ = std::move(now);
  watchProcess();
  if (sameApplication) return;
  if (before && before->bundleIdentifier) post(Notice::didDeactivateApplication, before);
  if (frontmost_ && frontmost_->bundleIdentifier) post(Notice::didActivateApplication, frontmost_);
}

void X11Workspace::watchProcess() {
  const std::int32_t processID = frontmost_ ? frontmost_->processID : 0;
  // Another window of the same process keeps the running watch. A new id replaces it, and 0 (no
  // known process) ends it.
  if (process_ && process_->processID == processID) return;
  process_.reset();
  if (processID <= 0) return;
  auto watch = std::make_unique<ProcessWatch>();
  watch->processID = processID;
#ifdef SYS_pidfd_open
  // The descriptor becomes readable when the process ends, which is why a read notifier is enough
  // below.
  watch->descriptor = static_cast<int>(::syscall(SYS_pidfd_open, processID, 0));
#else
  // Built without the system call, this takes the same path as a kernel that lacks it: the polling
  // branch. A leftover ESRCH in errno would read as a process already gone.
  errno = ENOSYS;
#endif
  if (watch->descriptor >= 0) {
    watch->notifier = std::make_unique<QSocketNotifier>(watch->descriptor, QSocketNotifier::Read);
    // The id goes along so that processEnded() can tell a notice for this watch from one for a
    // later watch.
    QObject::connect(watch->notifier.get(), &QSocketNotifier::activated, &mainThread_,
                     [this, processID] { processEnded(processID); });
  } else if (errno == ESRCH) {
    // Gone already: its end is posted on the next turn of the event loop.
    QMetaObject::invokeMethod(&mainThread_, [this, processID] { processEnded(processID); }, Qt::QueuedConnection);
  } else {
    watch->poll = clock_.repeat(processPollInterval, [this, processID] {
      if (!processExists(processID)) processEnded(processID);
    });
  }
  process_ = std::move(watch);
}

void X11Workspace::processEnded(std::int32_t processID) {
  // A queued or late notice may name a process no longer followed: if 100 ended but 200 is
  // frontmost by now, nothing happens.
  if (!process_ || process_->processID != processID || !frontmost_ || frontmost_->processID != processID) return;
  // The application is taken out before posting. Observers then find none frontmost, and the next
  // change of window starts from none, so no deactivation follows the termination.
  const auto ended = std::move(frontmost_);
  frontmost_.reset();
  process_.reset();
  if (ended->bundleIdentifier) post(Notice::didTerminateApplication, ended);
}

bool X11Workspace::hasScreenSleep() {
  if (!connection_ || dpmsProbed_) return hasDPMS_;
  // Set before the probe, so it runs at most once whatever it finds, and so updateScreenWatch()
  // below uses the result instead of scheduling another probe.
  dpmsProbed_ = true;
  if (!xcbDPMS()) {
    log_.notice("The screens' sleep is not known: {}", xcbDPMS().error());
  } else if (const auto* dpms = xcb_get_extension_data(connection_, xcbDPMS()->id); dpms && dpms->present) {
    XcbReply<xcb_dpms_capable_reply_t> capable(
        xcbDPMS()->capable_reply(connection_, xcbDPMS()->capable(connection_), nullptr));
    // The extension being present is not enough; the server must also say that the display can do
    // it.
    hasDPMS_ = capable && capable->capable;
  }
  // A library that could not be opened has been logged above with its own error, so this line is
  // kept for the server's answer.
  if (!hasDPMS_ && xcbDPMS())
    log_.notice("The X server reports no display power state (DPMS): the screens' sleep is not known");
  scheduleDispatch();
  // Observers added before the probe have been waiting for this; their polling starts here if DPMS
  // is there.
  updateScreenWatch();
  return hasDPMS_;
}

std::optional<bool> X11Workspace::readScreensAsleep() {
  if (!connection_ || !hasDPMS_) return std::nullopt;
  XcbReply<xcb_dpms_info_reply_t> info(xcbDPMS()->info_reply(connection_, xcbDPMS()->info(connection_), nullptr));
  scheduleDispatch();
  if (!info) return std::nullopt;
  // `state` tells whether DPMS is enabled. While it is disabled the screens count as awake; while
  // enabled, standby, suspend and off all count as asleep.
  return info->state && info->power_level != XCB_DPMS_DPMS_MODE_ON;
}

std::uint64_t X11Workspace::addObserver(Notice name, Observer observer) {
  const auto token = nextToken_++;
  observers_.emplace(token, std::pair(name, std::make_shared<Observer>(std::move(observer))));
  updateScreenWatch();
  return token;
}

void X11Workspace::removeObserver(std::uint64_t token) {
  observers_.erase(token);
  updateScreenWatch();
}

// Brings the polling in line with the present observers. It is run after each addition and
// removal, and repeating it without a change has no effect.
void X11Workspace::updateScreenWatch() {
  const bool observed = connection_ && std::any_of(observers_.begin(), observers_.end(), [](const auto& entry) {
                          const auto notice = entry.second.first;
                          return notice == Notice::screensDidSleep || notice == Notice::screensDidWake;
                        });
  if (!observed) {
    // Dropping the pending timer spares the probe when the last screen observer leaves within the
    // first interval.
    firstWatch_.reset();
    screenSleep_.setWatched(false);
    return;
  }
  if (dpmsProbed_) {
    screenSleep_.setWatched(hasDPMS_);
    return;
  }
  // The rules observe from start-up on: the server is asked for DPMS (and libxcb-dpms opened)
  // one reading's interval later, so that a start neither loads nor waits for it. A change in
  // that interval goes unreported, as one between two readings could.
  if (!firstWatch_) firstWatch_ = clock_.schedule(ScreenSleepWatch::interval, [this] { hasScreenSleep(); });
}

void X11Workspace::post(Notice name, const std::optional<Application>& application) {
  Notification notification{name, application};
  // An observer may add or remove observers while it runs.
  std::vector<std::weak_ptr<Observer>> observers;
  for (const auto& [token, entry] : observers_)
    if (entry.first == name) observers.push_back(entry.second);
  // Weak references let an observer removed during the round be skipped, while the lock keeps the
  // one running alive even if it removes itself. One added during the round first hears the next
  // notice.
  for (const auto& weak : observers)
    if (const auto observer = weak.lock()) (*observer)(notification);
}

void X11Workspace::scheduleDispatch() {
  if (server_) server_->scheduleTakeIn();
}

void X11Workspace::noticed(const xcb_generic_event_t& event) {
  const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(&event);
  // The flag is only ever raised here, so a later unrelated property event in the same batch does
  // not undo it.
  activeChanged_ = activeChanged_ || (notify->window == root_ && notify->atom == activeAtom_ && activeAtom_ != 0);
}

// A burst of changes is read once, as it stands at the end.
void X11Workspace::taken() {
  // Cleared before the read, so an event taken in afterwards raises it again and leads to another
  // reading.
  if (!std::exchange(activeChanged_, false)) return;
  refresh();
  scheduleDispatch();
}

}  // namespace tarnivox

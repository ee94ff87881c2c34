#pragma once
// One connection to a PipeWire daemon with a thread of its own (a pw_thread_loop) on which every
// PipeWire call runs. The owner's thread only queues work for that thread (`post`), so it never
// waits for the daemon; what the daemon reports comes back on that thread. Streams made on the
// connection (PipeWireStreamConsumer) hold it, so it ends after them; it must not end on its own
// thread, so what runs there holds no strong reference to it.
//
// libpipewire is opened with the first connection (PipeWireLibrary.hpp holds the table of its
// functions). A connection without the library, or whose thread cannot start, fails at once: it
// reports why, and runs what is posted to it right away on the caller's thread, with no core.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
#include <cstdint>

#include "Linux/PipeWire/PipeWireRemote.hpp"

struct pw_core;
struct pw_context;
struct pw_thread_loop;
struct spa_source;

namespace tarnivox {

struct PipeWireFunctions;  // Linux/PipeWire/PipeWireLibrary.hpp
template <class Functions>
class RuntimeFunctions;
using PipeWireLibrary = RuntimeFunctions<PipeWireFunctions>;
// The process's libpipewire-0.3.so.0, opened by the first call from any thread and kept.
const PipeWireLibrary& pipeWireLibrary();
// The library by another name, opened now: a test's missing one shows what its absence does.
std::shared_ptr<const PipeWireLibrary> openPipeWireLibrary(const char* soname);
// Where a user of PipeWire finds the library when it first needs it.
using PipeWireLibraryAccess = std::function<const PipeWireLibrary&()>;

class PipeWireConnection {
 public:
  // Called on the PipeWire thread when the connection cannot be made or is lost, with why; on the
  // constructing thread, before the constructor returns, when there is no library or thread.
  using Failure = std::function<void(const std::string&)>;

  // Starts the thread and connects over `socket` there, with `library`'s functions; the library
  // outlives the connection.
  PipeWireConnection(OwnedDescriptor socket, Failure onFailure, const PipeWireLibrary& library = pipeWireLibrary());
  // Ends the thread (waiting only for the work under way on it, which never waits itself), runs
  // the work still queued and disconnects.
  ~PipeWireConnection();
  PipeWireConnection(const PipeWireConnection&) = delete;
  PipeWireConnection& operator=(const PipeWireConnection&) = delete;

  // Runs `work` on the PipeWire thread, in the order posted, with the core: null once the
  // connection failed. Work still queued when the connection ends runs with a null core.
  void post(std::function<void(pw_core*)> work);
  // The library's functions, for what runs on the PipeWire thread with a core; null without the
  // library.
  const PipeWireFunctions* functions() const { return pw_; }

 private:
  static void runQueued(void* self, std::uint64_t count);
  void connect(OwnedDescriptor socket);
  void fail(const std::string& reason);

  const PipeWireFunctions* pw_ = nullptr;
  pw_thread_loop* loop_ = nullptr;
  spa_source* wake_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  Failure onFailure_;
  bool failed_ = false;
  struct CoreHook;
  std::unique_ptr<CoreHook> hook_;

  std::mutex mutex_;  // guards the queues; never held while work runs
  std::vector<std::function<void(pw_core*)>> queued_;
};

}  // namespace tarnivox

#pragma once
// One connection to a PipeWire daemon with a thread of its own (a pw_thread_loop) on which every
// PipeWire call runs. The owner's thread only queues work for that thread (`post`), so it never
// waits for the daemon; what the daemon reports comes back on that thread. Streams made on the
// connection (PipeWireStreamConsumer) hold it, so it ends after them; it must not end on its own
// thread, so what runs there holds no strong reference to it.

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

class PipeWireConnection {
 public:
  // Called on the PipeWire thread when the connection cannot be made or is lost, with why.
  using Failure = std::function<void(const std::string&)>;

  // Starts the thread and connects over `socket` there.
  PipeWireConnection(OwnedDescriptor socket, Failure onFailure);
  // Ends the thread (waiting only for the work under way on it, which never waits itself), runs
  // the work still queued and disconnects.
  ~PipeWireConnection();
  PipeWireConnection(const PipeWireConnection&) = delete;
  PipeWireConnection& operator=(const PipeWireConnection&) = delete;

  // Runs `work` on the PipeWire thread, in the order posted, with the core: null once the
  // connection failed. Work still queued when the connection ends runs with a null core.
  void post(std::function<void(pw_core*)> work);

 private:
  static void runQueued(void* self, std::uint64_t count);
  void connect(OwnedDescriptor socket);
  void fail(const std::string& reason);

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

#pragma once
// RandR (at least version 1.5) over the application's connection to an X server (XcbConnection),
// with the root window of its screen and the server's RandR notices delivered on the main
// thread's event loop. The display list and the configuration changes go through one.
//
// Every call that waits for a reply may leave events in the connection's queue that the socket
// will not report again: such calls end with `scheduleDispatch()`, which hands them to their
// listeners on the next turn of the event loop.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Common/Logger.hpp"

#include "Linux/Common/XcbConnection.hpp"

namespace tarnivox {

// What a RandR notice was about.
enum class RandRNotice {
  screen,          // RRScreenChangeNotify: the screen's size or rotation
  crtc,            // RRNotify CrtcChange
  output,          // RRNotify OutputChange: connected, disconnected, given or losing a CRTC
  outputProperty,  // RRNotify OutputProperty: one of the output's properties
  resources,       // RRNotify ResourceChange: outputs or CRTCs made or removed
};

class RandRConnection {
 public:
  static constexpr int requiredMajor = 1;
  static constexpr int requiredMinor = 5;

  // RandR over `server`. `isUsable()` says whether the server was reached and its RandR is recent
  // enough; `whyUnusable()` says why not.
  explicit RandRConnection(std::shared_ptr<XcbConnection> server);
  // Over a connection of its own to the X display `display` names ("" for $DISPLAY).
  explicit RandRConnection(const std::string& display);
  ~RandRConnection();
  RandRConnection(const RandRConnection&) = delete;
  RandRConnection& operator=(const RandRConnection&) = delete;

  bool isUsable() const { return connection_ != nullptr; }
  // The connection it goes through, for the other facilities on the same server.
  const std::shared_ptr<XcbConnection>& server() const { return server_; }
  const std::string& whyUnusable() const { return why_; }

  xcb_connection_t* xcb() const { return connection_; }
  std::uint32_t root() const { return root_; }
  // The screen's size in millimetres per pixel when the connection was made (96 dpi when the
  // server gave none): new screen sizes keep it.
  double millimetresPerPixel() const { return millimetresPerPixel_; }
  int majorVersion() const { return major_; }
  int minorVersion() const { return minor_; }
  // The server's vendor text ("The X.Org Foundation").
  const std::string& vendor() const { return vendor_; }
  // Whether the server offers the X extension of that name.
  bool hasExtension(const std::string& name);
  // The atom of that name, cached once the server knows it; 0 while no client has made it.
  std::uint32_t atom(const std::string& name);

  // The notice of each RandR event while the returned handle lives. Runs on the main thread.
  using Listener = std::function<void(RandRNotice, std::uint32_t atom)>;
  [[nodiscard]] std::shared_ptr<void> listen(Listener listener);

  // After a wait for a reply: hands the notices the wait queued to the listeners on the next turn
  // of the event loop.
  void scheduleDispatch();
  // Waits until the server has answered everything sent so far and hands every notice it sent
  // before that to the listeners now.
  void sync();
  // Hands the events the server has sent so far to their listeners now, without waiting: those a
  // wait for a reply queued and those the socket holds (XcbConnection::takeIn).
  void takeIn();
  // Tarnivox changed the screen's configuration through this connection (RandRChange): counted,
  // so that a reading made before cannot pass for the screen as it is now.
  void changedConfiguration() { ++configurationChanges_; }
  std::uint64_t configurationChanges() const { return configurationChanges_; }
  // False once the server closed the connection.
  bool isAlive() const;

 private:
  void noticed(const xcb_generic_event_t& event);
  void handOut();

  std::shared_ptr<XcbConnection> server_;
  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  double millimetresPerPixel_ = 25.4 / 96;
  int major_ = 0;
  int minor_ = 0;
  std::uint8_t firstEvent_ = 0;
  std::string vendor_;
  std::string why_;
  std::map<std::string, std::uint32_t> atoms_;
  ConnectionListeners<Listener> listeners_;
  std::vector<std::pair<RandRNotice, std::uint32_t>> notices_;  // taken in, not handed out yet
  std::uint64_t configurationChanges_ = 0;
  std::shared_ptr<void> events_;
  std::shared_ptr<void> lost_;
  Logger logger_{"RandR"};
};

}  // namespace tarnivox

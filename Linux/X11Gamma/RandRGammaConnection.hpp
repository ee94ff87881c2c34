#pragma once
// The CRTCs' gamma ramps through RandR (1.3 or later) over the application's connection to an X
// server (XcbConnection): the outputs that have a CRTC, each CRTC's gamma size, and reading and
// setting ramps. Every call completes its round trips before it returns (and leaves the events
// its waits queued to be handed out on the next turn of the event loop); a broken connection
// answers nothing. Gamma needs no connection of its own: ramps are only ever set and put back
// from the running application's main thread (those a crashed run left, by the next run at its
// start).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Linux/CrtcGamma/CrtcGammaSource.hpp"

#include "Linux/Common/XcbConnection.hpp"

namespace tarnivox {

class RandRGammaConnection final : public CrtcGammaSource {
 public:

  // Connects to `display` (an X display name such as ":1"); nothing when no server answers there
  // or it lacks RandR 1.3, with the reason in `why`.
  static std::unique_ptr<RandRGammaConnection> open(const std::string& display, std::string* why);
  // The same over the application's connection to the server.
  static std::unique_ptr<RandRGammaConnection> open(std::shared_ptr<XcbConnection> server, std::string* why);
  ~RandRGammaConnection() override;
  RandRGammaConnection(const RandRGammaConnection&) = delete;
  RandRGammaConnection& operator=(const RandRGammaConnection&) = delete;

  // The server as one key: "host:number", "" for the host on a local server (":1" and ":1.0"
  // give ":1").
  const std::string& serverKey() const override { return serverKey_; }
  std::string_view serverKind() const override { return "X server"; }
  bool isBroken() const override;

  // The outputs of the screen that drive a CRTC, in the server's order. Asked again only when
  // the screen's configuration changed since the last call.
  const std::vector<Output>& outputs() override;
  // The CRTCs of the screen with their gamma sizes.
  std::vector<std::pair<std::uint32_t, std::uint16_t>> crtcs();
  // The CRTC's ramps now; nothing when it has none or does not exist.
  std::optional<GammaRamps> gamma(std::uint32_t crtc) override;
  // 0 when the server took them, otherwise the X error code (or -1 when the connection broke).
  int setGamma(std::uint32_t crtc, const GammaRamps& ramps) override;

 private:
  RandRGammaConnection(std::shared_ptr<XcbConnection> server, std::string serverKey);

  std::shared_ptr<XcbConnection> server_;
  xcb_connection_t* connection_;
  std::uint32_t root_;
  std::string serverKey_;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> stamps_;  // timestamp, configuration timestamp
  std::vector<Output> outputs_;
};

}  // namespace tarnivox

#pragma once
// The rules of the loopback HTTP interface: its default port and head limit, the routing of a
// request head to a command with its bearer-token check, new tokens, and the exact bytes of every
// response. The listener and the model that runs routes live elsewhere.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "Entities/Command/AppCommand.hpp"
#include "Entities/Command/ControlProtocol.hpp"
#include "Entities/Common/Base64.hpp"

namespace tarnivox {

struct HTTPControl {
  HTTPControl() = delete;

  static constexpr std::uint16_t defaultPort = 55780;
  // A head that has not ended within this many bytes is answered 413 and never routed.
  static constexpr std::size_t maxHeadSize = 8192;

  // What an accepted request asks for: a command to run, or the display listing.
  class Route {
   public:
    static Route run(AppCommand command) { return Route(std::move(command)); }
    static Route list() { return Route(std::nullopt); }

    bool isList() const { return !command_; }
    // The command of a `run` route; null for `list`.
    const AppCommand* command() const { return command_ ? &*command_ : nullptr; }

    friend bool operator==(const Route&, const Route&) = default;

   private:
    explicit Route(std::optional<AppCommand> command) : command_(std::move(command)) {}
    std::optional<AppCommand> command_;
  };

  // Why a request is refused.
  enum class Rejection { badRequest, unauthorized, notFound, methodNotAllowed };
  // 400, 401, 404, 405.
  static std::int64_t status(Rejection rejection);

  // Routes one request head; `token` is the token the interface expects now (an empty one
  // authorises nothing). The token is compared without an early exit.
  static std::variant<Route, Rejection> route(std::span<const std::uint8_t> head, std::string_view token);

  // 64 lower-case hexadecimal digits from 32 bytes of the system's secure random source.
  static std::string newToken();

  // The complete response: status line, plain-text UTF-8 head lines, body (the text or, when it
  // is empty, the reason phrase) and a line feed.
  static Bytes response(std::int64_t status, std::string_view text);
  // The response to a command's reply: status 0 gives 200, 1 gives 422, any other 400.
  static Bytes response(const ControlProtocol::Reply& reply);
};

}  // namespace tarnivox

#pragma once
// The wire format between `tvx` and the running application: where the socket lies, how one
// request (the tool's argument words) and one reply (a status and a text) become bytes, and how
// a line typed into the in-app console becomes the same words. Both sides build this file, so
// they agree byte for byte.
//
// One exchange: the client connects, writes the encoded request (one JSON line) and reads up to
// a line feed; the server reads up to the first line feed, answers with one reply line and closes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Entities/Common/AppPaths.hpp"
#include "Entities/Common/Base64.hpp"
#include "Entities/Common/Json.hpp"

namespace tarnivox {

struct ControlProtocol {
  ControlProtocol() = delete;

  // Outcome of one request. Status 0: done (text empty or the requested text); 1: the command
  // ran and failed (text: the failure's sentence); 2: the request gives no command.
  struct Reply {
    std::int32_t status = 0;
    std::string text;

    Json toJson() const;
    static Reply fromJson(const Json& value);
    friend bool operator==(const Reply&, const Reply&) = default;
  };

  // The longest request a server reads. A request must fit to be served; longer input is
  // answered with status 2 and never buffered further.
  static constexpr std::size_t maxRequestSize = 64 * 1024;
  // Room for a socket path in a UNIX socket address, its terminating zero byte included.
  static constexpr std::size_t socketAddressSize = 108;
  static constexpr std::string_view socketFileName = "control.sock";

  // "control.sock" in the application's runtime folder. Both ends find the socket through it;
  // `tvx` takes the same path as text (socketPath), without the file-system library.
  static std::filesystem::path socketURL(const AppPaths& paths) { return paths.runtime / socketFileName; }
  static std::string socketPath(const AppFolderTexts& folders) {
    return folders.runtime + "/" + std::string(socketFileName);
  }
  // Whether the path fits a UNIX socket address as it is; a longer one must not be cut short.
  static bool fitsSocketAddress(std::string_view socket) { return socket.size() + 1 <= socketAddressSize; }
  static bool fitsSocketAddress(const std::filesystem::path& socket) {
    return fitsSocketAddress(std::string_view(socket.native()));
  }

  // The compact JSON array of the words and a line feed.
  static Bytes encode(const std::vector<std::string>& request);
  // The words of a request; nothing unless the bytes are a JSON array of strings of at most
  // maxRequestSize bytes. White space around the JSON, the line feed included, is allowed.
  static std::optional<std::vector<std::string>> decodeRequest(std::span<const std::uint8_t> bytes);

  // The compact JSON object of the reply and a line feed.
  static Bytes encode(const Reply& reply);
  // Nothing unless the bytes are an object with an integer "status" in the signed 32-bit range
  // and a string "text"; other keys are ignored.
  static std::optional<Reply> decodeReply(std::span<const std::uint8_t> bytes);

  // The words of a typed line: split at white space, quote pairs ("…", '…', “…”, «…») keeping
  // their content together, a leading "tvx" in any case dropped. No escape character.
  static std::vector<std::string> arguments(std::string_view line);

 private:
  // The JSON text and a line feed; a failed encoding gives the line feed alone, which the
  // other side cannot decode.
  static Bytes line(const std::optional<std::string>& json);
};

}  // namespace tarnivox

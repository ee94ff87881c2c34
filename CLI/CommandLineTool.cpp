/*
 * Carries one command to the running application and brings its answer back: the words are
 * encoded, sent over a Unix stream socket, and the reply is read up to a newline and decoded. Help
 * is answered before a socket is opened, so it works while the application is not running. Local
 * failures go through fail() and share one status, while a decoded reply supplies its own; status
 * 0 sends its text to `out`, others to `err`.
 */
#include "CLI/CommandLineTool.hpp"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "Entities/Command/AppCommand.hpp"
#include "Entities/Command/ControlProtocol.hpp"

namespace tarnivox {

namespace {

int fail(std::FILE* err, std::string_view text) {
  std::fprintf(err, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(err);
  return CommandLineTool::transportFailure;
}

bool isHelpWord(std::string_view word) { return word == "help" || word == "-h" || word == "--help"; }

// Closes the socket on every way out.
struct Socket {
  int fd = -1;
  ~Socket() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

int CommandLineTool::run(const std::vector<std::string>& words, std::string_view socketPath, std::FILE* out,
                         std::FILE* err) {
  if (words.empty() || isHelpWord(words.front())) {
    const std::string help = "tvx — управление дисплеями Tarnivox\n\n" + std::string(AppCommand::usage) + "\n";
    std::fwrite(help.data(), 1, help.size(), out);
    std::fflush(out);
    return 0;
  }

  Socket socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
  if (socket.fd < 0) return fail(err, "tvx: не удалось создать сокет");

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  static_assert(sizeof address.sun_path == ControlProtocol::socketAddressSize);
  // Has to come before the copy, which takes its length from the path and would otherwise write
  // past sun_path.
  if (!ControlProtocol::fitsSocketAddress(socketPath)) return fail(err, "tvx: слишком длинный путь к сокету");
  std::memcpy(address.sun_path, socketPath.data(), socketPath.size());  // the rest of the field stays zero
  if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return fail(err, "tvx: Tarnivox не запущен или командная строка выключена (Интеграции › Командная строка)");

  // The limit holds for each read separately, so a reply arriving in pieces may take longer in
  // total.
  timeval timeout{receiveTimeoutSeconds, 0};
  ::setsockopt(socket.fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);  // best effort

  const Bytes request = ControlProtocol::encode(words);
  // MSG_NOSIGNAL turns a closed peer into an error return; a SIGPIPE would end the tool before it
  // could print anything. A short send counts as a failure too.
  if (::send(socket.fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
    return fail(err, "tvx: не удалось отправить команду");

  Bytes reply;
  std::uint8_t buffer[4096];
  while (std::find(reply.begin(), reply.end(), std::uint8_t{'\n'}) == reply.end()) {
    const ssize_t count = ::read(socket.fd, buffer, sizeof buffer);
    // End of stream, an error and the timeout all stop here; decodeReply judges whatever has
    // arrived, even nothing.
    if (count <= 0) break;
    reply.insert(reply.end(), buffer, buffer + count);
  }

  const auto decoded = ControlProtocol::decodeReply(reply);
  if (!decoded) return fail(err, "tvx: приложение не ответило");
  if (!decoded->text.empty()) {
    // Whole, even past a NUL character that the JSON may carry.
    const std::string line = (decoded->status == 0 ? "" : "tvx: ") + decoded->text + "\n";
    std::FILE* stream = decoded->status == 0 ? out : err;
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
  }
  return decoded->status;
}

}  // namespace tarnivox

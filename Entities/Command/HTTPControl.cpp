#include "Entities/Command/HTTPControl.hpp"

#include <random>
#include <vector>

#include "Entities/Command/URLComponents.hpp"
#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {

namespace {

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  while (true) {
    const auto end = text.find(separator);
    pieces.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return pieces;
    text.remove_prefix(end + separator.size());
  }
}

std::string_view trimmingSpacesAndTabs(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The token of the first "Authorization: Bearer …" line; lines of another scheme are skipped.
std::optional<std::string_view> bearerToken(std::span<const std::string_view> headerLines) {
  constexpr std::string_view kScheme = "bearer ";
  for (const auto line : headerLines) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (unicode::lowercased(trimmingSpacesAndTabs(line.substr(0, colon))) != "authorization") continue;
    const auto value = trimmingSpacesAndTabs(line.substr(colon + 1));
    if (value.size() < kScheme.size() || unicode::lowercased(value.substr(0, kScheme.size())) != kScheme) continue;
    return trimmingSpacesAndTabs(value.substr(kScheme.size()));
  }
  return std::nullopt;
}

// Same length and same bytes, looking at every byte whatever the position of a difference, so
// that the time taken tells nothing about how much of a guess was right.
bool tokenMatches(std::string_view candidate, std::string_view expected) {
  if (expected.empty() || candidate.size() != expected.size()) return false;
  volatile unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    difference = difference | static_cast<unsigned char>(candidate[i] ^ expected[i]);
  return difference == 0;
}

std::string_view reasonPhrase(std::int64_t status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 422: return "Unprocessable Content";
    default: return "Error";
  }
}

// The kernel's entropy where the standard library can name it, else its default source.
std::random_device secureRandomSource() {
  for (const char* token : {"getentropy", "/dev/urandom"}) {
    try {
      return std::random_device(token);
    } catch (const std::exception&) {
    }
  }
  return std::random_device();
}

}  // namespace

std::int64_t HTTPControl::status(Rejection rejection) {
  switch (rejection) {
    case Rejection::badRequest: return 400;
    case Rejection::unauthorized: return 401;
    case Rejection::notFound: return 404;
    case Rejection::methodNotAllowed: return 405;
  }
  return 400;
}

std::variant<HTTPControl::Route, HTTPControl::Rejection> HTTPControl::route(std::span<const std::uint8_t> head,
                                                                            std::string_view token) {
  const std::string_view raw(reinterpret_cast<const char*>(head.data()), head.size());
  // The request line must be well-formed UTF-8 as sent: a repaired byte would read as a raw
  // character of the target. The header lines are only read after repair.
  if (!unicode::isValidUTF8(raw.substr(0, raw.find("\r\n")))) return Rejection::badRequest;
  const std::string text = unicode::repairedUTF8(raw);
  const auto lines = split(text, "\r\n");

  // Request line: method, target, version, one space apart.
  const auto pieces = split(lines.front(), " ");
  if (pieces.size() != 3 || !pieces[2].starts_with("HTTP/1.") || !pieces[1].starts_with("/"))
    return Rejection::badRequest;
  const auto target = URLComponents::parse(pieces[1]);
  if (!target || target->host || target->fragment) return Rejection::badRequest;  // a path and a query only

  // Header lines end at the first empty line; nothing after it is read.
  std::size_t headerEnd = 1;
  while (headerEnd < lines.size() && !lines[headerEnd].empty()) ++headerEnd;
  const auto headerToken = bearerToken(std::span(lines).subspan(1, headerEnd - 1));

  std::optional<std::string_view> queryToken;
  if (target->queryItems) {
    for (const auto& item : *target->queryItems) {
      if (item.name != "token") continue;
      if (item.value) queryToken = *item.value;
      break;
    }
  }

  const bool authorised = (headerToken && tokenMatches(*headerToken, token)) ||
                          (queryToken && tokenMatches(*queryToken, token));
  if (!authorised) return Rejection::unauthorized;
  if (pieces[0] != "GET") return Rejection::methodNotAllowed;
  if (target->path == "/list") return Route::list();
  // "/brightness?display=Main" reads as the link tarnivox://brightness?display=Main.
  if (auto command = AppCommand::parse("tarnivox:/" + std::string(pieces[1]))) return Route::run(std::move(*command));
  return Rejection::notFound;
}

std::string HTTPControl::newToken() {
  static constexpr char digits[] = "0123456789abcdef";
  auto source = secureRandomSource();
  std::string token;
  token.reserve(64);
  for (int word = 0; word < 8; ++word) {
    const std::uint32_t bits = source();
    for (int byte = 0; byte < 4; ++byte) {
      const auto value = static_cast<std::uint8_t>(bits >> (8 * byte));
      token.push_back(digits[value >> 4]);
      token.push_back(digits[value & 0x0F]);
    }
  }
  return token;
}

Bytes HTTPControl::response(std::int64_t status, std::string_view text) {
  const auto reason = reasonPhrase(status);
  const std::string body = std::string(text.empty() ? reason : text) + "\n";
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  out += "Content-Type: text/plain; charset=utf-8\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += "Cache-Control: no-store\r\n";
  out += "Connection: close\r\n";
  if (status == 401) out += "WWW-Authenticate: Bearer\r\n";
  out += "\r\n";
  out += body;
  return Bytes(out.begin(), out.end());
}

Bytes HTTPControl::response(const ControlProtocol::Reply& reply) {
  const std::int64_t status = reply.status == 0 ? 200 : reply.status == 1 ? 422 : 400;
  return response(status, reply.text);
}

}  // namespace tarnivox

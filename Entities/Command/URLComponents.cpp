#include "Entities/Command/URLComponents.hpp"

#include <string_view>

#include "Entities/Common/PercentEncoding.hpp"
#include "Entities/Common/UnicodeText.hpp"

namespace tarnivox {

namespace {

using percent::isAlpha;
using percent::isDigit;
using percent::isHexDigit;
using percent::isSubDelimiter;
using percent::isUnreserved;

// What may stand unencoded in each part when reading.
bool allowedInHost(char c) { return isUnreserved(c) || isSubDelimiter(c); }
bool allowedInUserInfo(char c) { return allowedInHost(c) || c == ':'; }
bool allowedInPath(char c) { return percent::isPathCharacter(c); }
bool allowedInQuery(char c) { return allowedInPath(c) || c == '?'; }
bool allowedInIPLiteral(char c) { return isHexDigit(c) || c == ':' || c == '.' || isUnreserved(c) || isSubDelimiter(c); }

// What is written unencoded in a query item's name or value: never the characters that split
// items ("&", "="), that some readers take for a space ("+"), or that end the query ("#").
bool keptInQueryItem(char c) {
  return isUnreserved(c) || std::string_view("!$'()*,;:@/?").find(c) != std::string_view::npos;
}

// Checks the characters of one raw part: each allowed, a well-formed percent escape, or a byte
// of a non-ASCII character, which reads as if it were percent-encoded (the whole text has been
// checked by rawTextAllowed).
template <class Allowed>
bool wellFormed(std::string_view raw, Allowed allowed) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '%') {
      if (!percent::escapedByte(raw, i)) return false;
      i += 2;
    } else if (static_cast<unsigned char>(raw[i]) < 0x80 && !allowed(raw[i])) {
      return false;
    }
  }
  return true;
}

// Raw non-ASCII text is taken as its UTF-8 bytes percent-encoded, as links typed or sent by
// other programs often hold it ("?name=Ночь"); ill-formed UTF-8, white space (also beyond ASCII,
// such as U+00A0) and control characters (also U+0080 to U+009F) stay refused.
bool rawTextAllowed(std::string_view text) {
  if (!unicode::isValidUTF8(text)) return false;
  for (std::size_t i = 0; i < text.size();) {
    const auto point = unicode::firstCodePoint(text.substr(i));
    if (point.value >= 0x80 && (point.value <= 0x9F || unicode::isWhiteSpace(point.value))) return false;
    i += point.length;
  }
  return true;
}

// Percent-decodes a part already checked by wellFormed; nothing when the result is not UTF-8.
std::optional<std::string> decoded(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '%') {
      out.push_back(static_cast<char>(*percent::escapedByte(raw, i)));
      i += 2;
    } else {
      out.push_back(raw[i]);
    }
  }
  if (!unicode::isValidUTF8(out)) return std::nullopt;
  return out;
}

std::optional<std::vector<URLComponents::QueryItem>> queryItemsOf(std::string_view raw) {
  std::vector<URLComponents::QueryItem> items;
  if (raw.empty()) return items;
  std::size_t start = 0;
  while (true) {
    const auto end = raw.find('&', start);
    const auto piece = raw.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    URLComponents::QueryItem item;
    const auto equals = piece.find('=');
    auto name = decoded(piece.substr(0, equals));
    if (!name) return std::nullopt;
    item.name = std::move(*name);
    if (equals != std::string_view::npos) {
      auto value = decoded(piece.substr(equals + 1));
      if (!value) return std::nullopt;
      item.value = std::move(*value);
    }
    items.push_back(std::move(item));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return items;
}

// Cuts `text` at the first `delimiter`: what follows it is returned, what precedes it stays.
std::optional<std::string_view> splitOff(std::string_view& text, char delimiter) {
  const auto at = text.find(delimiter);
  if (at == std::string_view::npos) return std::nullopt;
  const auto after = text.substr(at + 1);
  text = text.substr(0, at);
  return after;
}

// The authority: [userinfo "@"] host [":" port].
bool readAuthority(std::string_view authority, URLComponents& out) {
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    if (!wellFormed(authority.substr(0, at), allowedInUserInfo)) return false;
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  bool hasPort = false;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(0, close + 1);
    if (!wellFormed(host.substr(1, host.size() - 2), allowedInIPLiteral)) return false;
    const auto rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port = rest.substr(1);
      hasPort = true;
    }
  } else {
    if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
      hasPort = true;
    }
    if (!wellFormed(host, allowedInHost)) return false;
  }
  for (const char c : port)
    if (!isDigit(c)) return false;
  auto decodedHost = decoded(host);
  if (!decodedHost) return false;
  out.host = std::move(*decodedHost);
  if (hasPort && !port.empty()) out.port = std::string(port);
  return true;
}

}  // namespace

std::optional<URLComponents> URLComponents::parse(std::string_view text) {
  if (!rawTextAllowed(text)) return std::nullopt;
  URLComponents out;
  std::string_view rest = text;

  // A scheme is everything before the first ":" that comes ahead of any "/", "?" or "#".
  const auto colon = rest.find(':');
  const auto firstDelimiter = rest.find_first_of("/?#");
  if (colon != std::string_view::npos && (firstDelimiter == std::string_view::npos || colon < firstDelimiter)) {
    const auto scheme = rest.substr(0, colon);
    if (scheme.empty() || !isAlpha(scheme.front())) return std::nullopt;
    for (const char c : scheme)
      if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    out.scheme = std::string(scheme);
    rest.remove_prefix(colon + 1);
  }

  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto end = rest.find_first_of("/?#");
    if (!readAuthority(rest.substr(0, end), out)) return std::nullopt;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }

  const auto fragment = splitOff(rest, '#');
  const auto query = splitOff(rest, '?');

  if (!wellFormed(rest, allowedInPath)) return std::nullopt;
  auto path = decoded(rest);
  if (!path) return std::nullopt;
  out.path = std::move(*path);

  if (query) {
    if (!wellFormed(*query, allowedInQuery)) return std::nullopt;
    out.queryItems = queryItemsOf(*query);
    if (!out.queryItems) return std::nullopt;
  }
  if (fragment) {
    if (!wellFormed(*fragment, allowedInQuery)) return std::nullopt;
    out.fragment = decoded(*fragment);
    if (!out.fragment) return std::nullopt;
  }
  return out;
}

std::string URLComponents::string() const {
  std::string out;
  if (scheme) out += *scheme + ":";
  if (host) {
    out += "//";
    out += percent::encoded(*host, allowedInHost);
    if (port) out += ":" + *port;
  }
  out += percent::encoded(path, allowedInPath);
  if (queryItems) {
    out += '?';
    bool first = true;
    for (const auto& item : *queryItems) {
      if (!first) out += '&';
      first = false;
      out += percent::encoded(item.name, keptInQueryItem);
      if (item.value) out += "=" + percent::encoded(*item.value, keptInQueryItem);
    }
  }
  if (fragment) out += "#" + percent::encoded(*fragment, keptInQueryItem);
  return out;
}

}  // namespace tarnivox

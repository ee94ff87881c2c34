/*
 * Turns paths and "file:" URL text into a value that holds just the decoded absolute path, and
 * back into text. The constructor is private, so outside callers start from fromPath, parse or
 * fromJson, which admit only paths that begin with '/' and hold no NUL byte. The path queries rely
 * on that leading slash.
 */
#include "Entities/Common/FileURL.hpp"

#include <vector>

#include "Entities/Common/PercentEncoding.hpp"

namespace tarnivox {
namespace {

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Copies plain characters and turns each %XX escape into one byte. A raw '?' or '#' would begin a
// query or fragment and fails the whole text, while an escaped one is part of the name: "a%3Fb"
// gives "a?b".
std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F || c == '?' || c == '#') return std::nullopt;
    if (c != '%') {
      out.push_back(static_cast<char>(c));
      continue;
    }
    const auto byte = percent::escapedByte(text, i);
    if (!byte || *byte == 0) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
    // Skips the two hex digits; the loop's own step passes the '%'.
    i += 2;
  }
  return out;
}

}  // namespace

std::optional<FileURL> FileURL::fromPath(std::string_view path) {
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
  return FileURL(std::string(path));
}

std::optional<FileURL> FileURL::parse(std::string_view text) {
  constexpr std::string_view scheme = "file:";
  if (text.size() < scheme.size() || !equalsIgnoringASCIICase(text.substr(0, scheme.size()), scheme)) return std::nullopt;
  auto rest = text.substr(scheme.size());
  // The host part is optional, so "file:/a" is read as well. The slash that ends the host stays in
  // `rest` as the start of the path.
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto host = rest.substr(0, slash);
    if (!host.empty() && !equalsIgnoringASCIICase(host, "localhost")) return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (!rest.starts_with('/')) return std::nullopt;
  auto path = percentDecoded(rest);
  if (!path) return std::nullopt;
  return FileURL(std::move(*path));
}

std::string FileURL::absoluteString() const { return "file://" + percent::encoded(path_, percent::isPathCharacter); }

std::string FileURL::lastPathComponent() const {
  std::string_view path = path_;
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return "/";
  return std::string(path.substr(path.rfind('/') + 1));
}

std::string FileURL::nameWithoutExtension() const {
  std::string name = lastPathComponent();
  const auto dot = name.rfind('.');
  // Only the last extension goes, so "a.tar.gz" gives "a.tar"; a name ending in its dot, such as
  // "a.", stays whole.
  if (dot != std::string::npos && dot > 0 && dot + 1 < name.size()) name.erase(dot);
  return name;
}

// The result keeps its trailing slash: "/a/b.icc" gives "/a/", "/a" gives "/", and the root gives
// itself.
FileURL FileURL::deletingLastPathComponent() const {
  std::string_view path = path_;
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  if (path == "/" || slash == 0) return FileURL("/");
  return FileURL(std::string(path.substr(0, slash + 1)));
}

// Uses `kept` as a stack that ".." pops, so "/a/./b/../c" gives "/a/c"; at the root ".." has no
// effect. The loop also runs with `start` at the very end, where a trailing slash yields an empty
// last component. That, or a final "." or "..", keeps the result a folder: "/a/b/.." gives "/a/".
FileURL FileURL::standardized() const {
  std::vector<std::string_view> kept;
  const std::string_view path = path_;
  bool endsInFolder = false;
  for (std::size_t start = 1; start <= path.size();) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const auto component = path.substr(start, end - start);
    const bool isLast = end == path.size();
    if (component == "..") {
      if (!kept.empty()) kept.pop_back();
      endsInFolder = isLast;
    } else if (component == "." || component.empty()) {
      endsInFolder = isLast;
    } else {
      kept.push_back(component);
      endsInFolder = false;
    }
    start = end + 1;
  }
  std::string out;
  for (const auto component : kept) {
    out += '/';
    out += component;
  }
  if (out.empty() || endsInFolder) out += '/';
  return FileURL(std::move(out));
}

FileURL FileURL::fromJson(const Json& value) {
  const auto text = json::decode<std::string>(value);
  if (auto url = parse(text)) return std::move(*url);
  throw DecodingError("Invalid URL string.");
}

}  // namespace tarnivox

#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnivox {

// A URL or relative reference split into its parts after RFC 3986, each part percent-decoded,
// and put back together with the percent-encoding that reads back to the same parts.
struct URLComponents {
  struct QueryItem {
    std::string name;
    std::optional<std::string> value;  // absent when the item has no "="

    friend bool operator==(const QueryItem&, const QueryItem&) = default;
  };

  std::optional<std::string> scheme;  // as written
  std::optional<std::string> host;    // present when there is an authority ("//"), possibly empty
  std::optional<std::string> port;    // digits, when the authority names one
  std::string path;
  std::optional<std::vector<QueryItem>> queryItems;  // present when there is a "?"
  std::optional<std::string> fragment;

  // Reads `text`; nothing when a character is not allowed where it stands, a percent sign is
  // not followed by two hexadecimal digits, or a decoded part is not well-formed UTF-8. Raw
  // non-ASCII characters (beyond the scheme and port) read as if percent-encoded, except white
  // space and control characters; raw bytes that are not well-formed UTF-8 are refused.
  static std::optional<URLComponents> parse(std::string_view text);

  // The URL text: scheme, "//" and host, path, "?" and the items joined by "&", "#" and
  // fragment; whatever would not read back as written is percent-encoded (a space as %20).
  std::string string() const;

  friend bool operator==(const URLComponents&, const URLComponents&) = default;
};

}  // namespace tarnivox

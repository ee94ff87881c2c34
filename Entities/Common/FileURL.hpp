#pragma once
// A "file:" URL naming a local file by its absolute path. Persisted as its absolute URL text
// ("file:///Library/ColorSync/Profiles/Display%20P3.icc").

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Entities/Common/Json.hpp"

namespace tarnivox {

class FileURL {
 public:
  // An absolute path ("/a/b.icc"); nothing for a relative path or one holding a NUL byte.
  static std::optional<FileURL> fromPath(std::string_view path);
  // "file:///a/b%20c.icc" or "file://localhost/a/b.icc"; nothing for other schemes, remote
  // hosts, queries, fragments, malformed escapes, control characters or an escaped NUL.
  static std::optional<FileURL> parse(std::string_view absoluteString);

  // The decoded absolute path.
  const std::string& path() const { return path_; }
  // "file://" followed by the percent-encoded path.
  std::string absoluteString() const;

  // The last path component ("b.icc"), ignoring a trailing slash; "/" for the root.
  std::string lastPathComponent() const;
  // The last path component without its extension ("b" for "b.icc", ".hidden" stays).
  std::string nameWithoutExtension() const;
  // The URL of the folder that holds this file.
  FileURL deletingLastPathComponent() const;
  // The same URL with "." and ".." path components resolved away; symbolic links are not followed.
  FileURL standardized() const;

  friend bool operator==(const FileURL&, const FileURL&) = default;
  friend auto operator<=>(const FileURL&, const FileURL&) = default;

  Json toJson() const { return absoluteString(); }
  static FileURL fromJson(const Json& value);

 private:
  explicit FileURL(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::FileURL> {
  std::size_t operator()(const tarnivox::FileURL& url) const noexcept { return std::hash<std::string>{}(url.path()); }
};

#pragma once
#include <cstddef>
#include <functional>
#include <optional>

#include "Entities/Common/FileURL.hpp"
#include "Entities/Common/Json.hpp"

namespace tarnivox {

// What to apply to a display: its factory profile, or a custom profile file.
class ProfileChoice {
 public:
  static ProfileChoice factory() { return ProfileChoice(std::nullopt); }
  static ProfileChoice custom(FileURL url) { return ProfileChoice(std::move(url)); }

  bool isFactory() const { return !url_; }
  // The file of a `custom` choice; nothing for `factory`.
  const std::optional<FileURL>& url() const { return url_; }

  friend bool operator==(const ProfileChoice&, const ProfileChoice&) = default;

  // {"factory": {}} or {"custom": {"_0": "file:///…"}}. Reading needs exactly one of the two
  // case keys and ignores any other key.
  Json toJson() const;
  static ProfileChoice fromJson(const Json& value);

 private:
  explicit ProfileChoice(std::optional<FileURL> url) : url_(std::move(url)) {}
  std::optional<FileURL> url_;
};

}  // namespace tarnivox

template <>
struct std::hash<tarnivox::ProfileChoice> {
  std::size_t operator()(const tarnivox::ProfileChoice& choice) const noexcept {
    return choice.url() ? std::hash<tarnivox::FileURL>{}(*choice.url()) : 0x9e3779b9u;
  }
};

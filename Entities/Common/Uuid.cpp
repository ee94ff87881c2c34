/*
 * Converts identifiers between 16 raw bytes and 36 characters of text, and draws random ones.
 * parse and string agree on where the hyphens stand, so lower-case text comes back the same but in
 * upper case. fromJson relies on parse and turns its empty result into an exception.
 */
#include "Entities/Common/Uuid.hpp"

#include <random>

namespace tarnivox {

namespace {
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

Uuid Uuid::random() {
  // One engine per thread, seeded on that thread's first call, so concurrent callers share no
  // state and need no lock.
  thread_local std::mt19937_64 engine{std::random_device{}()};
  Bytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    const std::uint64_t word = engine();
    for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  Bytes bytes{};
  std::size_t index = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int high = hexValue(text[i]);
    // Reading i + 1 stays in bounds: the length is 36 and the last pair starts at 34.
    const int low = hexValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[index++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  return Uuid(bytes);
}

std::string Uuid::string() const {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, the ones parse
    // checks.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(digits[bytes_[i] >> 4]);
    out.push_back(digits[bytes_[i] & 0x0F]);
  }
  return out;
}

Uuid Uuid::fromJson(const Json& value) {
  const auto text = json::decode<std::string>(value);
  if (const auto uuid = parse(text)) return *uuid;
  throw DecodingError("Attempted to decode UUID from invalid UUID string.");
}

}  // namespace tarnivox

std::size_t std::hash<tarnivox::Uuid>::operator()(const tarnivox::Uuid& uuid) const noexcept {
  std::size_t h = 1469598103934665603ULL;
  for (auto b : uuid.bytes()) h = (h ^ b) * 1099511628211ULL;
  return h;
}

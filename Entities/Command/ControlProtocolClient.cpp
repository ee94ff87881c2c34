// The client's half of the wire format: the request line it writes and the reply it reads. `tvx`
// links this file alone of the protocol, and without the JSON library: it writes the compact
// JSON of a list of strings and reads the JSON text of a reply by hand, byte for byte as that
// library writes and accepts them (the tests hold the two side by side).
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Command/ControlProtocol.hpp"

namespace tarnivox {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` (its first byte 0x80 or
// above), or 0 when it is ill-formed or cut short: no overlong forms, no surrogates, nothing
// beyond U+10FFFF.
std::size_t utf8Sequence(std::string_view text) {
  const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned first = byte(0);
  std::size_t length = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

void appendUTF8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// A JSON string in compact form: the quotes, the short escapes for the quote, the backslash and
// the usual control characters, \u00xx (lower-case) for the other control characters, every
// other character as it is. Nothing when the text is not UTF-8.
bool appendJSONString(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = utf8Sequence(text.substr(i));
      if (length == 0) return false;
      out.append(text.substr(i, length));
      i += length;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
  return true;
}

// One JSON text read the way the JSON library's parser reads it strictly (a byte order mark
// at the start allowed, nothing but white space after the value up to the end or a NUL byte,
// any depth), keeping what a reply needs: the last "status" and "text" members of a top-level
// object.
class ReplyReader {
 public:
  explicit ReplyReader(std::string_view text) : input_(text) {}

  std::optional<ControlProtocol::Reply> read() {
    if (input_.substr(0, 1) == "\xEF" && input_.substr(0, 3) != "\xEF\xBB\xBF") return std::nullopt;
    if (input_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
    skipSpace();
    if (peek() != '{') return std::nullopt;  // valid JSON or not, anything else is no reply
    ++at_;
    skipSpace();
    if (peek() == '}') {
      ++at_;
    } else {
      for (;;) {
        std::string key;
        if (peek() != '"' || !readString(&key)) return std::nullopt;
        skipSpace();
        if (peek() != ':') return std::nullopt;
        ++at_;
        skipSpace();
        if (!readMember(key)) return std::nullopt;
        skipSpace();
        if (peek() == ',') {
          ++at_;
          skipSpace();
          continue;
        }
        if (peek() != '}') return std::nullopt;
        ++at_;
        break;
      }
    }
    skipSpace();
    // The end of the text, or a NUL byte, which the library takes for the end.
    if (peek() != '\0' || !status_ || !text_) return std::nullopt;
    return ControlProtocol::Reply{*status_, std::move(*text_)};
  }

 private:
  // The value of one member: "status" and "text" are kept (the last of each wins), others are
  // only checked.
  bool readMember(const std::string& key) {
    if (key == "text") {
      text_.reset();
      if (peek() != '"') return skipValue();
      std::string value;
      if (!readString(&value)) return false;
      text_ = std::move(value);
      return true;
    }
    if (key == "status") {
      status_.reset();
      if (peek() != '-' && (peek() < '0' || peek() > '9')) return skipValue();
      return readStatus();
    }
    return skipValue();
  }

  // A number as a signed 32-bit status: an integer in range, or a whole number written with a
  // fraction or an exponent (1.0, 1e2) below 2³¹ − 1.
  bool readStatus() {
    const std::size_t start = at_;
    bool whole = true;
    if (!skipNumber(&whole)) return false;
    const std::string_view token = input_.substr(start, at_ - start);
    if (whole) {
      if (token.front() == '-') {
        std::int64_t value = 0;
        if (std::from_chars(token.data(), token.data() + token.size(), value).ec == std::errc{}) {
          if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())
            status_ = static_cast<std::int32_t>(value);
          return true;
        }
      } else {
        std::uint64_t value = 0;
        if (std::from_chars(token.data(), token.data() + token.size(), value).ec == std::errc{}) {
          if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            status_ = static_cast<std::int32_t>(value);
          return true;
        }
      }
    }
    // A fraction, an exponent or an integer too large for 64 bits: read as a double, rounded
    // as strtod rounds (in the C locale, whatever the process's).
    static const locale_t plain = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string copy(token);
    const double d = strtod_l(copy.c_str(), nullptr, plain);
    if (std::isfinite(d) && std::trunc(d) == d && d >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
        d < static_cast<double>(std::numeric_limits<std::int32_t>::max()))
      status_ = static_cast<std::int32_t>(d);
    return true;
  }

  char peek() const { return at_ < input_.size() ? input_[at_] : '\0'; }
  bool atEnd() const { return at_ >= input_.size(); }

  void skipSpace() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
  }

  bool skipDigits() {
    const std::size_t start = at_;
    while (!atEnd() && peek() >= '0' && peek() <= '9') ++at_;
    return at_ > start;
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?; `whole` is cleared by a fraction or exponent.
  bool skipNumber(bool* whole) {
    if (peek() == '-') ++at_;
    if (peek() == '0') {
      ++at_;
    } else if (peek() >= '1' && peek() <= '9') {
      skipDigits();
    } else {
      return false;
    }
    if (peek() == '.') {
      ++at_;
      *whole = false;
      if (!skipDigits()) return false;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      *whole = false;
      if (peek() == '+' || peek() == '-') ++at_;
      if (!skipDigits()) return false;
    }
    return true;
  }

  std::optional<std::uint32_t> hexQuad() {
    if (input_.size() - at_ < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = input_[at_++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') value |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') value |= static_cast<std::uint32_t>(c - 'A' + 10);
      else return std::nullopt;
    }
    return value;
  }

  // A string from its opening quote; its decoded text goes to `out` when that is given.
  bool readString(std::string* out) {
    ++at_;
    for (;;) {
      if (atEnd()) return false;
      const auto c = static_cast<unsigned char>(input_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const std::size_t length = utf8Sequence(input_.substr(at_));
        if (length == 0) return false;
        if (out) out->append(input_.substr(at_, length));
        at_ += length;
        continue;
      }
      ++at_;
      if (c != '\\') {
        if (out) *out += static_cast<char>(c);
        continue;
      }
      if (atEnd()) return false;
      const char escape = input_[at_++];
      char plain = 0;
      switch (escape) {
        case '"': plain = '"'; break;
        case '\\': plain = '\\'; break;
        case '/': plain = '/'; break;
        case 'b': plain = '\b'; break;
        case 'f': plain = '\f'; break;
        case 'n': plain = '\n'; break;
        case 'r': plain = '\r'; break;
        case 't': plain = '\t'; break;
        case 'u': {
          auto codePoint = hexQuad();
          if (!codePoint || (*codePoint >= 0xDC00 && *codePoint <= 0xDFFF)) return false;
          if (*codePoint >= 0xD800 && *codePoint <= 0xDBFF) {
            if (input_.substr(at_, 2) != "\\u") return false;
            at_ += 2;
            const auto lowHalf = hexQuad();
            if (!lowHalf || *lowHalf < 0xDC00 || *lowHalf > 0xDFFF) return false;
            codePoint = 0x10000 + ((*codePoint - 0xD800) << 10) + (*lowHalf - 0xDC00);
          }
          if (out) appendUTF8(*out, *codePoint);
          continue;
        }
        default: return false;
      }
      if (out) *out += plain;
    }
  }

  // Any value, nested to any depth (kept on a stack of its own, not the call stack).
  bool skipValue() {
    std::vector<char> open;  // '}' or ']' for each container entered
    for (;;) {
      const char c = peek();
      if (c == '{' || c == '[') {
        ++at_;
        skipSpace();
        if (peek() == (c == '{' ? '}' : ']')) {
          ++at_;
        } else {
          open.push_back(c == '{' ? '}' : ']');
          if (c == '{') {
            if (peek() != '"' || !readString(nullptr)) return false;
            skipSpace();
            if (peek() != ':') return false;
            ++at_;
            skipSpace();
          }
          continue;  // the first element
        }
      } else if (c == '"') {
        if (!readString(nullptr)) return false;
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        bool whole = true;
        if (!skipNumber(&whole)) return false;
      } else if (input_.substr(at_, 4) == "true" || input_.substr(at_, 4) == "null") {
        at_ += 4;
      } else if (input_.substr(at_, 5) == "false") {
        at_ += 5;
      } else {
        return false;
      }
      // After a complete value: close containers, or move to the next element.
      for (;;) {
        if (open.empty()) return true;
        skipSpace();
        if (peek() == open.back()) {
          ++at_;
          open.pop_back();
          continue;
        }
        if (peek() != ',') return false;
        ++at_;
        skipSpace();
        if (open.back() == '}') {
          if (peek() != '"' || !readString(nullptr)) return false;
          skipSpace();
          if (peek() != ':') return false;
          ++at_;
          skipSpace();
        }
        break;
      }
    }
  }

  std::string_view input_;
  std::size_t at_ = 0;
  std::optional<std::int32_t> status_;
  std::optional<std::string> text_;
};

}  // namespace

Bytes ControlProtocol::encode(const std::vector<std::string>& request) {
  std::string json = "[";
  for (std::size_t i = 0; i < request.size(); ++i) {
    if (i > 0) json += ',';
    if (!appendJSONString(json, request[i])) return Bytes{'\n'};  // not UTF-8: the line feed alone
  }
  json += "]\n";
  return Bytes(json.begin(), json.end());
}

std::optional<ControlProtocol::Reply> ControlProtocol::decodeReply(std::span<const std::uint8_t> bytes) {
  return ReplyReader({reinterpret_cast<const char*>(bytes.data()), bytes.size()}).read();
}

}  // namespace tarnivox

/*
 * Turns request bytes into argument words and a reply into one line of bytes. Decoding checks the
 * size, then lets the parser drive a StringArrayReader, whose first false return ends the parse.
 * Encoding passes a reply through toJson, compactJSON and line, so text that cannot be encoded
 * still yields a terminated line.
 */
#include "Entities/Command/ControlProtocol.hpp"

namespace tarnivox {

namespace {

// Accepts exactly one flat JSON array of strings and stops at the first thing that is not,
// so that nested input is never built up.
class StringArrayReader : public nlohmann::json_sax<Json> {
 public:
  std::vector<std::string> words;

  bool null() override { return false; }
  bool boolean(bool) override { return false; }
  bool number_integer(number_integer_t) override { return false; }
  bool number_unsigned(number_unsigned_t) override { return false; }
  bool number_float(number_float_t, const string_t&) override { return false; }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return false; }
  bool key(string_t&) override { return false; }
  bool end_object() override { return false; }
  // The depth check refuses a bare top-level string, which arrives while depth_ is still 0.
  bool string(string_t& value) override {
    if (depth_ != 1) return false;
    words.push_back(std::move(value));
    return true;
  }
  // For ["a",["b"]] the inner bracket raises depth_ to 2, so this returns false and the parse
  // stops before "b" is read.
  bool start_array(std::size_t) override { return ++depth_ == 1 && !done_; }
  bool end_array() override {
    --depth_;
    done_ = true;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  int depth_ = 0;
  bool done_ = false;
};

std::optional<std::string> compactJSON(const Json& value) {
  try {
    // Indent -1 keeps the output on one line, and line feeds inside strings are escaped, so the
    // one that line() appends is the only one the reader meets.
    return value.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const Json::exception&) {
    return std::nullopt;  // a string that is not UTF-8
  }
}

// The view borrows the bytes, which must outlive it.
std::string_view asText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

Json ControlProtocol::Reply::toJson() const { return Json{{"status", status}, {"text", text}}; }

ControlProtocol::Reply ControlProtocol::Reply::fromJson(const Json& value) {
  json::requireObject(value, "Reply");
  return Reply{json::required<std::int32_t>(value, "status"), json::required<std::string>(value, "text")};
}

Bytes ControlProtocol::line(const std::optional<std::string>& json) {
  Bytes out;
  if (json) out.assign(json->begin(), json->end());
  out.push_back('\n');
  return out;
}

Bytes ControlProtocol::encode(const Reply& reply) { return line(compactJSON(reply.toJson())); }

std::optional<std::vector<std::string>> ControlProtocol::decodeRequest(std::span<const std::uint8_t> bytes) {
  // The line feed counts too: 65536 bytes pass, 65537 are refused before any parsing.
  if (bytes.size() > maxRequestSize) return std::nullopt;
  const auto text = asText(bytes);
  StringArrayReader reader;
  // For ["a",1] the word "a" is already stored when the number fails the parse; it is dropped with
  // the reader. An empty array succeeds with no words.
  if (!Json::sax_parse(text.begin(), text.end(), &reader)) return std::nullopt;
  // A member is not moved implicitly on return, so without std::move the words would be copied.
  return std::move(reader.words);
}


}  // namespace tarnivox

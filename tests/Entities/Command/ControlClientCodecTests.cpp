// The client writes its request and reads the reply without the JSON library, which the rest of
// the protocol uses: both must behave exactly as that library does. Each case is held against
// the library: the same bytes for a request, the same reply or the same refusal for a reply.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Entities/Command/ControlProtocol.hpp"

namespace tarnivox {
namespace {

// What the library makes of a request: its compact JSON, or the line feed alone when a word
// is not UTF-8.
std::string libraryRequest(const std::vector<std::string>& words) {
  try {
    return Json(words).dump(-1, ' ', false, Json::error_handler_t::strict) + "\n";
  } catch (const Json::exception&) {
    return "\n";
  }
}

// What the library makes of a reply: an object with an integer status in range and a text.
std::optional<ControlProtocol::Reply> libraryReply(const std::string& text) {
  try {
    return ControlProtocol::Reply::fromJson(json::parse(text));
  } catch (const DecodingError&) {
    return std::nullopt;
  }
}

std::string asString(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

std::optional<ControlProtocol::Reply> clientReply(const std::string& text) {
  return ControlProtocol::decodeReply(
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Words of every kind of character: escapes, control characters, DEL, UTF-8 of each length and
// the ill-formed sequences the library refuses (overlong, surrogate, beyond U+10FFFF, cut short).
TEST(ControlClientCodec, RequestsAreTheLibrarysCompactJSON) {
  const std::vector<std::vector<std::string>> fixed{
      {},
      {""},
      {"list"},
      {"brightness", "Studio Display", "50"},
      {"a\"b\\c/d", "\b\f\n\r\t", std::string("\0\x01\x1f\x7f", 4)},
      {"Экран «1» — 100 %", "\xF0\x9F\x98\x80", "\xE2\x80\xA8"},
      {"\xC0\xAF"},
      {"\xED\xA0\x80"},
      {"\xF4\x90\x80\x80"},
      {"ok", "\xE2\x82"},
      {"\x80"},
      {"\xFF"},
  };
  for (const auto& words : fixed) EXPECT_EQ(asString(ControlProtocol::encode(words)), libraryRequest(words));

  std::mt19937 generator(76);
  const std::vector<std::string> pieces{"a", "\"", "\\", "\n", "\x01", "\x7f", "\xC3\xA9", "\xE2\x80\x94", "\xF0\x9F\x98\x80",
                                        "\xC3", "\xE2\x80", "\xED\xBF\xBF", "\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF", " ", "/"};
  for (int n = 0; n < 3000; ++n) {
    std::vector<std::string> words(generator() % 4);
    for (auto& word : words)
      for (unsigned k = generator() % 6; k > 0; --k) {
        if (generator() % 8 == 0) word += static_cast<char>(generator() % 256);
        else word += pieces[generator() % pieces.size()];
      }
    ASSERT_EQ(asString(ControlProtocol::encode(words)), libraryRequest(words)) << n;
  }
}

TEST(ControlClientCodec, RepliesAreReadAsTheLibraryReadsThem) {
  const std::vector<std::string> fixed{
      "", "{}", "[]", "null", "{\"status\":0,\"text\":\"\"}", "{\"status\":0,\"text\":\"\"}\n",
      "\xEF\xBB\xBF{\"status\":0,\"text\":\"x\"}", "\xEF\xBB{\"status\":0,\"text\":\"x\"}",
      " \t\r\n{ \"text\" : \"a\" , \"status\" : 2 } \n", "{\"status\":1,\"status\":2,\"text\":\"a\"}",
      "{\"status\":1,\"text\":\"a\",\"status\":null}", "{\"st\\u0061tus\":3,\"text\":\"\\u00e9\\ud83d\\ude00\"}",
      "{\"status\":0,\"text\":\"\\ud800\"}", "{\"status\":0,\"text\":\"\\udc00\"}",
      "{\"status\":0,\"text\":\"\\ud800\\u0041\"}", "{\"status\":0,\"text\":\"a\\u0000b\"}",
      "{\"status\":0,\"text\":\"\\/\\b\\f\\n\\r\\t\\\"\\\\\"}", "{\"status\":0,\"text\":\"\\x\"}",
      "{\"status\":0,\"text\":\"\x7f\"}", "{\"status\":0,\"text\":\"\x01\"}", "{\"status\":0,\"text\":\"\xC0\xAF\"}",
      "{\"status\":1.0,\"text\":\"\"}", "{\"status\":1e2,\"text\":\"\"}", "{\"status\":1.5,\"text\":\"\"}",
      "{\"status\":-0,\"text\":\"\"}", "{\"status\":-0.0,\"text\":\"\"}", "{\"status\":1e-400,\"text\":\"\"}",
      "{\"status\":1e400,\"text\":\"\"}", "{\"status\":2147483647,\"text\":\"\"}",
      "{\"status\":2147483648,\"text\":\"\"}", "{\"status\":2147483647.0,\"text\":\"\"}",
      "{\"status\":-2147483648,\"text\":\"\"}", "{\"status\":-2147483648.0,\"text\":\"\"}",
      "{\"status\":-2147483649,\"text\":\"\"}", "{\"status\":18446744073709551616,\"text\":\"\"}",
      "{\"status\":-9223372036854775809,\"text\":\"\"}", "{\"status\":01,\"text\":\"\"}",
      "{\"status\":1.,\"text\":\"\"}", "{\"status\":.5,\"text\":\"\"}", "{\"status\":+1,\"text\":\"\"}",
      "{\"status\":1e,\"text\":\"\"}", "{\"status\":true,\"text\":\"\"}", "{\"status\":\"0\",\"text\":\"\"}",
      "{\"status\":0,\"text\":null}", "{\"status\":0,\"text\":[]}", "{\"status\":0}", "{\"text\":\"\"}",
      "{\"status\":0,\"text\":\"a\"} {\"status\":1,\"text\":\"b\"}", "{\"status\":0,\"text\":\"a\"},",
      "{\"status\":0,\"text\":\"a\",}", "{\"status\":0,,\"text\":\"a\"}", "{\"status\" 0,\"text\":\"a\"}",
      "{\"status\":0,\"text\":\"a\"", "{\"status\":0,\"text\":\"a",
      "{\"status\":0,\"text\":\"a\",\"x\":{\"y\":[1,-2.5e+3,true,false,null,{},[],\"z\"]}}",
      "{\"status\":0,\"text\":\"a\",\"x\":[1 2]}", "{\"status\":0,\"text\":\"a\",\"x\":{\"y\"}}",
      "{\"status\":0,\"text\":\"a\",\"x\":tru}", "{\"status\":0,\"text\":\"a\",\"x\":nul}",
      "{\"status\":0,\"text\":\"a\",\"x\":[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]}",
      "{\"status\":0,\"text\":\"a\",\"x\":[[[[]]]}", std::string("{\"status\":0,\"text\":\"a\"}\0", 24),
      std::string("{\"status\":0,\"text\":\"a\"}\n\0}}", 27), std::string("{\"status\":0\0,\"text\":\"a\"}", 24),
      std::string("\0{\"status\":0,\"text\":\"a\"}", 24),
  };
  for (const auto& text : fixed) EXPECT_EQ(clientReply(text), libraryReply(text)) << text;

  // Replies cut, stretched and altered at random, byte by byte.
  const std::vector<std::string> seeds{
      "{\"status\":0,\"text\":\"Test\\t1552-41006-12345\\t50 %\\t1512×982 HiDPI 120 Гц\"}\n",
      "{\"status\":2,\"text\":\"Не понял команду\",\"extra\":[1,{\"a\":null}]}\n",
      "{\"text\":\"\\u00e9\\ud83d\\ude00\",\"status\":-1.0e0}"};
  const std::string alphabet = std::string("{}[]:,\"\\/ \t\n0123456789-+.eEtruefalsnu\x01\x7f\xC3\xA9\xED\xA0\xF0\x9F") + '\0';
  std::mt19937 generator(2026);
  for (int n = 0; n < 20000; ++n) {
    std::string text = seeds[generator() % seeds.size()];
    for (unsigned edits = 1 + generator() % 3; edits > 0; --edits) {
      const std::size_t at = text.empty() ? 0 : generator() % text.size();
      const char c = alphabet[generator() % alphabet.size()];
      switch (generator() % 3) {
        case 0: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
        case 1:
          if (!text.empty()) text.erase(at, 1);
          break;
        default:
          if (!text.empty()) text[at] = c;
      }
    }
    ASSERT_EQ(clientReply(text), libraryReply(text)) << n << ": " << text;
  }
}

}  // namespace
}  // namespace tarnivox

/*
 * Pins the byte form of requests and replies, the splitting of a typed line into words and the
 * path of the control socket. Encoded results are compared as exact text, and several are decoded
 * again to show that both directions agree. Malformed input reaches the decoders as hand-written
 * bytes, and a refusal shows as std::nullopt rather than a partly filled value. The tests share no
 * mutable state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "Entities/Command/ControlProtocol.hpp"
#include "CommandTestSupport.hpp"

namespace tarnivox {
namespace {

using Words = std::vector<std::string>;

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
using command_test::text;

TEST(ControlProtocol, EncodesARequestAsOneCompactJSONLine) {
  const auto encoded = ControlProtocol::encode(Words{"brightness", "Main", "50"});
  EXPECT_EQ(text(encoded), "[\"brightness\",\"Main\",\"50\"]\n");
  // The array takes 26 bytes and the line feed one more, so the size includes the terminator.
  EXPECT_EQ(encoded.size(), 27u);
  // Line feeds inside a word are escaped, so a request is always one line.
  const auto multiline = ControlProtocol::encode(Words{"preset", "a\nb", "Ночь"});
  EXPECT_EQ(text(multiline), "[\"preset\",\"a\\nb\",\"Ночь\"]\n");
  EXPECT_EQ(ControlProtocol::decodeRequest(multiline), (Words{"preset", "a\nb", "Ночь"}));
  // Words that are not UTF-8 cannot be encoded: the line feed alone, which nobody decodes.
  const auto failed = ControlProtocol::encode(Words{"preset", "\xFF"});
  EXPECT_EQ(text(failed), "\n");
  EXPECT_EQ(ControlProtocol::decodeRequest(failed), std::nullopt);
}

TEST(ControlProtocol, DecodesOnlyArraysOfStrings) {
  // An empty array is a valid request without words, distinct from std::nullopt. White space
  // around the array is accepted, a second value after it is not. One element that is not a string
  // refuses the whole request, so the good words before it are not returned.
  const std::vector<std::pair<std::string, std::optional<Words>>> cases = {
      {"[]", Words{}},
      {"  [\"list\"] \n", Words{"list"}},
      {"[\"a\",\"\\u00e9\"]\r\n", Words{"a", "é"}},
      {"[\"a\", 1]", std::nullopt},
      {"[[\"a\"]]", std::nullopt},
      {"[\"a\", null]", std::nullopt},
      {"{\"a\": \"b\"}", std::nullopt},
      {"\"list\"", std::nullopt},
      {"[\"a\"] [\"b\"]", std::nullopt},
      {"[\"a\"", std::nullopt},
      {"[\"\xFF\"]", std::nullopt},
      {"", std::nullopt},
      {"\n", std::nullopt},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(ControlProtocol::decodeRequest(bytes(input)), expected) << input;
}

TEST(ControlProtocol, RefusesRequestsBeyondTheLimit) {
  const std::string word(ControlProtocol::maxRequestSize - 5, 'a');
  const auto fits = ControlProtocol::encode(Words{word});  // 2 + size + 2 + line feed
  ASSERT_EQ(fits.size(), ControlProtocol::maxRequestSize);
  EXPECT_EQ(ControlProtocol::decodeRequest(fits), Words{word});
  // One more letter makes maxRequestSize + 1 bytes: the limit is inclusive and counts the line
  // feed.
  const auto tooLong = ControlProtocol::encode(Words{word + "a"});
  EXPECT_EQ(ControlProtocol::decodeRequest(tooLong), std::nullopt);
  // Deep nesting is refused at its first level, never built up.
  const std::string deep(ControlProtocol::maxRequestSize, '[');
  EXPECT_EQ(ControlProtocol::decodeRequest(bytes(deep)), std::nullopt);
}

TEST(ControlProtocol, EncodesAndDecodesReplies) {
  const ControlProtocol::Reply done{0, ""};
  const auto encoded = ControlProtocol::encode(done);
  EXPECT_EQ(text(encoded), "{\"status\":0,\"text\":\"\"}\n");
  EXPECT_EQ(ControlProtocol::decodeReply(encoded), done);

  const ControlProtocol::Reply failed{1, "Экран «Dell» не найден"};
  EXPECT_EQ(ControlProtocol::decodeReply(ControlProtocol::encode(failed)), failed);

  // Key order is free and unknown keys are ignored, but status and text must both be there with
  // the right type. 4294967296 is 2 to the power 32, so cutting it to 32 bits would yield status
  // 0, the same as the reply named done.
  const std::vector<std::pair<std::string, std::optional<ControlProtocol::Reply>>> cases = {
      {"{\"text\":\"x\",\"status\":2,\"extra\":true}", ControlProtocol::Reply{2, "x"}},
      {"{\"status\":-2147483648,\"text\":\"\"}", ControlProtocol::Reply{-2147483648, ""}},
      {"{\"status\":0}", std::nullopt},
      {"{\"text\":\"x\"}", std::nullopt},
      {"{\"status\":1.5,\"text\":\"x\"}", std::nullopt},
      {"{\"status\":4294967296,\"text\":\"x\"}", std::nullopt},
      {"{\"status\":2147483648,\"text\":\"x\"}", std::nullopt},
      {"{\"status\":\"0\",\"text\":\"x\"}", std::nullopt},
      {"{\"status\":true,\"text\":\"x\"}", std::nullopt},
      {"{\"status\":0,\"text\":null}", std::nullopt},
      {"{\"status\":0,\"text\":5}", std::nullopt},
      {"[0, \"x\"]", std::nullopt},
      {"\n", std::nullopt},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(ControlProtocol::decodeReply(bytes(input)), expected) << input;
}

TEST(ControlProtocol, SplitsTypedLinesIntoWords) {
  // The word tvx is dropped only in first place, in either case and even when quoted. Quoted text
  // joins its neighbours, so a«b c»d is one word, and other quote marks inside a pair are plain
  // characters. A quote left open runs to the end of the line.
  const std::vector<std::pair<std::string, Words>> cases = {
      {"tvx brightness \"Studio Display\" 50", {"brightness", "Studio Display", "50"}},
      {"TVX list", {"list"}},
      {"tvx", {}},
      {"", {}},
      {"   ", {}},
      {"\"\"", {""}},
      {"preset ''", {"preset", ""}},
      {"a«b c»d", {"ab cd"}},
      {"«say \"hi\"»", {"say \"hi\""}},
      {"“Left Monitor” on", {"Left Monitor", "on"}},
      {"”x”", {"”x”"}},  // a closing mark opens nothing
      {"preset \"Night mode", {"preset", "Night mode"}},
      {"a\tb\nc\r\nd  \t e", {"a", "b", "c", "d", "e"}},
      {"a\u2003b\u00A0c", {"a", "b", "c"}},  // Unicode white space separates too
      {"C:\\Users\\me", {"C:\\Users\\me"}},    // no escape character
      {"'don\"t' stop", {"don\"t", "stop"}},
      {"brightness tvx 5", {"brightness", "tvx", "5"}},
      {"\"tvx\" list", {"list"}},
      {"\"\u0301x y", {"\"\u0301x", "y"}},  // a quote with a combining mark is another character
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(ControlProtocol::arguments(line), expected) << line;
}

TEST(ControlProtocol, SocketLivesInTheApplicationsRuntimeFolder) {
  const auto socket = ControlProtocol::socketURL(AppPaths{.runtime = "/run/user/1000/io.tarnivox.Tarnivox"});
  EXPECT_EQ(socket, std::filesystem::path("/run/user/1000/io.tarnivox.Tarnivox/control.sock"));
  EXPECT_TRUE(ControlProtocol::fitsSocketAddress(socket));

  // 107 bytes and the terminating zero fill the address exactly; one more byte does not fit.
  const std::string folder = "/" + std::string(107 - 1 - 1 - 12, 'd');
  // The subtraction leaves 93 letters: 1 slash + 93 letters + 1 separator + 12 characters of
  // control.sock = 107.
  const auto longest = std::filesystem::path(folder) / "control.sock";
  ASSERT_EQ(longest.native().size(), 107u);
  EXPECT_TRUE(ControlProtocol::fitsSocketAddress(longest));
  EXPECT_FALSE(ControlProtocol::fitsSocketAddress(std::filesystem::path(folder + "d") / "control.sock"));
}

}  // namespace
}  // namespace tarnivox

/*
 * Feeds raw request heads to HTTPControl::route and compares the Route or Rejection that comes
 * back, then checks the bytes that HTTPControl::response writes. The cases fix the order of the
 * checks: the request line first, then the token, and only then the method and path. That order
 * decides which rejection a request with several faults gets. Small helpers build the heads, so
 * that most cases differ from a valid request in one detail. Captured requests stored beside the
 * test cover what a real client sends.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Support/SourcePath.hpp"
#include <fstream>
#include <iterator>
#include <set>

#include "Entities/Command/HTTPControl.hpp"
#include "CommandTestSupport.hpp"

namespace tarnivox {
namespace {

using Rejection = HTTPControl::Rejection;
using Route = HTTPControl::Route;
using Outcome = std::variant<Route, Rejection>;

// 64 lower-case hexadecimal digits, the same form that newToken is held to at the end.
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The token here is the one the server expects, not the one the request carries; the request's own
// token is inside the head.
Outcome route(std::string_view head, std::string_view token = kToken) {
  return HTTPControl::route(Bytes(head.begin(), head.end()), token);
}

// Extra headers must bring their own line ending, because the last CRLF added here is the blank
// line that closes the head.
std::string head(std::string_view requestLine, std::string_view headers = "") {
  return std::string(requestLine) + "\r\nHost: 127.0.0.1:55780\r\n" + std::string(headers) + "\r\n";
}

// Ends in CRLF so that it can be passed to head as it is or joined to other headers. Appended
// after head instead, it lands behind the blank line.
std::string bearer(std::string_view token = kToken) { return "Authorization: Bearer " + std::string(token) + "\r\n"; }

using command_test::text;

// Request heads written by curl 7.88.1 (Debian 12) against a listener, byte for byte.
TEST(HTTPControl, RoutesHeadsCapturedFromCurl) {
  const std::filesystem::path folder = testing::sourcePath(__FILE__).parent_path() / "curl";
  const std::vector<std::pair<std::string, Outcome>> cases = {
      {"list-bearer.http", Route::list()},
      {"brightness-query-token.http", Route::run(AppCommand::setBrightness("Studio Display", 40))},
      {"post-list.http", Rejection::methodNotAllowed},
      {"open-desk-no-token.http", Rejection::unauthorized},
      {"preset-name-encoded.http", Route::run(AppCommand::applyPreset(AppCommand::PresetReference::byName("Ночь")))},
      // curl sends the name's UTF-8 bytes as they are.
      {"preset-name-raw-utf8.http", Route::run(AppCommand::applyPreset(AppCommand::PresetReference::byName("Ночь")))},
      {"oauth2-bearer.http", Route::run(AppCommand::open(AppCommand::Surface::studio))},
      {"basic-then-query.http", Route::run(AppCommand::open(AppCommand::Surface::pult))},
      {"http10.http", Rejection::notFound},  // value=140
  };
  for (const auto& [file, expected] : cases) {
    std::ifstream in(folder / file, std::ios::binary);
    // Without this stop, a file that cannot be opened would be read as an empty request and fail
    // with a misleading badRequest.
    ASSERT_TRUE(in) << (folder / file);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string captured((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(route(captured), expected) << file;
  }
}

TEST(HTTPControl, ChecksTheRequestLineFirst) {
  // Nearly all of these carry the right token, so a badRequest comes from the request line alone.
  // Exactly one space separates the three parts, and the target must be a path, not a full URL.
  // Raw UTF-8 is accepted in the curl cases above, but a cut sequence, a no-break space or a C1
  // control is refused.
  const std::vector<std::pair<std::string, Outcome>> cases = {
      {head("GET /list HTTP/1.1", bearer()), Route::list()},
      {head("GET /list HTTP/1.0", bearer()), Route::list()},
      {head("GET /list HTTP/2", bearer()), Rejection::badRequest},
      {head("GET  /list HTTP/1.1", bearer()), Rejection::badRequest},
      {head("GET /list HTTP/1.1 ", bearer()), Rejection::badRequest},
      {head("GET http://127.0.0.1/list HTTP/1.1", bearer()), Rejection::badRequest},
      {head("GET /li st HTTP/1.1", bearer()), Rejection::badRequest},
      {head("GET /list%zz HTTP/1.1", bearer()), Rejection::badRequest},
      {head("GET /list#top HTTP/1.1", bearer()), Rejection::badRequest},
      {head("GET /list\xFF HTTP/1.1", bearer()), Rejection::badRequest},
      {head("GET /preset/apply?name=\xD0 HTTP/1.1", bearer()), Rejection::badRequest},  // a cut character
      {head("GET /preset/apply?name=\xC2\xA0 HTTP/1.1", bearer()), Rejection::badRequest},  // no-break space
      {head("GET /preset/apply?name=\xC2\x85 HTTP/1.1", bearer()), Rejection::badRequest},  // next line (C1)
      {head("GET /list HTTP/1.1\nAuthorization: Bearer " + kToken), Rejection::badRequest},  // bare line feeds
      {"", Rejection::badRequest},
      // The request line is checked before the token.
      {head("GET /list HTTP/2"), Rejection::badRequest},
  };
  for (const auto& [request, expected] : cases) EXPECT_EQ(route(request), expected) << request;
}

TEST(HTTPControl, AuthorisesByBearerHeaderOrTokenQueryItem) {
  const std::string shorter = kToken.substr(1);
  std::string oneByteOff = kToken;
  oneByteOff.back() = 'e';
  // Header name and scheme ignore case, while the query key token does not. Either source is
  // enough: a wrong header does not spoil a right query token, nor the reverse. A Basic header
  // before the Bearer one is passed over, but a wrong first token item is not rescued by a right
  // second one. An unknown path or a POST without a token gives unauthorized, not notFound or
  // methodNotAllowed.
  const std::vector<std::pair<std::string, Outcome>> cases = {
      {head("GET /list HTTP/1.1", "AUTHORIZATION:  bEaReR " + kToken + "  \r\n"), Route::list()},
      {head("GET /list HTTP/1.1", "Authorization: Basic dXNlcjpwYXNz\r\n" + bearer()), Route::list()},
      {head("GET /list HTTP/1.1", "X-Authorization: Bearer " + kToken + "\r\n"), Rejection::unauthorized},
      {head("GET /list HTTP/1.1", "Authorization: Bearer\r\n"), Rejection::unauthorized},
      {head("GET /list?token=" + kToken + " HTTP/1.1", bearer(oneByteOff)), Route::list()},
      {head("GET /list?token=" + oneByteOff + " HTTP/1.1", bearer()), Route::list()},
      {head("GET /list?token=" + oneByteOff + "&token=" + kToken + " HTTP/1.1"), Rejection::unauthorized},
      {head("GET /list?token HTTP/1.1"), Rejection::unauthorized},
      {head("GET /list?Token=" + kToken + " HTTP/1.1"), Rejection::unauthorized},
      {head("GET /list HTTP/1.1", bearer(oneByteOff)), Rejection::unauthorized},
      {head("GET /list HTTP/1.1", bearer(shorter)), Rejection::unauthorized},
      {head("GET /list HTTP/1.1", bearer(kToken + "0")), Rejection::unauthorized},
      {head("GET /nothing HTTP/1.1"), Rejection::unauthorized},
      {head("POST /list HTTP/1.1"), Rejection::unauthorized},
      // A token after the blank line is body, not a header.
      {head("GET /list HTTP/1.1") + bearer(), Rejection::unauthorized},
  };
  for (const auto& [request, expected] : cases) EXPECT_EQ(route(request), expected) << request;

  // An empty expected token authorises nothing, not even an empty one.
  EXPECT_EQ(route(head("GET /list HTTP/1.1", "Authorization: Bearer \r\n"), ""), Outcome(Rejection::unauthorized));
  // Outcome is spelled out because the comparison of std::variant needs the same variant type on
  // both sides and does not convert a bare Rejection.
  EXPECT_EQ(route(head("GET /list?token= HTTP/1.1"), ""), Outcome(Rejection::unauthorized));
}

TEST(HTTPControl, RoutesAuthorisedGetsToCommands) {
  // Method and path are case-sensitive, and the path is percent-decoded before matching, so
  // /%6Cist is /list. Extra query items, the token among them, do not disturb the command. A value
  // of 40 routes, but 140 gives notFound, just like an unknown path.
  const std::vector<std::pair<std::string, Outcome>> cases = {
      {"POST /list HTTP/1.1", Rejection::methodNotAllowed},
      {"get /list HTTP/1.1", Rejection::methodNotAllowed},
      {"GET /%6Cist HTTP/1.1", Route::list()},
      {"GET /list?x=1 HTTP/1.1", Route::list()},
      {"GET /list/ HTTP/1.1", Rejection::notFound},
      {"GET /LIST HTTP/1.1", Rejection::notFound},
      {"GET /nothing HTTP/1.1", Rejection::notFound},
      {"GET / HTTP/1.1", Rejection::notFound},
      {"GET /brightness?display=Main&value=40&token=" + kToken + " HTTP/1.1",
       Route::run(AppCommand::setBrightness("Main", 40))},
      {"GET /brightness?display=Main&value=140 HTTP/1.1", Rejection::notFound},
      {"GET /open/desk HTTP/1.1", Route::run(AppCommand::open(AppCommand::Surface::desk))},
      {"GET /preset/apply?name=Night HTTP/1.1",
       Route::run(AppCommand::applyPreset(AppCommand::PresetReference::byName("Night")))},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(route(head(line, bearer())), expected) << line;
}

TEST(HTTPControl, WritesExactResponses) {
  // An empty text is replaced by the reason phrase, and the body gains a line feed: 12 letters + 1
  // = 13.
  EXPECT_EQ(text(HTTPControl::response(HTTPControl::status(Rejection::unauthorized), "")),
            "HTTP/1.1 401 Unauthorized\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n"
            "Content-Length: 13\r\n"
            "Cache-Control: no-store\r\n"
            "Connection: close\r\n"
            "WWW-Authenticate: Bearer\r\n"
            "\r\n"
            "Unauthorized\n");
  EXPECT_EQ(text(HTTPControl::response(ControlProtocol::Reply{0, ""})),
            "HTTP/1.1 200 OK\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n"
            "Content-Length: 3\r\n"
            "Cache-Control: no-store\r\n"
            "Connection: close\r\n"
            "\r\n"
            "OK\n");
  // Content-Length counts bytes, not characters: this text has 22 characters but 37 bytes in
  // UTF-8, so the header says 38 with the line feed.
  const std::string failure = "Экран «Dell» не найден";
  EXPECT_EQ(text(HTTPControl::response(ControlProtocol::Reply{1, failure})),
            "HTTP/1.1 422 Unprocessable Content\r\n"
            "Content-Type: text/plain; charset=utf-8\r\n"
            "Content-Length: " + std::to_string(failure.size() + 1) + "\r\n"
            "Cache-Control: no-store\r\n"
            "Connection: close\r\n"
            "\r\n" + failure + "\n");
  // 500 gets the general phrase Error, in the status line and in the body alike.
  EXPECT_TRUE(text(HTTPControl::response(500, "")).starts_with("HTTP/1.1 500 Error\r\n"));
  EXPECT_TRUE(text(HTTPControl::response(500, "")).ends_with("\r\n\r\nError\n"));

  const std::vector<std::pair<std::int64_t, std::string>> statusLines = {
      {400, "HTTP/1.1 400 Bad Request\r\n"},        {404, "HTTP/1.1 404 Not Found\r\n"},
      {405, "HTTP/1.1 405 Method Not Allowed\r\n"}, {413, "HTTP/1.1 413 Content Too Large\r\n"},
  };
  for (const auto& [status, line] : statusLines) {
    const auto response = text(HTTPControl::response(status, ""));
    EXPECT_TRUE(response.starts_with(line)) << response;
    EXPECT_EQ(response.find("WWW-Authenticate"), std::string::npos);
  }
  // Reply status 0 becomes 200 and 1 becomes 422, while 2 and even a negative status become 400.
  EXPECT_TRUE(text(HTTPControl::response(ControlProtocol::Reply{2, "?"})).starts_with("HTTP/1.1 400 Bad Request\r\n"));
  EXPECT_TRUE(text(HTTPControl::response(ControlProtocol::Reply{-1, "?"})).starts_with("HTTP/1.1 400 Bad Request\r\n"));
}

TEST(HTTPControl, NewTokensAreFreshLowerCaseHex) {
  std::set<std::string> seen;
  for (int i = 0; i < 16; ++i) {
    const auto token = HTTPControl::newToken();
    EXPECT_EQ(token.size(), 64u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    seen.insert(token);
  }
  // A set drops duplicates, so 16 entries mean that all 16 tokens differ.
  EXPECT_EQ(seen.size(), 16u);
}

}  // namespace
}  // namespace tarnivox

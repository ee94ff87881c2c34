#include <gtest/gtest.h>

#include "Entities/Command/URLComponents.hpp"

namespace tarnivox {
namespace {

using Item = URLComponents::QueryItem;

TEST(URLComponents, SplitsAndDecodesParts) {
  const auto link = URLComponents::parse("tarnivox://Brightness?display=Studio%20Display&value&=x&a=b=c#frag%21");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->scheme, "tarnivox");
  EXPECT_EQ(link->host, "Brightness");
  EXPECT_EQ(link->path, "");
  EXPECT_EQ(link->queryItems, (std::vector<Item>{{"display", "Studio Display"}, {"value", std::nullopt}, {"", "x"}, {"a", "b=c"}}));
  EXPECT_EQ(link->fragment, "frag!");

  const auto reference = URLComponents::parse("/open/%D0%B4?");
  ASSERT_TRUE(reference);
  EXPECT_EQ(reference->scheme, std::nullopt);
  EXPECT_EQ(reference->host, std::nullopt);
  EXPECT_EQ(reference->path, "/open/д");
  EXPECT_EQ(reference->queryItems, std::vector<Item>{});

  const auto withAuthority = URLComponents::parse("http://user:pw@[::1]:55780/x");
  ASSERT_TRUE(withAuthority);
  EXPECT_EQ(withAuthority->host, "[::1]");
  EXPECT_EQ(withAuthority->port, "55780");
  EXPECT_EQ(URLComponents::parse("tarnivox:open/desk")->host, std::nullopt);
}

TEST(URLComponents, RefusesMalformedText) {
  for (const std::string_view text : {"tarnivox://open/de sk", "tarnivox://a/%", "tarnivox://a/%4", "tarnivox://a/%G0",
                                      "tarnivox://a/%C3", "1x://a", "tarnivox://a:b/",
                                      "tarnivox://a/b?c=d#e#f", "tarnivox://[::1/", "tarnivox://a/<b>", "tarnivox://a b/"})
    EXPECT_EQ(URLComponents::parse(text), std::nullopt) << text;
}

// Raw non-ASCII text reads as if it were percent-encoded, the way links arrive from programs
// that do not encode them; what is not well-formed UTF-8, white space and control characters
// stay refused, raw or not.
TEST(URLComponents, ReadsRawNonASCIITextAsPercentEncoded) {
  const auto raw = URLComponents::parse("tarnivox://preset/apply?name=\xD0\x9D\xD0\xBE\xD1\x87\xD1\x8C#\xC3\xA9");
  const auto encoded = URLComponents::parse("tarnivox://preset/apply?name=%D0%9D%D0%BE%D1%87%D1%8C#%C3%A9");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->queryItems, (std::vector<Item>{{"name", "Ночь"}}));
  EXPECT_EQ(raw->fragment, "é");
  EXPECT_EQ(raw, encoded);
  EXPECT_EQ(raw->string(), "tarnivox://preset/apply?name=%D0%9D%D0%BE%D1%87%D1%8C#%C3%A9");
  EXPECT_EQ(URLComponents::parse("/open/\xD0\xB4")->path, "/open/д");
  EXPECT_EQ(URLComponents::parse("tarnivox://\xD1\x8D\xD0\xBA\xD1\x80\xD0\xB0\xD0\xBD/x")->host, "экран");
  // A character cut between an escape and a raw byte is refused: the raw text is not UTF-8.
  EXPECT_EQ(URLComponents::parse("/open/%D0\xB4"), std::nullopt);
  for (const std::string_view text : {
           "tarnivox://a/\xD0",               // a cut character
           "tarnivox://a/\xFF",               // never UTF-8
           "tarnivox://a/\xC0\xAF",           // an overlong "/"
           "tarnivox://a/\xED\xA0\x80",       // a surrogate
           "tarnivox://a/x\xC2\xA0y",          // no-break space
           "tarnivox://a/x\xE3\x80\x80y",      // ideographic space
           "tarnivox://a/x\xE2\x80\xA8y",      // line separator
           "tarnivox://a/x\xC2\x85y",          // next line, a C1 control
           "tarnivox://a/x\x7Fy",              // delete
           "tarnivox://a/x\ty",                // tab
           "t\xC3\xA4rnivox://a",              // not in a scheme
           "tarnivox://a:8\xD9\xA0/",          // nor in a port (Arabic-Indic digit)
       })
    EXPECT_EQ(URLComponents::parse(text), std::nullopt) << text;
}

TEST(URLComponents, WritesTextThatReadsBackToTheSameParts) {
  URLComponents link;
  link.scheme = "tarnivox";
  link.host = "brightness";
  link.queryItems = {{"display", "A&B=C+D#E%F?G/H Ж"}, {"value", "40"}, {"flag", std::nullopt}};
  const auto text = link.string();
  EXPECT_EQ(text, "tarnivox://brightness?display=A%26B%3DC%2BD%23E%25F?G/H%20%D0%96&value=40&flag");
  EXPECT_EQ(URLComponents::parse(text), link);

  link.path = "/a b/?#%";
  link.queryItems.reset();
  EXPECT_EQ(URLComponents::parse(link.string()), link);
}

}  // namespace
}  // namespace tarnivox

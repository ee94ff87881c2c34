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
                                      "tarnivox://a/%C3", "tarnivox://a/\xD0\xB4", "1x://a", "tarnivox://a:b/",
                                      "tarnivox://a/b?c=d#e#f", "tarnivox://[::1/", "tarnivox://a/<b>", "tarnivox://a b/"})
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

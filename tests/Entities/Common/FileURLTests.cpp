/*
 * Checks that FileURL turns file URLs into absolute paths and back, and how it takes such a path
 * apart. Parsing and fromPath report refusal as an empty optional, while reading from JSON throws
 * a DecodingError. The remaining tests cover the name parts of a path and the removal of dot
 * components.
 */
#include <gtest/gtest.h>

#include "Entities/Common/FileURL.hpp"

namespace tarnivox {
namespace {

TEST(FileURL, ParsesFileURLsOnly) {
  struct Case {
    const char* text;
    // Empty when the text must be refused.
    std::optional<std::string> path;
  };
  for (const auto& c : {
           // An empty host and localhost both mean this machine, and the scheme may be in either
           // case. Another host, a relative path, a query, a fragment, an encoded NUL or a raw
           // line break is refused. So is "%+1", which a number parser that accepts a sign would
           // read as 1.
           Case{"file:///a/b.icc", "/a/b.icc"},
           Case{"FILE://localhost/a/b%20c.icc", "/a/b c.icc"},
           Case{"file:/a", "/a"},
           Case{"file:///Caf%C3%A9/%E2%9C%93", "/Café/✓"},
           Case{"file:///", "/"},
           Case{"file:///a%2fb%7e", "/a/b~"},  // lower-case escapes read the same
           Case{"file://server/a", std::nullopt},
           Case{"https:///a", std::nullopt},
           Case{"file:a/b", std::nullopt},
           Case{"file://", std::nullopt},
           Case{"file:///a%2", std::nullopt},
           Case{"file:///a%zz", std::nullopt},
           Case{"file:///a%+1", std::nullopt},
           Case{"file:///a%00b", std::nullopt},
           Case{"file:///a?x=1", std::nullopt},
           Case{"file:///a#top", std::nullopt},
           Case{"file:///a\nb", std::nullopt},
           Case{"", std::nullopt},
       }) {
    SCOPED_TRACE(c.text);
    const auto url = FileURL::parse(c.text);
    // Stops the test on a mismatch, so that both optionals are known to be filled when they are
    // dereferenced below.
    ASSERT_EQ(url.has_value(), c.path.has_value());
    if (url) { EXPECT_EQ(url->path(), *c.path); }
  }
  EXPECT_EQ(FileURL::fromPath("relative/a"), std::nullopt);
  EXPECT_EQ(FileURL::fromPath(""), std::nullopt);
}

TEST(FileURL, AbsoluteStringRoundTrips) {
  // The "#" and "?" belong to the file name. They must be written as %23 and %3F, otherwise
  // parsing would see a fragment and a query and refuse the text.
  const auto url = *FileURL::fromPath("/Library/Color Sync/Профиль #1?.icc");
  EXPECT_EQ(url.absoluteString(),
            "file:///Library/Color%20Sync/%D0%9F%D1%80%D0%BE%D1%84%D0%B8%D0%BB%D1%8C%20%231%3F.icc");
  EXPECT_EQ(FileURL::parse(url.absoluteString()), url);
  EXPECT_EQ(FileURL::fromJson(url.toJson()), url);
  EXPECT_THROW(FileURL::fromJson(Json("relative")), DecodingError);
  EXPECT_THROW(FileURL::fromJson(Json(3)), DecodingError);
}

// A leading dot starts a hidden name, not an extension, and only the last extension is removed, so
// "b.c.icc" gives "b.c". A trailing slash does not count as an empty component, and the root is
// its own last component.
TEST(FileURL, PathComponents) {
  const auto url = *FileURL::fromPath("/Library/Profiles/Studio Look.icc");
  EXPECT_EQ(url.lastPathComponent(), "Studio Look.icc");
  EXPECT_EQ(url.nameWithoutExtension(), "Studio Look");
  EXPECT_EQ(url.deletingLastPathComponent().lastPathComponent(), "Profiles");
  EXPECT_EQ(FileURL::fromPath("/a/.hidden")->nameWithoutExtension(), ".hidden");
  EXPECT_EQ(FileURL::fromPath("/a/b.c.icc")->nameWithoutExtension(), "b.c");
  EXPECT_EQ(FileURL::fromPath("/a/folder/")->lastPathComponent(), "folder");
  EXPECT_EQ(FileURL::fromPath("/top.icc")->deletingLastPathComponent().lastPathComponent(), "/");
  EXPECT_EQ(FileURL::fromPath("/")->lastPathComponent(), "/");
}

// A final "." or ".." leaves a folder, so the result ends in a slash: "/a/b/.." becomes "/a/".
// Going above the root stays at the root, and names that merely begin with dots, such as "..b",
// are kept.
TEST(FileURL, StandardizedResolvesDotComponents) {
  struct Case {
    const char* path;
    const char* expected;
  };
  for (const auto& c : {Case{"/a/./b/../c.icc", "/a/c.icc"}, Case{"/../../a", "/a"}, Case{"/a/b/..", "/a/"},
                        Case{"/a/.", "/a/"}, Case{"/a//b", "/a/b"}, Case{"/a/b/", "/a/b/"}, Case{"/", "/"},
                        Case{"/a/..", "/"}, Case{"/a/..b/.c", "/a/..b/.c"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileURL::fromPath(c.path)->standardized().path(), c.expected);
  }
}

}  // namespace
}  // namespace tarnivox

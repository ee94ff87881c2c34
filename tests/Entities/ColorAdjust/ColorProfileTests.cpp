/*
 * Tests how the list of colour profiles for a picker is put together and how a custom profile is
 * looked up. pickerItems() merges the installed profiles with the current one, treats different
 * spellings of one path as the same file, adds folders to shared names and then sorts. The order
 * of the input matters only where a file occurs twice. custom() is a separate lookup in a map of
 * profile URLs.
 */
#include <gtest/gtest.h>

#include "Entities/ColorAdjust/ColorProfile.hpp"

namespace tarnivox {
namespace {

// Dereferences the result unchecked, so it is meant only for literal paths that are known to
// convert.
FileURL url(const char* path) { return *FileURL::fromPath(path); }

std::vector<std::string> names(const std::vector<ColorProfile>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.name);
  return out;
}

TEST(ColorProfilePicker, EmptyWithoutProfiles) {
  EXPECT_TRUE(ColorProfile::pickerItems({}, std::nullopt).empty());
}

TEST(ColorProfilePicker, CurrentProfileIsAlwaysListedUnderTheGivenURL) {
  // The current profile is not among the installed ones, so its name comes from the file name
  // without the extension.
  const auto items = ColorProfile::pickerItems({}, url("/Users/a/Library/ColorSync/Profiles/Studio Look.icc"));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0], (ColorProfile{url("/Users/a/Library/ColorSync/Profiles/Studio Look.icc"), "Studio Look"}));

  const ColorProfile installed{url("/Library/ColorSync/Profiles/Wide.icc"), "Wide Gamut"};
  // This path resolves to the installed Wide.icc. The merged entry takes the installed name but
  // keeps this spelling of the URL, so that the current selection can be found in the list by
  // plain comparison.
  const FileURL indirect = url("/Library/ColorSync/./Profiles/../Profiles/Wide.icc");
  const auto merged = ColorProfile::pickerItems({installed}, indirect);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].name, "Wide Gamut");
  EXPECT_EQ(merged[0].url, indirect);
}

// Only the names that clash get their parent folder; "Alpha" stays as it is. Sorting uses the
// extended names, which puts Custom before Profiles.
TEST(ColorProfilePicker, SharedNamesGetTheirFolder) {
  const auto items = ColorProfile::pickerItems({{url("/Library/ColorSync/Profiles/Display.icc"), "Display"},
                                                {url("/Users/a/Custom/Display.icc"), "Display"},
                                                {url("/Library/ColorSync/Profiles/Alpha.icc"), "Alpha"}},
                                               std::nullopt);
  EXPECT_EQ(names(items), (std::vector<std::string>{"Alpha", "Display (Custom)", "Display (Profiles)"}));
}

// Both paths lead to /P/a.icc, so the later entry is dropped along with its name.
TEST(ColorProfilePicker, OneFileReachedTwiceKeepsTheFirstName) {
  const auto items = ColorProfile::pickerItems({{url("/P/a.icc"), "First"}, {url("/P/x/../a.icc"), "Second"}},
                                               std::nullopt);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0], (ColorProfile{url("/P/a.icc"), "First"}));
}

// Digits compare as numbers, so 2 comes before 10, and case is ignored at first, which lets
// "profile 3" stand between them.
TEST(ColorProfilePicker, NumbersSortByValueAndEqualNamesByPath) {
  const auto items = ColorProfile::pickerItems({{url("/P/10.icc"), "Profile 10"},
                                                {url("/P/2.icc"), "Profile 2"},
                                                {url("/P/b.icc"), "profile 3"}},
                                               std::nullopt);
  EXPECT_EQ(names(items), (std::vector<std::string>{"Profile 2", "profile 3", "Profile 10"}));

  // Case only breaks ties, upper case first.
  const auto cased = ColorProfile::pickerItems({{url("/P/1.icc"), "display b"}, {url("/P/2.icc"), "display"},
                                                {url("/P/3.icc"), "Display"}},
                                               std::nullopt);
  EXPECT_EQ(names(cased), (std::vector<std::string>{"Display", "display", "display b"}));

  // Names still equal after the folder is added are ordered by path.
  const auto same = ColorProfile::pickerItems({{url("/Z/F/a.icc"), "Same"}, {url("/A/F/b.icc"), "Same"}}, std::nullopt);
  ASSERT_EQ(same.size(), 2u);
  EXPECT_EQ(same[0].name, "Same (F)");
  EXPECT_EQ(same[0].url, url("/A/F/b.icc"));
  EXPECT_EQ(same[1].url, url("/Z/F/a.icc"));
}

// The alias is tried both when there is no default ID and when that ID has no entry in the map. If
// neither key is found, the result is empty.
TEST(ColorProfileCustom, DefaultIDWinsOverTheAlias) {
  const std::map<std::string, FileURL> both{{"default", url("/d.icc")}, {"alias", url("/a.icc")}};
  const std::map<std::string, FileURL> aliasOnly{{"alias", url("/a.icc")}};
  EXPECT_EQ(ColorProfile::custom(both, "default", "alias"), url("/d.icc"));
  EXPECT_EQ(ColorProfile::custom(both, std::nullopt, "alias"), url("/a.icc"));
  EXPECT_EQ(ColorProfile::custom(aliasOnly, "default", "alias"), url("/a.icc"));
  EXPECT_EQ(ColorProfile::custom(aliasOnly, std::nullopt, "other"), std::nullopt);
  EXPECT_EQ(ColorProfile::custom({}, "default", "alias"), std::nullopt);
}

}  // namespace
}  // namespace tarnivox

#include <gtest/gtest.h>

#include <string>

#include "Entities/Display/DisplayOverridePlist.hpp"

namespace tarnivox {
namespace {

namespace Plist = DisplayOverridePlist;
using ByteList = std::vector<std::uint8_t>;

ByteList bytesOf(const std::string& text) { return ByteList(text.begin(), text.end()); }
std::string textOf(const ByteList& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::optional<Plist::Failure> failureOf(const Plist::Mode& mode, const std::string& key,
                                        const std::optional<ByteList>& base = std::nullopt) {
  try {
    Plist::make(mode, key, base);
  } catch (const Plist::Error& error) {
    return error.failure();
  }
  return std::nullopt;
}

const std::string kBase = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>DisplayProductName</key>
	<string>Studio 27</string>
	<key>DisplayVendorID</key>
	<integer>1</integer>
	<key>default-resolution</key>
	<data>AAAHgAAABDgAPP//</data>
	<key>scale-resolutions</key>
	<array>
		<data>AAAPAAAACHA=</data>
	</array>
</dict>
</plist>
)";

TEST(DisplayOverridePlist, Paths) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"1552-41001-7", "DisplayVendorID-610/DisplayProductID-a029"},
      {"1552--41001-5", "DisplayVendorID-610/DisplayProductID-a029"},
      {"+1552-41001-5", "DisplayVendorID-610/DisplayProductID-a029"},
      {"0-0-0", "DisplayVendorID-0/DisplayProductID-0"},
      {"4294967295-1-x", "DisplayVendorID-ffffffff/DisplayProductID-1"},
      {"1552-41001", std::nullopt},
      {"x-1-2", std::nullopt},
      {"1-2-3-4", std::nullopt},
      {"4294967296-1-2", std::nullopt},
      {"1 -2-3", std::nullopt},
      {"++1-2-3", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [key, path] : cases) EXPECT_EQ(Plist::path(key), path) << key;
  EXPECT_EQ(Plist::root, "/Library/Displays/Contents/Resources/Overrides");
  EXPECT_EQ(Plist::systemRoot, "/System/Library/Displays/Contents/Resources/Overrides");
}

TEST(DisplayOverridePlist, DefaultResolutionBytes) {
  const ByteList encoded = {0x00, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x08, 0x70, 0x00, 0x3C, 0xFF, 0xFF};
  EXPECT_EQ(Plist::encode({3840, 2160, 60}), encoded);
  EXPECT_EQ(Plist::decode(encoded), (Plist::Mode{3840, 2160, 60}));
  EXPECT_EQ(Plist::decode(ByteList(encoded.begin(), encoded.begin() + 10)), (Plist::Mode{3840, 2160, 60}));
  EXPECT_EQ(Plist::decode(ByteList(encoded.begin(), encoded.begin() + 9)), std::nullopt);
  EXPECT_EQ(Plist::decode(ByteList{0x80, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF}), (Plist::Mode{0x80000000, 1, 0xFFFF}));
}

TEST(DisplayOverridePlist, ModeAndKeyChecksInOrder) {
  struct Case {
    Plist::Mode mode;
    std::optional<Plist::Failure> failure;
  };
  const Case cases[] = {
      {{639, 480, 60}, Plist::Failure::badMode},     {{640, 479, 60}, Plist::Failure::badMode},
      {{16385, 1024, 60}, Plist::Failure::badMode},  {{1920, 1080, 0}, Plist::Failure::badMode},
      {{1920, 1080, 481}, Plist::Failure::badMode},  {{640, 480, 1}, std::nullopt},
      {{16384, 16384, 480}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(failureOf(c.mode, "1552-41001-7"), c.failure) << c.mode.width;
  EXPECT_EQ(failureOf({639, 480, 60}, "bad", bytesOf("junk")), Plist::Failure::badMode);
  EXPECT_EQ(failureOf({640, 480, 60}, "1552-41001", bytesOf("junk")), Plist::Failure::unknownDisplay);
  EXPECT_EQ(failureOf({640, 480, 60}, "x-1-2"), Plist::Failure::unknownDisplay);
  EXPECT_EQ(failureOf({640, 480, 60}, "1552-41001-7", bytesOf("junk")), Plist::Failure::unreadableBase);
  EXPECT_EQ(failureOf({640, 480, 60}, "1552-41001-7", ByteList{}), Plist::Failure::unreadableBase);
  const auto array = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><array><integer>1</integer></array></plist>)";
  EXPECT_EQ(failureOf({640, 480, 60}, "1552-41001-7", bytesOf(array)), Plist::Failure::unreadableBase);
  // A vendor id beyond 32 bits has no path but still makes a file.
  EXPECT_EQ(failureOf({640, 480, 60}, "4294967296-1-2"), std::nullopt);
}

TEST(DisplayOverridePlist, MakeWithoutBase) {
  const auto file = textOf(Plist::make({3840, 2160, 60}, "1552-41001-7", std::nullopt));
  EXPECT_NE(file.find("<key>DisplayVendorID</key>\n\t<integer>1552</integer>"), std::string::npos) << file;
  EXPECT_NE(file.find("<key>DisplayProductID</key>\n\t<integer>41001</integer>"), std::string::npos) << file;
  EXPECT_NE(file.find("AAAPAAAACHAAPP//"), std::string::npos) << file;  // base64 of the 12 bytes
  std::size_t keys = 0;
  for (auto at = file.find("<key>"); at != std::string::npos; at = file.find("<key>", at + 1)) ++keys;
  EXPECT_EQ(keys, 3u);
  EXPECT_EQ(Plist::defaultResolution(bytesOf(file)), (Plist::Mode{3840, 2160, 60}));
}

TEST(DisplayOverridePlist, MakeKeepsTheBasesOtherKeys) {
  const auto file = Plist::make({2560, 1440, 75}, "1552-41001-7", bytesOf(kBase));
  const auto text = textOf(file);
  EXPECT_NE(text.find("<string>Studio 27</string>"), std::string::npos) << text;
  EXPECT_NE(text.find("<key>scale-resolutions</key>"), std::string::npos) << text;
  EXPECT_NE(text.find("<integer>1552</integer>"), std::string::npos) << text;
  EXPECT_EQ(text.find("<integer>1</integer>"), std::string::npos) << text;  // old vendor id replaced
  EXPECT_EQ(Plist::defaultResolution(file), (Plist::Mode{2560, 1440, 75}));
  EXPECT_EQ(Plist::defaultResolution(bytesOf(kBase)), (Plist::Mode{1920, 1080, 60}));
}

TEST(DisplayOverridePlist, ABaseListingAKeyTwiceStillGetsTheNewEntry) {
  // A binary property list whose dictionary lists "default-resolution" twice (old data, then
  // the integer 76): the file made from it must hold the new entry alone, or the new
  // resolution would be hidden behind a stale copy.
  const ByteList base = {
      0x62, 0x70, 0x6c, 0x69, 0x73, 0x74, 0x30, 0x30, 0xd2, 0x01, 0x01, 0x02, 0x03, 0x5f, 0x10, 0x12,
      0x64, 0x65, 0x66, 0x61, 0x75, 0x6c, 0x74, 0x2d, 0x72, 0x65, 0x73, 0x6f, 0x6c, 0x75, 0x74, 0x69,
      0x6f, 0x6e, 0x4c, 0x00, 0x00, 0x07, 0x80, 0x00, 0x00, 0x04, 0x38, 0x00, 0x3c, 0xff, 0xff, 0x10,
      0x4c, 0x08, 0x0d, 0x22, 0x2f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x31};
  const auto file = Plist::make({2560, 1440, 75}, "1552-41001-7", base);
  EXPECT_EQ(Plist::defaultResolution(file), (Plist::Mode{2560, 1440, 75}));
  const auto text = textOf(file);
  EXPECT_EQ(text.find("default-resolution"), text.rfind("default-resolution")) << text;
}

TEST(DisplayOverridePlist, ReadingAnythingElseGivesNothing) {
  EXPECT_EQ(Plist::defaultResolution(ByteList{}), std::nullopt);
  EXPECT_EQ(Plist::defaultResolution(bytesOf("not a plist")), std::nullopt);
  EXPECT_EQ(Plist::defaultResolution(bytesOf(R"(<plist version="1.0"><dict><key>default-resolution</key><string>x</string></dict></plist>)")),
            std::nullopt);
  EXPECT_EQ(Plist::defaultResolution(bytesOf(R"(<plist version="1.0"><dict><key>other</key><data>AAAPAAAACHAAPP//</data></dict></plist>)")),
            std::nullopt);
  EXPECT_EQ(Plist::defaultResolution(bytesOf(R"(<plist version="1.0"><dict><key>default-resolution</key><data>AAAP</data></dict></plist>)")),
            std::nullopt);  // fewer than ten bytes
}

TEST(DisplayOverridePlist, ModeJSON) {
  const Plist::Mode mode{3840, 2160, 60};
  EXPECT_EQ(mode.toJson(), Json::parse(R"({"width": 3840, "height": 2160, "refreshRate": 60})"));
  EXPECT_EQ(Plist::Mode::fromJson(mode.toJson()), mode);
  EXPECT_THROW(Plist::Mode::fromJson(Json::parse(R"({"width": 3840, "height": 2160})")), DecodingError);
}

}  // namespace
}  // namespace tarnivox

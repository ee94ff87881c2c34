#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Entities/Display/DisplayOverridePlist.hpp"
#include "Entities/Display/PropertyListLimits.hpp"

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

void putBE(ByteList& out, std::uint64_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The offset table and trailer of a binary property list whose top object is the first.
void appendTable(ByteList& out, const std::vector<std::uint64_t>& offsets, int width) {
  const auto table = out.size();
  for (const auto offset : offsets) putBE(out, offset, width);
  out.insert(out.end(), 6, 0);
  out.push_back(static_cast<std::uint8_t>(width));  // offset size
  out.push_back(static_cast<std::uint8_t>(width));  // reference size
  putBE(out, offsets.size(), 8);
  putBE(out, 0, 8);
  putBE(out, table, 8);
}

// A binary property list of `depth` arrays, each holding the next; with `cycle` the first
// array holds itself instead.
ByteList nestedBinary(std::size_t depth, bool cycle = false) {
  ByteList out = bytesOf("bplist00");
  std::vector<std::uint64_t> offsets;
  for (std::size_t i = 0; i < depth; ++i) {
    offsets.push_back(out.size());
    out.push_back(0xA1);
    putBE(out, cycle ? i : i + 1, 4);
  }
  offsets.push_back(out.size());
  out.push_back(0xA0);
  appendTable(out, offsets, 4);
  return out;
}

std::string nestedXML(std::size_t arrays) {
  std::string text = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
                     R"(<key>default-resolution</key><data>AAAPAAAACHAAPP//</data><key>deep</key>)";
  for (std::size_t i = 0; i < arrays; ++i) text += "<array>";
  text += "<array/>";
  for (std::size_t i = 0; i < arrays; ++i) text += "</array>";
  return text + "</dict></plist>";
}

TEST(DisplayOverridePlist, DeepNestingIsRefusedBeforeParsing) {
  // The property-list reader recurses per level; a file nested this deep would overflow the stack.
  EXPECT_EQ(Plist::defaultResolution(bytesOf(nestedXML(40))), (Plist::Mode{3840, 2160, 60}));
  EXPECT_EQ(Plist::defaultResolution(bytesOf(nestedXML(200000))), std::nullopt);
  EXPECT_EQ(failureOf({640, 480, 60}, "1552-41001-7", bytesOf(nestedXML(200000))), Plist::Failure::unreadableBase);
  EXPECT_EQ(failureOf({640, 480, 60}, "1552-41001-7", nestedBinary(200000)), Plist::Failure::unreadableBase);
  EXPECT_EQ(failureOf({640, 480, 60}, "1552-41001-7", nestedBinary(1, true)), Plist::Failure::unreadableBase);
  // Shallow binary lists still reach the reader (an array root is refused only as a root).
  EXPECT_EQ(failureOf({640, 480, 60}, "1552-41001-7", nestedBinary(10)), Plist::Failure::unreadableBase);
}

std::string repeated(const std::string& piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A dictionary with the entry 3840×2160 at 60 Hz and `deep` as the value of one more key.
std::string xmlWith(const std::string& deep) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
         R"(<key>default-resolution</key><data>AAAPAAAACHAAPP//</data><key>deep</key>)" +
         deep + "</dict></plist>";
}

TEST(DisplayOverridePlist, NestingIsCountedOnTheRealStructureOfTheText) {
  // Closing tags inside comments, CDATA sections or instructions close nothing: these files
  // are 35,000 arrays deep, and none of them may reach the reader. (At 200,000 they would
  // also be larger than any override file.)
  for (const std::string& piece : {std::string("<array><!--</array>-->"), std::string("<array><![CDATA[</array>]]>"),
                                   std::string("<array><?x </array>?>"), std::string("<array><?x \"?></array>\"?>")}) {
    for (const std::size_t times : {35000, 200000}) {
      const auto file = bytesOf(xmlWith(repeated(piece, times)));
      if (times == 35000) {
        ASSERT_LT(file.size(), PropertyListLimits::maxBytes);
      }
      EXPECT_EQ(Plist::defaultResolution(file), std::nullopt) << piece;
      EXPECT_EQ(failureOf({640, 480, 60}, "1552-41001-7", file), Plist::Failure::unreadableBase) << piece;
    }
  }
  // The same constructs in a real file are read through, whatever markup they hold.
  const std::string annotated = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<!-- a note: </plist> <array> -->
<dict>
	<key>DisplayProductName</key>
	<string><![CDATA[Studio </string> <array> 27]]></string>
	<?note </dict>?>
	<key>default-resolution</key>
	<data>AAAPAAAACHAAPP//</data>
	<key>empty</key><array/>
</dict>
</plist>
)";
  EXPECT_EQ(Plist::defaultResolution(bytesOf(annotated)), (Plist::Mode{3840, 2160, 60}));
  const auto made = textOf(Plist::make({2560, 1440, 60}, "1552-41001-7", bytesOf(annotated)));
  EXPECT_NE(made.find("Studio &lt;/string&gt; &lt;array&gt; 27"), std::string::npos) << made;

  // Markup that readers could split differently is refused.
  for (const std::string& odd : {std::string("<array x='>'></array>"), std::string("<array x=\">\"></array>"),
                                 std::string("<array><!-- unterminated"), std::string("<array></dict>"),
                                 std::string("<array>")}) {
    EXPECT_EQ(Plist::defaultResolution(bytesOf(xmlWith(odd))), std::nullopt) << odd;
  }
  EXPECT_EQ(Plist::defaultResolution(bytesOf("<!DOCTYPE plist [<!ENTITY x \"y\">]>" + xmlWith("<true/>"))),
            std::nullopt);
  EXPECT_EQ(Plist::defaultResolution(bytesOf(xmlWith("<true/>") + "<plist/>")), std::nullopt);  // two roots
}

TEST(DisplayOverridePlist, MarkupEndsWhereTheReaderEndsIt) {
  // Forty thousand arrays behind markup that might hide them: the guard must see the nesting
  // the reader sees. Where both skip the arrays the file is read; where the reader would build
  // them it is refused before reading (the reader would overflow the stack).
  const std::string nesting = repeated("<array>", 40000) + repeated("</array>", 40000);
  const std::optional<Plist::Mode> read = Plist::Mode{3840, 2160, 60};
  struct Case {
    std::string deep;  // the value of the entry "deep"
    std::string beforeRoot;
    std::optional<Plist::Mode> entry;
  };
  const Case cases[] = {
      // The reader ends an instruction at the first "?>" from the "?" of "<?" on.
      {"<array><?>" + nesting + "<?x?></array>", "", std::nullopt},
      {"<array><?" "?>" + nesting + "<?x?></array>", "", std::nullopt},  // split: no trigraph
      // Comments end at the first "-->" after "<!--", even when their dashes touch.
      {"<array><!-->" + nesting + "--></array>", "", read},
      {"<array><!--->" + nesting + "--></array>", "", read},
      // CDATA: skipped whole by the guard, refused by the reader outside text.
      {"<array><![CDATA[" + nesting + "]]></array>", "", std::nullopt},
      {"<string><![CDATA[]]>" + nesting + "</string>", "", std::nullopt},
      // A document type with an internal subset, whose end readers find differently.
      {"<array/>", "<!DOCTYPE plist [<!ENTITY e \"]>\">", std::nullopt},
      {nesting, "<!DOCTYPE plist [<!-- ]> -->]>", std::nullopt},
  };
  for (const auto& [deep, beforeRoot, entry] : cases) {
    const auto file = bytesOf(beforeRoot + xmlWith(deep));
    ASSERT_LT(file.size(), PropertyListLimits::maxBytes);
    const auto shown = std::string(beforeRoot + deep).substr(0, 40);
    EXPECT_EQ(Plist::defaultResolution(file), entry) << shown;
    if (!entry) {
      EXPECT_EQ(failureOf({640, 480, 60}, "1552-41001-7", file), Plist::Failure::unreadableBase) << shown;
    } else {
      EXPECT_EQ(Plist::defaultResolution(Plist::make({640, 480, 60}, "1552-41001-7", file)),
                (Plist::Mode{640, 480, 60})) << shown;
    }
  }
  // Shallow, the same instructions are read through as the reader reads them.
  EXPECT_EQ(Plist::defaultResolution(bytesOf(xmlWith("<array><?><array/></array>"))), read);
}

// A binary dictionary {"default-resolution": 3840×2160@60, "deep": a0}, where each of
// `arrays` arrays holds the next one `copies` times and the last is empty: the reader would
// build copies^arrays arrays.
ByteList sharedArrays(std::size_t arrays, std::size_t copies) {
  ByteList out = bytesOf("bplist00");
  std::vector<std::uint64_t> offsets;
  const auto add = [&](const ByteList& object) {
    offsets.push_back(out.size());
    out.insert(out.end(), object.begin(), object.end());
  };
  add({0xD2, 1, 2, 3, 4});
  ByteList key = {0x5F, 0x10, 18};
  const std::string name = "default-resolution";
  key.insert(key.end(), name.begin(), name.end());
  add(key);
  add({0x54, 'd', 'e', 'e', 'p'});
  add({0x4C, 0, 0, 0x0F, 0, 0, 0, 0x08, 0x70, 0, 0x3C, 0xFF, 0xFF});
  for (std::size_t i = 0; i < arrays; ++i) {
    ByteList array = {static_cast<std::uint8_t>(0xA0 | copies)};
    array.insert(array.end(), copies, static_cast<std::uint8_t>(offsets.size() + 1));
    add(array);
  }
  add({0xA0});
  appendTable(out, offsets, 1);
  return out;
}

TEST(DisplayOverridePlist, SharedObjectsCountEveryTimeTheyAreUsed) {
  // Forty arrays of two references each: about 300 bytes that would expand to 2^40 arrays.
  const auto bomb = sharedArrays(40, 2);
  EXPECT_LT(bomb.size(), 400u);
  EXPECT_EQ(Plist::defaultResolution(bomb), std::nullopt);
  EXPECT_EQ(failureOf({640, 480, 60}, "1552-41001-7", bomb), Plist::Failure::unreadableBase);
  // Sharing within reason is read as before: 2^6 copies of the innermost array.
  EXPECT_EQ(Plist::defaultResolution(sharedArrays(6, 2)), (Plist::Mode{3840, 2160, 60}));
  const auto made = textOf(Plist::make({2560, 1440, 60}, "1552-41001-7", sharedArrays(6, 2)));
  std::size_t innermost = 0;
  for (auto at = made.find("<array/>"); at != std::string::npos; at = made.find("<array/>", at + 1)) ++innermost;
  EXPECT_EQ(innermost, 64u);
  EXPECT_NE(made.find("<key>deep</key>"), std::string::npos);
}

TEST(DisplayOverridePlist, BinarySizesAndOffsetsPast32BitsAreRefused) {
  const auto base = sharedArrays(1, 1);
  ASSERT_EQ(Plist::defaultResolution(base), (Plist::Mode{3840, 2160, 60}));
  const auto withTrailerField = [&](std::size_t at, std::uint64_t value) {
    ByteList changed = base;
    for (int i = 0; i < 8; ++i) changed[changed.size() - 32 + at + 7 - i] = static_cast<std::uint8_t>(value >> (8 * i));
    return changed;
  };
  // Object count, top object and table offset each pushed past 32 bits.
  for (const std::size_t field : {8u, 16u, 24u}) {
    const auto changed = withTrailerField(field, (std::uint64_t{1} << 32) + 3);
    EXPECT_EQ(Plist::defaultResolution(changed), std::nullopt) << field;
  }
  // The data object's length written as a 64-bit count of 2^32 + 12 bytes.
  ByteList longData = bytesOf("bplist00");
  std::vector<std::uint64_t> offsets;
  offsets.push_back(longData.size());
  longData.insert(longData.end(), {0xD1, 1, 2});
  offsets.push_back(longData.size());
  const std::string name = "default-resolution";
  longData.insert(longData.end(), {0x5F, 0x10, 18});
  longData.insert(longData.end(), name.begin(), name.end());
  offsets.push_back(longData.size());
  longData.insert(longData.end(), {0x4F, 0x13});
  putBE(longData, (std::uint64_t{1} << 32) + 12, 8);
  longData.insert(longData.end(), {0, 0, 0x0F, 0, 0, 0, 0x08, 0x70, 0, 0x3C, 0xFF, 0xFF});
  appendTable(longData, offsets, 1);
  EXPECT_EQ(Plist::defaultResolution(longData), std::nullopt);
}

TEST(DisplayOverridePlist, BinaryDictionaryKeysMustBeText) {
  // {5: "x"} nested under a readable dictionary.
  ByteList out = bytesOf("bplist00");
  std::vector<std::uint64_t> offsets;
  const auto add = [&](const ByteList& object) {
    offsets.push_back(out.size());
    out.insert(out.end(), object.begin(), object.end());
  };
  add({0xD1, 1, 2});
  add({0x54, 'd', 'e', 'e', 'p'});
  add({0xD1, 3, 4});
  add({0x10, 0x05});
  add({0x51, 'x'});
  appendTable(out, offsets, 1);
  EXPECT_EQ(Plist::defaultResolution(out), std::nullopt);
  EXPECT_EQ(failureOf({640, 480, 60}, "1552-41001-7", out), Plist::Failure::unreadableBase);
  out[offsets[3]] = 0x51;  // the key as the text "\x05"
  EXPECT_NO_THROW(Plist::make({640, 480, 60}, "1552-41001-7", out));
}

TEST(DisplayOverridePlist, FilesLargerThanAnyOverrideOrFullOfReferencesAreRefusedUnread) {
  const std::string filler = "<string>" + std::string(PropertyListLimits::maxBytes, 'x') + "</string>";
  EXPECT_EQ(Plist::defaultResolution(bytesOf(xmlWith(filler))), std::nullopt);
  const std::string fits = "<string>" + std::string(PropertyListLimits::maxBytes / 2, 'x') + "</string>";
  EXPECT_EQ(Plist::defaultResolution(bytesOf(xmlWith(fits))), (Plist::Mode{3840, 2160, 60}));
  // Each reference in text costs the reader a pass over the rest of that text.
  EXPECT_EQ(Plist::defaultResolution(bytesOf(xmlWith("<string>" + repeated("&amp;", 100) + "</string>"))),
            (Plist::Mode{3840, 2160, 60}));
  EXPECT_EQ(Plist::defaultResolution(bytesOf(xmlWith("<string>" + repeated("&amp;", 5000) + "</string>"))),
            std::nullopt);
  // Lists grow in small steps in the reader: no list longer than any override holds.
  EXPECT_EQ(Plist::defaultResolution(bytesOf(xmlWith("<array>" + repeated("<true/>", 8192) + "</array>"))),
            (Plist::Mode{3840, 2160, 60}));
  EXPECT_EQ(Plist::defaultResolution(bytesOf(xmlWith("<array>" + repeated("<true/>", 8193) + "</array>"))),
            std::nullopt);
  // A base that is read but whose file would not be: characters in CDATA written as references.
  const auto cdata = bytesOf(xmlWith("<string><![CDATA[" + std::string(5000, '<') + "]]></string>"));
  EXPECT_EQ(Plist::defaultResolution(cdata), (Plist::Mode{3840, 2160, 60}));
  EXPECT_EQ(failureOf({640, 480, 60}, "1552-41001-7", cdata), Plist::Failure::unreadableBase);
  // 64,000 entries: twenty levels down they are read, but the file written from them (each on
  // a line indented by a tab a level) would be larger than any override; fifty levels down
  // even their indented form is too large to be read.
  const std::string entries = repeated("<array>" + repeated("<true/>", 8000) + "</array>", 8);
  const auto indented = bytesOf(xmlWith(repeated("<array>", 17) + entries + repeated("</array>", 17)));
  EXPECT_EQ(Plist::defaultResolution(indented), (Plist::Mode{3840, 2160, 60}));
  EXPECT_EQ(failureOf({640, 480, 60}, "1552-41001-7", indented), Plist::Failure::unreadableBase);
  const auto deeper = bytesOf(xmlWith(repeated("<array>", 50) + entries + repeated("</array>", 50)));
  ASSERT_LT(deeper.size(), PropertyListLimits::maxBytes);
  EXPECT_EQ(Plist::defaultResolution(deeper), std::nullopt);
}

// A binary property list holding one dictionary; values are given as encoded objects.
ByteList binaryDictionary(const std::vector<std::pair<std::string, ByteList>>& entries) {
  const auto n = static_cast<std::uint8_t>(entries.size());
  std::vector<ByteList> objects;
  ByteList dict = {static_cast<std::uint8_t>(0xD0 | n)};
  for (std::uint8_t i = 1; i <= 2 * n; ++i) dict.push_back(i);
  objects.push_back(dict);
  for (const auto& [key, value] : entries) {
    ByteList object = {0x5F, 0x10, static_cast<std::uint8_t>(key.size())};
    object.insert(object.end(), key.begin(), key.end());
    objects.push_back(object);
  }
  for (const auto& [key, value] : entries) objects.push_back(value);
  ByteList out = bytesOf("bplist00");
  std::vector<std::uint64_t> offsets;
  for (const auto& object : objects) {
    offsets.push_back(out.size());
    out.insert(out.end(), object.begin(), object.end());
  }
  appendTable(out, offsets, 1);
  return out;
}

const ByteList kOldEntry = {0x4C, 0, 0, 0x07, 0x80, 0, 0, 0x04, 0x38, 0, 0x3C, 0xFF, 0xFF};  // 1920×1080@60

TEST(DisplayOverridePlist, BinaryBase) {
  const auto base = binaryDictionary({{"DisplayProductName", {0x51, 'x'}}, {"default-resolution", kOldEntry}});
  EXPECT_EQ(Plist::defaultResolution(base), (Plist::Mode{1920, 1080, 60}));
  const auto file = Plist::make({3840, 2160, 60}, "1552-41001-7", base);
  EXPECT_EQ(Plist::defaultResolution(file), (Plist::Mode{3840, 2160, 60}));
  EXPECT_NE(textOf(file).find("<string>x</string>"), std::string::npos);
}

TEST(DisplayOverridePlist, KeysHoldingANulByteDoNotStopTheFile) {
  // The reader keeps such keys; going through them entry by entry would trip over them.
  const auto base = binaryDictionary({{std::string("default-resolution\0x", 20), kOldEntry}, {"Name", {0x51, 'x'}}});
  const auto file = Plist::make({3840, 2160, 60}, "1552-41001-7", base);
  EXPECT_EQ(Plist::defaultResolution(file), (Plist::Mode{3840, 2160, 60}));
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

/*
 * Checks the settings archive, a JSON text holding a format name, a version, the application's own
 * defaults and an optional presets document. encode() turns Contents into that text and decode()
 * reads it back; both filter the default keys, and bytes and dates travel as tagged objects.
 * Decoding also switches off rules that carry a command and counts them. Damaged defaults only
 * cost themselves, whereas a wrong header or wrong presets make decode() throw a Refusal that
 * names its reason.
 */
#include <gtest/gtest.h>

#include "Entities/Settings/SettingsArchive.hpp"

namespace tarnivox {
namespace {

using Failure = SettingsArchive::Failure;

// Starts from a valid header and lets extra add or overwrite top-level members. A test can thus
// damage exactly one thing, such as the version, and leave the rest acceptable.
std::string archiveText(const Json& extra) {
  Json archive = {{"format", "io.tarnivox.Tarnivox.settings"}, {"version", 1}};
  archive.update(extra);
  return archive.dump();
}

// An empty result means that the archive was accepted. Only a Refusal is caught, so an exception
// of another type escapes and fails the test instead of passing as a refusal.
std::optional<Failure> refusalOf(std::string_view bytes) {
  try {
    SettingsArchive::decode(bytes);
  } catch (const SettingsArchive::Refusal& refusal) {
    return refusal.failure();
  }
  return std::nullopt;
}

TEST(SettingsArchive, FormatIsTheApplicationIdentifierWithSettings) {
  EXPECT_EQ(SettingsArchive::format, "io.tarnivox.Tarnivox.settings");
}

TEST(SettingsArchive, OwnKeysLeaveSystemKeysAndSwitchesOfThisMacBehind) {
  for (const char* key : {"NSWindow Frame main", "com.apple.foo", "AppleLanguages", "AKLastLocale", "_private",
                          "experimentalEnabled", "commandLineEnabled", "softDisconnected", "forcedHDR",
                          "displayOverrideFiles", "httpInterfaceToken", "httpInterfaceEnabled", "httpInterfacePort",
                          "distributedNotificationsEnabled", "edidOverridesUnconfirmed"})
    EXPECT_FALSE(SettingsArchive::isOwnKey(key)) << key;
  // These resemble the refused names but differ in letter case or wording, so the comparison with
  // system prefixes has to stay case-sensitive.
  for (const char* key : {"appleish", "panelWidgets", "hotkeys", "xdrBoost.max.1-2-3", "ns", "Ak"})
    EXPECT_TRUE(SettingsArchive::isOwnKey(key)) << key;
}

TEST(SettingsArchive, ExportsOwnKeysWithTaggedKindsAndReadsThemBack) {
  const PropertyDictionary defaults{
      {"panelWidgets", "presets,desk"},
      {"AppleLanguages", PropertyArray{"ru"}},
      {"httpInterfaceEnabled", true},
      {"blob", Bytes{1, 2, 3}},
      {"epoch", dateFromSecondsSince1970(0)},
      {"mixed", PropertyArray{"a", Bytes{1, 2, 3}, PropertyDictionary{{"when", dateFromSecondsSince1970(12.5)}}}},
  };
  const std::string text = SettingsArchive::encode({defaults, std::nullopt});
  const Json written = json::parse(text);

  EXPECT_EQ(written["format"], "io.tarnivox.Tarnivox.settings");
  EXPECT_EQ(written["version"], 1);
  // Absent presets leave the member out instead of writing null.
  EXPECT_FALSE(written.contains("presets"));
  EXPECT_FALSE(written["defaults"].contains("AppleLanguages"));
  EXPECT_FALSE(written["defaults"].contains("httpInterfaceEnabled"));
  // AQID is the Base64 form of the bytes 1, 2, 3.
  EXPECT_EQ(written["defaults"]["blob"], Json({{"$data", "AQID"}}));
  // Dates are written as seconds since 1970.
  EXPECT_EQ(written["defaults"]["epoch"], Json({{"$date", 0}}));
  // Tagging reaches into nested arrays, where a plain JSON value would lose the difference between
  // bytes and other data.
  EXPECT_EQ(written["defaults"]["mixed"][1], Json({{"$data", "AQID"}}));

  const auto read = SettingsArchive::decode(text);
  // Everything except the two filtered keys must come back with its kind intact, including the
  // date of 12.5 seconds inside a dictionary inside an array.
  PropertyDictionary expected = defaults;
  expected.erase("AppleLanguages");
  expected.erase("httpInterfaceEnabled");
  EXPECT_EQ(read.defaults, expected);
  EXPECT_FALSE(read.presets);
  EXPECT_EQ(read.disabledCommandRules, 0);
}

TEST(SettingsArchive, ExportIsPrettyPrintedWithSortedKeys) {
  const std::string text = SettingsArchive::encode(
      {PropertyDictionary{{"zeta", 1}, {"alpha", PropertyDictionary{{"b", 1}, {"a", 2}}}},
       std::string(R"({"rules":[],"presets":[]})")});
  // Comparing positions in the text checks the written order itself, which parsing the JSON would
  // hide.
  EXPECT_LT(text.find("\"defaults\""), text.find("\"format\""));
  EXPECT_LT(text.find("\"format\""), text.find("\"presets\""));
  EXPECT_LT(text.find("\"alpha\""), text.find("\"zeta\""));
  EXPECT_LT(text.find("\"a\""), text.find("\"b\""));
  // Finding the member after a line break and two spaces shows both the line per member and the
  // indent.
  EXPECT_NE(text.find("\n  \"version\": 1"), std::string::npos) << text;
}

TEST(SettingsArchive, ExportEmbedsThePresetsAsJsonAndCountsThem) {
  // The counts are the lengths of the two arrays, whatever their elements are: {} and 1 make two
  // presets.
  SettingsArchive::Contents contents({}, std::string(R"({"presets":[{},1],"rules":[{"x":1}]})"));
  EXPECT_EQ(contents.presetCount(), 2);
  EXPECT_EQ(contents.ruleCount(), 1);
  const Json written = json::parse(SettingsArchive::encode(contents));
  // Indexing into the result works only because the presets text is embedded as JSON and not as a
  // quoted string.
  EXPECT_EQ(written["presets"]["presets"][1], 1);
  EXPECT_TRUE(written["defaults"].is_object());

  // Counting does not throw. Missing text, text that is not JSON, a wrongly typed member and a
  // top-level array each count as zero.
  EXPECT_EQ(SettingsArchive::Contents({}, std::nullopt).presetCount(), 0);
  EXPECT_EQ(SettingsArchive::Contents({}, std::string("not json")).ruleCount(), 0);
  EXPECT_EQ(SettingsArchive::Contents({}, std::string(R"({"presets":{}})")).presetCount(), 0);
  EXPECT_EQ(SettingsArchive::Contents({}, std::string("[1,2]")).presetCount(), 0);
}

TEST(SettingsArchive, ExportRefusesPresetsThatAreNotJson) {
  EXPECT_THROW(SettingsArchive::encode({{}, std::string("{\"presets\":")}), DecodingError);
  // 42 parses as JSON but is a bare number, so parsing alone is not enough to accept a presets
  // document.
  EXPECT_THROW(SettingsArchive::encode({{}, std::string("42")}), DecodingError);
}

TEST(SettingsArchive, ExportRefusesAStringThatIsNotUtf8) {
  // The bytes FF and FE cannot occur in UTF-8. The export fails as a whole instead of writing a
  // changed string.
  EXPECT_THROW(SettingsArchive::encode({PropertyDictionary{{"name", std::string("\xff\xfe")}}, std::nullopt}),
               std::runtime_error);
}

TEST(SettingsArchive, RefusesForeignNewerAndUnreadableArchives) {
  // The format is judged before the version, so {} is reported as not ours although its version is
  // missing too. A version that is not an integer, even "1" or true, counts as newer. Text that
  // does not parse, or whose top level is not an object, is unreadable.
  const std::pair<std::string, Failure> cases[] = {
      {archiveText({{"version", 2}}), Failure::newerVersion},
      {archiveText({{"version", "1"}}), Failure::newerVersion},
      {archiveText({{"version", 1.5}}), Failure::newerVersion},
      {archiveText({{"version", true}}), Failure::newerVersion},
      {R"({"format":"io.tarnivox.Tarnivox.settings"})", Failure::newerVersion},
      {archiveText({{"format", "com.example.Other.settings"}}), Failure::notOurs},
      {archiveText({{"format", 7}}), Failure::notOurs},
      {R"({"version":1})", Failure::notOurs},
      {"{}", Failure::notOurs},
      {"[]", Failure::unreadable},
      {"[{\"format\":\"io.tarnivox.Tarnivox.settings\",\"version\":1}]", Failure::unreadable},
      {"hello, this is a text file", Failure::unreadable},
      {"", Failure::unreadable},
      {"\"io.tarnivox.Tarnivox.settings\"", Failure::unreadable},
  };
  for (const auto& [text, failure] : cases) EXPECT_EQ(refusalOf(text), failure) << text;
}

TEST(SettingsArchive, ReadsOlderVersions) {
  // Whole numbers below the current version are accepted, down to zero and negative ones.
  for (int v : {1, 0, -3}) EXPECT_FALSE(refusalOf(archiveText({{"version", v}}))) << v;
}

TEST(SettingsArchive, RefusesHostileArchivesAsUnreadable) {
  // Deeper than any real archive: refused before anything is built, however deep.
  std::string deep = archiveText({{"defaults", {{"k", 0}}}});
  const std::string nested = std::string(200000, '[') + std::string(200000, ']');
  // The nesting replaces the only 0 in the archive as text, so the test itself does not have to
  // build a value 200000 levels deep.
  deep.replace(deep.find('0'), 1, nested);
  EXPECT_EQ(refusalOf(deep), Failure::unreadable);

  std::string huge = archiveText({{"defaults", {{"k", ""}}}});
  // The filler goes between the quotes of the empty string. It alone is maximumSize characters
  // long, so the surrounding JSON takes the archive over the limit while it stays well-formed.
  huge.insert(huge.find("\"\"") + 1, std::string(SettingsArchive::maximumSize, 'a'));
  EXPECT_EQ(refusalOf(huge), Failure::unreadable);
}

TEST(SettingsArchive, DefaultsOfWrongShapesImportNothingButKeepThePresets) {
  for (const Json& defaults : {Json::array({1}), Json("x"), Json(nullptr)}) {
    const auto read = SettingsArchive::decode(
        archiveText({{"defaults", defaults}, {"presets", {{"presets", Json::array()}, {"rules", Json::array()}}}}));
    EXPECT_TRUE(read.defaults.empty());
    // The presets come back as compact text, independent of how the archive was laid out.
    EXPECT_EQ(read.presets, R"({"presets":[],"rules":[]})");
  }
  // A missing defaults member is treated like one of the wrong shape.
  const auto noDefaults = SettingsArchive::decode(archiveText({{"presets", {{"presets", {1}}, {"rules", Json::array()}}}}));
  EXPECT_TRUE(noDefaults.defaults.empty());
  EXPECT_EQ(noDefaults.presetCount(), 1);
}

TEST(SettingsArchive, ImportDropsNullsAndForeignKeysKeepsTheRest) {
  const auto read = SettingsArchive::decode(archiveText({{"defaults",
                                                          {{"gone", nullptr},
                                                           {"holesInList", {1, nullptr}},
                                                           {"holeInMap", {{"a", {{"b", nullptr}}}}},
                                                           {"commandLineEnabled", true},
                                                           {"NSFoo", 1},
                                                           {"kept", 3},
                                                           {"real", 0.5}}}}));
  // A null at any tested depth costs its whole top-level key: holeInMap disappears because of a
  // null two levels down, instead of returning with a gap. The two filtered keys are dropped as
  // well, so an archive cannot bring in what an export would leave out.
  EXPECT_EQ(read.defaults, (PropertyDictionary{{"kept", 3}, {"real", 0.5}}));
}

TEST(SettingsArchive, TagsAreOnlyTakenInTheirExactForm) {
  // An object is read as a tag only if it has that single member and a payload that decodes.
  // Otherwise it stays an ordinary dictionary and no data is lost.
  const auto read = SettingsArchive::decode(archiveText(
      {{"defaults",
        {{"notBase64", {{"$data", "not base64!"}}},
         {"withSpace", {{"$data", "AQ ID"}}},
         {"twoMembers", {{"$date", 0}, {"x", 1}}},
         {"data", {{"$data", "AQID"}}},
         {"date", {{"$date", 1.5}}}}}}));
  EXPECT_EQ(read.defaults.at("notBase64"), PropertyValue(PropertyDictionary{{"$data", "not base64!"}}));
  // AQ ID would decode to the same three bytes if the space were skipped, but the decoding is
  // strict.
  EXPECT_EQ(read.defaults.at("withSpace"), PropertyValue(PropertyDictionary{{"$data", "AQ ID"}}));
  EXPECT_EQ(read.defaults.at("twoMembers"), PropertyValue(PropertyDictionary{{"$date", 0}, {"x", 1}}));
  EXPECT_EQ(read.defaults.at("data"), PropertyValue(Bytes{1, 2, 3}));
  EXPECT_EQ(read.defaults.at("date"), PropertyValue(dateFromSecondsSince1970(1.5)));
}

TEST(SettingsArchive, ImportSwitchesOffEveryRuleThatCarriesACommand) {
  const Json presets = {
      {"presets", Json::array()},
      {"extra", {{"command", "keep me"}}},
      {"rules",
       {{{"id", "A"}, {"command", "open -a Music"}, {"isEnabled", true}},
        {{"id", "B"}, {"command", "say hi"}, {"isEnabled", false}},
        {{"id", "C"}, {"isEnabled", true}},
        {{"id", "D"}, {"command", ""}},
        {{"id", "E"}, {"command", 5}, {"isEnabled", true}},
        {{"id", "F"}, {"command", "x"}, {"isEnabled", "yes"}},
        42}}};
  const auto read = SettingsArchive::decode(archiveText({{"presets", presets}}));
  // The count covers rules that the import changed, not every rule with a command.
  EXPECT_EQ(read.disabledCommandRules, 3);  // A, D and F; B was off already
  ASSERT_TRUE(read.presets);
  // The imported presets are written on one line.
  EXPECT_EQ(read.presets->find('\n'), std::string::npos);
  const Json imported = json::parse(*read.presets);
  const Json& rules = imported["rules"];
  EXPECT_EQ(rules[0]["isEnabled"], false);
  EXPECT_EQ(rules[1]["isEnabled"], false);
  EXPECT_EQ(rules[2], presets["rules"][2]);
  // An empty command still counts as a command, and the missing isEnabled is written out as false,
  // so the rule does not depend on a default.
  EXPECT_EQ(rules[3]["isEnabled"], false);
  // A command that is not a string leaves the rule untouched, even though it is enabled.
  EXPECT_EQ(rules[4], presets["rules"][4]);
  // A flag of the wrong type is replaced, not trusted to mean off.
  EXPECT_EQ(rules[5]["isEnabled"], false);
  // An entry that is not an object keeps its place, so the positions of the other rules do not
  // shift.
  EXPECT_EQ(rules[6], 42);
  // Only entries of rules are altered; a command elsewhere in the document stays.
  EXPECT_EQ(imported["extra"], presets["extra"]);
}

TEST(SettingsArchive, OneEnabledCommandRuleImportsSwitchedOffWithACountOfOne) {
  const auto read = SettingsArchive::decode(
      archiveText({{"presets", {{"presets", Json::array()}, {"rules", {{{"command", "x"}, {"isEnabled", true}}}}}}}));
  EXPECT_EQ(read.disabledCommandRules, 1);
  EXPECT_EQ(json::parse(*read.presets)["rules"][0]["isEnabled"], false);
}

// Both presets and rules must be there as arrays: an object with an empty presets array but no
// rules is refused just as 42 is.
TEST(SettingsArchive, PresetsThatAreNotAPresetsFileRefuseTheArchive) {
  // Imported, such a value would make the presets file unreadable and cost the user's presets.
  for (const Json& presets : {Json::array({1, 2}), Json(42), Json::object(), Json{{"presets", Json::array()}},
                             Json{{"presets", Json::array()}, {"rules", "none"}}})
    EXPECT_EQ(refusalOf(archiveText({{"presets", presets}})), Failure::unreadable) << presets;
  // An explicit null is accepted and means that the archive carries no presets.
  EXPECT_FALSE(SettingsArchive::decode(archiveText({{"presets", nullptr}})).presets);
}

TEST(SettingsArchive, AnExportImportsBackEqual) {
  const SettingsArchive::Contents contents(
      PropertyDictionary{{"hotkeys", Bytes{'{', '}'}}, {"studio.layout", "two"}, {"count", 3}},
      std::string(R"({"presets":[],"rules":[{"isEnabled":false,"command":"x"}]})"));
  const auto read = SettingsArchive::decode(SettingsArchive::encode(contents));
  EXPECT_EQ(read.defaults, contents.defaults);
  // Compared as parsed JSON because the text is written anew and its key order may change, as with
  // isEnabled before command here.
  EXPECT_EQ(json::parse(*read.presets), json::parse(*contents.presets));
  // The rule has a command but was already off, so nothing is counted.
  EXPECT_EQ(read.disabledCommandRules, 0);
}

}  // namespace
}  // namespace tarnivox

/*
 * Checks how the file of presets and rules is read and written. PresetFile::read() needs an object
 * with both arrays, then decodes each element separately: good ones land in presets and rules, the
 * others are reported in skipped and kept for saving. text() merges the kept elements back among
 * the current lists, so a read, edit and save cycle does not lose entries that could not be
 * decoded. write() builds the text directly from lists. Both outputs are checked for sorted keys
 * by a small streaming parser.
 */
#include <gtest/gtest.h>

#include "Entities/Preset/PresetFile.hpp"

namespace tarnivox {
namespace {

// The JSON library turns a braced list into an object when each element is a pair starting with a
// string. The doubled braces around "1-2-3" and "brightness" are what make those objects rather
// than arrays.
Json preset(const char* id, const char* name) {
  return {{"id", id}, {"name", name}, {"displays", {{"1-2-3", {{"brightness", 0.5}}}}}};
}
Json goodRule() {
  return {{"id", "11111111-2222-3333-4444-555555555555"}, {"isEnabled", true}, {"trigger", {{"focus", {{"isOn", true}}}}}};
}

// Keys of every object appear in ascending order in the text, as `jq -S .` would print them.
bool keysSorted(const std::string& text) {
  // Parser events arrive in the order of the text. Parsing into a value first could lose that
  // order, as an object may sort its own keys.
  struct Checker : nlohmann::json_sax<Json> {
    // A stack with one entry per open object, holding the latest key seen in it. Arrays push
    // nothing, so an object inside an array still gets its own entry and the outer object's key is
    // intact when it closes.
    std::vector<std::string> last;
    bool sorted = true;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { last.emplace_back(); return true; }
    bool key(string_t& k) override {
      // An empty entry means no key has been seen yet in this object. The comparison is strict, so
      // a repeated key counts as unsorted too.
      if (!last.back().empty() && !(last.back() < k)) sorted = false;
      last.back() = k;
      return true;
    }
    bool end_object() override { last.pop_back(); return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
  } checker;
  // Malformed text makes sax_parse return false, so it fails the check as well.
  return Json::sax_parse(text, &checker) && checker.sorted;
}

TEST(PresetFile, ReadsEachElementOnItsOwnAndKeepsTheUnreadableOnesOnSave) {
  Json third = preset("E621E1F8-C36C-495A-93FC-0C247A3E6E52", "C");
  Json second = preset("E621E1F8-C36C-495A-93FC-0C247A3E6E51", "B");
  second.erase("name");
  // Three elements are unreadable: presets[1] has no name, rules[0] is a number and rules[1] has
  // no trigger.
  const Json file = {
      {"presets", {preset("E621E1F8-C36C-495A-93FC-0C247A3E6E50", "A"), second, third}},
      {"rules", {42, {{"id", "11111111-2222-3333-4444-555555555556"}, {"isEnabled", true}}, goodRule()}},
      {"future", "ignored"}};
  const auto read = PresetFile::read(file.dump());
  ASSERT_EQ(read.presets.size(), 2u);
  EXPECT_EQ(read.presets[0].name, "A");
  EXPECT_EQ(read.presets[1].name, "C");
  ASSERT_EQ(read.rules.size(), 1u);
  ASSERT_EQ(read.skipped.size(), 3u);
  // Messages give the element's position in the file, not in the list of readable ones, and
  // problems with presets come before those with rules.
  EXPECT_NE(std::string(read.skipped[0].what()).find("presets[1]"), std::string::npos) << read.skipped[0].what();
  EXPECT_NE(std::string(read.skipped[1].what()).find("rules[0]"), std::string::npos);
  EXPECT_NE(std::string(read.skipped[2].what()).find("rules[1]"), std::string::npos);

  const Json saved = json::parse(read.text());
  // Equality with the original arrays shows that the kept elements return to their old positions
  // with their content unchanged. Unknown keys at the top level are not kept.
  EXPECT_EQ(saved["presets"], file["presets"]);
  EXPECT_EQ(saved["rules"], file["rules"]);
  EXPECT_FALSE(saved.contains("future"));
}

TEST(PresetFile, UnreadableElementsStayInPlaceAroundEdits) {
  const Json file = {{"presets", Json::array()}, {"rules", {goodRule(), "newer kind", goodRule(), goodRule()}}};
  auto read = PresetFile::read(file.dump());
  ASSERT_EQ(read.rules.size(), 3u);
  // The readable rules came from file positions 0, 2 and 3, so index 2 here is position 3. The
  // kept string at position 1 has a readable rule on each side after the deletion.
  read.rules.erase(read.rules.begin() + 2);  // the user deletes one after the kept element
  auto saved = json::parse(read.text())["rules"];
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[1], "newer kind");
  read.rules.clear();  // and then every readable one
  saved = json::parse(read.text())["rules"];
  EXPECT_EQ(saved, Json::array({"newer kind"}));
}

TEST(PresetFile, EmptyListsReadAndWrite) {
  const auto read = PresetFile::read(R"({"presets":[],"rules":[]})");
  EXPECT_TRUE(read.presets.empty() && read.rules.empty() && read.skipped.empty());
  EXPECT_EQ(json::parse(read.text()), json::parse(R"({"presets":[],"rules":[]})"));
}

TEST(PresetFile, FailsAsAWholeWithoutBothArrays) {
  // The empty string and "{" are not JSON at all, yet they must surface as DecodingError, the same
  // type as for a wrong structure.
  for (const char* text : {R"({"presets":[]})", R"({"rules":[]})", R"({"presets":null,"rules":[]})",
                           R"({"presets":{},"rules":[]})", "[]", "", "{", "{}", "null"})
    EXPECT_THROW(PresetFile::read(text), DecodingError) << text;
  // The brackets balance, so this is well-formed JSON. Nesting this deep must fail the whole read
  // instead of being kept as one unreadable preset.
  const std::string deep = R"({"presets":[)" + std::string(1000, '[') + std::string(1000, ']') + R"(],"rules":[]})";
  EXPECT_THROW(PresetFile::read(deep), DecodingError);
}

TEST(PresetFile, WrittenListsReadBackEqualInOrderWithSortedKeys) {
  // Both the names and the ids are in descending order, so a writer that sorted the list by either
  // would fail the comparison below.
  const std::vector<Preset> presets{
      Preset{*Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), "Zeta", {{"1-2-3", DisplaySettings{}}}},
      Preset{*Uuid::parse("00000000-C36C-495A-93FC-0C247A3E6E5F"), "Alpha", {}}};
  const std::vector<Rule> rules{
      Rule(Uuid::random(), true, RuleTrigger::schedule(7, 30, {2, 3}), presets[0].id, std::string("echo hi"), true),
      Rule(Uuid::random(), false,
           RuleTrigger::displayMode({"1-2-3", "Monitor", false}, ModeCondition::resolution(3840, 2160), true))};
  const std::string text = PresetFile::write(presets, rules);
  EXPECT_TRUE(keysSorted(text)) << text;
  EXPECT_LT(text.find("\"presets\""), text.find("\"rules\""));
  EXPECT_NE(text.find("\n  \"presets\": ["), std::string::npos) << text;
  const auto read = PresetFile::read(text);
  EXPECT_EQ(read.presets, presets);
  EXPECT_EQ(read.rules, rules);
  EXPECT_TRUE(read.skipped.empty());
}

TEST(PresetFile, KeptElementsAreWrittenSortedToo) {
  const auto read = PresetFile::read(R"({"presets":[{"z":1,"a":{"y":2,"b":3}}],"rules":[]})");
  ASSERT_EQ(read.unreadablePresets.size(), 1u);
  EXPECT_TRUE(keysSorted(read.text()));
}

}  // namespace
}  // namespace tarnivox

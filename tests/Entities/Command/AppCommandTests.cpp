/*
 * Checks commands given as words and the lookup of monitor inputs. parse turns a word list into a
 * command or nothing, arguments prints the canonical words, and the two must agree for printed
 * commands, apart from a preset name that looks like a UUID. When parse refuses, outOfRangeText
 * tells whether a number outside the allowed values was the sole reason. matchInput resolves the
 * text naming an input in steps: code, then given name, then short form. Equality and hashing are
 * tested together because commands are kept in hashed sets.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Entities/Command/AppCommand.hpp"
#include "CommandTestSupport.hpp"

namespace tarnivox {
namespace {

using Words = std::vector<std::string>;
using Switch = AppCommand::Switch;
using Surface = AppCommand::Surface;

using command_test::kPresetID;

// Giving the list its type first sends a braced list to the parse for words, not the one for a
// link.
std::optional<AppCommand> words(Words list) { return AppCommand::parse(list); }

// The three forms of one command, as every channel meets them.
TEST(AppCommand, RoundTripsThroughWordsLinksAndTheSocket) {
  const auto resolution = words({"resolution", "Left Monitor", "2560X1440", "HiDPI"});
  // The value is dereferenced below, so a failed parse has to end the test here.
  ASSERT_TRUE(resolution);
  EXPECT_EQ(*resolution, AppCommand::setResolution("Left Monitor", 2560, 1440, true));
  // The verb, the "x" and the density word come out in lower case, while the display name keeps
  // its spelling.
  EXPECT_EQ(resolution->arguments(), (Words{"resolution", "Left Monitor", "2560x1440", "hidpi"}));

  EXPECT_EQ(AppCommand::setBrightness("Studio Display", 40).url(),
            "tarnivox://brightness?display=Studio%20Display&value=40");
}

TEST(AppCommand, PrintsCanonicalWords) {
  // The words printed here are one fixed spelling per command: identifiers in upper case, the
  // density left out when it was not given, and "xdr" for the command that parse also accepts as
  // "extra".
  const std::vector<std::pair<AppCommand, Words>> cases = {
      {AppCommand::applyPreset(AppCommand::PresetReference::byID(kPresetID)),
       {"preset", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}},
      {AppCommand::applyPreset(AppCommand::PresetReference::byName("Ночь")), {"preset", "Ночь"}},
      {AppCommand::setBrightness("Main", 50), {"brightness", "Main", "50"}},
      {AppCommand::stepBrightness(false), {"brightness", "down"}},
      {AppCommand::setXDRBoost(Switch::toggle), {"xdr", "toggle"}},
      {AppCommand::nightShift(Switch::on), {"nightshift", "on"}},
      {AppCommand::trueTone(Switch::off), {"truetone", "off"}},
      {AppCommand::grayscale(Switch::toggle), {"grayscale", "toggle"}},
      {AppCommand::switchInput("Dell", "HDMI 1"), {"input", "Dell", "HDMI 1"}},
      {AppCommand::monitorPowerOff("Dell"), {"poweroff", "Dell"}},
      {AppCommand::disconnect("Dell"), {"disconnect", "Dell"}},
      {AppCommand::reconnect("Dell"), {"reconnect", "Dell"}},
      {AppCommand::setHDR("Dell", Switch::on), {"hdr", "Dell", "on"}},
      {AppCommand::setResolution("Left Monitor", 2560, 1440, std::nullopt), {"resolution", "Left Monitor", "2560x1440"}},
      {AppCommand::setResolution("Main", 1920, 1080, false), {"resolution", "Main", "1920x1080", "lodpi"}},
      {AppCommand::setScale("Main", 1680), {"scale", "Main", "1680"}},
      {AppCommand::rotate("Main", 270), {"rotate", "Main", "270"}},
      {AppCommand::blackout("Main", Switch::off), {"blackout", "Main", "off"}},
      {AppCommand::open(Surface::virtual_), {"open", "virtual"}},
  };
  for (const auto& [command, expected] : cases) {
    EXPECT_EQ(command.arguments(), expected);
    // Every printed command reads back as itself.
    EXPECT_EQ(AppCommand::parse(command.arguments()), command) << expected.front();
  }
}

// Words carry no mark that tells a name from an identifier, so parse takes text in UUID form as an
// identifier. The link form does not have this limit, as it has separate id and name items.
TEST(AppCommand, NameThatIsAUuidTextReadsBackAsAnIdentifier) {
  const auto byName = AppCommand::applyPreset(AppCommand::PresetReference::byName(kPresetID.string()));
  const auto back = AppCommand::parse(byName.arguments());
  ASSERT_TRUE(back);
  EXPECT_NE(*back, byName);
  EXPECT_EQ(*back, AppCommand::applyPreset(AppCommand::PresetReference::byID(kPresetID)));
}

TEST(AppCommand, ParsesWordForms) {
  // Numbers are whole and in ASCII digits with an optional sign, so "+270", "090" and "-0" pass,
  // while "50%", " 50" and "+-5" do not. Two words after "brightness" mean display and value and
  // one means a direction, which is why "brightness 50" is refused. Empty pieces around "x" are
  // skipped, so "x2560x1440x" reads as 2560 by 1440, but a third number is refused. A UUID without
  // hyphens is taken as a name. 18446744073709551617 is 2^64 + 1 and would wrap to 1, a valid
  // width, so overflow has to be detected.
  const std::vector<std::pair<Words, std::optional<AppCommand>>> cases = {
      {{}, std::nullopt},
      {{"list"}, std::nullopt},
      {{"help"}, std::nullopt},
      {{"BRIGHTNESS", "Up"}, AppCommand::stepBrightness(true)},
      {{"brightness", "sideways"}, std::nullopt},
      {{"brightness", "50"}, std::nullopt},
      {{"brightness", "Main", "100"}, AppCommand::setBrightness("Main", 100)},
      {{"brightness", "Main", "0"}, AppCommand::setBrightness("Main", 0)},
      {{"brightness", "Main", "101"}, std::nullopt},
      {{"brightness", "Main", "-1"}, std::nullopt},
      {{"brightness", "Main", "50%"}, std::nullopt},
      {{"brightness", "Main", "50.0"}, std::nullopt},
      {{"brightness", "Main", " 50"}, std::nullopt},
      {{"brightness", "Main", "+"}, std::nullopt},
      {{"brightness", "Main", "+-5"}, std::nullopt},
      {{"brightness", "Main", "٥٠"}, std::nullopt},  // digits, but not ASCII ones
      {{"brightness", "Main", "50", "extra"}, std::nullopt},
      {{"preset", "Night"}, AppCommand::applyPreset(AppCommand::PresetReference::byName("Night"))},
      {{"preset", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f"}, AppCommand::applyPreset(AppCommand::PresetReference::byID(kPresetID))},
      {{"preset", "e621e1f8c36c495a93fc0c247a3e6e5f"},
       AppCommand::applyPreset(AppCommand::PresetReference::byName("e621e1f8c36c495a93fc0c247a3e6e5f"))},
      {{"xdr", "TOGGLE"}, AppCommand::setXDRBoost(Switch::toggle)},
      {{"extra", "toggle"}, AppCommand::setXDRBoost(Switch::toggle)},
      {{"Extra", "On"}, AppCommand::setXDRBoost(Switch::on)},
      {{"nightshift", "maybe"}, std::nullopt},
      {{"TrueTone", "OFF"}, AppCommand::trueTone(Switch::off)},
      {{"input", "Dell", "HDMI 1"}, AppCommand::switchInput("Dell", "HDMI 1")},
      {{"hdr", "Dell", "Toggle"}, AppCommand::setHDR("Dell", Switch::toggle)},
      {{"hdr", "Dell", "yes"}, std::nullopt},
      {{"resolution", "Main", "2560x1440"}, AppCommand::setResolution("Main", 2560, 1440, std::nullopt)},
      {{"resolution", "Main", "2560x1440", "lodpi"}, AppCommand::setResolution("Main", 2560, 1440, false)},
      {{"resolution", "Main", "2560x1440", "retina"}, std::nullopt},
      {{"resolution", "Main", "x2560x1440x"}, AppCommand::setResolution("Main", 2560, 1440, std::nullopt)},
      {{"resolution", "Main", "2560x0"}, std::nullopt},
      {{"resolution", "Main", "1920×1080"}, std::nullopt},
      {{"resolution", "Main", "1920x1080x60"}, std::nullopt},
      {{"resolution", "Main"}, std::nullopt},
      {{"rotate", "Main", "360"}, std::nullopt},
      {{"rotate", "Main", "+270"}, AppCommand::rotate("Main", 270)},
      {{"rotate", "Main", "090"}, AppCommand::rotate("Main", 90)},
      {{"rotate", "Main", "-0"}, AppCommand::rotate("Main", 0)},
      {{"scale", "Main", "0"}, std::nullopt},
      {{"scale", "Main", "1"}, AppCommand::setScale("Main", 1)},
      {{"scale", "Main", "9223372036854775807"}, AppCommand::setScale("Main", 9223372036854775807)},
      {{"scale", "Main", "9223372036854775808"}, std::nullopt},  // refused, never wrapped
      {{"scale", "Main", "18446744073709551617"}, std::nullopt},
      {{"blackout", "Main", "ON"}, AppCommand::blackout("Main", Switch::on)},
      {{"open", "Desk"}, AppCommand::open(Surface::desk)},
      {{"open", "console"}, std::nullopt},
      {{"poweroff", "Dell U2720Q"}, AppCommand::monitorPowerOff("Dell U2720Q")},
      {{"disconnect"}, std::nullopt},
  };
  for (const auto& [input, expected] : cases) {
    const auto parsed = AppCommand::parse(input);
    // Prints the input words on failure, since the rows of the table have no names.
    EXPECT_EQ(parsed, expected) << ::testing::PrintToString(input);
  }
}

// Right words with a number outside what the command takes are answered with the allowed
// values; words that are wrong otherwise, and words that parse, get no such answer.
TEST(AppCommand, NamesTheAllowedValuesWhereOnlyANumberIsOutOfRange) {
  // These texts are shown to the user and compared letter by letter, so a change of wording or of
  // a range must be made here too.
  const std::string brightness = "Яркость — целое число от 0 до 100: tvx brightness <экран> <0…100>";
  const std::string scale = "Ширина — целое число больше 0: tvx scale <экран> <ширина>";
  const std::string rotate = "Поворот — 0, 90, 180 или 270 градусов: tvx rotate <экран> 0|90|180|270";
  const std::string size = "Ширина и высота — целые числа больше 0: tvx resolution <экран> <Ш>x<В> [hidpi|lodpi]";
  // The verb, the word count and the remaining words must be right before a range text is given;
  // "retina" or an extra word already rules it out. The number is judged by its form, so one too
  // large for 64 bits still gets the text, whereas "50%" and "lots" do not.
  const std::vector<std::pair<Words, std::optional<std::string>>> cases = {
      {{"brightness", "X", "150"}, brightness},
      {{"Brightness", "Main", "101"}, brightness},
      {{"brightness", "Main", "-1"}, brightness},
      {{"brightness", "Main", "+99999999999999999999"}, brightness},  // beyond 64 bits, still a number
      {{"brightness", "Main", "100"}, std::nullopt},                    // parses
      {{"brightness", "Main", "50%"}, std::nullopt},                    // no number
      {{"brightness", "Main", "lots"}, std::nullopt},
      {{"brightness", "Main", "150", "extra"}, std::nullopt},           // a word too many
      {{"brightness", "150"}, std::nullopt},                            // the display is missing
      {{"brightnes", "Main", "150"}, std::nullopt},
      {{"scale", "Main", "0"}, scale},
      {{"scale", "Main", "-5"}, scale},
      {{"scale", "Main", "wide"}, std::nullopt},
      {{"rotate", "Main", "45"}, rotate},
      {{"rotate", "Main", "360"}, rotate},
      {{"rotate", "Main", "left"}, std::nullopt},
      {{"resolution", "Main", "2560x0"}, size},
      {{"resolution", "Main", "0X1440", "HiDPI"}, size},
      {{"resolution", "Main", "2560x0", "retina"}, std::nullopt},
      {{"resolution", "Main", "1920×1080"}, std::nullopt},
      {{"resolution", "Main", "1920x1080x60"}, std::nullopt},
      {{"input", "Main", "999"}, std::nullopt},  // takes any word
      {{}, std::nullopt},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(AppCommand::outOfRangeText(input), expected) << ::testing::PrintToString(input);
}

// Lower-casing ASCII letters alone would leave U+212A as it is, and the verb would not be
// recognized.
TEST(AppCommand, VerbIsLowerCasedWithFullUnicodeCaseMapping) {
  // The Kelvin sign lower-cases to "k".
  EXPECT_EQ(words({"BLAC\u212AOUT", "Main", "on"}), AppCommand::blackout("Main", Switch::on));
  // Display words keep their case and spelling.
  const auto parsed = words({"brightness", "Студия", "40"});
  ASSERT_TRUE(parsed);
  // The payload is reached by its type; the display name in it must be exactly the word given,
  // since parse lower-cases just the words it interprets itself.
  EXPECT_EQ(parsed->as<AppCommand::SetBrightness>()->display, "Студия");
}

TEST(AppCommand, EqualityIsStructuralWithCanonicallyEquivalentStrings) {
  EXPECT_NE(AppCommand::setBrightness("a", 50), AppCommand::setBrightness("A", 50));
  EXPECT_NE(AppCommand::setBrightness("Main", 50), AppCommand::setBrightness("Main", 51));
  EXPECT_NE(AppCommand::setXDRBoost(Switch::on), AppCommand::nightShift(Switch::on));
  // A density that was not given differs from an explicit low density: absent and false must not
  // be merged.
  EXPECT_NE(AppCommand::setResolution("M", 1, 2, std::nullopt), AppCommand::setResolution("M", 1, 2, false));
  // Both would read "123" if width and height were simply run together, so the two numbers must be
  // compared separately.
  EXPECT_NE(AppCommand::setResolution("M", 12, 3, std::nullopt), AppCommand::setResolution("M", 1, 23, std::nullopt));
  // The first name uses one code point for the accented letter, the second an "e" followed by a
  // combining accent. They look the same and must be equal.
  const auto composed = AppCommand::monitorPowerOff("Caf\u00E9");
  const auto decomposed = AppCommand::monitorPowerOff("Cafe\u0301");
  EXPECT_EQ(composed, decomposed);
  // Equal commands must have equal hashes, or an unordered_set could keep both spellings. The hash
  // therefore has to treat the two forms alike, just as equality does.
  EXPECT_EQ(std::hash<AppCommand>{}(composed), std::hash<AppCommand>{}(decomposed));
  std::unordered_set<AppCommand> set{composed, decomposed, AppCommand::monitorPowerOff("Cafe")};
  // The two accented spellings share one place and the plain "Cafe" takes the other.
  EXPECT_EQ(set.size(), 2u);
}

TEST(AppCommand, ExperimentalCommandsAndSwitchResolution) {
  // Switching HDR belongs to the experimental commands along with disconnecting and reconnecting;
  // blackout and power-off do not.
  EXPECT_TRUE(AppCommand::disconnect("x").isExperimental());
  EXPECT_TRUE(AppCommand::reconnect("x").isExperimental());
  EXPECT_TRUE(AppCommand::setHDR("x", Switch::on).isExperimental());
  EXPECT_FALSE(AppCommand::blackout("x", Switch::on).isExperimental());
  EXPECT_FALSE(AppCommand::monitorPowerOff("x").isExperimental());
  EXPECT_FALSE(AppCommand::open(Surface::pult).isExperimental());

  // The second argument is the current state and the result is the wanted one: toggle negates it,
  // on and off ignore it.
  EXPECT_FALSE(AppCommand::resolve(Switch::toggle, true));
  EXPECT_TRUE(AppCommand::resolve(Switch::toggle, false));
  EXPECT_TRUE(AppCommand::resolve(Switch::on, true));
  EXPECT_TRUE(AppCommand::resolve(Switch::on, false));
  EXPECT_FALSE(AppCommand::resolve(Switch::off, true));

  EXPECT_EQ(AppCommand::switchFromRawValue("on"), Switch::on);
  // Raw values are matched exactly. The tolerance for "On" or "Desk" belongs to parse, not to
  // these lookups.
  EXPECT_EQ(AppCommand::switchFromRawValue("On"), std::nullopt);
  EXPECT_EQ(AppCommand::surfaceFromRawValue("virtual"), Surface::virtual_);
  EXPECT_EQ(AppCommand::surfaceFromRawValue("Desk"), std::nullopt);
}

TEST(AppCommand, MatchesInputsByCodeThenByName) {
  // Input 200 is named "0x11", which is also the code 17 in hexadecimal; it shows whether codes or
  // names are tried first.
  const std::vector<AppCommand::Input> inputs = {
      {15, {"DisplayPort 1", "dp1"}},
      {17, {"HDMI 1"}},
      {18, {"HDMI 2", "Игровая приставка"}},
      {200, {"0x11"}},
  };
  // Text that reads as a decimal or hexadecimal code of a listed input wins, so "0x11" gives 17
  // and not the input of that name. Names are compared without case, spaces, hyphens or
  // underscores, which makes "hdmi-1" and "HDMI_1" the same as "HDMI 1". A code is one byte: 256
  // and 0x100 match nothing instead of wrapping to 0.
  const std::vector<std::pair<std::string, std::optional<std::uint8_t>>> cases = {
      {"hdmi1", 17},
      {"HDMI 1", 17},
      {"hdmi-1", 17},
      {"HDMI_1", 17},
      {"  \tHDMI 1\u00A0", 17},  // horizontal space trimmed, a no-break space too
      {"17", 17},
      {"+17", 17},
      {"0x11", 17},
      {"0X12", 18},
      {"0x0f", 15},
      {"DP1", 15},
      {"ИГРОВАЯ ПРИСТАВКА", 18},
      {"200", 200},
      {"0xc8", 200},
      {"256", std::nullopt},
      {"0x100", std::nullopt},
      {"-17", std::nullopt},
      {"0x", std::nullopt},
      {"", std::nullopt},
      {"usb-c", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(AppCommand::matchInput(text, inputs), expected) << text;

  // A code that no input has falls back to the names, where "0x11" is a name.
  const std::vector<AppCommand::Input> without17 = {{15, {"dp1"}}, {200, {"0x11"}}};
  // With no input 17 in the list, the code leads nowhere and the name "0x11" is found at 200.
  EXPECT_EQ(AppCommand::matchInput("0x11", without17), 200);
  // 0x12 is neither a listed code nor a name, so a well-formed code alone is not enough to get a
  // result.
  EXPECT_EQ(AppCommand::matchInput("0x12", without17), std::nullopt);
  // Line breaks are not trimmed as horizontal space, but names ignore all white space.
  EXPECT_EQ(AppCommand::matchInput("dp\n1", without17), 15);
  // Earlier inputs win over later ones with the same name.
  EXPECT_EQ(AppCommand::matchInput("tv", {{1, {"TV"}}, {2, {"tv"}}}), 1);
}

// The usage shows "hdmi1" and "dp1": every input of a kind with a short form answers to it, also
// when its names are only the standard ones ("DisplayPort 1", "USB-C").
TEST(AppCommand, MatchesInputsByTheShortFormOfTheirKind) {
  // None of these has a short name of its own, so "dp1" can only be found through the kind and
  // number in "DisplayPort 1".
  const std::vector<AppCommand::Input> inputs = {
      {1, {"VGA 1"}},  {2, {"VGA 2"}},           {3, {"DVI 1"}},   {4, {"DVI 2"}},   {15, {"DisplayPort 1"}},
      {16, {"DisplayPort 2"}}, {17, {"HDMI 1"}}, {19, {"HDMI 3"}}, {27, {"USB-C"}}, {5, {"Composite 1"}},
  };
  // The number in a short form is the one in the name, not the position in the list: with HDMI 1
  // and HDMI 3 present, "hdmi3" gives 19 and "hdmi2" gives nothing. "USB-C" has no number and
  // counts as the first, so "usbc1" matches but "usbc2" does not. "dp" alone names no particular
  // input. "composite1" needs no short form, as it equals the name once spaces and case are
  // ignored.
  const std::vector<std::pair<std::string, std::optional<std::uint8_t>>> cases = {
      {"vga1", 1},  {"VGA2", 2},    {"dvi1", 3},     {"dvi-2", 4},    {"dp1", 15},           {"DP 2", 16},
      {"hdmi1", 17}, {"hdmi3", 19}, {"usbc1", 27},   {"USB-C 1", 27}, {"usbc", 27},          {"dp3", std::nullopt},
      {"hdmi2", std::nullopt},      {"usbc2", std::nullopt},          {"composite1", 5},     {"dp", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(AppCommand::matchInput(text, inputs), expected) << text;
  // A name the user gave wins over a short form.
  EXPECT_EQ(AppCommand::matchInput("dp1", {{15, {"DisplayPort 1"}}, {17, {"dp1", "HDMI 1"}}}), 17);
}

// The whole text is compared, column spacing and line breaks included, so a new command or a
// changed range in the help must be entered here as well. There is no line break after the last
// line.
TEST(AppCommand, UsageIsTheExactHelpText) {
  const std::string expected =
      "tvx list                                   экраны: имя, ключ, яркость, режим\n"
      "tvx preset <имя>                           применить пресет\n"
      "tvx brightness <экран> <0…100>             яркость в процентах\n"
      "tvx brightness up|down                     шаг яркости экрана под курсором\n"
      "tvx extra on|off|toggle                    экстра-яркость встроенного экрана (старое имя: xdr)\n"
      "tvx nightshift|truetone|grayscale on|off|toggle\n"
      "tvx input <экран> <вход>                   вход монитора: hdmi1, dp1, 0x11 или своё имя\n"
      "tvx poweroff <экран>                       выключить монитор по DDC\n"
      "tvx resolution <экран> <Ш>x<В> [hidpi|lodpi]\n"
      "tvx scale <экран> <ширина>                 плавный масштаб, сразу, без отсчёта\n"
      "tvx rotate <экран> 0|90|180|270            поворот, сразу, без отсчёта\n"
      "tvx blackout <экран> on|off|toggle         погасить экран (чёрный), вернуть — любая клавиша на нём\n"
      "tvx disconnect|reconnect <экран>           экспериментальное\n"
      "tvx hdr <экран> on|off|toggle              экспериментальное\n"
      "tvx open pult|desk|presets|rules|links|hotkeys|virtual|studio|general\n"
      "\n"
      "<экран> — имя (в кавычках, если с пробелами) или ключ из tvx list.";
  // The conversion to std::string makes this a comparison of text and lets a failure print both
  // versions.
  EXPECT_EQ(std::string(AppCommand::usage), expected);
}

}  // namespace
}  // namespace tarnivox

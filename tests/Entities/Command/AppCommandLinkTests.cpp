/*
 * Checks the link form of commands in both directions. parse takes a link apart into scheme, host,
 * path and query items and returns nothing if any needed part is wrong; url writes a link for the
 * commands that have one. The second test feeds the written links back into parse, so the escaping
 * done by url and the decoding done by parse have to agree.
 */
#include <gtest/gtest.h>

#include "Entities/Command/AppCommand.hpp"
#include "CommandTestSupport.hpp"

namespace tarnivox {
namespace {

using Surface = AppCommand::Surface;
using PresetReference = AppCommand::PresetReference;

using command_test::kPresetID;

TEST(AppCommandLink, ReadsLinkForms) {
  // Scheme, host and path ignore case, but query names do not, so "Display" is refused. Of
  // repeated items the first counts, even when empty: value=40 followed by value=90 gives 40, and
  // "display=&display=Main" fails. An empty id counts as absent and lets the name be used, while a
  // malformed id refuses the link instead of falling back to the name. "+" stays a plus in text,
  // and unknown items are skipped. Empty path segments are skipped too, but extra ones are
  // refused.
  const std::vector<std::pair<std::string, std::optional<AppCommand>>> cases = {
      {"TARNIVOX://Brightness?display=Main&value=40", AppCommand::setBrightness("Main", 40)},
      {"tarnivox://brightness/?display=Main&value=40", AppCommand::setBrightness("Main", 40)},
      {"tarnivox://brightness?Display=Main&value=40", std::nullopt},
      {"tarnivox://brightness?display=Main&value=101", std::nullopt},
      {"tarnivox://brightness?display=Main&value=-5", std::nullopt},
      {"tarnivox://brightness?display=Main&value=4O", std::nullopt},
      {"tarnivox://brightness?display=Main&value=", std::nullopt},
      {"tarnivox://brightness?display=Main&value", std::nullopt},
      {"tarnivox://brightness?display=Main&value=+40", AppCommand::setBrightness("Main", 40)},
      {"tarnivox://brightness?display=Studio%20Display&value=40", AppCommand::setBrightness("Studio Display", 40)},
      {"tarnivox://brightness?display=Studio+Display&value=40", AppCommand::setBrightness("Studio+Display", 40)},
      {"tarnivox://brightness?display=%D0%A1%D1%82%D1%83%D0%B4%D0%B8%D1%8F&value=7", AppCommand::setBrightness("Студия", 7)},
      {"tarnivox://brightness?display=&display=Main&value=40", std::nullopt},
      {"tarnivox://brightness?value=40&display=Main&value=90&token=x", AppCommand::setBrightness("Main", 40)},
      {"tarnivox://brightness/main?display=Main&value=40", std::nullopt},
      {"tarnivox://preset/APPLY?id=e621e1f8-c36c-495a-93fc-0c247a3e6e5f", AppCommand::applyPreset(PresetReference::byID(kPresetID))},
      {"tarnivox://preset/apply?name=Night", AppCommand::applyPreset(PresetReference::byName("Night"))},
      {"tarnivox://preset/apply?id=&name=Night", AppCommand::applyPreset(PresetReference::byName("Night"))},
      {"tarnivox://preset/apply?id=not-a-uuid&name=Night", std::nullopt},
      {"tarnivox://preset/apply/now?name=Night", std::nullopt},
      {"tarnivox://preset/apply", std::nullopt},
      {"tarnivox://open/Studio", AppCommand::open(Surface::studio)},
      {"tarnivox://open/studio/", AppCommand::open(Surface::studio)},
      {"tarnivox://open//virtual", AppCommand::open(Surface::virtual_)},
      {"tarnivox://open", std::nullopt},
      {"tarnivox://open/desk/presets", std::nullopt},
      {"tarnivox://open/console", std::nullopt},
      {"https://open/desk", std::nullopt},
      {"tarnivox:open/desk", std::nullopt},  // no host
      {"tarnivox://", std::nullopt},
      {"tarnivox://open/de sk", std::nullopt},  // a raw space: the link does not split
      {"tarnivox://brightness?display=%zz&value=40", std::nullopt},
      {"tarnivox://brightness?display=%FF&value=40", std::nullopt},  // not UTF-8 once decoded
      {"", std::nullopt},
  };
  // The explicit std::string_view picks the parse that takes a link, not the one that takes a list
  // of words.
  for (const auto& [link, expected] : cases) EXPECT_EQ(AppCommand::parse(std::string_view(link)), expected) << link;
}

TEST(AppCommandLink, WritesLinksThatReadBack) {
  EXPECT_EQ(AppCommand::open(Surface::pult).url(), "tarnivox://open/pult");
  EXPECT_EQ(AppCommand::open(Surface::virtual_).url(), "tarnivox://open/virtual");
  EXPECT_EQ(AppCommand::applyPreset(PresetReference::byID(kPresetID)).url(),
            "tarnivox://preset/apply?id=E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  // Rotation and brightness steps have no link form, so the result is empty and callers must check
  // it before use.
  EXPECT_EQ(AppCommand::rotate("Main", 90).url(), std::nullopt);
  EXPECT_EQ(AppCommand::stepBrightness(true).url(), std::nullopt);

  // The second name is full of characters that have a meaning in a link. Unescaped, "&" would end
  // the display name at "A" and "#" would cut off the rest, value included.
  const std::vector<AppCommand> commands = {
      AppCommand::setBrightness("Studio Display", 40),
      AppCommand::setBrightness("A&B=C+D#E%F?G/H", 0),
      AppCommand::setBrightness("Студия «Левый»", 100),
      AppCommand::applyPreset(PresetReference::byName("Ночь & день")),
      // A name that reads like an identifier stays a name: the item says "name".
      AppCommand::applyPreset(PresetReference::byName(kPresetID.string())),
      AppCommand::applyPreset(PresetReference::byID(kPresetID)),
      AppCommand::open(Surface::hotkeys),
  };
  for (const auto& command : commands) {
    const auto link = command.url();
    // Stops before the dereference below if a command has no link.
    ASSERT_TRUE(link);
    EXPECT_EQ(AppCommand::parse(std::string_view(*link)), command) << *link;
  }
}

}  // namespace
}  // namespace tarnivox

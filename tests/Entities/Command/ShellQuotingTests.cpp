/*
 * Checks that ShellQuoting leaves plain words bare and wraps other text in single quotes, where a
 * POSIX shell expands nothing.
 */
#include <gtest/gtest.h>

#include "Entities/Command/ShellQuoting.hpp"

namespace tarnivox {
namespace {

TEST(ShellQuoting, PlainWordsStayAndEverythingElseIsSingleQuoted) {
  struct Case {
    std::string text;
    std::string word;
  };
  // An empty word needs '' or it would vanish from the command line. A single quote closes the
  // quoting, adds \' and opens it again.
  const std::vector<Case> cases{
      {"Work", "Work"},
      {"a-Z_0.9/@%+=:,", "a-Z_0.9/@%+=:,"},
      {"", "''"},
      {"DELL U2720Q", "'DELL U2720Q'"},
      {"Работа", "'Работа'"},
      {"$(x)", "'$(x)'"},
      {"`id`", "'`id`'"},
      {"Work \"A\" $(x)", "'Work \"A\" $(x)'"},
      {"it's", "'it'\\''s'"},
      {"'", "''\\'''"},
      {"a\nb", "'a\nb'"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    EXPECT_EQ(ShellQuoting::word(test.text), test.word);
  }
  EXPECT_EQ(ShellQuoting::singleQuoted("plain"), "'plain'");
  EXPECT_EQ(ShellQuoting::singleQuoted("x'y'"), "'x'\\''y'\\'''");
}

}  // namespace
}  // namespace tarnivox

/*
 * Feeds raw `WM_CLASS` property bytes to the parser and checks the instance and class it returns,
 * or that it returns nothing when no text is left.
 */
#include <gtest/gtest.h>

#include <string>

#include "Linux/Workspace/WindowClass.hpp"

using namespace std::string_literals;

namespace tarnivox {
namespace {

struct ClassCase {
  const char* what;
  // A `std::string` because the zero bytes are part of the data; the literals need their `s`
  // suffix, or they would end at the first zero.
  std::string bytes;
  std::optional<WindowClass> parsed;
};

TEST(WindowClass, ReadsBothPartsFromWhateverBytesTheClientWrote) {
  // In the control character case the literal is split after `\x85`, since the following `C` would
  // otherwise be read as another hex digit. C2 85 is a control character in UTF-8 and is dropped
  // as a whole.
  const std::vector<ClassCase> cases = {
      {"instance and class", "nautilus\0org.gnome.Nautilus\0"s, WindowClass{"nautilus", "org.gnome.Nautilus"}},
      {"no final zero byte", "xterm\0XTerm"s, WindowClass{"xterm", "XTerm"}},
      {"no class part", "only"s, WindowClass{"only", ""}},
      {"an empty instance", "\0Gimp\0"s, WindowClass{"", "Gimp"}},
      {"text after the class part is ignored", "a\0B\0junk\0"s, WindowClass{"a", "B"}},
      {"Latin-1, the property's own encoding", "caf\xE9\0Caf\xE9\0"s, WindowClass{"caf\u00E9", "Caf\u00E9"}},
      {"UTF-8, as toolkits write it", "\xD0\xBA\xD0\xBE\0\xD0\x9A\0"s, WindowClass{"\u043A\u043E", "\u041A"}},
      {"control characters dropped", "a\x01\nb\x7F\0\xC2\x85" "C\tD\0"s, WindowClass{"ab", "CD"}},
      {"nothing but zero bytes", "\0\0\0"s, std::nullopt},
      {"nothing at all", ""s, std::nullopt},
      {"only control characters", "\x01\0\x02\0"s, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(WindowClass::parse(c.bytes), c.parsed) << c.what;
}

TEST(WindowClass, ReadsNoMoreThanItsLimit) {
  // The instance alone is longer than the limit, so the cut falls inside it and `Class` is never
  // reached. That leaves the class empty and `name()` falls back to the shortened instance.
  const std::string huge = std::string(5000, 'a') + '\0' + "Class" + '\0';
  const auto parsed = WindowClass::parse(huge);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->instance, std::string(WindowClass::maximumBytes, 'a'));
  EXPECT_EQ(parsed->className, "");
  EXPECT_EQ(parsed->name(), parsed->instance);
}

TEST(WindowClass, TheNameIsTheClassElseTheInstance) {
  EXPECT_EQ((WindowClass{"xterm", "XTerm"}.name()), "XTerm");
  EXPECT_EQ((WindowClass{"xterm", ""}.name()), "xterm");
}

}  // namespace
}  // namespace tarnivox

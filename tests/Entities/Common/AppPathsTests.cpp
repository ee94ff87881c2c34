/*
 * Checks how the configuration, data, state and runtime folders, the settings file and the control
 * socket are derived from environment variables. The tests hand in a lookup function over a map,
 * so the results do not depend on the environment of the process that runs them. One table fixes
 * the expected folders, then the text cleaning is compared with std::filesystem on generated
 * paths. The last table runs one environment through both AppFolderTexts and AppPaths and expects
 * the same socket, since a difference would send the two sides to different files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Entities/Command/ControlProtocol.hpp"
#include "Entities/Common/AppPaths.hpp"

namespace tarnivox {
namespace {

using Variables = std::map<std::string, std::string>;

// The lookup follows std::getenv: null for a variable that is not in the map, otherwise a pointer
// into the stored string. That pointer holds during the call because the caller's map outlives it
// and is not changed.
AppPaths pathsOf(const Variables& variables) {
  return AppPaths::of([&](const char* name) -> const char* {
    const auto it = variables.find(name);
    return it == variables.end() ? nullptr : it->second.c_str();
  });
}

TEST(AppPaths, EachKindOfFileHasItsBaseDirectoryAndTheApplicationsFolderInIt) {
  struct Case {
    const char* what;
    Variables variables;
    // Expected base folder with the application's folder in it. Runtime takes the value of data
    // when XDG_RUNTIME_DIR is unset, empty or relative, so HOME with XDG_DATA_HOME=/d alone puts
    // both in /d/io.tarnivox.Tarnivox.
    const char *config, *data, *state, *runtime;
  };
  const Variables home{{"HOME", "/home/u"}};
  const std::vector<Case> cases{
      {"the defaults below the home folder", home, "/home/u/.config/io.tarnivox.Tarnivox",
       "/home/u/.local/share/io.tarnivox.Tarnivox", "/home/u/.local/state/io.tarnivox.Tarnivox",
       "/home/u/.local/share/io.tarnivox.Tarnivox"},
      {"every variable set",
       {{"HOME", "/home/u"},
        {"XDG_CONFIG_HOME", "/c"},
        {"XDG_DATA_HOME", "/d"},
        {"XDG_STATE_HOME", "/s"},
        {"XDG_RUNTIME_DIR", "/run/user/1000"}},
       "/c/io.tarnivox.Tarnivox", "/d/io.tarnivox.Tarnivox", "/s/io.tarnivox.Tarnivox",
       "/run/user/1000/io.tarnivox.Tarnivox"},
      {"relative values count as unset",
       {{"HOME", "/home/u"},
        {"XDG_CONFIG_HOME", "c"},
        {"XDG_DATA_HOME", "./d"},
        {"XDG_STATE_HOME", "~/s"},
        {"XDG_RUNTIME_DIR", "run"}},
       "/home/u/.config/io.tarnivox.Tarnivox", "/home/u/.local/share/io.tarnivox.Tarnivox",
       "/home/u/.local/state/io.tarnivox.Tarnivox", "/home/u/.local/share/io.tarnivox.Tarnivox"},
      {"empty values count as unset",
       {{"HOME", "/home/u"},
        {"XDG_CONFIG_HOME", ""},
        {"XDG_DATA_HOME", ""},
        {"XDG_STATE_HOME", ""},
        {"XDG_RUNTIME_DIR", ""}},
       "/home/u/.config/io.tarnivox.Tarnivox", "/home/u/.local/share/io.tarnivox.Tarnivox",
       "/home/u/.local/state/io.tarnivox.Tarnivox", "/home/u/.local/share/io.tarnivox.Tarnivox"},
      {"without a runtime folder the data folder holds the sockets",
       {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d"}}, "/home/u/.config/io.tarnivox.Tarnivox",
       "/d/io.tarnivox.Tarnivox", "/home/u/.local/state/io.tarnivox.Tarnivox", "/d/io.tarnivox.Tarnivox"},
      {"paths come cleaned",
       {{"HOME", "/home//u/"}, {"XDG_DATA_HOME", "/srv//a/./b/../data/"}, {"XDG_RUNTIME_DIR", "/run/user/1000/"}},
       "/home/u/.config/io.tarnivox.Tarnivox", "/srv/a/data/io.tarnivox.Tarnivox",
       "/home/u/.local/state/io.tarnivox.Tarnivox", "/run/user/1000/io.tarnivox.Tarnivox"},
      {"without a home folder the root stands for it", {}, "/.config/io.tarnivox.Tarnivox",
       "/.local/share/io.tarnivox.Tarnivox", "/.local/state/io.tarnivox.Tarnivox",
       "/.local/share/io.tarnivox.Tarnivox"},
      {"an empty home folder is none", {{"HOME", ""}}, "/.config/io.tarnivox.Tarnivox",
       "/.local/share/io.tarnivox.Tarnivox", "/.local/state/io.tarnivox.Tarnivox",
       "/.local/share/io.tarnivox.Tarnivox"},
  };
  for (const auto& c : cases) {
    const auto paths = pathsOf(c.variables);
    // native() compares the exact text. Two path objects are compared element by element, which
    // would let a doubled separator such as /a//b pass for /a/b.
    EXPECT_EQ(paths.config.native(), c.config) << c.what;
    EXPECT_EQ(paths.data.native(), c.data) << c.what;
    EXPECT_EQ(paths.state.native(), c.state) << c.what;
    EXPECT_EQ(paths.runtime.native(), c.runtime) << c.what;
    EXPECT_EQ(paths.settingsFile().native(), std::string(c.config) + "/settings.json") << c.what;
    EXPECT_EQ(ControlProtocol::socketURL(paths).native(), std::string(c.runtime) + "/control.sock") << c.what;
  }
}

// The text form must clean a path exactly as std::filesystem does, which the application's own
// paths go through: every path of up to nine characters made of "/", "." and one letter.
TEST(AppPaths, TextCleaningAgreesWithTheFileSystemLibraryOnEveryShortPath) {
  // The reference result: lexically_normal turns "/a/." into "/a/", and taking the parent path
  // then drops the trailing slash to give "/a". The root has no relative path and so keeps its
  // slash.
  const auto byLibrary = [](const std::string& text) {
    auto out = std::filesystem::path(text).lexically_normal();
    if (out.has_relative_path() && !out.has_filename()) out = out.parent_path();
    return out.native();
  };
  std::vector<std::string> paths{""};
  std::size_t checked = 0;
  // Each round checks the paths of one length and extends each of them by the three characters for
  // the next round. The round for length 9 still builds paths of ten characters, which are not
  // checked.
  for (std::size_t length = 0; length <= 9; ++length) {
    std::vector<std::string> longer;
    for (const auto& path : paths) {
      EXPECT_EQ(AppFolderTexts::cleaned(path), byLibrary(path)) << '"' << path << '"';
      ++checked;
      for (const char c : {'/', '.', 'a'}) longer.push_back(path + c);
    }
    paths = std::move(longer);
  }
  // The sum of 3^0 to 3^9, which is (3^10 - 1) / 2 = 29524: the count shows that the loop visited
  // the whole set, the empty path included.
  EXPECT_EQ(checked, 29524u);
  // Longer than the generated paths and with several different names: "a/b/c/../../.." collapses
  // to ".", and a ".." directly below the root is dropped.
  for (const std::string path : {"/srv//a/./b/../data/", "../x/../../y/.", "a/b/c/../../..", "/../a/b/../../.."})
    EXPECT_EQ(AppFolderTexts::cleaned(path), byLibrary(path)) << path;
}

// tvx finds the socket through the text form, the application through AppPaths: both name the
// same file for any environment, a relative or odd home folder included.
TEST(AppPaths, TheTextFormNamesTheSameSocketAsTheApplication) {
  struct Case {
    Variables variables;
    std::string socket;
  };
  const std::string tail = "io.tarnivox.Tarnivox/control.sock";
  // Unlike the XDG variables, HOME is used even when it is relative. The joined path is not
  // cleaned as a whole: "." keeps its "./" and "//" its two slashes, while XDG_DATA_HOME="/" gives
  // a single one.
  const std::vector<Case> cases{
      {{}, "/.local/share/" + tail},
      {{{"HOME", "/home/u"}}, "/home/u/.local/share/" + tail},
      {{{"HOME", "home/u/"}}, "home/u/.local/share/" + tail},
      {{{"HOME", "."}}, "./.local/share/" + tail},
      {{{"HOME", "../x/./"}}, "../x/.local/share/" + tail},
      {{{"HOME", "//"}}, "//.local/share/" + tail},
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d/../e//"}}, "/e/" + tail},
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/"}, {"XDG_RUNTIME_DIR", "relative"}}, "/" + tail},
      {{{"HOME", "/home/u"}, {"XDG_RUNTIME_DIR", "/"}}, "/" + tail},
      {{{"HOME", "/home/u"}, {"XDG_RUNTIME_DIR", "/run/user/1000/./"}}, "/run/user/1000/" + tail},
  };
  for (const auto& c : cases) {
    const auto environment = [&](const char* name) -> const char* {
      const auto it = c.variables.find(name);
      return it == c.variables.end() ? nullptr : it->second.c_str();
    };
    // Both forms are held against the literal, not only against each other, so they cannot pass by
    // sharing the same wrong answer.
    EXPECT_EQ(ControlProtocol::socketPath(AppFolderTexts::of(environment)), c.socket);
    EXPECT_EQ(ControlProtocol::socketURL(AppPaths::of(environment)).native(), c.socket);
  }
}

}  // namespace
}  // namespace tarnivox

/*
 * Checks a router that holds the main window's current section, or none, and signals when it
 * changes. The section is set either by setSection or by show, which also brings the window
 * forward: through the router's open hook if one is set, otherwise through the two callables
 * handed to it. Equality of sections is tested separately, both directly and through a hash set.
 */
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "Features/MainWindow/MainWindowRouter.hpp"

namespace tarnivox {
namespace {

using Section = std::optional<MainSection>;

TEST(MainWindowRouter, NotifiesOnlyWhenTheSectionChanges) {
  struct Case {
    const char* name;
    Section from;
    Section to;
    int notifications;
  };
  const std::vector<Case> cases{
      {"absent to absent", std::nullopt, std::nullopt, 0},
      {"absent to desk", std::nullopt, MainSection::desk, 1},
      {"same display", MainSection::display(5), MainSection::display(5), 0},
      {"another display", MainSection::display(5), MainSection::display(6), 1},
      {"desk to absent", MainSection::desk, std::nullopt, 1},
      {"desk to desk", MainSection::desk, MainSection::desk, 0},
      {"display to a case without payload", MainSection::display(0), MainSection::desk, 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    MainWindowRouter router;
    // The starting section is set before the spy is attached, so its own signal is not counted.
    router.setSection(test.from);
    QSignalSpy changes(&router, &MainWindowRouter::sectionChanged);
    router.setSection(test.to);
    EXPECT_EQ(changes.count(), test.notifications);
    EXPECT_EQ(router.section(), test.to);
  }
}

TEST(MainWindowRouter, SectionsAreEqualByCaseAndDisplay) {
  EXPECT_EQ(MainSection::display(5), MainSection::display(5));
  EXPECT_NE(MainSection::display(5), MainSection::display(6));
  // A display section with id 0 is still no section without payload.
  EXPECT_NE(MainSection::display(0), MainSection::desk);
  EXPECT_EQ(MainSection::display(7).displayID(), 7u);
  EXPECT_EQ(MainSection::desk.displayID(), std::nullopt);
  // Of the five entries two are repeats, which leaves display 5, display 6 and desk. This needs
  // the hash to agree with equality, or the duplicates could land apart and be kept.
  const std::unordered_set<MainSection> set{MainSection::display(5), MainSection::display(5), MainSection::desk,
                                            MainSection::display(6), MainSection::desk};
  EXPECT_EQ(set.size(), 3u);
}

TEST(MainWindowRouter, ShowWritesTheSectionAndBringsTheWindowForward) {
  struct Case {
    const char* name;
    bool withHook;
  };
  for (const Case test : {Case{"with the hook", true}, Case{"without the hook", false}}) {
    SCOPED_TRACE(test.name);
    MainWindowRouter router;
    router.setSection(MainSection::panel);
    std::vector<std::string> steps;
    // With the hook set, neither callable passed to show may run, so the expected steps hold
    // "hook" alone.
    if (test.withHook) router.open = [&] { steps.push_back("hook"); };
    QSignalSpy changes(&router, &MainWindowRouter::sectionChanged);
    router.show(MainSection::panel, {[&] { steps.push_back("activate"); },
                                     [&](std::string_view window) { steps.push_back("open " + std::string(window)); }});
    // The section was current already: nobody hears of it, and the window still comes forward.
    EXPECT_EQ(changes.count(), 0);
    // The order counts without the hook: the app is activated first and then the window named
    // "main" is opened.
    const std::vector<std::string> expected =
        test.withHook ? std::vector<std::string>{"hook"} : std::vector<std::string>{"activate", "open main"};
    EXPECT_EQ(steps, expected);

    // No callables are given this time. Even with no hook to call either, the section must change
    // and signal once.
    router.show(MainSection::display(2), {});
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(router.section(), MainSection::display(2));
  }
}

}  // namespace
}  // namespace tarnivox

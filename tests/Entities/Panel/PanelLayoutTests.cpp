/*
 * Follows a panel's widget list from its sources to its use: read from a stored string or older
 * flags, grouped into rows, edited, and searched for a drop position. The constructor takes an
 * optional stored string and a flag reader, which must not be called when a string is present. The
 * list is ordered and holds no repeats, and stored() writes it back as comma-separated names.
 */
#include <gtest/gtest.h>

#include "Entities/Panel/PanelLayout.hpp"

namespace tarnivox {
namespace {

using W = PanelWidget;
using Flags = std::map<std::string, bool>;

// A key absent from the map is reported as "not set", which differs from false: with no flags at
// all the standard layout results.
PanelLayout fromFlags(const Flags& flags) {
  return PanelLayout(std::nullopt, [&](std::string_view key) -> std::optional<bool> {
    const auto it = flags.find(std::string(key));
    if (it == flags.end()) return std::nullopt;
    return it->second;
  });
}

// An empty string counts as stored, so it gives an empty layout and not the standard one.
PanelLayout fromStored(const std::string& stored) {
  return PanelLayout(stored, [](std::string_view) -> std::optional<bool> {
    ADD_FAILURE() << "flags are read only without a stored value";
    return std::nullopt;
  });
}

// Unknown names and empty pieces are dropped, and a repeated name keeps its first place.
TEST(PanelLayout, StoredStringKeepsKnownWidgetsOnceInOrder) {
  EXPECT_EQ(fromStored("desk,displays,desk,clock,,presets").widgets(), (std::vector{W::desk, W::displays, W::presets}));
  // Names are matched exactly: " displays" with its space and "Studio" with a capital are both
  // unknown.
  EXPECT_EQ(fromStored("desk, displays,Studio").widgets(), (std::vector{W::desk}));
  EXPECT_TRUE(fromStored("").widgets().empty());
  EXPECT_EQ(fromStored("").stored(), "");
  EXPECT_EQ(PanelLayout({W::presets, W::desk, W::displays}).stored(), "presets,desk,displays");
}

TEST(PanelLayout, FirstLayoutFromOlderFlags) {
  EXPECT_EQ(fromFlags({}), PanelLayout::standard);
  EXPECT_EQ(PanelLayout::standard.stored(), "presets,desk,displays,nightShift,trueTone,virtualScreens,studio");
  // Turning system colour off removes nightShift and trueTone and also overrides the grayscale
  // flag, which would otherwise add its widget after trueTone.
  EXPECT_EQ(fromFlags({{"panelShowsSystemColor", false}, {"grayscaleInPanel", true}}).widgets(),
            (std::vector{W::presets, W::desk, W::displays, W::virtualScreens, W::studio}));
  EXPECT_EQ(fromFlags({{"grayscaleInPanel", true}}).widgets(),
            (std::vector{W::presets, W::desk, W::displays, W::nightShift, W::trueTone, W::grayscale,
                         W::virtualScreens, W::studio}));
  EXPECT_EQ(fromFlags({{"panelShowsPresets", false}}).widgets(),
            (std::vector{W::desk, W::displays, W::nightShift, W::trueTone, W::virtualScreens, W::studio}));
}

// Neighbouring compact widgets share a row, and a full-width one ends the run, so nightShift
// stands alone before desk. Presets stay in the list but get no row.
TEST(PanelLayout, RowsGroupRunsOfCompactWidgets) {
  EXPECT_EQ(PanelLayout({W::presets, W::nightShift, W::desk, W::trueTone, W::grayscale, W::displays}).rows(),
            (std::vector<std::vector<W>>{{W::nightShift}, {W::desk}, {W::trueTone, W::grayscale}, {W::displays}}));
  EXPECT_TRUE(PanelLayout({W::presets}).rows().empty());
}

TEST(PanelLayout, Editing) {
  struct Case {
    std::vector<W> start;
    std::function<void(PanelLayout&)> edit;
    std::vector<W> expected;
  };
  // place() puts a widget before another one, or at the end when the target is empty or not in the
  // layout; placing it before itself changes nothing. move() shifts by an offset and stops at
  // either end, so -10 means first. Moving an absent widget does nothing, whereas placing one adds
  // it.
  const std::vector<Case> cases{
      {{W::desk, W::studio}, [](auto& l) { l.place(W::desk, W::desk); }, {W::desk, W::studio}},
      {{W::studio, W::desk}, [](auto& l) { l.place(W::studio, std::nullopt); }, {W::desk, W::studio}},
      {{W::desk}, [](auto& l) { l.place(W::grayscale, W::presets); }, {W::desk, W::grayscale}},
      {{W::presets, W::desk, W::displays}, [](auto& l) { l.place(W::presets, W::displays); },
       {W::desk, W::presets, W::displays}},
      {{W::presets, W::desk, W::displays}, [](auto& l) { l.move(W::desk, -10); }, {W::desk, W::presets, W::displays}},
      {{W::presets, W::desk, W::displays}, [](auto& l) { l.move(W::desk, 10); }, {W::presets, W::displays, W::desk}},
      {{W::presets, W::desk}, [](auto& l) { l.move(W::studio, 1); }, {W::presets, W::desk}},
      {{W::presets, W::desk}, [](auto& l) { l.remove(W::presets); }, {W::desk}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    PanelLayout layout(cases[i].start);
    cases[i].edit(layout);
    EXPECT_EQ(layout.widgets(), cases[i].expected) << "case " << i;
  }
}

// The answer is the widget to insert before, and an empty one means the end.
TEST(PanelLayout, InsertionFindsTheWidgetBeforeTheDropPoint) {
  const PanelLayout layout({W::presets, W::desk, W::nightShift, W::trueTone});
  // Presets have no frame, so a drop above everything answers desk. The middle of trueTone is x =
  // 105 + 47.5 = 152.5, which is why 120 lands before it and 190 after it.
  const std::map<W, Rect> frames{{W::desk, Rect(0, 0, 200, 100)},
                                 {W::nightShift, Rect(0, 110, 95, 40)},
                                 {W::trueTone, Rect(105, 110, 95, 40)}};
  EXPECT_EQ(layout.insertion({10, -5}, frames), W::desk);
  EXPECT_EQ(layout.insertion({10, 40}, frames), W::desk);            // upper half of a full-width widget
  EXPECT_EQ(layout.insertion({10, 60}, frames), W::nightShift);      // lower half: next widget
  EXPECT_EQ(layout.insertion({120, 130}, frames), W::trueTone);      // left half of the second tile
  EXPECT_EQ(layout.insertion({190, 130}, frames), std::nullopt);     // right of everything: the end
  EXPECT_EQ(layout.insertion({10, 10}, {}), std::nullopt);
}

}  // namespace
}  // namespace tarnivox

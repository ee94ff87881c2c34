// What the editor of the «Пульт» works out without widgets: the gallery's groups, when "Сбросить"
// has something to do, where a drop lands and what drops and clicks change in the stored list.
#include <gtest/gtest.h>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Screens/MainWindow/PanelEditor/PanelEditorContent.hpp"
#include "Support/Doubles/FakeLightServices.hpp"

namespace tarnivox {
namespace {

namespace Content = PanelEditorContent;
using W = PanelWidget;

// Builds a layout from the stored text alone: the callback answers nullopt to whatever it is
// asked, so nothing else contributes. The empty string therefore stands for a list without
// widgets, which the reset and click tests below rely on.
PanelLayout layoutOf(const std::string& stored) {
  return PanelLayout(stored, [](std::string_view) { return std::nullopt; });
}

// groups() gets the colour model as a pointer, and null removes the whole "Цвет" group even when
// the service has True Tone, as in the third case. With a model present, a missing True Tone state
// takes out just that one tile.
TEST(PanelEditorContent, TheGalleryOffersTheColourTilesThisMachineHas) {
  struct Case {
    const char* name;
    bool model;
    bool trueTone;
    std::vector<Content::Group> groups;
  };
  // These two groups are the same in every case. Whole vectors are compared, so the order of
  // groups and of tiles within them counts too.
  const Content::Group screens{QStringLiteral("Экраны"), {W::displays, W::desk, W::virtualScreens, W::studio}};
  const Content::Group presets{QStringLiteral("Пресеты"), {W::presets}};
  const std::vector<Case> cases{
      {"every tile", true, true,
       {screens, {QStringLiteral("Цвет"), {W::nightShift, W::trueTone, W::grayscale}}, presets}},
      {"no True Tone", true, false, {screens, {QStringLiteral("Цвет"), {W::nightShift, W::grayscale}}, presets}},
      {"no system colour model", false, true, {screens, presets}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualClock clock;
    testing::FakeSystemColorService service;
    // Cleared before the model is built, so the model never meets a service that still reports
    // True Tone.
    if (!c.trueTone) service.trueToneState = std::nullopt;
    SystemColorModel systemColor(service, clock);
    EXPECT_EQ(Content::groups(c.model ? &systemColor : nullptr), c.groups);
  }
}

// Order counts as well as membership: swapping the first two entries or dropping the last is
// enough to enable the reset, and so is an empty list.
TEST(PanelEditorContent, ResetHasSomethingToDoUnlessTheStandardListIsStoredInItsOrder) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"presets,desk,displays,nightShift,trueTone,virtualScreens,studio", false},
      {"desk,presets,displays,nightShift,trueTone,virtualScreens,studio", true},
      {"presets,desk,displays,nightShift,trueTone,virtualScreens", true},
      {"", true},
  };
  for (const auto& [stored, enabled] : cases) EXPECT_EQ(Content::canReset(layoutOf(stored)), enabled) << stored;
}

TEST(PanelEditorContent, TheShownListLeavesOutWhatThisMachineLacksButNeverAddsRunningFeatures) {
  VirtualClock clock;
  testing::FakeSystemColorService service;
  service.trueToneState = std::nullopt;
  // Grayscale is on while the stored list does not name it. Its absence from both results below
  // shows that a running feature is not added.
  service.grayscaleState = true;
  SystemColorModel systemColor(service, clock);
  MemorySettingsStore defaults;
  defaults.setValue(PanelLayout::defaultsKey, PropertyValue("desk,trueTone,nightShift"));
  EXPECT_EQ(Content::shownLayout(defaults, &systemColor).widgets(), (std::vector<W>{W::desk, W::nightShift}));
  // Without the model Night Shift goes as well, so of the three stored entries just the desk
  // remains.
  EXPECT_EQ(Content::shownLayout(defaults, nullptr).widgets(), std::vector<W>{W::desk});
}

// Drops over a preview of "presets,desk,displays,nightShift,grayscale": the desk at y 100…200,
// the displays at 208…408, Night Shift and Ч/б side by side at 416…476; the preview column is
// x 500…908.
TEST(PanelEditorContent, ADropLandsBeforeTheWidgetUnderThePointerOrAtTheEnd) {
  const auto stored = layoutOf("presets,desk,displays,nightShift,grayscale");
  // Rect takes x, y, width and height. The desk's middle is at y 150, so y 120 lands before it and
  // y 180 before the next block. The compact tiles share a row and split by x instead: Ч/б spans
  // 709 to 872 with its middle at 790.5, so x 720 is its left half and x 850 its right.
  const std::map<W, Rect> frames{{W::presets, Rect(800, 40, 80, 24)},
                                 {W::desk, Rect(540, 100, 332, 100)},
                                 {W::displays, Rect(540, 208, 332, 200)},
                                 {W::nightShift, Rect(540, 416, 163, 60)},
                                 {W::grayscale, Rect(709, 416, 163, 60)}};
  const Rect dropArea(500, 0, 408, 700);
  struct Case {
    const char* name;
    W widget;
    bool fromPanel;
    Point location;
    // Two levels of optional: the outer one is empty when the pointer is outside the drop area,
    // the inner one is empty for the end of the list, and a widget means "before this one".
    Content::Insertion insertion;
    std::string after;  // none: nothing changes
  };
  const std::vector<Case> cases{
      {"displays onto the desk's upper half", W::displays, true, {600, 120}, std::optional(W::desk),
       "presets,displays,desk,nightShift,grayscale"},
      {"the desk out over the gallery", W::desk, true, {200, 120}, std::nullopt, "presets,displays,nightShift,grayscale"},
      {"a tile released over the gallery", W::studio, false, {200, 120}, std::nullopt, ""},
      {"the desk onto its own upper half", W::desk, true, {600, 110}, std::optional(W::desk),
       "presets,desk,displays,nightShift,grayscale"},
      {"Ч/б onto its own left half", W::grayscale, true, {720, 440}, std::optional(W::grayscale),
       "presets,desk,displays,nightShift,grayscale"},
      {"Night Shift onto Ч/б's right half: the end", W::nightShift, true, {850, 440},
       std::make_optional(std::optional<W>()), "presets,desk,displays,grayscale,nightShift"},
      {"studio below the last block: the end", W::studio, false, {600, 600},
       std::make_optional(std::optional<W>()), "presets,desk,displays,nightShift,grayscale,studio"},
      {"presets onto the desk's lower half: before the displays", W::presets, false, {600, 180},
       std::optional(W::displays), "desk,presets,displays,nightShift,grayscale"},
      {"over the presets in the title row: never a target", W::studio, false, {820, 50}, std::optional(W::desk),
       "presets,studio,desk,displays,nightShift,grayscale"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto insertion = Content::insertion(stored, c.location, dropArea, frames);
    EXPECT_EQ(insertion, c.insertion);
    // fromPanel matters when the insertion is empty: the desk dragged out of the preview is
    // removed, a gallery tile let go there does nothing. Over the preview a widget already in the
    // list is moved, not doubled, even when it comes from the gallery, as the presets case shows.
    const auto change = Content::drop(c.widget, c.fromPanel, insertion);
    // No change differs from a change that alters nothing: the desk on its own upper half still
    // yields a change, and applying it gives the same list.
    ASSERT_EQ(change.has_value(), !c.after.empty());
    if (!change) continue;
    // The change edits the layout in place, so each case works on its own copy and `stored` stays
    // as it was for the next.
    auto layout = stored;
    (*change)(layout);
    EXPECT_EQ(layout.stored(), c.after);
  }
}

TEST(PanelEditorContent, AClickOnATileAddsTheWidgetAtTheEndOrTakesItOut) {
  const std::vector<std::tuple<std::string, W, std::string>> cases{
      {"presets,desk,displays", W::grayscale, "presets,desk,displays,grayscale"},
      {"presets,grayscale,desk", W::grayscale, "presets,desk"},
      {"", W::desk, "desk"},
  };
  for (const auto& [before, widget, after] : cases) {
    auto layout = layoutOf(before);
    // The layout is passed twice: first to choose between adding and removing, then as the list
    // that the returned change edits.
    Content::click(widget, layout)(layout);
    EXPECT_EQ(layout.stored(), after) << before;
  }
}

// Negative offsets put the button's origin above and to the left of the block's corner. The page
// tests compare the real buttons with removeOffset() itself, so this table is what pins the
// numbers.
TEST(PanelEditorContent, TheRemoveButtonSitsOverEachBlocksTopLeadingCorner) {
  const std::vector<std::pair<W, QPointF>> cases{
      {W::presets, {-20, -7}},       {W::desk, {-20, -7}},       {W::displays, {-7, -7}},
      {W::virtualScreens, {-7, -7}}, {W::studio, {-7, -7}},      {W::nightShift, {-10, -10}},
      {W::trueTone, {-10, -10}},     {W::grayscale, {-10, -10}},
  };
  for (const auto& [widget, offset] : cases) EXPECT_EQ(Content::removeOffset(widget), offset) << int(widget);
}

}  // namespace
}  // namespace tarnivox

// What the control panel shows, worked out from "panelWidgets", the older flags, the studio and
// the system colour settings; the height its rows may take; the widgets' faces.
#include <gtest/gtest.h>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Screens/ControlPanel/ControlPanelContent.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Support/Doubles/FakeLightServices.hpp"

namespace tarnivox {
namespace {

namespace Content = ControlPanelContent;
using W = PanelWidget;
using Rows = std::vector<std::vector<PanelWidget>>;

// Each case fills a fresh store, asks for the layout and compares its rows. Widgets forced in by a
// running studio or by grayscale being on go after the stored ones, studio first: "desk" becomes
// desk, studio, grayscale.
TEST(ControlPanelContent, TheShownWidgetsFollowTheStoredListTheFlagsTheStudioAndGrayscale) {
  struct Case {
    const char* name;
    // No value means the key is absent and the older flags decide. An empty string is a stored
    // choice of no widgets, and gives no rows.
    std::optional<std::string> stored;
    std::map<std::string, PropertyValue> flags;
    bool studio;
    bool grayscale;
    bool trueTone;  // offered by the system
    // Checked apart from the rows, because rows() leaves the presets out: "compact run" names them
    // first, yet its rows begin with the desk.
    bool presets;
    Rows rows;
  };
  // Night light, True Tone and grayscale share a row only when they are neighbours. With the desk
  // between them, as in "compact apart", each gets its own. A flag of the wrong type is ignored,
  // so the text "no" doesn't hide the desk.
  const std::vector<Case> cases{
      {"absent, no flags", std::nullopt, {}, false, false, true, true,
       {{W::desk}, {W::displays}, {W::nightShift, W::trueTone}, {W::virtualScreens}, {W::studio}}},
      {"empty", "", {}, false, false, true, false, {}},
      {"repeated and unknown names", "studio,desk,studio,foo", {}, false, false, true, false, {{W::studio}, {W::desk}}},
      {"compact run", "presets,desk,nightShift,trueTone,grayscale,displays", {}, false, false, true, true,
       {{W::desk}, {W::nightShift, W::trueTone, W::grayscale}, {W::displays}}},
      {"compact apart", "nightShift,desk,trueTone", {}, false, false, true, false,
       {{W::nightShift}, {W::desk}, {W::trueTone}}},
      {"studio running, grayscale on", "desk", {}, true, true, true, false, {{W::desk}, {W::studio}, {W::grayscale}}},
      {"grayscale joins the compact row", "desk,nightShift", {}, false, true, true, false,
       {{W::desk}, {W::nightShift, W::grayscale}}},
      {"flags hide the desk, show grayscale", std::nullopt,
       {{"panelShowsDesk", PropertyValue(false)}, {"grayscaleInPanel", PropertyValue(true)}}, false, false, true, true,
       {{W::displays}, {W::nightShift, W::trueTone, W::grayscale}, {W::virtualScreens}, {W::studio}}},
      {"flags: no system colour, a desk flag that is no Boolean", std::nullopt,
       {{"panelShowsSystemColor", PropertyValue(false)},
        {"grayscaleInPanel", PropertyValue(true)},
        {"panelShowsDesk", PropertyValue("no")}},
       false, false, true, true, {{W::desk}, {W::displays}, {W::virtualScreens}, {W::studio}}},
      {"no True Tone on this machine", std::nullopt, {}, false, false, false, true,
       {{W::desk}, {W::displays}, {W::nightShift}, {W::virtualScreens}, {W::studio}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualClock clock;
    testing::FakeSystemColorService service;
    // The service's state is set before the model is made over it, so the model has it from the
    // start.
    service.grayscaleState = c.grayscale;
    // No value stands for a system that doesn't offer True Tone, which differs from one where it
    // is off.
    if (!c.trueTone) service.trueToneState = std::nullopt;
    SystemColorModel systemColor(service, clock);
    MemorySettingsStore defaults;
    // Written only when the case has a value, to keep an absent key distinct from an empty one.
    if (c.stored) defaults.setValue(PanelLayout::defaultsKey, PropertyValue(*c.stored));
    for (const auto& [key, value] : c.flags) defaults.setValue(key, value);
    // Taken after the case's own writes, so that any difference later comes from shownLayout.
    const auto before = defaults.dictionary();
    const auto layout = Content::shownLayout(defaults, c.studio, &systemColor);
    EXPECT_EQ(layout.contains(W::presets), c.presets);
    EXPECT_EQ(layout.rows(), c.rows);
    EXPECT_EQ(defaults.dictionary(), before);  // nothing is written back
  }
}

// A null model is allowed: the three colour widgets drop out although the stored list names them,
// and the studio stays.
TEST(ControlPanelContent, WithoutASystemColourModelNoColourTileIsShown) {
  MemorySettingsStore defaults;
  defaults.setValue(PanelLayout::defaultsKey, PropertyValue("nightShift,trueTone,grayscale,studio"));
  EXPECT_EQ(Content::shownLayout(defaults, false, nullptr).widgets(), std::vector<PanelWidget>{W::studio});
}

// The rest of the panel takes 194: 1000 leaves 806 and 950 leaves 756, wherever the frame starts.
// A height of 300 would leave 106, so the lower bound of 200 applies. Without a screen the cap is
// 606, as for a height of 800.
TEST(ControlPanelContent, TheRowsMayTakeTheScreensVisibleHeightLessTheRestOfThePanel) {
  const std::vector<std::pair<std::optional<Rect>, double>> cases{
      {Rect(0, 0, 1512, 300), 200}, {Rect(0, 0, 1512, 1000), 806}, {Rect(0, 25, 1512, 950), 756}, {std::nullopt, 606}};
  for (const auto& [frame, cap] : cases) EXPECT_EQ(Content::scrollCap(frame), cap);
}

TEST(ControlPanelContent, EveryWidgetHasItsFace) {
  // Written out by hand, so a new widget is covered only once it has a row here.
  const std::vector<std::tuple<PanelWidget, const char*, const char*>> cases{
      {W::presets, "Пресеты", "Пресет в один клик"},
      {W::desk, "Стол", "Схема расположения"},
      {W::displays, "Экраны", "Яркость и разрешение"},
      {W::nightShift, "Ночной свет", "Теплее вечером"},
      {W::trueTone, "Адаптивный белый", "Белый под освещение"},
      {W::grayscale, "Ч/б", "Оттенки серого"},
      {W::virtualScreens, "Виртуальные экраны", "Включить и отключить"},
      {W::studio, "Студия", "Плитки на одном экране"},
  };
  for (const auto& [widget, title, caption] : cases) {
    const auto face = Content::face(widget);
    // Converted to std::string so that the texts are compared, as UTF-8, and not the pointers.
    EXPECT_EQ(face.title.toStdString(), title);
    EXPECT_EQ(face.caption.toStdString(), caption);
    EXPECT_TRUE(face.tint.isValid());
    // The symbol is a name to be looked up, so a misspelt one would otherwise go unnoticed until
    // the tile is drawn.
    EXPECT_TRUE(Symbols::has(face.symbol)) << face.symbol;
  }
}

}  // namespace
}  // namespace tarnivox

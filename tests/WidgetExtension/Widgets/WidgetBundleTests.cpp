/*
 * Checks the declared widgets and controls, how each control looks for a given configuration and
 * snapshot, and what a press sends to the application. State is computed from the control's kind,
 * its configuration and the snapshot; an action becomes an intent and then a bus request with a
 * type name and parameters. No bus or running application is needed, since the requests are only
 * built and compared.
 */
#include <gtest/gtest.h>

#include "WidgetExtension/WidgetBundle.hpp"
#include "WidgetExtension/WidgetHost.hpp"
#include "WidgetTestPresets.hpp"

namespace tarnivox {
namespace {

using widget_test::kP2;

// Displays A (lit) and C (blacked out), extra brightness as given.
WidgetSnapshot snapshot(std::optional<bool> extra) {
  WidgetSnapshot value;
  value.displays = {{"key-a", "A", 0.2, false}, {"key-c", "C", 0.5, true}};
  value.presets = {{kP2, "P2"}};
  value.extraBrightness = extra;
  return value;
}

// Identifiers, order and texts are compared literally, so renaming a kind or moving an entry fails
// here.
TEST(WidgetBundleTest, DeclaresTheEightKindsInOrder) {
  const std::vector<std::string> kinds{".widget.brightness", ".widget.presets",        ".control.preset",
                                       ".control.blackout",  ".control.extraBrightness", ".control.brightnessUp",
                                       ".control.brightnessDown", ".control.pult"};
  const auto& entries = WidgetBundle::entries();
  ASSERT_EQ(entries.size(), kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i)
    EXPECT_EQ(WidgetBundle::kind(entries[i]), "io.tarnivox.Tarnivox" + kinds[i]);
  EXPECT_EQ(entries[0].displayName, "Яркость");
  EXPECT_EQ(entries[0].description, "Яркость экранов: шаг кнопками.");
  EXPECT_EQ(entries[0].family, BundleEntry::Family::small);
  EXPECT_EQ(entries[1].displayName, "Пресеты");
  EXPECT_EQ(entries[1].description, "Пресеты экранов одним нажатием.");
  EXPECT_EQ(entries[1].family, BundleEntry::Family::medium);
  // A control is also found by its kind, without knowing its position in the list.
  EXPECT_EQ(WidgetBundle::entry(ControlKind::pult).type, "PultControl");
}

TEST(WidgetBundleTest, EachControlShowsItsLabelSymbolAndState) {
  // The snapshot knows the first two displays by key but not the third, which stands for a display
  // that has been configured and is no longer there.
  const WidgetDisplayEntity a{"key-a", "A"}, c{"key-c", "C"}, gone{"key-x", "X"};
  struct Case {
    const char* what;
    ControlKind kind;
    ControlConfiguration configuration;
    std::optional<bool> extra;
    std::string label;
    std::string symbol;
    bool toggle;
    bool on;
  };
  // The label comes from the configuration, so a display missing from the snapshot still shows its
  // name, but reads as not blacked out. An extra brightness that is absent looks the same as one
  // that is off.
  const std::vector<Case> cases{
      {"preset unconfigured", ControlKind::preset, {}, {}, "Пресет", "rectangle.stack", false, false},
      {"preset P2", ControlKind::preset, {WidgetPresetEntity{kP2, "P2"}, {}}, {}, "P2", "rectangle.stack", false, false},
      {"blackout C", ControlKind::blackout, {{}, c}, {}, "C", "moon.fill", true, true},
      {"blackout A", ControlKind::blackout, {{}, a}, {}, "A", "display", true, false},
      {"blackout gone", ControlKind::blackout, {{}, gone}, {}, "X", "display", true, false},
      {"blackout unconfigured", ControlKind::blackout, {}, {}, "Погасить экран", "display", true, false},
      {"extra absent", ControlKind::extraBrightness, {}, std::nullopt, "Экстра-яркость", "sun.max", true, false},
      {"extra off", ControlKind::extraBrightness, {}, false, "Экстра-яркость", "sun.max", true, false},
      {"extra on", ControlKind::extraBrightness, {}, true, "Экстра-яркость", "sun.max.fill", true, true},
      {"brighter", ControlKind::brighter, {}, {}, "Ярче", "sun.max", false, false},
      {"dimmer", ControlKind::dimmer, {}, {}, "Темнее", "sun.min", false, false},
      {"pult", ControlKind::pult, {}, {}, "Открыть Пульт", "slider.horizontal.3", false, false},
  };
  for (const auto& test : cases) {
    const auto state = Control::state(test.kind, test.configuration, snapshot(test.extra));
    EXPECT_EQ(state.label, test.label) << test.what;
    EXPECT_EQ(state.symbol, test.symbol) << test.what;
    EXPECT_EQ(state.toggle, test.toggle) << test.what;
    EXPECT_EQ(state.on, test.on) << test.what;
  }
}

TEST(WidgetBundleTest, TheGalleryShowsBothTogglesOff) {
  // Configured so that both toggles are on in the ordinary state: C is blacked out and extra
  // brightness is true. The gallery flag is then the only thing that can turn them off.
  const ControlConfiguration blackedOut{{}, WidgetDisplayEntity{"key-c", "C"}};
  for (const auto kind : {ControlKind::blackout, ControlKind::extraBrightness}) {
    EXPECT_TRUE(Control::state(kind, blackedOut, snapshot(true)).on);
    EXPECT_FALSE(Control::state(kind, blackedOut, snapshot(true), true).on);
  }
}

TEST(WidgetBundleTest, EachPressAsksTheApplicationForItsAction) {
  // Carries both a preset and a display, to show that each action takes only what it needs: the
  // brighter and dimmer controls send no display although one is configured.
  const ControlConfiguration configured{WidgetPresetEntity{kP2, "P2"}, WidgetDisplayEntity{"key-c", "C"}};
  struct Case {
    WidgetIntent intent;
    QString type;
    QVariantMap parameters;
  };
  // A toggle's action takes the value it is to switch to. A preset control without configuration
  // still makes a request, just without the preset parameter. The last case is a step built
  // directly with a display, and there the display's key is sent along.
  const std::vector<Case> cases{
      {Control::action(ControlKind::preset, configured), "ApplyPresetWidgetIntent",
       {{"preset", QString::fromStdString(kP2.string())}}},
      {Control::action(ControlKind::preset, {}), "ApplyPresetWidgetIntent", {}},
      {Control::action(ControlKind::blackout, configured, false), "SetBlackoutWidgetIntent",
       {{"display", "key-c"}, {"value", false}}},
      {Control::action(ControlKind::extraBrightness, configured, true), "SetExtraBrightnessWidgetIntent",
       {{"value", true}}},
      {Control::action(ControlKind::brighter, configured), "StepBrightnessWidgetIntent", {{"up", true}}},
      {Control::action(ControlKind::dimmer, configured), "StepBrightnessWidgetIntent", {{"up", false}}},
      {Control::action(ControlKind::pult, configured), "OpenPultWidgetIntent", {}},
      {WidgetIntent(WidgetIntent::StepBrightness{true, WidgetDisplayEntity{"key-c", "C"}}), "StepBrightnessWidgetIntent",
       {{"up", true}, {"display", "key-c"}}},
  };
  for (const auto& test : cases) {
    // Type and parameters are checked on the bus form, because that is what the application
    // receives; the parameters are a map, so their order does not matter.
    const auto request = WidgetBusRequest::of(test.intent);
    EXPECT_EQ(request.type, test.type);
    EXPECT_EQ(request.parameters, test.parameters) << test.type.toStdString();
  }
}

}  // namespace
}  // namespace tarnivox

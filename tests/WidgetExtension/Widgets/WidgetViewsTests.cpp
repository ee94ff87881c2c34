// The widget views over snapshots, rendered for review, and what assistive technologies see.
#include <QAccessible>

#include <gtest/gtest.h>

#include "Support/ViewTesting.hpp"
#include "WidgetExtension/SnapshotTimeline.hpp"
#include "WidgetExtension/WidgetViews.hpp"

namespace tarnivox {
namespace {

// Three displays, one of them without a level, and seven presets. Preset ids are random on each
// call, so two snapshots from here never share an active id and must not be mixed.
WidgetSnapshot full() {
  WidgetSnapshot snapshot;
  snapshot.displays = {{"key-a", "DELL U2720Q с очень длинным именем", 0.0, false},
                       {"key-b", "Проектор", std::nullopt, false},
                       {"key-c", "Встроенный экран", 1.0, true}};
  for (const char* name : {"Работа", "Кино", "Вечер", "Чтение", "Презентация для совета директоров", "Ночь", "Седьмой"})
    snapshot.presets.push_back({Uuid::random(), name});
  // Index 4 is the long name, which the presets test looks for by its text, so reordering the
  // names breaks that test.
  snapshot.activePresetID = snapshot.presets[4].id;
  return snapshot;
}

// The search covers nested children and finds a button for as long as it is still parented. Old
// buttons merely queued for deletion would therefore fail the checks for an empty view.
QList<WidgetButton*> buttons(QWidget& view) { return view.findChildren<WidgetButton*>(); }
using testing::renderViews;

TEST(WidgetViews, BrightnessFullAndEmpty) {
  BrightnessWidgetView view;
  view.setSnapshot(full());
  // Levels 0.0 and 1.0 still count as levels, so two displays with two step buttons each give 4.
  EXPECT_EQ(buttons(view).size(), 4);  // the display without a level has none
  renderViews(view, "widget-brightness-full");
  view.setSnapshot({});
  EXPECT_TRUE(buttons(view).empty());
  renderViews(view, "widget-brightness-empty");
}

// Every display with a level has its row, its name and both step buttons inside the widget, which
// grows a row at a time beyond the two its standard size holds.
TEST(WidgetViews, BrightnessGrowsToHoldEveryDisplay) {
  struct Case {
    int displays;
    int height;
  };
  // One and two displays share the standard height; the third adds 32 and the fourth 52.
  for (const auto& [count, height] : {Case{1, 170}, Case{2, 170}, Case{3, 202}, Case{4, 254}}) {
    WidgetSnapshot snapshot;
    const char* names[] = {"DUMMY0", "DELL U2720Q", "DELL U2720Q", "HDMI-A-1"};
    // Displays 1 and 2 share a name and differ only by key, so rows merged by name would give too
    // few buttons.
    for (int i = 0; i < count; ++i)
      snapshot.displays.push_back({i == 2 ? "4268-41151-0" : "key-" + std::to_string(i), names[i], 0.25 * (i + 1), false});
    BrightnessWidgetView view;
    view.setSnapshot(snapshot);
    EXPECT_EQ(view.width(), 170) << count;
    EXPECT_EQ(view.height(), height) << count;
    const auto steps = buttons(view);
    ASSERT_EQ(steps.size(), 2 * count) << count;
    // A button's geometry is relative to its parent, so this comparison with the view's own
    // rectangle needs the buttons to be direct children of the view.
    for (auto* step : steps) EXPECT_TRUE(view.rect().contains(step->geometry())) << count;
    if (count == 3) renderViews(view, "widget-brightness-three-outputs");
  }
}

TEST(WidgetViews, PresetsFullAndEmptyWithTheActiveTileSelected) {
  PresetsWidgetView view;
  view.setSnapshot(full());
  const auto tiles = buttons(view);
  // Seven presets yield six tiles, and the active one, fifth in the list, is among them.
  ASSERT_EQ(tiles.size(), 6);
  for (auto* tile : tiles) {
    auto* accessible = QAccessible::queryAccessibleInterface(tile);
    ASSERT_NE(accessible, nullptr);
    // Compares both ways: the active tile must report itself selected and the others must not. It
    // needs the button to keep the whole name as its text, not a shortened one.
    EXPECT_EQ(accessible->state().selected, tile->text() == "Презентация для совета директоров") << tile->text().toStdString();
  }
  renderViews(view, "widget-presets-full");
  view.setSnapshot({});
  EXPECT_TRUE(buttons(view).empty());
  renderViews(view, "widget-presets-empty");
}

TEST(WidgetViews, Placeholder) {
  const auto sample = SnapshotProvider{}.placeholder().snapshot;
  BrightnessWidgetView brightness;
  brightness.setSnapshot(sample);
  renderViews(brightness, "widget-brightness-placeholder");
  PresetsWidgetView presets;
  presets.setSnapshot(sample);
  renderViews(presets, "widget-presets-placeholder");
}

TEST(WidgetViews, ControlsWithTogglesOnAndOff) {
  QWidget row;
  row.resize(ControlView::size.width() * 6, ControlView::size.height());
  // The display is matched to full() by "key-c", the one entry there whose last field is true; the
  // blackout control is expected to be checked for it.
  const ControlConfiguration configured{std::nullopt, WidgetDisplayEntity{"key-c", "Встроенный экран"}};
  auto snapshot = full();
  snapshot.extraBrightness = true;
  int x = 0;
  for (const auto kind : WidgetBundle::controls) {
    // The row owns the control and deletes it when the test ends.
    auto* control = new ControlView(&row);
    control->setState(Control::state(kind, configured, snapshot));
    control->move(x, 0);
    x += ControlView::size.width();
    if (kind == ControlKind::blackout) {
      EXPECT_TRUE(control->isCheckable());
      EXPECT_TRUE(control->isChecked());
    }
  }
  renderViews(row, "widget-controls");
}

}  // namespace
}  // namespace tarnivox

/*
 * Checks that a permission row is visible while the key HUD is chosen but cannot run, and hidden
 * otherwise. Its button both asks the source for trust and opens the settings link. The test
 * changes the model and the row follows without being told.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/MediaKeys/AccessibilityPermissionRow.hpp"
#include "Features/MediaKeys/MediaKeysModel.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

TEST(AccessibilityPermissionRow, ShowsWhileChosenButInactiveAndOpensTheSettings) {
  testing::FakeMediaKeySource source;
  // A system HUD makes the choice the user's, so it starts off. Without one the model would count
  // as enabled from the start.
  source.systemHUD = true;
  source.trusted = false;
  MemorySettingsStore defaults;
  VirtualClock clock;
  MediaKeysModel model(source, defaults, clock, [](const BrightnessKeyPress&) { return true; });
  testing::RecordingURLOpener opener;
  QWidget window;
  // The window owns the row as its Qt parent. It is declared after the model and so destroyed
  // first, taking the row along while the model still exists.
  auto* row = new AccessibilityPermissionRow(model, opener, &window);
  // A child widget counts as visible only if its window is shown, so the checks below depend on
  // this.
  window.show();
  EXPECT_FALSE(row->isVisible());  // the choice is off

  model.setEnabled(true);
  EXPECT_TRUE(row->isVisible());
  testing::fitToWidth(*row, 360);
  testing::renderViews(*row, "accessibility-permission-row");
  QTest::mouseClick(row->openButton(), Qt::LeftButton);
  EXPECT_EQ(source.trustRequests, 1);
  EXPECT_EQ(opener.opened, std::vector<std::string>{AccessibilityPermissionRow::settingsURL});

  source.trusted = true;
  // No loop runs here, so the grant is noticed only through this direct call.
  model.reconcile();
  EXPECT_TRUE(model.isActive());
  EXPECT_FALSE(row->isVisible());
}

}  // namespace
}  // namespace tarnivox

// The presets page over the composed models on the built-in desk: a preset made empty in the
// editor, with one field of one display, reaches the presets file; a cancelled one leaves it
// untouched.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "CompositionDesk.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Platform/Presets/JSONPresetStore.hpp"
#include "Screens/MainWindow/MainWindowScreen.hpp"
#include "Screens/MainWindow/Presets/FieldTile.hpp"
#include "Screens/MainWindow/Presets/PresetEditor.hpp"
#include "Screens/MainWindow/Presets/PresetsPage.hpp"
#include "Shared/Controls/CapsuleSlider.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Support/FileContents.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

// The editor's sections and a preset's `displays` map both go by this key, so it has to match the
// built-in panel of the desk text.
const std::string kPanel = "1552-41010-0";

class PresetsPageComposition : public testing::CompositionDesk {
 protected:
  PresetsPageComposition() : CompositionDesk(std::string(DeskFile::builtInText())) {}
  void TearDown() override { finishExchanges(); }

  // The same file the application uses: the tests fill it before build() and read it back through
  // a store of their own.
  QString presetsFile() const { return dir.path("support/Tarnivox/presets.json"); }

  // The page of the presets section with the editor open on a new empty preset.
  PresetEditor* openEmptyPreset() {
    // Saved before build() so that the application loads them. With two presets in place the new
    // one comes third, which is where "Пресет 3" and index 2 in the test below come from.
    JSONPresetStore(presetsFile())
        .save({Preset{Uuid::random(), "Работа", {}}, Preset{Uuid::random(), "Дом", {}}}, {});
    build();
    // EXPECT is used here because gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns a pointer.
    EXPECT_TRUE(settle([&] { return traced("chain 1: ends"); }));
    screen.reset(static_cast<MainWindowScreen*>(app->mainWindow()));
    screen->resize(MainWindowScreen::defaultSize);
    screen->show();
    screen->router().setSection(MainSection::presets);
    auto* page = qobject_cast<PresetsPage*>(screen->page());
    EXPECT_NE(page, nullptr);
    if (!page) return nullptr;
    auto menu = page->newPresetMenu();
    // The entry is found by its visible text. If none matches, nothing is triggered, the wait
    // below runs out unchecked and the callers' null check has to catch it.
    for (auto* action : menu->actions())
      if (action->text() == QStringLiteral("Пустой")) action->trigger();
    settle([&] { return page->editor() && page->editor()->isVisible(); });
    return page->editor();
  }

  // A member of the derived fixture, so it outlives TearDown but is destroyed before the base's
  // members, the application among them.
  std::unique_ptr<MainWindowScreen> screen;
};

TEST_F(PresetsPageComposition, AnEmptyPresetWithTheBuiltInPanelsBrightnessIsSaved) {
  auto* editor = openEmptyPreset();
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(editor->sectionHeader(kPanel), nullptr);
  QTest::mouseClick(editor->sectionHeader(kPanel), Qt::LeftButton);
  auto* brightness = editor->tile(kPanel, QStringLiteral("Яркость"));
  ASSERT_NE(brightness, nullptr);
  // Switching the tile on is the only input: no value is entered, so the 0.75 expected below is
  // what the editor fills in by itself.
  QTest::mouseClick(brightness->header(), Qt::LeftButton);
  testing::renderViews(*editor, "preset-editor-online");
  QTest::keyClick(editor, Qt::Key_Return);

  // Read with no wait after the key press, so the save has to be finished by the time Return has
  // been handled.
  const auto presets = JSONPresetStore(presetsFile()).load().presets;
  ASSERT_EQ(presets.size(), 3u);
  EXPECT_EQ(presets[2].name, "Пресет 3");
  DisplaySettings expected;
  expected.brightness = 0.75f;
  // Comparing the whole map also proves that no other field and no other display slipped into the
  // preset.
  EXPECT_EQ(presets[2].displays, (std::map<std::string, DisplaySettings>{{kPanel, expected}}));
}

TEST_F(PresetsPageComposition, EscapeLeavesThePresetsFileByteForByte) {
  auto* editor = openEmptyPreset();
  ASSERT_NE(editor, nullptr);
  // Taken with the editor already open, so only what happens from here on can make a difference.
  const auto before = testing::readFile(presetsFile());
  QTest::mouseClick(editor->sectionHeader(kPanel), Qt::LeftButton);
  QTest::mouseClick(editor->tile(kPanel, QStringLiteral("Яркость"))->header(), Qt::LeftButton);
  QTest::keyClick(editor, Qt::Key_Escape);
  // Gives a delayed write the time to show itself before the file is compared.
  runFor(std::chrono::seconds(2));
  EXPECT_EQ(testing::readFile(presetsFile()), before);
  EXPECT_EQ(JSONPresetStore(presetsFile()).load().presets.size(), 2u);
}

TEST_F(PresetsPageComposition, StoredValuesOutsideWhatThePanelOffersStayAsStored) {
  DisplaySettings stored;
  stored.xdrBoost = 50.0f;  // far above the panel's maximum
  stored.referenceMode = 7;  // not among its reference modes
  const Preset bright{Uuid::random(), "Ярко", {{kPanel, stored}}};
  JSONPresetStore(presetsFile()).save({bright}, {});
  build();
  ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  screen.reset(static_cast<MainWindowScreen*>(app->mainWindow()));
  screen->show();
  screen->router().setSection(MainSection::presets);
  auto* page = qobject_cast<PresetsPage*>(screen->page());
  ASSERT_NE(page, nullptr);
  page->edit(bright);
  auto* editor = page->editor();
  ASSERT_TRUE(settle([&] { return editor->isVisible(); }));

  auto* boost = editor->tile(kPanel, QStringLiteral("Экстра-яркость"));
  ASSERT_NE(boost, nullptr);
  auto* slider = boost->control()->findChild<CapsuleSlider*>();
  ASSERT_NE(slider, nullptr);
  const auto panel = std::find_if(app->displayList().displays().begin(), app->displayList().displays().end(),
                                  [](const Display& display) { return display.isBuiltIn(); });
  const auto facts = editor->facts(*panel);
  // With a maximum of 1 there would be no extra brightness to offer, and the comparison below
  // would prove little.
  ASSERT_GT(facts.xdrMaximum, 1.0f);
  // The slider stops at the panel's maximum while the label keeps the stored factor: 50.0 reads as
  // 5000, in percent.
  EXPECT_EQ(slider->value(), double(facts.xdrMaximum));
  EXPECT_TRUE(boost->control()->findChild<QLabel*>()->text().startsWith(QStringLiteral("5000")));
  auto* reference = qobject_cast<QComboBox*>(editor->tile(kPanel, QStringLiteral("Эталонный режим"))->control());
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->currentText(), QStringLiteral("Режим 7"));
  // Mode 7 is not on offer, so it is added after the panel's own modes and selected, which keeps
  // the stored choice visible.
  EXPECT_EQ(reference->itemText(reference->count() - 1), QStringLiteral("Режим 7"));

  // Off, then on again: the model's factor for the panel.
  const auto chips = [&] {
    // Looked up again on each call, because switching the boost changes the control's children
    // (the slider disappears when it is off) and kept pointers could dangle.
    return editor->tile(kPanel, QStringLiteral("Экстра-яркость"))->control()->findChildren<PanelChip*>();
  };
  chips().at(1)->click();
  // Off is stored as a factor of 0, and the field stays in the preset.
  EXPECT_EQ(editor->state().displays.at(kPanel).xdrBoost, 0.0f);
  EXPECT_EQ(editor->tile(kPanel, QStringLiteral("Экстра-яркость"))->control()->findChild<CapsuleSlider*>(), nullptr);
  chips().at(0)->click();
  // The stored 50 does not come back: switching on starts from the factor in the panel's facts.
  EXPECT_EQ(editor->state().displays.at(kPanel).xdrBoost, facts.xdrFactor);
  editor->reject();
}

}  // namespace
}  // namespace tarnivox

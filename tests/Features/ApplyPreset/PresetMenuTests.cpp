// The control panel's presets chip, its menu and the save form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ApplyPreset/PresetMenu.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/ApplyPreset/SavePresetForm.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Support/Doubles/FakePresetServices.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using ::testing::ElementsAre;

// The menu's items as text: "—" for a separator, "✓ " before a checked item.
std::vector<std::string> itemsOf(const QMenu& menu) {
  // An item's text may hold a tab; QMenu shows what follows it in the shortcut column. The tab is
  // kept here, so tests can compare the note on how a preset was applied.
  std::vector<std::string> items;
  for (auto* action : menu.actions())
    items.push_back(action->isSeparator() ? "—" : (action->isChecked() ? "✓ " : "") + action->text().toStdString());
  return items;
}

// The executor starts with one display, A, at brightness 0.5, while presets made by preset() ask
// for 0.25. A preset for A therefore has something to change, and a preset for B addresses a
// display that is not there.
class PresetMenuTest : public ::testing::Test {
 protected:
  PresetMenuTest() {
    DisplaySettings brightness;
    brightness.brightness = 0.5f;
    executor.current = {{"A", brightness}};
  }
  // Kept out of the constructor so that a test can fill the store first; the model then starts
  // with those presets.
  void createModel() { model = std::make_unique<PresetsModel>(store, executor, nullptr, clock); }
  static void events() {
    // Handling one event may post another, so the queue is gone through several times.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  Preset preset(const std::string& name, std::vector<std::string> keys) {
    Preset made;
    // A random id keeps presets apart even if they share a name and displays.
    made.id = Uuid::random();
    made.name = name;
    DisplaySettings brightness;
    brightness.brightness = 0.25f;
    for (const auto& key : keys) made.displays[key] = brightness;
    return made;
  }
  // Relies on presets being the first items of the menu, in the model's order, so one index serves
  // both lists. Applying may finish only after further events, so it waits up to 50 rounds for the
  // preset to become active and then fails.
  void applyFromTheMenu(PresetMenu& menu, int index) {
    const auto expected = model->presets().at(static_cast<std::size_t>(index)).id;
    menu.menu()->actions().at(index)->trigger();
    for (int round = 0; round < 50 && model->activePresetID() != expected; ++round) events();
    ASSERT_EQ(model->activePresetID(), expected);
  }

  // The model is built over the clock, store and executor, so they are declared before it and
  // destroyed after it.
  VirtualClock clock;
  testing::FakePresetStore store;
  testing::FakePresetExecutor executor;
  std::unique_ptr<PresetsModel> model;
  int manages = 0;
};

TEST_F(PresetMenuTest, WithoutPresetsTheChipSaysPresetsAndTheMenuOffersSavingAndManaging) {
  createModel();
  PresetMenu menu(*model, [&] { ++manages; });
  EXPECT_EQ(menu.chip()->text(), "Пресеты");
  EXPECT_THAT(menu.chip()->trailingSymbols(), ElementsAre("chevron.down"));
  const auto items = menu.menu();
  // With no presets there is no separator either, so saving is item 0 and managing is item 1.
  EXPECT_THAT(itemsOf(*items), ElementsAre("Сохранить текущее…", "Пресеты и правила…"));
  items->actions().at(1)->trigger();
  EXPECT_EQ(manages, 1);
  testing::renderViews(menu, "preset-menu-chip-empty");
}

TEST_F(PresetMenuTest, AnAppliedPresetNamesTheChipAndItsItemCarriesHowItWent) {
  // The first can be applied in full, the second has only a display that is not connected, and the
  // third has its only display made unreachable later on.
  store.stored.presets = {preset("Вечер", {"A"}), preset("Гости", {"B"}), preset("Два", {"A"})};
  createModel();
  PresetMenu menu(*model, [] {});
  EXPECT_THAT(itemsOf(*menu.menu()), ElementsAre("Вечер", "Гости", "Два", "—", "Сохранить текущее…", "Пресеты и правила…"));

  // Which preset to apply, and the exact chip and item texts expected afterwards. A full success
  // adds no note to the item; the other outcomes add one after a tab.
  struct Case {
    int index;
    const char* chip;
    const char* item;
  };
  for (const auto& c : {Case{0, "Пресет «Вечер»", "✓ Вечер"},
                        Case{1, "Пресет «Гости»", "✓ Гости\tЭкраны не подключены"},
                        Case{2, "Пресет «Два»", "✓ Два\tПрименено частично"},
                        Case{2, "Пресет «Два»", "✓ Два\tПрименено частично"}}) {  // again while active
    if (c.index == 2) executor.unreachable = {"A"};  // its one setting is skipped
    applyFromTheMenu(menu, c.index);
    EXPECT_EQ(menu.chip()->text(), c.chip);
    const auto items = itemsOf(*menu.menu());
    EXPECT_EQ(items.at(static_cast<std::size_t>(c.index)), c.item) << c.chip;
    // Exactly one check mark: the preset applied before has to lose its own.
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const std::string& item) { return item.starts_with("✓"); }), 1);
  }
  // Four, because applying the preset that is already active runs the executor again.
  EXPECT_EQ(executor.applied.size(), 4u);

  // The active preset deleted: the chip says "Пресеты" again and no item is checked.
  const auto active = model->presets().at(2).id;
  model->deletePreset(active);
  EXPECT_EQ(menu.chip()->text(), "Пресеты");
  EXPECT_THAT(itemsOf(*menu.menu()), ElementsAre("Вечер", "Гости", "—", "Сохранить текущее…", "Пресеты и правила…"));
}

// A caller may name the preset by the id in the model's own list (a row of the presets list
// does): deleting it must not read that id after the list has been replaced.
TEST_F(PresetMenuTest, DeletingByTheIdHeldInTheModelsOwnListClearsTheActivePreset) {
  store.stored.presets = {preset("Вечер", {"A"}), preset("Гости", {"B"})};
  createModel();
  PresetMenu menu(*model, [] {});
  // Applied first so that the deletion hits the active preset; without this the active id would be
  // empty from the start and the checks below would prove nothing.
  applyFromTheMenu(menu, 0);
  ASSERT_EQ(menu.chip()->text(), "Пресет «Вечер»");
  model->deletePreset(model->presets().front().id);
  EXPECT_EQ(model->activePresetID(), std::nullopt);
  EXPECT_EQ(menu.chip()->text(), "Пресеты");
  ASSERT_EQ(model->presets().size(), 1u);
  EXPECT_EQ(model->presets().front().name, "Гости");
}

TEST_F(PresetMenuTest, TheSaveFormStartsWithTheNextNumberAndSavesOnlyANameThatIsNotBlank) {
  store.stored.presets = {preset("Вечер", {"A"}), preset("Гости", {"B"})};
  createModel();
  int done = 0;
  SavePresetForm form(*model, [&] { ++done; });
  // Two stored presets give number 3, and an empty store gives number 1.
  EXPECT_EQ(form.nameField()->text(), "Пресет 3");
  EXPECT_EQ(form.nameField()->placeholderText(), "Название");
  EXPECT_TRUE(form.saveButton()->isEnabled());
  testing::renderViews(form, "save-preset-form");

  for (const char* blank : {"", "   ", " \t "}) {
    form.nameField()->setText(QString::fromUtf8(blank));
    EXPECT_FALSE(form.saveButton()->isEnabled()) << blank;
    // Return does not go through the disabled button, so the form has to refuse a blank name on
    // this path too.
    QTest::keyClick(form.nameField(), Qt::Key_Return);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(model->presets().size(), 2u);
  }
  form.cancelButton()->click();
  // The callback runs on cancelling as well as on saving; only the number of presets tells the two
  // apart.
  EXPECT_EQ(done, 1);
  EXPECT_EQ(model->presets().size(), 2u);

  form.nameField()->setText(QStringLiteral("  Мой \t"));
  EXPECT_TRUE(form.saveButton()->isEnabled());
  QTest::keyClick(form.nameField(), Qt::Key_Return);
  EXPECT_EQ(done, 2);
  ASSERT_EQ(model->presets().size(), 3u);
  // Spaces and tabs around the name are cut off before it is stored.
  EXPECT_EQ(model->presets().back().name, "Мой");
  // The saved preset holds what the displays are set to now, here A at 0.5.
  EXPECT_EQ(model->presets().back().displays, executor.current);
}

TEST_F(PresetMenuTest, SavingFromTheMenuThenApplyingPartlyShowsOnTheChipAndTheItem) {
  createModel();
  PresetMenu menu(*model, [] {});
  menu.show();
  auto items = menu.menu();
  items->actions().at(0)->trigger();  // "Сохранить текущее…"
  ASSERT_TRUE(menu.isSaving());
  auto* form = menu.saveForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->nameField()->text(), "Пресет 1");
  testing::renderViews(*form->window(), "preset-menu-save-popover");

  form->nameField()->setText(QStringLiteral("Мой"));
  // The popover closes on saving, so the form pointer is not used after this click.
  form->saveButton()->click();
  EXPECT_FALSE(menu.isSaving());
  ASSERT_EQ(model->presets().size(), 1u);
  EXPECT_EQ(model->presets().front().name, "Мой");

  executor.unreachable = {"A"};  // its one setting is skipped: a partial application
  applyFromTheMenu(menu, 0);
  EXPECT_EQ(menu.chip()->text(), "Пресет «Мой»");
  // The menu fetched earlier dates from before the preset existed, so a new one is asked for.
  items = menu.menu();
  EXPECT_THAT(itemsOf(*items), ElementsAre("✓ Мой\tПрименено частично", "—", "Сохранить текущее…", "Пресеты и правила…"));
  menu.adjustSize();
  // The chip has to grow with its text: the whole preset name must fit within the menu's width.
  EXPECT_GE(menu.width(), menu.chip()->fontMetrics().horizontalAdvance(menu.chip()->text()));
  testing::renderViews(menu, "preset-menu-chip");
  items->adjustSize();
  testing::renderViews(*items, "preset-menu-open");
}

}  // namespace
}  // namespace tarnivox

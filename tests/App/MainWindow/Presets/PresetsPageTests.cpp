// The presets page, its rows, the preset editor's widgets and the field tiles, over the presets
// model on doubles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "../PageTestValues.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Screens/MainWindow/Presets/FieldTile.hpp"
#include "Screens/MainWindow/Presets/PresetEditor.hpp"
#include "Screens/MainWindow/Presets/PresetRow.hpp"
#include "Screens/MainWindow/Presets/PresetSectionHeader.hpp"
#include "Screens/MainWindow/Presets/PresetsPage.hpp"
#include "Shared/Controls/EmptyHint.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Style/Panel.hpp"
#include "Support/Doubles/FakePresetServices.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using ::testing::ElementsAre;
using testing::renderViews;

using pages_test::kPanel;
using pages_test::kMonitor;
using pages_test::brightness;

// Returns null when no action has exactly this text, so the labels in the tests must match the
// menu to the letter, including the ellipsis character.
QAction* item(QMenu& menu, const QString& text) {
  for (auto* action : menu.actions())
    if (action->text() == text) return action;
  return nullptr;
}

class PresetsPageTest : public ::testing::Test {
 protected:
  // Google Test builds a new fixture for each test, so the save counter and the stored presets
  // never carry over. Only the panel has a current level, 0.75; the monitor has none.
  PresetsPageTest() { executor.current = {{kPanel, brightness(0.75f)}}; }

  // The store is filled before the model is built over it, so a page made afterwards shows these
  // presets from the start. The fixture keeps ownership and the caller gets a reference.
  PresetsModel& model(std::vector<Preset> presets = {}) {
    store.stored.presets = std::move(presets);
    model_ = std::make_unique<PresetsModel>(store, executor, nullptr, clock);
    return *model_;
  }
  static Preset preset(const std::string& name, std::map<std::string, DisplaySettings> displays = {}) {
    return {Uuid::random(), name, std::move(displays)};
  }
  // Several passes give an event posted while another is being handled its turn too. The number is
  // fixed and nothing here waits for time to pass.
  static void events() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // Reads the model and not the page, so it tells what was really changed and in which order. It
  // needs model() to have been called, since the pointer is null until then.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& preset : model_->presets()) result.push_back(preset.name);
    return result;
  }

  VirtualClock clock;
  testing::FakePresetStore store;
  testing::FakePresetExecutor executor;
  // Declared last so that it is destroyed first: the model goes away before the clock, store and
  // executor it was built with.
  std::unique_ptr<PresetsModel> model_;
};

TEST_F(PresetsPageTest, AnEmptyListShowsTheHintAndTheFirstPresetReplacesIt) {
  auto& presets = model();
  PresetsPage page(presets, {}, nullptr);
  // isHidden() tells whether the widget itself was hidden. isVisible() would be false for every
  // child here, because the page has not been shown.
  EXPECT_FALSE(page.emptyHint()->isHidden());
  EXPECT_EQ(page.emptyHint()->title()->text(), QStringLiteral("Пресетов пока нет"));
  EXPECT_TRUE(page.rows().empty());
  page.resize(720, 420);
  renderViews(page, "presets-page-empty");
  // No events run between this call and the checks, so the page has to follow the model's change
  // directly.
  presets.saveCurrent("Работа");
  EXPECT_TRUE(page.emptyHint()->isHidden());
  ASSERT_EQ(page.rows().size(), 1u);
  EXPECT_EQ(page.rows().front()->nameField()->text(), QStringLiteral("Работа"));
}

TEST_F(PresetsPageTest, AnEmptyPresetIsNamedAfterTheCountAndCancellingAddsNothing) {
  auto& presets = model({preset("Работа"), preset("Дом")});
  PresetsPage page(presets, {}, nullptr);
  auto menu = page.newPresetMenu();
  EXPECT_THAT([&] {
    std::vector<QString> texts;
    for (auto* action : menu->actions()) texts.push_back(action->text());
    return texts;
  }(), ElementsAre(QStringLiteral("Из текущих настроек…"), QStringLiteral("Пустой")));
  item(*menu, QStringLiteral("Пустой"))->trigger();
  ASSERT_NE(page.editor(), nullptr);
  // The proposed number is the count of presets plus one: two presets give 3.
  EXPECT_EQ(page.editor()->nameField()->text(), QStringLiteral("Пресет 3"));
  page.editor()->cancelButton()->click();
  // Lets a close that finishes through posted events complete before the editor pointer is
  // checked.
  events();
  EXPECT_EQ(page.editor(), nullptr);
  EXPECT_THAT(names(), ElementsAre("Работа", "Дом"));
  // Creating and cancelling must not reach the store at all; an unchanged list alone would not
  // show a needless save.
  EXPECT_EQ(store.saves, 0);
  // A name already taken is made unique by the model.
  auto& taken = model({preset("Пресет 2")});
  PresetsPage second(taken, {}, nullptr);
  // With one preset the proposal is "Пресет 2", which that preset already has, so a further " 2"
  // is added. The editor opens without blocking, so it can be inspected on the next line.
  second.createEmpty();
  EXPECT_EQ(second.editor()->nameField()->text(), QStringLiteral("Пресет 2 2"));
  second.editor()->reject();
}

TEST_F(PresetsPageTest, TypingIntoANewPresetsNameReplacesTheProposedOne) {
  auto& presets = model({preset("Работа")});
  PresetsPage page(presets, {}, nullptr);
  page.resize(720, 420);
  page.show();
  // Keyboard focus belongs to the active window, so the page and then the editor must become
  // active before focus and typing can be tested.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
  page.createEmpty();
  auto* editor = page.editor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
  // One preset gives the number 2. The whole text is selected, so the first typed character
  // replaces it instead of being added to it.
  EXPECT_EQ(editor->nameField()->selectedText(), QStringLiteral("Пресет 2"));
  // Focus can arrive after the window becomes active, so it is polled for and not checked just
  // once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == editor->nameField(); }));
  renderViews(*editor, "preset-editor-new-name-selected");
  // The keys go to whichever widget has focus, not to the name field directly, which proves that a
  // user's typing lands in the right place without a click.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Work"));
  EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Work"));
  // Return in the name field saves the new preset, and the model lists it without further events.
  QTest::keyClick(editor->nameField(), Qt::Key_Return);
  EXPECT_THAT(names(), ElementsAre("Работа", "Work"));
}

TEST_F(PresetsPageTest, TheDeleteMessageNamesHotkeysOnlyWhenOneAppliesThePresetByID) {
  const auto work = preset("Работа");
  // The three lists differ in how a hotkey refers to the preset: by its id, by its name, and with
  // a list of strings in place of a command.
  const std::vector byID{HotkeyBinding(Uuid::random(), std::nullopt,
                                       AppCommand::applyPreset(AppCommand::PresetReference::byID(work.id)))};
  const std::vector byName{HotkeyBinding(Uuid::random(), std::nullopt,
                                         AppCommand::applyPreset(AppCommand::PresetReference::byName("Работа")))};
  const std::vector<HotkeyBinding> broken{HotkeyBinding(Uuid::random(), std::nullopt, std::vector<std::string>{"?"})};
  // Only the reference by id brings hotkeys into the message. Below, a binding that names "Работа"
  // exactly, one without a command and a null list all give the shorter text.
  EXPECT_EQ(PresetsPage::deleteMessage(work, &byID), QStringLiteral("«Работа», правила и горячие клавиши с ним удалятся."));
  // The cast gives the null pointer the same type as the other two; with a bare nullptr the
  // element type of the list could not be deduced.
  for (const auto* bindings : {&byName, &broken, static_cast<const std::vector<HotkeyBinding>*>(nullptr)})
    EXPECT_EQ(PresetsPage::deleteMessage(work, bindings), QStringLiteral("«Работа» и правила с ним удалятся."));
}

TEST_F(PresetsPageTest, DeletingAsksAndADismissalDeletesNothing) {
  auto& presets = model({preset("Работа"), preset("Дом")});
  PresetsPage page(presets, {}, nullptr);
  std::vector<QString> asked;
  bool answer = false;
  // Stands in for the question to the user, so nothing blocks the test. `answer` is captured by
  // reference, so setting it later changes the reply without installing a new callback.
  page.confirm = [&](const QString& title, const QString& message) {
    asked.push_back(title + " " + message);
    return answer;
  };
  auto menu = page.rows().front()->moreMenu();
  item(*menu, QStringLiteral("Удалить"))->trigger();
  // Title and message are joined with a space, and the single element shows that the question was
  // asked exactly once.
  EXPECT_THAT(asked, ElementsAre(QStringLiteral("Удалить пресет? «Работа» и правила с ним удалятся.")));
  EXPECT_THAT(names(), ElementsAre("Работа", "Дом"));
  answer = true;
  item(*menu, QStringLiteral("Удалить"))->trigger();
  EXPECT_THAT(names(), ElementsAre("Дом"));
  // The model has dropped the preset already; the events give the page the chance to finish
  // removing the row before the rows are counted.
  events();
  ASSERT_EQ(page.rows().size(), 1u);
  EXPECT_EQ(page.rows().front()->nameField()->text(), QStringLiteral("Дом"));
}

TEST_F(PresetsPageTest, RowRenamesTrimmedAndRestoresABlankNameWithoutTheModel) {
  auto& presets = model({preset("Работа"), preset("Дом")});
  PresetsPage page(presets, {}, nullptr);
  auto* row = page.rows().front();
  row->nameField()->setText(QStringLiteral("  Офис  "));
  // Return commits the name. The field then shows the trimmed form, not the text as it was typed.
  QTest::keyClick(row->nameField(), Qt::Key_Return);
  EXPECT_THAT(names(), ElementsAre("Офис", "Дом"));
  EXPECT_EQ(row->nameField()->text(), QStringLiteral("Офис"));
  // The rename above has already been saved, so the blank name is checked against this count and
  // not against zero.
  const int saves = store.saves;
  row->nameField()->setText(QStringLiteral("   "));
  // A name of spaces trims to nothing, so the row puts back "Офис" without a save.
  row->commit();
  EXPECT_EQ(store.saves, saves);
  EXPECT_EQ(row->nameField()->text(), QStringLiteral("Офис"));
  // Another preset's name: the model's unique form shows at once.
  row->nameField()->setText(QStringLiteral("Дом"));
  row->commit();
  // Compares with whatever name the model settled on, so the test does not depend on how the
  // unique form is built. The next check makes sure it is not the name the second preset holds.
  EXPECT_EQ(row->nameField()->text(), QString::fromStdString(presets.presets().front().name));
  EXPECT_NE(row->nameField()->text(), QStringLiteral("Дом"));
  // A rename elsewhere reaches the row.
  presets.rename(presets.presets().back().id, "Дача");
  EXPECT_EQ(page.rows().back()->nameField()->text(), QStringLiteral("Дача"));
}

TEST_F(PresetsPageTest, RowMenuMovesDuplicatesAndKeepsTheEndsDisabled) {
  auto& presets = model({preset("Работа"), preset("Дом")});
  PresetsPage page(presets, {}, nullptr);
  // Both menus are made while there are two presets. They are used again after the list has grown,
  // so their actions must not depend on the positions at this moment.
  auto first = page.rows().front()->moreMenu();
  auto last = page.rows().back()->moreMenu();
  EXPECT_FALSE(item(*first, QStringLiteral("Выше"))->isEnabled());
  EXPECT_TRUE(item(*first, QStringLiteral("Ниже"))->isEnabled());
  EXPECT_TRUE(item(*last, QStringLiteral("Выше"))->isEnabled());
  EXPECT_FALSE(item(*last, QStringLiteral("Ниже"))->isEnabled());
  // The copy goes directly after its source, so "Дом" moves from index 1 to index 2.
  item(*first, QStringLiteral("Дублировать"))->trigger();
  ASSERT_EQ(presets.presets().size(), 3u);
  EXPECT_EQ(presets.presets()[0].name, "Работа");
  EXPECT_EQ(presets.presets()[2].name, "Дом");
  EXPECT_EQ(page.rows().size(), 3u);
  // Compares ids and not names, which shows that the new row stands for the copy and that the page
  // follows the model's order.
  EXPECT_EQ(page.rows()[1]->preset().id, presets.presets()[1].id);
  // The menu was made when "Дом" was at index 1, and now it is at 2. It still moves "Дом" up to
  // index 1, so the action finds the preset itself and not a remembered position.
  item(*last, QStringLiteral("Выше"))->trigger();
  EXPECT_EQ(presets.presets()[1].name, "Дом");
  // A single preset: both disabled.
  auto& single = model({preset("Один")});
  PresetsPage alone(single, {}, nullptr);
  auto only = alone.rows().front()->moreMenu();
  EXPECT_FALSE(item(*only, QStringLiteral("Выше"))->isEnabled());
  EXPECT_FALSE(item(*only, QStringLiteral("Ниже"))->isEnabled());
}

TEST_F(PresetsPageTest, AnAppliedPresetsRowShowsTheTickAndASelectedChip) {
  auto& presets = model({preset("Работа", {{kPanel, brightness(0.3f)}}), preset("Дом", {{kPanel, brightness(0.9f)}})});
  PresetsPage page(presets, {}, nullptr);
  // The same row pointers are read before and after applying, so the rows must update in place and
  // not be replaced when the active preset changes.
  auto rows = page.rows();
  EXPECT_EQ(rows[0]->statusSymbol(), "rectangle.stack");
  rows[0]->applyButton()->click();
  // Applying finishes through events, so they are run until an active preset appears. The limit of
  // 50 rounds turns a preset that never becomes active into a failed check instead of an endless
  // loop.
  for (int round = 0; round < 50 && !presets.activePresetID(); ++round) events();
  EXPECT_EQ(rows[0]->statusSymbol(), "checkmark.circle.fill");
  EXPECT_EQ(rows[0]->applyButton()->kind(), PanelChip::Kind::selected);
  EXPECT_EQ(rows[1]->applyButton()->kind(), PanelChip::Kind::plain);
  rows[1]->applyButton()->click();
  // An active preset is already set from the first click, so waiting for just any id would end at
  // once. The loop waits for the second preset's id.
  for (int round = 0; round < 50 && presets.activePresetID() != presets.presets()[1].id; ++round) events();
  EXPECT_EQ(rows[0]->statusSymbol(), "rectangle.stack");
  EXPECT_EQ(rows[0]->applyButton()->kind(), PanelChip::Kind::plain);
  EXPECT_EQ(rows[1]->applyButton()->kind(), PanelChip::Kind::selected);
  // A page made now shows the chips at rest.
  PresetsPage settled(presets, {}, nullptr);
  settled.resize(720, 420);
  renderViews(settled, "presets-page-full");
}

TEST_F(PresetsPageTest, FieldTileLeftOutReadsItsCaptionAndAnUnincludableOneDoesNotReact) {
  int toggles = 0;
  // The two flags say whether the field is included and whether it can be. Without a control the
  // tile shows a caption, here the default one because no note is given.
  FieldTile plain({"sun.min.fill", Panel::yellow(), QStringLiteral("Яркость"), std::nullopt}, false, true,
                  [&] { ++toggles; }, nullptr);
  ASSERT_NE(plain.caption(), nullptr);
  EXPECT_EQ(plain.caption()->text(), QStringLiteral("не менять"));
  // The cast is not checked at run time; it relies on the tile making its header a
  // FieldTileHeader.
  EXPECT_EQ(static_cast<FieldTileHeader*>(plain.header())->mark(), "plus.circle.fill");
  plain.header()->click();
  EXPECT_EQ(toggles, 1);

  FieldTile locked({"aspectratio", Panel::teal(), QStringLiteral("Разрешение"),
                    QStringLiteral("Включите HiDPI на экране, чтобы выбрать")},
                   false, false, [&] { ++toggles; }, nullptr);
  // A note takes the place of the default caption, so the user reads why the tile cannot be
  // included.
  EXPECT_EQ(locked.caption()->text(), QStringLiteral("Включите HiDPI на экране, чтобы выбрать"));
  EXPECT_EQ(static_cast<FieldTileHeader*>(locked.header())->mark(), std::nullopt);
  EXPECT_FALSE(locked.header()->isEnabled());
  EXPECT_NE(locked.header()->cursor().shape(), Qt::PointingHandCursor);
  locked.show();
  // A real mouse event goes through Qt's handling of disabled widgets. The counter is shared with
  // the first tile, so it must still be 1 from that click.
  QTest::mouseClick(locked.header(), Qt::LeftButton);
  EXPECT_EQ(toggles, 1);

  // An included tile has a control in place of the caption, and its mark changes from adding to
  // removing.
  FieldTile included({"moon.fill", Panel::indigo(), QStringLiteral("Погасить экран"), std::nullopt}, true, true, {},
                     new QLabel(QStringLiteral("control")));
  EXPECT_EQ(included.caption(), nullptr);
  EXPECT_NE(included.control(), nullptr);
  EXPECT_EQ(static_cast<FieldTileHeader*>(included.header())->mark(), "xmark.circle.fill");
}

TEST_F(PresetsPageTest, FiveTilesMakeRowsOfTwoTwoAndOne) {
  std::vector<QWidget*> tiles;
  for (int i = 0; i < 5; ++i) tiles.push_back(new QLabel(QString::number(i)));
  // Tiles are paired in order, so five make 2 + 2 + 1 and the last row holds only the fifth. The
  // row count is asserted first so that row(2) is known to exist.
  TilePairs pairs(tiles);
  ASSERT_EQ(pairs.rowCount(), 3);
  EXPECT_EQ(pairs.row(0).size(), 2u);
  EXPECT_EQ(pairs.row(1).size(), 2u);
  EXPECT_THAT(pairs.row(2), ElementsAre(tiles[4]));
}

TEST_F(PresetsPageTest, EditorShowsOfflineSectionsAndSavesTheTrimmedName) {
  DisplaySettings stored;
  stored.brightness = 0.2f;
  stored.xdrBoost = 1.25f;
  stored.mode = SavedMode(1920, 1080, 1920, 1080, 60);
  DisplaySettings dark;
  dark.blackout = true;
  auto& presets = model({preset("Работа", {{kMonitor, stored}, {"other", dark}})});
  // No display is connected, so both keys become offline sections and neither has a name to show.
  PresetEditor editor(presets.presets().front(), presets, {}, nullptr);
  editor.show();
  EXPECT_EQ(editor.size(), QSize(560, 640));
  EXPECT_THAT(editor.sectionKeys(), ElementsAre(kMonitor, "other"));
  auto* header = static_cast<PresetSectionHeader*>(editor.sectionHeader(kMonitor));
  EXPECT_EQ(header->title()->text(), QStringLiteral("Неизвестный экран"));
  EXPECT_EQ(header->summary()->text(), QStringLiteral("не подключён"));
  // The badge gives the stored mode's size in points and leaves out its 60 Hz rate.
  EXPECT_EQ(header->badge(), QStringLiteral("1920×1080"));
  EXPECT_TRUE(header->hasBoostBorder());
  // The stored brightness of 0.2 dims the preview by 0.6. The section with blackout goes to 1.0.
  EXPECT_NEAR(header->dim(), 0.6, 1e-6);
  EXPECT_EQ(static_cast<PresetSectionHeader*>(editor.sectionHeader("other"))->dim(), 1.0);
  auto* boost = editor.tile(kMonitor, QStringLiteral("Экстра-яркость"));
  ASSERT_NE(boost, nullptr);
  // The factor 1.25 reads as 125 percent. The space before the sign is a no-break one, so an
  // ordinary space would not match.
  EXPECT_EQ(static_cast<QLabel*>(boost->control())->text(), QStringLiteral("125\u00A0%"));
  renderViews(editor, "preset-editor-offline");

  // Leaving the display out and taking it back in restores what was stored.
  editor.sectionHeader(kMonitor)->click();
  // The section header is looked up again after each click and not kept in a variable, which stays
  // right even if a click rebuilds the section.
  EXPECT_FALSE(editor.state().isIncluded(kMonitor));
  // A display left out keeps its section, with the preview at half opacity, so it can be taken
  // back in.
  EXPECT_EQ(static_cast<PresetSectionHeader*>(editor.sectionHeader(kMonitor))->previewOpacity(), 0.5);
  editor.sectionHeader(kMonitor)->click();
  // Compares the complete settings, so brightness, extra brightness and mode must all return, not
  // just one of them.
  EXPECT_EQ(editor.state().displays.at(kMonitor), stored);

  editor.nameField()->setText(QStringLiteral("   "));
  EXPECT_FALSE(editor.saveButton()->isEnabled());
  editor.nameField()->setText(QStringLiteral("  Дом  "));
  EXPECT_TRUE(editor.saveButton()->isEnabled());
  // Return does what the save button does. The name is trimmed on saving, while the field may
  // still hold the spaces.
  QTest::keyClick(editor.nameField(), Qt::Key_Return);
  EXPECT_THAT(names(), ElementsAre("Дом"));
  EXPECT_EQ(presets.presets().front().displays.at(kMonitor), stored);
}

TEST_F(PresetsPageTest, EditorTileControlsWriteTheirField) {
  DisplaySettings stored;
  // Zero and false are stored values, so both tiles start out included and have a control to read.
  stored.xdrBoost = 0.0f;
  stored.blackout = false;
  auto& presets = model({preset("Работа", {{kMonitor, stored}})});
  PresetEditor editor(presets.presets().front(), presets, {}, nullptr);
  editor.show();
  // Offline extra brightness at 0 reads "Выключить".
  auto* boost = editor.tile(kMonitor, QStringLiteral("Экстра-яркость"));
  EXPECT_EQ(static_cast<QLabel*>(boost->control())->text(), QStringLiteral("Выключить"));
  // The blackout chips write the field.
  auto* blackout = editor.tile(kMonitor, QStringLiteral("Погасить экран"));
  // The first chip turns blackout on and the second turns it off. With false stored, the second
  // one is selected.
  auto chips = blackout->control()->findChildren<PanelChip*>();
  ASSERT_EQ(chips.size(), 2);
  EXPECT_EQ(chips[1]->kind(), PanelChip::Kind::selected);
  chips[0]->click();
  EXPECT_EQ(editor.state().displays.at(kMonitor).blackout, true);
  // The tile is looked up again, because the chips found before the click may belong to widgets
  // that have since been replaced.
  chips = editor.tile(kMonitor, QStringLiteral("Погасить экран"))->control()->findChildren<PanelChip*>();
  EXPECT_EQ(chips[0]->kind(), PanelChip::Kind::selected);
  // Including brightness takes the fallback: nothing holds a level for this key.
  editor.tile(kMonitor, QStringLiteral("Яркость"))->header()->click();
  // The fixture holds a current level only for the panel, and this preset stores none for the
  // monitor, so the last fallback of 0.5 applies.
  EXPECT_EQ(editor.state().displays.at(kMonitor).brightness, 0.5f);
  renderViews(editor, "preset-editor-tiles");
  editor.reject();
  // All the edits above lived in the editor's own state, so closing it without saving leaves the
  // store untouched.
  EXPECT_EQ(store.saves, 0);
}

}  // namespace
}  // namespace tarnivox

/*
 * Plays key presses and clicks into the shortcut recorder widget and checks what ends up in the
 * hotkeys model behind it. The fixture stores two bindings, and the recorder edits the first.
 * Starting a recording unregisters all hotkeys, and each way of ending it has to register them
 * again, which the tests read from the registry double. A refused key leaves a hint and keeps the
 * recording going.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "Features/Hotkeys/HotkeysModel.hpp"
#include "Features/Hotkeys/ShortcutRecorder.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"
#include "Support/ViewTesting.hpp"
#include "HotkeysTestKeys.hpp"

namespace tarnivox {
namespace {

using hotkeys_test::optionCommandD;
// The Qt side of optionCommandD: Alt is option and Meta is command.
const auto optionCommand = Qt::AltModifier | Qt::MetaModifier;

class ShortcutRecorderTest : public ::testing::Test {
 protected:
  ShortcutRecorderTest() {
    // The order counts: the recorder's own binding is at index 0, where ownCombo looks, and the
    // other at index 1.
    defaults.setJsonData("hotkeys", Json::array({HotkeyBinding(own, KeyCombo(96, KeyCombo::control), std::vector<std::string>{"open", "desk"}).toJson(),
                                                 HotkeyBinding(other, optionCommandD, std::vector<std::string>{"open", "pult"}).toJson()}));
    model = std::make_unique<HotkeysModel>(registry, defaults, [](AppCommand) {});
    recorder = std::make_unique<ShortcutRecorder>(*model, own);
    recorder->resize(260, 50);
    recorder->show();
  }
  std::optional<KeyCombo> ownCombo() const { return model->bindings()[0].combo; }
  // A failed ASSERT leaves only this function, and the test that called it goes on.
  void startRecording() {
    QTest::mouseClick(recorder->recordButton(), Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());
  }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(recorder.get(), key, modifiers); }

  Uuid own = Uuid::random(), other = Uuid::random();
  testing::FakeHotkeyRegistry registry;
  MemorySettingsStore defaults;
  std::unique_ptr<HotkeysModel> model;
  // Declared after the model it refers to, so it is destroyed before it.
  std::unique_ptr<ShortcutRecorder> recorder;
};

TEST_F(ShortcutRecorderTest, AKeyWithoutACommandModifierIsRefusedAndAFunctionKeyAccepted) {
  startRecording();
  EXPECT_TRUE(registry.registered.empty());  // bound combinations reach the recorder
  EXPECT_EQ(recorder->recordButton()->text(), "Нажмите сочетание…");
  EXPECT_FALSE(recorder->clearButton()->isVisible());
  testing::renderViews(*recorder, "shortcut-recorder-recording");
  // Shift alone is no better than no modifier: both would take an ordinary typing key away from
  // other programs.
  for (const auto modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    press(Qt::Key_D, modifiers);
    EXPECT_EQ(recorder->hint(), "Добавьте Super, Alt или Ctrl");
    EXPECT_TRUE(recorder->isRecording());
  }
  testing::renderViews(*recorder, "shortcut-recorder-hint");
  // A function key needs no modifier. It replaces control with F5 by F5 alone, so the stored
  // modifiers become 0.
  press(Qt::Key_F5);
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_EQ(recorder->hint(), "");
  EXPECT_EQ(ownCombo(), KeyCombo(96, 0));
  // Both bindings are registered again once the recording has ended.
  EXPECT_EQ(registry.registered.size(), 2u);
}

TEST_F(ShortcutRecorderTest, AComboAnotherBindingOwnsIsRefusedAndItsOwnIsTakenAgain) {
  startRecording();
  // The combination belongs to the other binding, so it is refused and that binding keeps it.
  press(Qt::Key_D, optionCommand);
  EXPECT_EQ(recorder->hint(), "Это сочетание уже занято другой командой");
  EXPECT_TRUE(recorder->isRecording());
  EXPECT_EQ(model->bindings()[1].combo, optionCommandD);
  // The recorder's own combination is not a conflict, and recording it again ends the recording as
  // usual.
  press(Qt::Key_F5, Qt::ControlModifier);
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_EQ(ownCombo(), KeyCombo(96, KeyCombo::control));
}

TEST_F(ShortcutRecorderTest, EscapeKeepsDeleteClearsAndWithAModifierBothAreCombinations) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::optional<KeyCombo> after;
  };
  // Plain Escape leaves the binding as it was and the plain delete keys clear it. With a modifier
  // the same keys are recorded like others. The clearing cases come last because the checks after
  // the loop need an empty binding.
  for (const auto& c : {Case{"escape", Qt::Key_Escape, Qt::NoModifier, KeyCombo(96, KeyCombo::control)},
                        Case{"command escape", Qt::Key_Escape, Qt::MetaModifier, KeyCombo(53, KeyCombo::command)},
                        Case{"command delete", Qt::Key_Backspace, Qt::MetaModifier, KeyCombo(51, KeyCombo::command)},
                        Case{"delete", Qt::Key_Backspace, Qt::NoModifier, std::nullopt},
                        Case{"forward delete", Qt::Key_Delete, Qt::NoModifier, std::nullopt}}) {
    SCOPED_TRACE(c.name);
    // Starts each round from the same combination, as the round before may have changed or cleared
    // it.
    model->setCombo(KeyCombo(96, KeyCombo::control), own);
    startRecording();
    press(c.key, c.modifiers);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(ownCombo(), c.after);
  }
  EXPECT_FALSE(recorder->clearButton()->isVisible());
  EXPECT_EQ(recorder->recordButton()->text(), "Задать");
}

TEST_F(ShortcutRecorderTest, WhileRecordingNoOtherControlGetsTheKeys) {
  QWidget window;
  // The layout gives the field to the window, which deletes both when it goes out of scope.
  auto* field = new QLineEdit;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(field);
  window.show();
  startRecording();
  // The key is sent to a field in another window, yet it stays empty and the recorder shows its
  // hint: the recorder takes keys from the whole application.
  QTest::keyClick(field, Qt::Key_X);
  EXPECT_TRUE(field->text().isEmpty());
  EXPECT_EQ(recorder->hint(), "Добавьте Super, Alt или Ctrl");
  press(Qt::Key_Escape);
  // After Escape the same key reaches the field, so the recorder has let go of the keyboard.
  QTest::keyClick(field, Qt::Key_X);
  EXPECT_EQ(field->text(), "x");
}

TEST_F(ShortcutRecorderTest, StartingARecorderStopsTheOtherOne) {
  ShortcutRecorder second(*model, other);
  second.show();
  startRecording();
  QTest::mouseClick(second.recordButton(), Qt::LeftButton);
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_TRUE(second.isRecording());
  // The first recorder's stop must not switch off the recording that the second has just begun.
  EXPECT_TRUE(model->isRecording());
  // Only the second binding changes, to code 97 without modifiers; the first keeps control with
  // F5.
  QTest::keyClick(&second, Qt::Key_F6);  // one recorder takes the key
  EXPECT_EQ(ownCombo(), KeyCombo(96, KeyCombo::control));
  EXPECT_EQ(model->bindings()[1].combo, KeyCombo(97, 0));
  EXPECT_FALSE(model->isRecording());
  EXPECT_EQ(registry.registered.size(), 2u);
}

TEST_F(ShortcutRecorderTest, LeavingTheScreenEndsRecordingAndRestoresTheHotkeys) {
  startRecording();
  // A hidden recorder can no longer be ended by the user, and the hotkeys would stay unregistered,
  // so hiding ends the recording.
  recorder->hide();
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_FALSE(model->isRecording());
  EXPECT_EQ(registry.registered.size(), 2u);
}

TEST_F(ShortcutRecorderTest, IdleItShowsTheGlyphsAndTheClearButtonClears) {
  EXPECT_EQ(recorder->recordButton()->text(), "Ctrl+F5");
  EXPECT_EQ(recorder->recordButton()->accessibleDescription(), "Ctrl+F5");
  ASSERT_TRUE(recorder->clearButton()->isVisible());
  testing::renderViews(*recorder, "shortcut-recorder-idle");
  QTest::mouseClick(recorder->clearButton(), Qt::LeftButton);
  EXPECT_EQ(ownCombo(), std::nullopt);
  // The description tells a screen reader the state, while the visible text of an empty button is
  // an invitation to set it.
  EXPECT_EQ(recorder->recordButton()->accessibleDescription(), "Не задано");
}

TEST(ShortcutRecorderKeys, QtKeysBecomeCombinations) {
  EXPECT_EQ(ShortcutRecorder::comboOf(Qt::Key_D, optionCommand), optionCommandD);
  EXPECT_EQ(ShortcutRecorder::comboOf(Qt::Key_F20, Qt::NoModifier), KeyCombo(90, 0));
  EXPECT_EQ(ShortcutRecorder::comboOf(Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier),
            KeyCombo(49, KeyCombo::control | KeyCombo::shift));
  // A modifier key pressed by itself is not a combination, only the beginning of one.
  EXPECT_FALSE(ShortcutRecorder::comboOf(Qt::Key_Shift, Qt::ShiftModifier));
  // The symbol made with Shift has no key code of its own here, so no combination comes out.
  EXPECT_FALSE(ShortcutRecorder::comboOf(Qt::Key_Exclam, Qt::ShiftModifier));
}

}  // namespace
}  // namespace tarnivox

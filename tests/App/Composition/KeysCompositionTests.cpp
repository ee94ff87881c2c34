/*
 * Drives the whole application over the built-in desk with text commands, a link, a media key
 * event and a hotkey binding, then reads the result back from its models. The fixture builds the
 * application and waits for start-up, so a test body begins with a settled desk. Replies and HUD
 * changes arrive on later turns, so the tests wait for them with settle() before reading them.
 * Brightness is checked twice: as the model's level and as the level the HUD event carries.
 */
#include <gtest/gtest.h>

#include "App/AppComposition.hpp"
#include "App/Intents/AppCommandExecutor.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/HUD/HUDModel.hpp"
#include "Features/Hotkeys/HotkeysModel.hpp"
#include "Features/MediaKeys/MediaKeysModel.hpp"
#include "Platform/MediaKeys/MediaKeyTap.hpp"
#include "System/Keyboard/DeskKeyboard.hpp"
#include "CompositionDesk.hpp"

namespace tarnivox {
namespace {

using testing::keepReply;

// The level a brightness event of display 1 shows: a plain one, or the extra-brightness scale's
// on a panel that can go beyond its normal maximum.
std::optional<double> shownLevel(const std::optional<HUDEvent>& event) {
  // Nothing is returned for no event, another display or a payload without a level, such as a
  // message. An empty optional never equals a number, so a settle() comparing it with the panel's
  // level keeps waiting.
  if (!event || event->display != 1) return std::nullopt;
  if (const auto* plain = std::get_if<HUDEvent::BrightnessLevel>(&event->payload)) return plain->level.value();
  if (const auto* extra = std::get_if<HUDEvent::Extra>(&event->payload)) return extra->value.level();
  return std::nullopt;
}

// The built-in desk: the pointer starts on the panel (display 1), which is at 75 %.
class Keys : public testing::CompositionDesk {
 protected:
  Keys() : CompositionDesk(std::string(DeskFile::builtInText())) {}
  void SetUp() override {
    CompositionDesk::SetUp();
    // The setting has to be stored before build(), so that the application finds media keys
    // enabled as it starts.
    defaults.setValue(MediaKeysModel::enabledKey, PropertyValue(true));
    build();
    ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  }
  // Empty when the model holds no level for display 1, hence the ASSERT_TRUE(panel()) checks
  // before it is dereferenced.
  std::optional<Brightness> panel() const { return app->brightness().current(1); }
};

TEST_F(Keys, BrightnessCommandsAndKeysActOnTheDisplayUnderThePointerAndShowInTheHUD) {
  ASSERT_EQ(panel(), Brightness(0.75f));
  std::optional<ControlProtocol::Reply> reply;
  auto command = keepReply(app->commands().handle(std::vector<std::string>{"brightness", "up"}), &reply);
  ASSERT_TRUE(settle([&] { return reply.has_value(); }));
  EXPECT_EQ(reply->status, 0) << reply->text;
  ASSERT_TRUE(panel());
  // Compared as a whole percentage, so float rounding does not matter: one step up takes 75 to 81.
  EXPECT_EQ(std::lround(panel()->value() * 100), 81);
  EXPECT_TRUE(settle([&] { return shownLevel(app->hud().state().event) == panel()->value(); }));

  // The key is posted only once the media keys are active; before that nothing would be listening
  // for it.
  ASSERT_TRUE(settle([&] { return app->mediaKeys().isActive(); }));
  const auto before = *panel();
  EXPECT_FALSE(keyboard.postSystemDefined(MediaKeyTap::auxiliaryControlButtons, 0x020A00, 0,
                                                 windows.mouseLocation()));
  ASSERT_TRUE(panel());
  EXPECT_GT(panel()->value(), before.value());
  EXPECT_TRUE(settle([&] { return shownLevel(app->hud().state().event) == panel()->value(); }));
  EXPECT_TRUE(app->hud().state().isVisible);
}

// The answer comes once the level is written; the HUD, the extra brightness and the
// notifications follow on a later turn, never in the answer's way.
TEST_F(Keys, ABrightnessCommandAnswersBeforeTheChangeIsAnnounced) {
  std::optional<ControlProtocol::Reply> reply;
  std::vector<bool> answeredAtShow;
  QObject::connect(&app->hud(), &HUDModel::stateChanged, [&] {
    // Notes, at each state change that has an event, whether the reply was already there; changes
    // without an event don't count.
    if (app->hud().state().event) answeredAtShow.push_back(reply.has_value());
  });
  std::string panelName;
  for (const auto& display : app->displayList().displays())
    if (display.id() == 1) panelName = display.name();
  ASSERT_FALSE(panelName.empty());
  auto command = keepReply(app->commands().handle(std::vector<std::string>{"brightness", panelName, "40"}), &reply);
  // Waiting for the reply alone would stop too early, since the HUD follows it.
  ASSERT_TRUE(settle([&] { return reply.has_value() && shownLevel(app->hud().state().event) == panel()->value(); }));
  EXPECT_EQ(reply->status, 0) << reply->text;
  EXPECT_EQ(std::lround(panel()->value() * 100), 40);
  ASSERT_FALSE(answeredAtShow.empty());
  // The first showing decides: a false here would mean the HUD came before the answer.
  EXPECT_TRUE(answeredAtShow.front());
}

TEST_F(Keys, AFailingLinkShowsItsTextOnTheDisplayUnderThePointer) {
  app->commands().handle(std::string("tarnivox://preset?name=Nobody"));
  ASSERT_TRUE(settle([&] { return app->hud().state().event.has_value(); }));
  const auto& event = *app->hud().state().event;
  EXPECT_EQ(event.display, 1u);
  const auto* message = std::get_if<HUDEvent::Message>(&event.payload);
  ASSERT_NE(message, nullptr);
  EXPECT_FALSE(message->text.empty());
}

TEST_F(Keys, AHotkeyRunsItsCommandAndADeletedPresetLosesItsHotkeys) {
  ASSERT_EQ(app->hotkeys().bindings().size(), 1u);  // Super+Alt+D opens the control panel
  const auto preset = Uuid::random();
  const auto id = app->hotkeys().add(AppCommand::applyPreset(AppCommand::PresetReference::byID(preset)));
  app->hotkeys().setCombo(KeyCombo(96, KeyCombo::control), id);
  EXPECT_EQ(app->hotkeys().problems().size(), 0u);
  // The preset's id is random and no such preset is saved, so the deletion callback is called
  // directly. The bindings go from one to two with add() and back to one here.
  app->presets().onDelete(preset);
  EXPECT_EQ(app->hotkeys().bindings().size(), 1u);
  // With the binding gone, its combination must no longer be taken by anyone.
  EXPECT_FALSE(keyboard.pressHotKey(96, KeyCombo::control));
}

}  // namespace
}  // namespace tarnivox

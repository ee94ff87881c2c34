// A rule read as a sentence: the words and chips of each trigger, names that cannot be found,
// the at-launch words, the preset and the command chips.
#include <gtest/gtest.h>

#include "../PageTestValues.hpp"
#include "Screens/MainWindow/Rules/RuleSentence.hpp"

namespace tarnivox {
namespace {

using pages_test::kMonitor;

// A lookup that finds no application: the id serves as the name and there is no image. The
// sentences then do not depend on what is installed.
AppInfo noApp(const std::string& id) { return {QString::fromStdString(id), std::nullopt}; }

// By default no presets are passed, so a preset id in the rule finds no name and gets no chip. The
// one known display is the monitor.
QString read(const Rule& rule, const std::vector<Preset>& presets = {},
             const std::map<std::string, std::string>& known = {{kMonitor, "DELL U2720Q"}}) {
  return RuleSentence::text(RuleSentence::parts(rule, presets, known, noApp));
}

Rule rule(RuleTrigger trigger, std::optional<Uuid> preset = std::nullopt,
          std::optional<std::string> command = std::nullopt, std::optional<bool> atLaunch = std::nullopt) {
  return Rule(Uuid::random(), true, std::move(trigger), preset, std::move(command), atLaunch);
}

TEST(RuleSentence, EachTriggerReadsAsItsSentence) {
  // The identity says "DELL" while the known displays say "DELL U2720Q". The different names show
  // which one is read: the known name wins, and the stranger, which is not known, falls back to
  // its own.
  const DisplayIdentity dell(kMonitor, "DELL", false);
  const DisplayIdentity stranger("1-2-3", "LG HDR 4K", false);
  // Square brackets mark the chips in the text. The rules here have neither preset nor command, so
  // each sentence ends at the arrow. Minutes are padded and hours are not: 7 and 5 read as 7:05.
  const std::vector<std::pair<RuleTrigger, const char*>> cases{
      {RuleTrigger::schedule(7, 5), "Каждый день в [7:05] →"},
      {RuleTrigger::schedule(7, 5, {1, 2}), "В [7:05 · Пн, Вс] →"},
      {RuleTrigger::schedule(0, 0, {}), "Каждый день в [0:00] →"},
      {RuleTrigger::displayDisconnected("9-9-9"), "Когда отключён [Неизвестный экран] →"},
      {RuleTrigger::displayConnected(kMonitor), "Когда подключён [DELL U2720Q] →"},
      {RuleTrigger::displayMode(dell, ModeCondition::resolution(2560, 1440), false),
       "Когда на [DELL U2720Q] сменилось разрешение с [2560 × 1440] →"},
      {RuleTrigger::displayMode(stranger, ModeCondition::aspectAtLeast(21, 9), true),
       "Когда на [LG HDR 4K] установлено разрешение [21:9 и шире] →"},
      {RuleTrigger::appActivated("org.example.Editor.desktop"), "Когда активно [org.example.Editor.desktop] →"},
      {RuleTrigger::powerSource(true), "Когда [От батареи] →"},
      {RuleTrigger::powerSource(false), "Когда [На зарядке] →"},
      {RuleTrigger::focus(true), "Когда [Включено «Не беспокоить»] →"},
      {RuleTrigger::focus(false), "Когда [Выключено «Не беспокоить»] →"},
      {RuleTrigger::screensSleep(true), "Когда [Экраны погасли] →"},
      {RuleTrigger::screensSleep(false), "Когда [Экраны включились] →"},
      {RuleTrigger::displaySleep(stranger, true), "Когда погас экран [LG HDR 4K] →"},
      {RuleTrigger::displaySleep(dell, false), "Когда включился экран [DELL U2720Q] →"},
  };
  for (const auto& [trigger, expected] : cases) EXPECT_EQ(read(rule(trigger)), QString::fromUtf8(expected));
}

TEST(RuleSentence, ActionsFollowTheArrow) {
  const Preset work{Uuid::random(), "Работа", {}};
  const auto trigger = RuleTrigger::focus(true);
  // The launch words stand before the arrow, as part of the condition; the preset comes ahead of
  // the command.
  EXPECT_EQ(read(rule(trigger, work.id, std::string("echo hi"), true), {work}),
            QStringLiteral("Когда [Включено «Не беспокоить»] и при запуске → [Пресет «Работа»] [echo hi]"));
  // A false flag reads the same as no flag.
  EXPECT_EQ(read(rule(trigger, work.id, std::nullopt, false), {work}),
            QStringLiteral("Когда [Включено «Не беспокоить»] → [Пресет «Работа»]"));
  // A deleted preset and no command: nothing after the arrow.
  EXPECT_EQ(read(rule(trigger, Uuid::random()), {work}), QStringLiteral("Когда [Включено «Не беспокоить»] →"));
  // An empty command still has its chip.
  const auto parts = RuleSentence::parts(rule(trigger, std::nullopt, std::string()), {}, {}, noApp);
  // The four parts are the opening word, the focus chip, the arrow and the command chip. The count
  // has to hold before the last part is read.
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_TRUE(parts.back().isCommand);
}

TEST(RuleSentence, LongCommandsAreShortenedByCharacters) {
  const std::string forty(40, 'a');
  // Forty characters is the longest command shown whole. With 41, the first 39 are kept and "…" is
  // added, which makes 40 again.
  EXPECT_EQ(RuleSentence::commandLabel(forty), QString::fromStdString(forty));
  EXPECT_EQ(RuleSentence::commandLabel(forty + "b"), QString::fromStdString(std::string(39, 'a')) + "…");
  // Characters, not bytes: forty Cyrillic letters fit.
  std::string cyrillic;
  // Each of these letters takes two bytes in UTF-8, so the string is 80 bytes long and a limit
  // counted in bytes would cut it.
  for (int i = 0; i < 40; ++i) cyrillic += "ж";
  EXPECT_EQ(RuleSentence::commandLabel(cyrillic), QString::fromStdString(cyrillic));
  const auto parts = RuleSentence::parts(rule(RuleTrigger::focus(true), std::nullopt, forty + "b"), {}, {}, noApp);
  // The tooltip carries the whole command, since the chip shows a shortened one.
  EXPECT_EQ(parts.back().tooltip, QString::fromStdString(forty + "b"));
}

}  // namespace
}  // namespace tarnivox

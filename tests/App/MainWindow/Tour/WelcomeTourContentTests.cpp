/*
 * Checks the welcome tour's content as plain functions, with no widget made. Each test walks a
 * table of cases through step(), moved(), heading(), buttons(), features(), dotName() or onKey()
 * and compares the answer with the texts and values written out here. The steps are an ordered
 * range from panel to setup, and the edges of that range decide which moves, buttons and keys have
 * an effect. The texts of two steps also depend on a Desktop value, which tells what the running
 * desktop offers.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Screens/MainWindow/Tour/WelcomeTourContent.hpp"

namespace tarnivox {
namespace {

namespace Content = WelcomeTourContent;
using Content::Key;
using Content::Outcome;
using Content::Step;

// A step's raw number, its place in allSteps and its enum value have to stay one and the same,
// because step() converts between them and the tests of the widget count pages by them.
TEST(WelcomeTourContent, StepsKeepTheirOrderAndRange) {
  for (int raw = 0; raw < Content::stepCount; ++raw) {
    ASSERT_TRUE(Content::step(raw));
    EXPECT_EQ(int(*Content::step(raw)), raw);
    EXPECT_EQ(Content::allSteps[std::size_t(raw)], *Content::step(raw));
  }
  EXPECT_FALSE(Content::step(-1));
  // The literal ties the range to seven steps: with a larger stepCount the loop above would demand
  // the very step that this line refuses.
  EXPECT_FALSE(Content::step(7));
  // moved() adds the offset to the step's number and gives nothing when the sum leaves the range;
  // it neither clamps nor wraps. Panel (0) plus 4 is presets (4), desk (1) minus 2 is -1 and gives
  // nothing, and an offset of 0 gives the step itself.
  const struct {
    Step from;
    int offset;
    std::optional<Step> to;
  } cases[] = {
      {Step::panel, -1, std::nullopt}, {Step::panel, 1, Step::desk},        {Step::setup, 1, std::nullopt},
      {Step::setup, -1, Step::features}, {Step::panel, 4, Step::presets},   {Step::desk, -2, std::nullopt},
      {Step::remember, 0, Step::remember},
  };
  for (const auto& c : cases) EXPECT_EQ(Content::moved(c.from, c.offset), c.to) << int(c.from) << " " << c.offset;
}

TEST(WelcomeTourContent, TitlesAndButtonsOfEachStep) {
  // The first step has no way back, and the last one trades skipping for the start button. The
  // rows between differ only in their titles.
  const struct {
    Step step;
    const char* title;
    bool skip, back, start;
  } cases[] = {
      {Step::panel, "«Пульт» живёт в системном трее", true, false, false},
      {Step::desk, "«Стол» расставляет экраны", true, true, false},
      {Step::displays, "«Экраны» — все настройки в одном месте", true, true, false},
      {Step::remember, "Настройки экранов не теряются", true, true, false},
      {Step::presets, "Пресеты и правила", true, true, false},
      {Step::features, "Ещё две возможности", true, true, false},
      {Step::setup, "Всё готово", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(Content::heading(c.step).title, QString::fromUtf8(c.title));
    EXPECT_FALSE(Content::heading(c.step).paragraph.isEmpty());
    const auto buttons = Content::buttons(c.step);
    EXPECT_EQ(buttons.skip, c.skip);
    EXPECT_EQ(buttons.back, c.back);
    EXPECT_EQ(buttons.start, c.start);
  }
  // The default binding stands in the first paragraph as this desktop names the keys.
  EXPECT_TRUE(Content::heading(Step::panel).paragraph.contains(QStringLiteral("Super+Alt+D")));
}

// Where the «Пульт» is on this desktop: under the tray's icon where there is a tray, else behind
// the keys that open it, or the way to bind them; never a tray the desktop does not show.
TEST(WelcomeTourContent, ThePanelStepSaysWhereThePanelIsOnThisDesktop) {
  // The tray and the keys vary independently, so the four rows are all their combinations. The
  // title follows the tray alone; the paragraph follows both. The last column catches a phrase
  // left over from another combination, such as the default keys where others are bound.
  const struct {
    const char* name;
    bool tray;
    std::optional<QString> keys;
    const char* title;
    std::vector<const char*> says;
    std::vector<const char*> never;
  } cases[] = {
      {"a tray and the default keys", true, QStringLiteral("Super+Alt+D"), "«Пульт» живёт в системном трее",
       {"под значком в системном трее", "Super+Alt+D открывает её откуда угодно"}, {}},
      {"a tray and no keys", true, std::nullopt, "«Пульт» живёт в системном трее", {"под значком в системном трее"},
       {"Super", "откуда угодно"}},
      {"no tray, other keys", false, QStringLiteral("Ctrl+Alt+P"), "«Пульт» открывается сочетанием клавиш",
       {"Системного трея на этом рабочем столе нет", "её открывает Ctrl+Alt+P откуда угодно"},
       {"живёт в системном трее", "под значком", "Super+Alt+D"}},
      {"no tray and no keys", false, std::nullopt, "«Пульт» открывается сочетанием клавиш",
       {"Системного трея на этом рабочем столе нет", "«Горячих клавишах»"}, {"под значком", "Super"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both fields are assigned in every case, including the empty keys: heading() without a
    // Desktop names the default binding, so a row without keys must say so itself.
    Content::Desktop desktop;
    desktop.hasSystemTray = c.tray;
    desktop.panelKeys = c.keys;
    const auto heading = Content::heading(Step::panel, desktop);
    EXPECT_EQ(heading.title, QString::fromUtf8(c.title));
    // Only fragments are compared, so the wording around them may change without touching the
    // table.
    for (const auto* part : c.says) EXPECT_TRUE(heading.paragraph.contains(QString::fromUtf8(part))) << part;
    for (const auto* part : c.never) EXPECT_FALSE(heading.paragraph.contains(QString::fromUtf8(part))) << part;
  }
}

// A feature this desktop lacks keeps its title and says why in place of what it does, and the
// step says that it is unavailable here.
TEST(WelcomeTourContent, TheFeaturesStepSaysWhichAreUnavailableHereAndWhy) {
  const QString noVirtual = QStringLiteral("Нет виртуальных экранов");
  const QString noCapture = QStringLiteral("Нужен захват экрана, которого нет в этом сеансе");
  // An empty reason means that the feature is available. A filled one does three things at once:
  // it replaces the caption, clears the available mark and adds a note to the step's paragraph.
  const struct {
    const char* name;
    QString virtualScreens;
    QString studio;
    std::vector<QString> captions;
    std::vector<bool> available;
    const char* note;
  } cases[] = {
      {"both here", {}, {}, {"Мониторы, которых нет: для записи экрана и фоновых окон", "Делит широкий экран на 2–4 отдельных"},
       {true, true}, nullptr},
      {"no studio", {}, noCapture, {"Мониторы, которых нет: для записи экрана и фоновых окон", noCapture}, {true, false},
       "Одна из них в этом сеансе недоступна"},
      {"neither", noVirtual, noCapture, {noVirtual, noCapture}, {false, false}, "В этом сеансе обе недоступны"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Content::Desktop desktop;
    desktop.virtualScreensUnavailable = c.virtualScreens;
    desktop.studioUnavailable = c.studio;
    const auto features = Content::features(desktop);
    EXPECT_EQ(features[0].title, QStringLiteral("Виртуальные экраны"));
    EXPECT_EQ(features[1].title, QStringLiteral("Студия"));
    for (std::size_t i = 0; i < features.size(); ++i) {
      EXPECT_EQ(features[i].caption, c.captions[i]);
      EXPECT_EQ(features[i].available, c.available[i]);
    }
    const auto paragraph = Content::heading(Step::features, desktop).paragraph;
    EXPECT_TRUE(paragraph.startsWith(QStringLiteral("Обе — в боковой панели главного окна")));
    // The stem without its ending matches both notes, the one for a single feature and the one for
    // two, so this also proves that no note appears when both features are available.
    EXPECT_EQ(paragraph.contains(QStringLiteral("недоступн")), c.note != nullptr);
    if (c.note) {
      EXPECT_TRUE(paragraph.contains(QString::fromUtf8(c.note)));
    }
  }
}

TEST(WelcomeTourContent, DotsAreNamedByTheirPlace) {
  // The spoken number is the raw one plus 1: remember is 3 and is read as step 4.
  EXPECT_EQ(Content::dotName(Step::panel), QStringLiteral("Шаг 1 из 7"));
  EXPECT_EQ(Content::dotName(Step::remember), QStringLiteral("Шаг 4 из 7"));
  EXPECT_EQ(Content::dotName(Step::setup), QStringLiteral("Шаг 7 из 7"));
}

TEST(WelcomeTourContent, KeysOnTheEdgesAndBetween) {
  // Escape finishes the tour on the first step but does nothing on the last, where skipping is not
  // offered; Enter moves forward until the last step and finishes there. The arrows stop at the
  // edges instead of wrapping.
  const struct {
    Step step;
    Key key;
    Outcome outcome;
  } cases[] = {
      {Step::panel, Key::left, Outcome::nothing},     {Step::panel, Key::right, Outcome::forward},
      {Step::panel, Key::escape, Outcome::done},      {Step::panel, Key::enter, Outcome::forward},
      {Step::presets, Key::left, Outcome::back},      {Step::presets, Key::right, Outcome::forward},
      {Step::features, Key::enter, Outcome::forward}, {Step::setup, Key::right, Outcome::nothing},
      {Step::setup, Key::enter, Outcome::done},       {Step::setup, Key::escape, Outcome::nothing},
      {Step::setup, Key::left, Outcome::back},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Content::onKey(c.step, c.key), c.outcome) << int(c.step) << " key " << int(c.key);
}

}  // namespace
}  // namespace tarnivox

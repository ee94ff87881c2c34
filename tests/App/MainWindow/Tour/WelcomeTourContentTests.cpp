#include <gtest/gtest.h>

#include "Screens/MainWindow/Tour/WelcomeTourContent.hpp"

namespace tarnivox {
namespace {

namespace Content = WelcomeTourContent;
using Content::Key;
using Content::Outcome;
using Content::Step;

TEST(WelcomeTourContent, StepsKeepTheirOrderAndRange) {
  for (int raw = 0; raw < Content::stepCount; ++raw) {
    ASSERT_TRUE(Content::step(raw));
    EXPECT_EQ(int(*Content::step(raw)), raw);
    EXPECT_EQ(Content::allSteps[std::size_t(raw)], *Content::step(raw));
  }
  EXPECT_FALSE(Content::step(-1));
  EXPECT_FALSE(Content::step(7));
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
  // The default binding stands in the first paragraph as written.
  EXPECT_TRUE(Content::heading(Step::panel).paragraph.contains(QStringLiteral("⌥⌘D")));
}

TEST(WelcomeTourContent, DotsAreNamedByTheirPlace) {
  EXPECT_EQ(Content::dotName(Step::panel), QStringLiteral("Шаг 1 из 7"));
  EXPECT_EQ(Content::dotName(Step::remember), QStringLiteral("Шаг 4 из 7"));
  EXPECT_EQ(Content::dotName(Step::setup), QStringLiteral("Шаг 7 из 7"));
}

TEST(WelcomeTourContent, KeysOnTheEdgesAndBetween) {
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

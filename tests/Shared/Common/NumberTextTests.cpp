/*
 * Checks the texts for refresh rates and percentages. The locale is passed in each call, so the
 * results do not depend on the settings of the machine.
 */
#include "Shared/Common/NumberText.hpp"

#include <gtest/gtest.h>

namespace tarnivox {
namespace {

TEST(NumberText, RefreshRatesKeepUpToThreeFractionDigitsAndNoGrouping) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  struct Case {
    double rate;
    const char* russianText;
    const char* englishText;
  };
  // 119.88001 rounds to 119.880 and loses its last zero, and 1000.5 shows that thousands get no
  // separator.
  for (const auto& [rate, inRussian, inEnglish] : {
           Case{60.0, "60", "60"},
           Case{59.94, "59,94", "59.94"},
           Case{23.976, "23,976", "23.976"},
           Case{143.856, "143,856", "143.856"},
           Case{1000.5, "1000,5", "1000.5"},
           Case{119.88001, "119,88", "119.88"},
           Case{100.0, "100", "100"},
       }) {
    EXPECT_EQ(hertzText(rate, russian).toStdString(), inRussian);
    EXPECT_EQ(hertzText(rate, english).toStdString(), inEnglish);
  }
}

TEST(NumberText, PercentIsWholeWithTheUnitAfterANoBreakSpace) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  EXPECT_EQ(percentText(0.5, russian), QString::fromUtf8("50\u00a0%"));
  // 0.005 is half a percent and rounds up to 1, where rounding half to even would give 0.
  EXPECT_EQ(percentText(0.005, russian), QString::fromUtf8("1\u00a0%"));
  EXPECT_EQ(percentText(1, russian), QString::fromUtf8("100\u00a0%"));
}

}  // namespace
}  // namespace tarnivox

// What the custom resolution form makes of the numbers typed: the messages under the fields,
// when "Добавить" may add, the aspect-ratio shortcuts and the numbers a field takes.
#include <gtest/gtest.h>

#include "Features/ToggleHiDPI/CustomResolutionDraft.hpp"

namespace tarnivox {
namespace {

// A panel 2560 × 1440 pixels wide: at most 5120 × 2880 backing pixels.
const SmoothScale panel{{2560, 1440}, {5120, 2880}};

// An empty optional stands for a field without a usable number. The panel is the same in every
// draft, so the limits are too.
CustomResolutionDraft draft(std::optional<std::int64_t> width, std::optional<std::int64_t> height, bool hiDPI) {
  return {panel, width, height, hiDPI};
}

TEST(CustomResolutionDraftTest, TheMessageNamesTheFirstProblemAndASavedSizeComesFirst) {
  const std::vector<CustomResolution> saved{{1600, 900, true}};
  struct Case {
    CustomResolutionDraft draft;
    std::optional<QString> message;
  };
  // The flag picks the limit: a HiDPI size is held against the native 2560 × 1440, a plain one
  // against the 5120 × 2880 backing pixels. That is why 2561 is too large with HiDPI and 5122
  // without it. Odd sides are refused for plain sizes alone; 1001 × 563 with HiDPI doubles to 2002
  // × 1126, which is even.
  const std::vector<Case> cases{
      {draft(639, 400, true), QStringLiteral("Слишком маленькое: не меньше 640 × 360")},
      {draft(639, 401, false), QStringLiteral("Слишком маленькое: не меньше 640 × 360")},  // also odd
      {draft(2561, 1440, true), QStringLiteral("Слишком большое для этого экрана: не больше 2560 × 1440")},
      {draft(2560, 1440, true), std::nullopt},  // exactly the native size
      {draft(5122, 2880, false), QStringLiteral("Слишком большое для этого экрана: не больше 5120 × 2880")},
      {draft(1001, 563, false), QStringLiteral("Для обычного режима нужны чётные числа")},
      {draft(1001, 563, true), std::nullopt},
      {draft(1600, 900, true), QStringLiteral("Такое разрешение уже есть")},
      {draft(1600, 900, false), std::nullopt},  // the other flag is another resolution
      {draft(std::nullopt, 900, true), std::nullopt},
      {draft(1600, std::nullopt, true), std::nullopt},
  };
  for (const auto& c : cases) {
    // A missing side is printed as -1 to tell the rows apart.
    SCOPED_TRACE(testing::Message() << c.draft.width.value_or(-1) << "x" << c.draft.height.value_or(-1)
                                    << (c.draft.hiDPI ? " HiDPI" : ""));
    EXPECT_EQ(c.draft.message(saved), c.message);
    // Having no message is not enough to add: the two drafts with one side missing have none, but
    // make no resolution either.
    EXPECT_EQ(c.draft.canAdd(saved), !c.message && c.draft.resolution().has_value());
  }
}

TEST(CustomResolutionDraftTest, AShortcutSetsTheEvenHeightForTheWidthOrTheNativeWidth) {
  auto typed = draft(1000, std::nullopt, true);
  typed.apply(CustomResolutionDraft::shortcuts[0]);  // 16:9: 562.5 rounds to 563, made even
  EXPECT_EQ(typed.height, 564);
  EXPECT_EQ(typed.width, 1000);

  auto empty = draft(std::nullopt, std::nullopt, true);
  // With no width typed, the native 2560 is taken. 2560 × 27 / 64 is exactly 1080; a literal 21:9
  // would give about 1097.
  empty.apply(CustomResolutionDraft::shortcuts[2]);  // "21:9" is 64:27
  EXPECT_EQ(CustomResolutionDraft::shortcuts[2].name, "21:9");
  EXPECT_EQ(empty.width, 2560);
  EXPECT_EQ(empty.height, 1080);
}

TEST(CustomResolutionDraftTest, AFieldTakesWholeNumbersUpToTheLargestSide) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> number;
  };
  // Spaces around a number are dropped, while one inside it, a sign or a fraction makes it no
  // number. 65535 is the largest side taken. The row of twenty nines does not fit in 64 bits and
  // must come out empty, not wrapped round to some other number.
  for (const auto& c : std::vector<Case>{{"1920", 1920},
                                         {" 640 ", 640},
                                         {"65535", 65535},
                                         {"65536", std::nullopt},
                                         {"99999999999999999999", std::nullopt},
                                         {"-1", std::nullopt},
                                         {"+5", std::nullopt},
                                         {"1.5", std::nullopt},
                                         {"1 920", std::nullopt},
                                         {"", std::nullopt},
                                         {"abc", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CustomResolutionDraft::number(QString::fromUtf8(c.text)), c.number);
  }
}

}  // namespace
}  // namespace tarnivox

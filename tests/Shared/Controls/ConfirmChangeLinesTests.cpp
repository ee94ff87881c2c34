// The keep-or-revert banner and the failure line of the pickers whose changes are confirmed.
#include <gtest/gtest.h>

#include <QObject>
#include <QVBoxLayout>
#include <QWidget>

#include <map>

#include "Shared/Controls/ConfirmChangeLines.hpp"
#include "Shared/Controls/PanelChip.hpp"

namespace tarnivox {
namespace {

// Counts the answers, so that a click on either button can be checked by its effect.
class AnsweringModel : public QObject {
 public:
  int kept = 0;
  int reverted = 0;
  void keep() { ++kept; }
  void revert() { ++reverted; }
};

struct Pending {
  unsigned display = 0;
  int secondsLeft = 0;
};

TEST(ConfirmChangeLines, TheBannerAsksOnlyForItsDisplaysChangeAndTheErrorLineShowsItsFailure) {
  auto* model = new AnsweringModel;
  // A QPointer turns null when its object is deleted. The model is on the heap so that the test
  // can delete it while the banner still exists.
  QPointer<AnsweringModel> held(model);
  QWidget picker;
  auto* column = new QVBoxLayout(&picker);
  const auto lines = ConfirmChangeLines::addTo(*column, QStringLiteral("Оставить поворот?"), 15, held);
  ASSERT_EQ(column->count(), 2);
  EXPECT_EQ(lines.banner->title(), QStringLiteral("Оставить поворот?"));

  struct Case {
    std::optional<Pending> pending;
    std::map<unsigned, QString> errors;
    bool asks;
    int seconds;
    bool showsError;
  };
  // The cases run in order on the same lines, and the seconds carry over. They start at the 15
  // given to addTo, become 12 with the change of display 7, and stay 12 in the third case because
  // that change belongs to display 8.
  const std::vector<Case> cases{
      {std::nullopt, {}, false, 15, false},
      {Pending{7, 12}, {}, true, 12, false},
      {Pending{8, 9}, {{7, QStringLiteral("Не удалось")}}, false, 12, true},
      {std::nullopt, {{8, QStringLiteral("Не удалось")}}, false, 12, false},
  };
  for (const auto& c : cases) {
    lines.reflect(c.pending, c.errors, 7u);
    // The picker is never shown, so isVisible would be false throughout; isHidden tells whether
    // the banner itself was hidden.
    EXPECT_EQ(!lines.banner->isHidden(), c.asks);
    EXPECT_EQ(lines.banner->secondsLeft(), c.seconds);
    EXPECT_EQ(!lines.error->isHidden(), c.showsError);
  }
  // The last case left the banner hidden, but click still works on a hidden button as long as it
  // is enabled.
  lines.banner->keepButton()->click();
  lines.banner->revertButton()->click();
  EXPECT_EQ(model->kept, 1);
  EXPECT_EQ(model->reverted, 1);
  // With the model gone the buttons call nothing.
  delete model;
  lines.banner->keepButton()->click();
}

}  // namespace
}  // namespace tarnivox

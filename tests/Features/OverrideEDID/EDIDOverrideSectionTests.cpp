// The EDID override editor over the model and an in-memory EDID service carrying the built-in
// desk's 27-inch monitor's EDID: what enables installing, the summary, the banner during the
// countdown, and renders of its states.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/OverrideEDID/EDIDOverrideSection.hpp"
#include "Shared/Controls/ConfirmChange.hpp"
#include "Shared/Controls/NumberField.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "Support/ViewTesting.hpp"
#include "System/Desk/DeskFile.hpp"

using namespace std::chrono_literals;

namespace tarnivox {
namespace {

constexpr DisplayID kMonitor = 2;
const std::string kKey = "4268-16816-1112687180";

// The tests never load the EDID before using the editor: building the section makes the model read
// it. Members are declared in the order they depend on each other, with the model after the
// service, settings and clock it uses.
struct EDIDEditor : ::testing::Test {
  EDIDEditor() { service.edids[kMonitor] = DeskFile::builtIn("/tmp").display(2)->edid; }
  std::unique_ptr<EDIDOverrideSection> section() {
    auto view = std::make_unique<EDIDOverrideSection>(kMonitor, kKey, model);
    // Replaces the confirmation dialog: it records the question and returns whatever answer holds
    // when it is asked, so a test can switch between yes and no with the same view.
    view->confirm = [this](const QString& title, const QString& message) {
      questions.push_back(title + " | " + message);
      return answer;
    };
    testing::fitToWidth(*view, 480);
    return view;
  }
  static void type(QLineEdit* field, const QString& text) { testing::retype(*field, text); }
  testing::FakeEDIDOverrideService service;
  MemorySettingsStore defaults;
  VirtualClock clock;
  // Animations run on the same virtual clock as the countdown, so one advance moves both and the
  // renders do not depend on real time.
  testing::ScopedAnimationClock animations{clock};
  ScopedLogCapture log;
  EDIDOverrideModel model{service, defaults, clock};
  std::vector<QString> questions;
  bool answer = true;
};

TEST_F(EDIDEditor, InstallingIsOfferedOnlyForADraftThatDiffersFromTheKeptPatch) {
  auto view = section();
  EXPECT_FALSE(view->installButton()->isEnabled());  // empty draft
  EXPECT_TRUE(view->summaryLines().isEmpty());
  type(view->nameField(), "TEST");
  EXPECT_TRUE(view->installButton()->isEnabled());
  view->requestInstall();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0],
            "Установить переопределение EDID? | Экран мигнёт или на несколько секунд погаснет. Если картинка не "
            "вернулась, ничего не нажимайте: через 20 с вернётся прежний EDID");
  // Ends the countdown. The fields keep their text, so the draft now equals the kept patch and
  // there is nothing new to install.
  model.keep();
  EXPECT_EQ(model.patch(kKey), view->draft()) << view->draft().toJson().dump();
  // The kept patch itself cannot be installed again; dropping one of its edits can.
  EXPECT_FALSE(view->installButton()->isEnabled());
  EXPECT_TRUE(view->removeButton()->isVisible());
  // A size counts as an edit only with both numbers. With 60 and 34 the draft differs from the
  // kept patch; clearing the width drops the whole size and makes the two equal again.
  type(view->widthCMField(), "60");
  type(view->heightCMField(), "34");
  EXPECT_TRUE(view->installButton()->isEnabled());
  type(view->widthCMField(), "");
  EXPECT_FALSE(view->installButton()->isEnabled());
}

TEST_F(EDIDEditor, ANameOfSpacesAndHalfFilledRowsGiveNoSummaryLine) {
  auto view = section();
  // Each entry falls short in its own way: the name is blank, the size lacks its height and the
  // native mode lacks its rate. Incomplete rows are left out of the draft, so it counts as empty.
  type(view->nameField(), "   ");
  type(view->widthCMField(), "60");
  type(view->nativeWidthField(), "3840");
  type(view->nativeHeightField(), "2160");
  EXPECT_TRUE(view->draft().isEmpty());
  EXPECT_TRUE(view->summaryLines().isEmpty());
  // The rate completes the native mode, and the summary appears with its heading. The size still
  // lacks a height and gives no line.
  type(view->nativeRateField(), "60");
  EXPECT_EQ(view->summaryLines(), (QStringList{"Что изменится", "Родное разрешение: 3840×2160 @ 60 Гц"}));
}

TEST_F(EDIDEditor, AddedTimingsAreListedOnceAndTheFieldsEmptied) {
  auto view = section();
  EXPECT_FALSE(view->addButton()->isEnabled());
  // The second round types the same timing again. Adding empties the fields both times, but the
  // list keeps a single 2560×1080 at 75.
  for (int round = 0; round < 2; ++round) {
    type(view->newWidthField(), "2560");
    type(view->newHeightField(), "1080");
    type(view->newRateField(), "75");
    EXPECT_TRUE(view->addButton()->isEnabled());
    QTest::mouseClick(view->addButton(), Qt::LeftButton);
    EXPECT_EQ(view->newWidthField()->text(), "");
  }
  EXPECT_EQ(view->timings(), (std::vector<EDIDPatch::Timing>{{2560, 1080, 75}}));
  EXPECT_EQ(view->summaryLines(), (QStringList{"Что изменится", "Новый режим: 2560×1080 @ 75 Гц"}));
}

TEST_F(EDIDEditor, TheBannerReplacesTheButtonsWhileTheChangeCountsDown) {
  auto view = section();
  type(view->nameField(), "TEST");
  view->requestInstall();
  ASSERT_TRUE(model.pending());
  EXPECT_FALSE(view->installButton()->isVisible());
  ASSERT_TRUE(view->banner()->isVisible());
  EXPECT_EQ(view->banner()->title(), "Оставить новый EDID?");
  clock.advance(5s);
  EXPECT_EQ(view->banner()->secondsLeft(), 15);
  // The clock now stands at 5.5 s, before the next tick at 6 s, so the render shows 15 seconds
  // left.
  clock.advance(500ms);  // the seconds have rolled to their new value
  testing::fitToWidth(*view, 480);
  testing::renderViews(*view, "edid-override-countdown");
  // Keeping through the banner ends the countdown in the model, and the view follows by bringing
  // the buttons back.
  QTest::mouseClick(view->banner()->keepButton(), Qt::LeftButton);
  EXPECT_FALSE(view->banner()->isVisible());
  EXPECT_TRUE(view->installButton()->isVisible());
  EXPECT_EQ(model.patch(kKey)->name, "TEST");
}

TEST_F(EDIDEditor, ADeclinedConfirmationChangesNothingAndAFailureShowsItsText) {
  auto view = section();
  type(view->nameField(), "TEST");
  answer = false;
  // The refusal stops the request before the model is asked to apply, so the service gets no call.
  view->requestInstall();
  EXPECT_EQ(service.setCalls, 0);
  answer = true;
  // The name has 14 characters, one more than allowed. The confirmation comes first and the model
  // refuses afterwards, and the view shows the model's text for this monitor.
  type(view->nameField(), "FOURTEEN CHARS");
  view->requestInstall();
  EXPECT_TRUE(view->errorLine()->isVisible());
  EXPECT_EQ(view->errorLine()->text(), "Название — до 13 латинских букв, цифр и знаков");
  testing::fitToWidth(*view, 480);
  testing::renderViews(*view, "edid-override-failure");
}

TEST_F(EDIDEditor, NothingShowsUntilTheDisplaysOwnEDIDIsKnown) {
  service.edids.clear();
  QWidget page;
  page.setAttribute(Qt::WA_DontShowOnScreen);
  // Built while the service has no EDID to give, so the editor starts hidden. The page is shown to
  // make the check meaningful, since a child of a hidden page is never visible.
  auto* view = new EDIDOverrideSection(kMonitor, kKey, model, &page);
  page.show();
  EXPECT_FALSE(view->isVisible());
  // Once the model has read it, the editor appears.
  service.edids[kMonitor] = DeskFile::builtIn("/tmp").display(2)->edid;
  // The view is not touched here: it learns from the model that the EDID is known and shows
  // itself.
  model.load(kMonitor, kKey);
  EXPECT_TRUE(view->isVisible());
}

TEST_F(EDIDEditor, RenderOfAKeptOverrideWithFurtherEdits) {
  auto view = section();
  type(view->nameField(), "STUDIO");
  view->requestInstall();
  // Without this the countdown banner would stand in place of the buttons in the render.
  model.keep();
  ASSERT_EQ(model.patch(kKey)->name, "STUDIO");
  type(view->widthCMField(), "60");
  type(view->heightCMField(), "34");
  type(view->newWidthField(), "2560");
  type(view->newHeightField(), "1080");
  type(view->newRateField(), "75");
  QTest::mouseClick(view->addButton(), Qt::LeftButton);
  // isHidden looks at the line's own state, so it does not pass merely because a parent is not
  // shown.
  EXPECT_TRUE(view->errorLine()->isHidden());
  testing::fitToWidth(*view, 480);
  testing::renderViews(*view, "edid-override-kept");
}

}  // namespace
}  // namespace tarnivox

// The default-resolution section over the model and an in-memory override folder: the draft and
// its rate, what enables the buttons, the installed line, the failure text, and renders.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Features/OverrideDefaultResolution/DefaultResolutionSection.hpp"
#include "Shared/Controls/NumberField.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "Support/ViewTesting.hpp"
#include "DefaultResolutionTestDisplay.hpp"

namespace tarnivox {
namespace {

using Mode = DisplayOverridePlist::Mode;

using default_resolution_test::kKey;
using default_resolution_test::kPath;

// The rate is not a whole number on purpose of the checks below: 59.94 rounds to 60, both in the
// rate field's placeholder and in a draft whose rate is left empty.
const DisplayMode kCurrent{7, 2560, 1440, 2560, 1440, 59.94, true};

// The model keeps working on the override files and settings held here, so both are declared
// before it and outlive it. Each test's view lives in the test body and is gone before the model
// is.
struct DefaultResolutionForm : ::testing::Test {
  std::unique_ptr<DefaultResolutionSection> section(std::optional<DisplayMode> current = kCurrent,
                                                    const std::string& key = kKey) {
    auto view = std::make_unique<DefaultResolutionSection>(key, current, model);
    // Stands in for the confirmation dialog: the question is recorded as "title | message" and the
    // answer is yes at once, so a click on the install button runs through to the write without
    // waiting for a user.
    view->confirm = [this](const QString& title, const QString& message) {
      questions.push_back(title + " | " + message);
      return true;
    };
    testing::fitToWidth(*view, 420);
    return view;
  }
  static void type(QLineEdit* field, const QString& text) { testing::retype(*field, text); }
  testing::FakeOverrideFiles files;
  MemorySettingsStore defaults;
  ScopedLogCapture log;
  DefaultResolutionModel model{files, defaults};
  std::vector<QString> questions;
};

TEST_F(DefaultResolutionForm, ADraftWithoutARateTakesTheCurrentRateRoundedAndShowsWhatWasInstalled) {
  auto view = section();
  EXPECT_EQ(view->rateField()->placeholderText(), "60");
  type(view->widthField(), "2560");
  EXPECT_FALSE(view->installButton()->isEnabled());  // only the width
  type(view->heightField(), "1440");
  EXPECT_EQ(view->draft(), (Mode{2560, 1440, 60}));
  ASSERT_TRUE(view->installButton()->isEnabled());
  // The click asks once, then writes; the model then reports the whole rate of 60 from the draft,
  // not the display's 59.94.
  QTest::mouseClick(view->installButton(), Qt::LeftButton);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(questions[0].startsWith("Записать настройку в систему? | Система попросит пароль администратора."));
  EXPECT_EQ(model.installed(kPath), (Mode{2560, 1440, 60}));
  ASSERT_TRUE(view->installedLine()->isVisible());
  EXPECT_EQ(view->installedLine()->text(), "Установлено: 2560×1440 @ 60 Гц. Подействует после перезагрузки компьютера");
  EXPECT_FALSE(view->installButton()->isEnabled());  // the draft is what is installed
  EXPECT_TRUE(view->resetButton()->isVisible());
  testing::fitToWidth(*view, 420);
  testing::renderViews(*view, "default-resolution-installed");

  // Resetting deletes the override file but leaves the typed numbers alone. The draft of 2560×1440
  // at 60 then differs from what is installed, which is nothing, so installing is offered again.
  QTest::mouseClick(view->resetButton(), Qt::LeftButton);
  EXPECT_FALSE(files.files.contains(kPath));
  EXPECT_FALSE(view->installedLine()->isVisible());
  EXPECT_FALSE(view->resetButton()->isVisible());
  EXPECT_TRUE(view->installButton()->isEnabled());
}

TEST_F(DefaultResolutionForm, TheDraftRateFallsBackToSixtyAndAZeroRateIsRefusedWithTheBounds) {
  // With no current mode there is no rate to suggest, so the placeholder stays empty, yet the
  // draft still needs one and takes 60.
  auto withoutMode = section(std::nullopt);
  type(withoutMode->widthField(), "1920");
  type(withoutMode->heightField(), "1080");
  EXPECT_EQ(withoutMode->draft(), (Mode{1920, 1080, 60}));
  EXPECT_EQ(withoutMode->rateField()->placeholderText(), "");

  // A known mode with a rate of 0 is not treated like a missing mode: the draft carries the 0
  // instead of falling back to 60. That lies below the lower bound of 1, so the install is refused
  // before any file is written.
  auto zero = section(DisplayMode{7, 2560, 1440, 2560, 1440, 0, true});
  type(zero->widthField(), "2560");
  type(zero->heightField(), "1440");
  EXPECT_EQ(zero->draft(), (Mode{2560, 1440, 0}));
  QTest::mouseClick(zero->installButton(), Qt::LeftButton);
  EXPECT_EQ(files.writes, 0);
  ASSERT_TRUE(zero->errorLine()->isVisible());
  EXPECT_EQ(zero->errorLine()->text(), "Разрешение — от 640×480 до 16384×16384, от 1 до 480 Гц");
  testing::fitToWidth(*zero, 420);
  testing::renderViews(*zero, "default-resolution-refused");
}

TEST_F(DefaultResolutionForm, AMonitorWithoutAnOverridePathShowsNothing) {
  QWidget page;
  page.setAttribute(Qt::WA_DontShowOnScreen);
  // The page owns this view and has to be shown before the check, because a child of a hidden page
  // is never visible and the test would pass for the wrong reason. The button is null here, so
  // callers must not use it for such a monitor.
  auto* view = new DefaultResolutionSection("virtual", kCurrent, model, &page);
  page.show();
  EXPECT_FALSE(view->isVisible());
  EXPECT_EQ(view->installButton(), nullptr);
}

}  // namespace
}  // namespace tarnivox

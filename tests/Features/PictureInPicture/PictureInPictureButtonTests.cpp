// The picture-in-picture button over the model and its service double: the chip, the menu's
// entries and capture options, the pickers, the problem popover, and renders.
#include "Features/PictureInPicture/PictureInPictureButton.hpp"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Entities/Services/Common/URLOpener.hpp"
#include "Features/PictureInPicture/PictureInPictureModel.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Support/Doubles/FakePictureServices.hpp"
#include "Support/EventLoop.hpp"
#include "Support/RunTask.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using ::testing::ElementsAre;

// Drives the picture-in-picture button of display 1 the way a user does, through chip clicks, menu
// entries and picker chips, and checks what reaches the service double. Button actions pass
// through a real model, so each test covers the path from widget to model to service and back to
// the chip or popovers. The actions are asynchronous: a test attaches a spy to actionFinished,
// starts the action, then pumps the event loop until the signal arrives. Tests set the service's
// windows or permission before choosing an entry, because the action reads them while it runs.
struct RecordingOpener : URLOpener {
  std::vector<std::string> opened;
  void open(const std::string& url) override { opened.push_back(url); }
};

// Members are destroyed in reverse order, so the host goes first and deletes the button, its
// child, while the model, the settings and the service the button works with still exist.
class PictureInPictureButtonTest : public ::testing::Test {
 protected:
  testing::FakePictureInPictureService service;
  MemorySettingsStore defaults;
  PictureInPictureModel model{service, defaults};
  RecordingOpener opener;
  QWidget host;
  PictureInPictureButton* button = nullptr;

  void SetUp() override {
    // Two displays are known before the button is built: 1, which the button stands for, and 2,
    // the one other display a picture can fill.
    model.displaysChanged({Display(1, "Studio", false, std::nullopt, false, std::nullopt, false, false),
                           Display(2, "Side", false, std::nullopt, false, std::nullopt, false, false)});
    auto* layout = new QVBoxLayout(&host);
    button = new PictureInPictureButton(1, &model, &opener);
    layout->addWidget(button);
    host.show();
  }

  // Section headers are separators that carry text, so they come out as a dash followed by their
  // title and cannot be mistaken for an entry with the same words.
  QStringList titles(QMenu* menu) {
    QStringList out;
    for (auto* action : menu->actions()) out << (action->isSeparator() ? "—" + action->text() : action->text());
    return out;
  }
  // Matches the raw text and returns the first hit, or null when no entry has that title.
  QAction* action(QMenu* menu, const QString& title) {
    for (auto* a : menu->actions())
      if (a->text() == title) return a;
    return nullptr;
  }
  // Triggers a menu entry and waits for the action it started.
  void choose(const QString& title) {
    // The spy is attached before the trigger, so a signal sent during trigger() is counted too.
    // The menu is requested again on each call to reflect the current state. A failed ASSERT here
    // leaves only this helper; the calling test goes on.
    QSignalSpy finished(button, &PictureInPictureButton::actionFinished);
    auto* entry = action(button->buildMenu(), title);
    ASSERT_TRUE(entry) << title.toStdString();
    entry->trigger();
    ASSERT_TRUE(testing::pumpUntil([&] { return finished.count() > 0; }));
  }
  // Lists all captions first and all chips after them, each in child order, so the result shows
  // the order of groups and of entries but not which chip stands under which caption. Without a
  // popover the list is empty.
  QStringList pickerTexts() const {
    QStringList out;
    if (!button->pickerPopover()) return out;
    for (auto* label : button->pickerPopover()->findChildren<QLabel*>()) out << "caption:" + label->text();
    for (auto* chip : button->pickerPopover()->findChildren<PanelChip*>()) out << chip->text();
    return out;
  }
};

TEST_F(PictureInPictureButtonTest, TheChipShowsAndHidesTheDisplaysPicture) {
  auto* chip = button->mainButton();
  EXPECT_EQ(chip->toolTip(), "Показать в окне");
  EXPECT_EQ(chip->symbol(), "pip.enter");
  QSignalSpy finished(button, &PictureInPictureButton::actionFinished);
  QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
  // The chip changes only once the asynchronous action is through, so the test waits for the
  // signal before reading it. The spy keeps counting, which is why the second click waits for 2.
  ASSERT_TRUE(testing::pumpUntil([&] { return finished.count() == 1; }));
  // at(1) needs an entry to exist, so this proves both that display 1 was shown and that no
  // full-screen target was sent.
  EXPECT_EQ(service.fullScreenOn.at(1), std::nullopt);
  EXPECT_EQ(chip->toolTip(), "Скрыть окно");
  EXPECT_EQ(chip->symbol(), "pip.exit");
  EXPECT_EQ(chip->kind(), PanelChip::Kind::selected);
  QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
  ASSERT_TRUE(testing::pumpUntil([&] { return finished.count() == 2; }));
  EXPECT_FALSE(service.isShown(1));
  EXPECT_EQ(chip->kind(), PanelChip::Kind::plain);
}

TEST_F(PictureInPictureButtonTest, TheMenuOffersTheOtherDisplaysAndTheCaptureOptions) {
  auto* menu = button->buildMenu();
  testing::renderViews(*menu, "pip-menu");
  // Display 1 is missing from the full-screen group, since a picture is never offered its own
  // display as target.
  EXPECT_THAT(titles(menu), ElementsAre("Показать в окне", "Окно с этого экрана…", "Окна приложения…",
                                        "—Показать на весь экран на…", "Side", "—Захват", "Частота кадров",
                                        "Показывать курсор"));
  auto* rates = action(menu, "Частота кадров")->menu();
  EXPECT_EQ(titles(rates), (QStringList{"15 к/с", "30 к/с", "60 к/с", "Как у экрана"}));
  // Nothing is stored yet, so the default of 60 frames per second is the checked one, at index 2.
  EXPECT_TRUE(rates->actions()[2]->isChecked());
  rates->actions()[3]->trigger();  // "Как у экрана"
  // The display's own rate is stored as 0 and reaches the service as no limit. The fallback of -1
  // tells a stored 0 from a value that was never written.
  EXPECT_EQ(defaults.integerValue(PictureInPictureModel::frameRateKey, -1), 0);
  EXPECT_EQ(service.frameRate, std::nullopt);
  EXPECT_TRUE(action(button->buildMenu(), "Частота кадров")->menu()->actions()[3]->isChecked());
  action(button->buildMenu(), "Показывать курсор")->trigger();
  EXPECT_FALSE(model.showsCursor());

  choose("Side");
  // Choosing display 2 by name shows the picture of display 1 full screen on display 2: the key is
  // the source, the value the target.
  EXPECT_EQ(service.fullScreenOn.at(1), 2u);
  // Alone on the desk: no full-screen group.
  model.displaysChanged({Display(1, "Studio", false, std::nullopt, false, std::nullopt, false, false)});
  EXPECT_FALSE(titles(button->buildMenu()).contains("—Показать на весь экран на…"));
}

TEST_F(PictureInPictureButtonTest, ThePickersGroupWindowsByApplicationInFileNameOrder) {
  // Fields are id, title, application, display and process. Window 5 sits on display 2 and must
  // not be listed for display 1.
  service.windows = {{1, "Doc", "App 10", 1, 10}, {2, "Inbox", "app 2", 1, 20}, {3, "Chart", "Beta", 1, 30},
                     {4, "Notes", "App 10", 1, 10}, {5, "Away", "Other", 2, 40}};
  choose("Окно с этого экрана…");
  // File-name order ignores case and compares digits as numbers, so "app 2" precedes "App 10",
  // where plain character order would put "App 10" first. Doc and Notes share one caption because
  // both belong to App 10.
  EXPECT_EQ(pickerTexts(), (QStringList{"caption:app 2", "caption:App 10", "caption:Beta", "Inbox", "Doc", "Notes",
                                        "Chart"}));
  testing::renderViews(*button->pickerPopover(), "pip-window-picker");
  // Picking closes the picker at once and opens the window's picture.
  QSignalSpy finished(button, &PictureInPictureButton::actionFinished);
  auto chips = button->pickerPopover()->findChildren<PanelChip*>();
  // The chips come in the order Inbox, Doc, Notes, Chart, so index 1 is Doc, the window with id 1.
  // The picker is expected gone before the event loop runs again.
  chips[1]->click();
  EXPECT_FALSE(button->picker());
  ASSERT_TRUE(testing::pumpUntil([&] { return finished.count() == 1; }));
  EXPECT_TRUE(service.shownWindows.contains(1));

  choose("Окна приложения…");
  // App 10 has two windows with process 10 but gives a single entry.
  EXPECT_EQ(pickerTexts(), (QStringList{"app 2", "App 10", "Beta"}));
  testing::renderViews(*button->pickerPopover(), "pip-app-picker");
  service.windows.clear();
  choose("Окно с этого экрана…");
  // An empty list still opens the picker, with a caption saying there are no windows; only a
  // refused or failed list leaves it closed.
  EXPECT_EQ(pickerTexts(), (QStringList{"caption:На этом экране нет окон"}));
}

TEST_F(PictureInPictureButtonTest, WithoutAccessTheProblemPopoverAsksForItWithNoSettingsToOpen) {
  // Access is missing and asking for it does not grant it until grantsOnRequest is set further
  // down.
  service.permission = {false, false, 0};
  choose("Окно с этого экрана…");
  EXPECT_FALSE(button->picker());
  ASSERT_TRUE(button->problemPopover());
  const auto labels = button->problemPopover()->findChildren<QLabel*>();
  // Asserted rather than expected, because the next line reads element 0.
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), "Разрешите «Запись экрана» и перезапустите приложение");
  testing::renderViews(*button->problemPopover(), "pip-problem");
  // No settings page of this desktop grants screen recording: no button to open one.
  for (auto* open : button->problemPopover()->findChildren<QPushButton*>()) EXPECT_TRUE(open->isHidden());
  // An action that ends cleanly closes it.
  service.permission.grantsOnRequest = true;
  // The request now grants access, so display 1 is shown and the action ends without a problem
  // left to report.
  choose("Показать в окне");
  EXPECT_FALSE(button->problemPopover());
}

// The parent is shown, so an invisible button means it hid itself and not that its window is
// closed. The chip is not created at all, so callers must expect a null mainButton().
TEST_F(PictureInPictureButtonTest, WithoutAModelThereIsNothing) {
  QWidget parent;
  auto* layout = new QVBoxLayout(&parent);
  auto* empty = new PictureInPictureButton(1, nullptr);
  layout->addWidget(empty);
  parent.show();
  EXPECT_FALSE(empty->isVisible());
  EXPECT_EQ(empty->mainButton(), nullptr);
}

TEST_F(PictureInPictureButtonTest, Renders) {
  testing::renderViews(*button, "pip-button");
  // The model is changed directly here, without a click, so the second render depends on the
  // button following the model.
  testing::runTask(model.show(1));
  testing::renderViews(*button, "pip-button-shown");
}

}  // namespace
}  // namespace tarnivox

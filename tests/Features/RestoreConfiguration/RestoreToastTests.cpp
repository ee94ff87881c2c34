// The restore notice over the model on the desk: it shows what was restored, "Отменить" undoes
// the restore, the close button dismisses it, and it goes with the notice; a render of it.
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "../ProtectConfiguration/TopologyDesk.hpp"
#include "Features/RestoreConfiguration/RestoreModel.hpp"
#include "Features/RestoreConfiguration/RestoreToast.hpp"
#include "Platform/Log/QtMessageFilter.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Controls/TransitionBox.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::onScreen;

class RestoreToastTest : public testing::TopologyDesk {
 protected:
  testing::ScopedAnimationClock animations{clock};
  RestoreModel model{repository, arrangement, defaults, clock, 1500ms, 3s};
  QWidget window;

  // The notice placed in a shown window, as the main window places it.
  RestoreToast* placed() {
    auto* toast = new RestoreToast(model);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(toast);
    onScreen(&window, QSize(480, 80));
    return toast;
  }

  // The monitor comes back on the left of the panel and is put back on its right.
  void restore() {
    model.displaysChanged();
    clock.advance(1500ms);
    setOnline(monitor, false);
    model.displaysChanged();
    clock.advance(1500ms);
    setOnline(monitor, true);
    edit(monitor, [](Desk::Display& display) { display.origin = {-1920, 0}; });
    model.displaysChanged();
    clock.advance(1500ms);
    ASSERT_TRUE(model.restored());
  }
};

TEST_F(RestoreToastTest, TheNoticeSaysWhatWasRestoredAndUndoPutsItBack) {
  auto* toast = placed();
  EXPECT_FALSE(toast->isVisible());
  restore();
  clock.advance(1s);  // the notice has come in
  EXPECT_TRUE(toast->isVisible());
  EXPECT_EQ(toast->message()->text(), "Настройки восстановлены: расположение");
  testing::fitToWidth(*toast, 560);
  testing::renderViews(*toast, QStringLiteral("restore-toast"));

  QTest::mouseClick(toast->undoButton(), Qt::LeftButton);
  EXPECT_FALSE(model.restored());
  EXPECT_EQ(frame(monitor).origin, (Point{-1920, 0}));
  clock.advance(2s);
  EXPECT_FALSE(toast->isVisible());
}

TEST_F(RestoreToastTest, TheCloseButtonDismissesWithoutUndoing) {
  auto* toast = placed();
  restore();
  clock.advance(1s);
  QTest::mouseClick(toast->closeButton(), Qt::LeftButton);
  EXPECT_FALSE(model.restored());
  EXPECT_EQ(frame(monitor).origin, (Point{1512, 0}));
  clock.advance(2s);
  EXPECT_FALSE(toast->isVisible());
}

// A view makes its notice only for a restore, in its own widget: at once and shown in full when
// a restore is held as the view is made (the window opened over it), coming in when the restore
// comes while the view is on screen; once only, and never after the view has gone.
struct MadeWhenRestored {
  const char* name;
  bool heldBeforeTheView;
};

class RestoreToastMadeWhenRestored : public RestoreToastTest,
                                     public ::testing::WithParamInterface<MadeWhenRestored> {};

TEST_P(RestoreToastMadeWhenRestored, OnceForTheFirstRestoreInItsView) {
  const bool heldBefore = GetParam().heldBeforeTheView;
  if (heldBefore) restore();
  onScreen(&window, QSize(480, 80));
  std::vector<RestoreToast*> made;
  RestoreToast::makeWhenRestored(model, window, [&](RestoreToast& toast) { made.push_back(&toast); });
  if (!heldBefore) {
    EXPECT_TRUE(made.empty()) << "nothing restored: no notice";
    EXPECT_EQ(window.findChild<RestoreToast*>(), nullptr);
    restore();
  }
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made.front()->parentWidget(), &window);
  EXPECT_EQ(made.front()->box()->reveal(), heldBefore ? 1.0 : 0.0) << (heldBefore ? "shown at once" : "comes in");
  clock.advance(1s);
  EXPECT_TRUE(made.front()->isVisible());
  EXPECT_EQ(made.front()->box()->reveal(), 1.0);
  EXPECT_EQ(made.front()->message()->text(), "Настройки восстановлены: расположение");

  // Dismissed and restored again, the same notice shows it.
  model.dismiss();
  clock.advance(2s);
  EXPECT_FALSE(made.front()->isVisible());
  restore();
  clock.advance(1s);
  EXPECT_EQ(made.size(), 1u);
  EXPECT_TRUE(made.front()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(InAView, RestoreToastMadeWhenRestored,
                         ::testing::Values(MadeWhenRestored{"HeldAsTheViewIsMade", true},
                                           MadeWhenRestored{"ComingWhileItIsOnScreen", false}),
                         [](const ::testing::TestParamInfo<MadeWhenRestored>& test) { return std::string(test.param.name); });

TEST_F(RestoreToastTest, AViewThatHasGoneMakesNoNotice) {
  bool made = false;
  {
    QWidget view;
    RestoreToast::makeWhenRestored(model, view, [&](RestoreToast&) { made = true; });
  }
  restore();
  EXPECT_FALSE(made);
}

// Qt's warnings while it lives.
class QtWarnings {
 public:
  QtWarnings() : previous_(qInstallMessageHandler(receive)) { current = this; }
  ~QtWarnings() {
    qInstallMessageHandler(previous_);
    current = nullptr;
  }
  QtWarnings(const QtWarnings&) = delete;
  QtWarnings& operator=(const QtWarnings&) = delete;
  const QStringList& messages() const { return messages_; }

 private:
  // The platform plug-in's notices of window operations it lacks are not ours (the application
  // drops them).
  static void receive(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (current && type != QtDebugMsg && type != QtInfoMsg && !QtMessageFilter::isUnsupportedWindowOperation(message))
      current->messages_ << message;
  }
  static inline QtWarnings* current = nullptr;
  QtMessageHandler previous_;
  QStringList messages_;
};

// The notice painted in a real window as it comes in, as at the start of the application: made
// while a restore is held or before it, in a window not laid out yet or at a size that leaves
// it no room, and frame by frame through its fade. Qt has nothing to warn about (its shadow and
// its fade once painted with two painters on one picture).
struct ComingIn {
  const char* name;
  QSize window;
  bool heldBeforeTheNotice;  // the restore happened before the notice was made, as at start
};

class RestoreToastComingIn : public RestoreToastTest, public ::testing::WithParamInterface<ComingIn> {};

TEST_P(RestoreToastComingIn, GivesQtNothingToWarnAbout) {
  const auto& [name, size, heldBefore] = GetParam();
  QtWarnings warnings;
  if (heldBefore) restore();
  auto* toast = new RestoreToast(model);
  (new QVBoxLayout(&window))->addWidget(toast);
  (void)window.grab();  // painted before it was ever shown or laid out
  window.resize(size);
  window.show();  // a window of the platform's, painted through its backing store
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.repaint();
  if (!heldBefore) restore();
  for (int step = 0; step < 60; ++step) {
    clock.advance(16ms);
    window.repaint();
    (void)toast->grab();
  }
  EXPECT_TRUE(toast->isVisible());
  EXPECT_EQ(warnings.messages().join('\n').toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(AtAnySize, RestoreToastComingIn,
                         ::testing::Values(ComingIn{"AtStartLaidOut", {480, 80}, true},
                                           ComingIn{"AtStartWithNoRoom", {0, 0}, true},
                                           ComingIn{"AtStartInASliver", {1, 1}, true},
                                           ComingIn{"LaterLaidOut", {480, 80}, false},
                                           ComingIn{"LaterWithNoRoom", {0, 0}, false}),
                         [](const ::testing::TestParamInfo<ComingIn>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tarnivox

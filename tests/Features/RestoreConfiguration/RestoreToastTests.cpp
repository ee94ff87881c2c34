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

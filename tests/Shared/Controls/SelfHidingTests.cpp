#include "Shared/Controls/SelfHiding.hpp"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace tarnivox {
namespace {

QWidget& shownHost(QWidget& host) {
  host.setAttribute(Qt::WA_DontShowOnScreen);
  new QVBoxLayout(&host);
  host.show();
  return host;
}

void place(QWidget& view, QWidget& host) {
  host.layout()->addWidget(&view);
  QCoreApplication::sendPostedEvents();  // a layout shows a new child of a shown parent later
}

// Whatever the view was offered while it had no parent, it opens no window, and in the shown
// parent it is placed in it shows exactly when its last offer was true.
TEST(SelfHiding, AViewWithoutAParentIsNeverShownAndAppearsInItsParentWhenOffered) {
  using Offers = std::vector<bool>;
  for (const Offers& offers : {Offers{}, Offers{true}, Offers{false}, Offers{false, true}, Offers{true, false},
                               Offers{false, true, false}, Offers{false, false, true, true}}) {
    QWidget host;
    shownHost(host);
    auto* view = new QWidget;
    SelfHiding hiding(*view);
    for (const bool offered : offers) {
      hiding.offer(offered);
      EXPECT_FALSE(view->isVisible()) << offers.size();
    }
    place(*view, host);
    const bool last = offers.empty() || offers.back();
    EXPECT_EQ(view->isVisible(), last) << offers.size();
    EXPECT_EQ(hiding.isHiding(), !last);
    // In its parent it follows every offer.
    hiding.offer(!last);
    EXPECT_EQ(view->isVisible(), !last);
    hiding.offer(last);
    EXPECT_EQ(view->isVisible(), last);
  }
}

TEST(SelfHiding, AWindowItsOwnerShowedComesBackAndAViewHiddenByOthersStaysHidden) {
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  SelfHiding windowHiding(window);
  windowHiding.offer(false);
  EXPECT_FALSE(window.isVisible());
  windowHiding.offer(true);
  EXPECT_TRUE(window.isVisible());

  QWidget host;
  shownHost(host);
  auto* view = new QWidget;
  place(*view, host);
  SelfHiding hiding(*view);
  view->hide();  // its caller's choice
  hiding.offer(true);
  EXPECT_FALSE(view->isVisible());
}

}  // namespace
}  // namespace tarnivox

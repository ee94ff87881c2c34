/*
 * Checks the update notice as a user meets it: hidden without a version, announced with one, and
 * cut to two lines when the version is long. A report enters through the fake updater's callback,
 * passes through the updates model and changes the widget; a click on the install button goes the
 * other way and ends as a check on the updater. The notice is laid out in a small column, so its
 * effect on the surrounding height can be measured too.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "Features/UpdateApp/UpdateNotice.hpp"
#include "Features/UpdateApp/UpdatesModel.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

class UpdateNoticeTest : public ::testing::Test {
 protected:
  // The notice between two lines, as the control panel places it above its content.
  struct Column {
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    // Not owned here: adding it to the layout makes it a child of widget, so the pointer is valid
    // only as long as widget lives.
    UpdateNotice* notice;
  };
  Column panel() {
    Column made;
    made.notice = new UpdateNotice(model);
    // Giving the layout its widget at once means each addWidget call also sets the parent.
    auto* column = new QVBoxLayout(made.widget.get());
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addWidget(new QLabel(QStringLiteral("Пульт")));
    column->addWidget(made.notice);
    column->addWidget(new QLabel(QStringLiteral("Дисплеи")));
    return made;
  }
  static void fit(QWidget& widget) { testing::fitToWidth(widget, 340); }

  // Declared before the model, which is built on it and therefore has to be destroyed first.
  testing::FakeUpdater updater;
  UpdatesModel model{updater};
};

TEST_F(UpdateNoticeTest, WithoutAVersionItShowsNothingAndTakesNoSpace) {
  auto made = panel();
  // Qt marks a child as hidden until it is first shown. Only after the parent is shown does
  // isHidden tell that the notice hid itself.
  made.widget->show();
  EXPECT_TRUE(made.notice->isHidden());
  const int without = made.widget->sizeHint().height();
  updater.onUpdateAvailable("2.1");
  EXPECT_FALSE(made.notice->isHidden());
  // At least, not exactly, because the layout also adds its spacing around a visible notice.
  EXPECT_GE(made.widget->sizeHint().height(), without + static_cast<int>(UpdateNotice::minimumHeight));
  updater.onUpdateAvailable(std::nullopt);  // attended to
  EXPECT_TRUE(made.notice->isHidden());
  // Exactly the old height: a box layout gives a hidden widget neither height nor spacing.
  EXPECT_EQ(made.widget->sizeHint().height(), without);
  fit(*made.widget);
  testing::renderViews(*made.widget, "update-notice-none");
}

TEST_F(UpdateNoticeTest, AVersionIsAnnouncedAndInstallStartsACheck) {
  auto made = panel();
  updater.onUpdateAvailable("2.1");
  fit(*made.widget);
  made.widget->show();
  EXPECT_EQ(made.notice->label()->text(), "Доступно обновление 2.1");
  // Less than three line heights means at most two lines at the width the label really got.
  EXPECT_LT(made.notice->label()->heightForWidth(made.notice->label()->width()),
            3 * made.notice->label()->fontMetrics().lineSpacing());
  EXPECT_EQ(made.notice->accessibleName(), "Доступно обновление 2.1");
  EXPECT_EQ(made.notice->installButton()->text(), "Установить");
  EXPECT_EQ(made.notice->installButton()->kind(), PanelChip::Kind::selected);
  EXPECT_TRUE(Symbols::has("arrow.down.circle.fill"));

  EXPECT_GE(made.notice->height(), static_cast<int>(UpdateNotice::minimumHeight));
  const QImage image = testing::renderViews(*made.widget, "update-notice-2.1");
  // The symbol's disc, left of its arrow, in the accent colour.
  const QRectF symbol = UpdateNotice::symbolRect(made.notice->geometry());
  // Three tenths of the width left of the centre: in a symbol 20 wide that is 6 from the centre
  // and 4 from the left edge.
  const QPointF disc = symbol.center() - QPointF(symbol.width() * 0.3, 0);
  EXPECT_EQ(testing::pixelAt(image, disc.x(), disc.y()).name(), Panel::accent().name());

  auto* install = made.notice->installButton();
  QTest::mouseClick(install, Qt::LeftButton, {}, install->rect().center());
  // Exactly one check, so the click is passed on once.
  EXPECT_EQ(updater.checks, 1);
}

TEST_F(UpdateNoticeTest, ALongVersionWrapsWithinTwoLines) {
  auto made = panel();
  updater.onUpdateAvailable("2.1.0-beta.3 (сборка 2026.12.16, канал предварительных версий)");
  fit(*made.widget);
  made.widget->show();
  const auto* label = made.notice->label();
  EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();  // cut short, with an ellipsis
  EXPECT_LT(label->heightForWidth(label->width()), 3 * label->fontMetrics().lineSpacing());  // two lines
  // The accessible name keeps the full version, although the visible text is shortened.
  EXPECT_EQ(made.notice->accessibleName(),
            "Доступно обновление 2.1.0-beta.3 (сборка 2026.12.16, канал предварительных версий)");
  // The button keeps its whole label.
  const auto* install = made.notice->installButton();
  // When space is short the label has to give way: the button keeps its preferred width, and the
  // next check rules out an overlap.
  EXPECT_GE(install->width(), install->sizeHint().width());
  EXPECT_GE(install->geometry().left(), label->geometry().right());
  testing::renderViews(*made.widget, "update-notice-long");
}

}  // namespace
}  // namespace tarnivox

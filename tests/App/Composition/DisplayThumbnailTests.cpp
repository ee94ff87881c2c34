// A display's thumbnail and desktop picture, and the page's tab button: sizes, the decoded
// picture's bound, the gradient without a picture, the picture of the display still shown, the
// rail under the selected tab.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDeadlineTimer>
#include <QThread>
#include <QImage>
#include <QThreadPool>

#include "Entities/Services/Display/DesktopPictures.hpp"
#include "Platform/Display/WorkspaceDesktopPictures.hpp"
#include "Screens/MainWindow/PageTabButton.hpp"
#include "Shared/Common/BlockingWork.hpp"
#include "Support/TempDir.hpp"
#include "Support/ViewTesting.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"
#include "System/Workspace/Workspace.hpp"
#include "Widgets/DisplayCard/DisplayThumbnail.hpp"
#include "Widgets/DisplayCard/DisplayWallpaper.hpp"

namespace tarnivox {
namespace {

class FixedPictures : public DesktopPictures {
 public:
  std::map<DisplayID, std::string> files;
  std::optional<std::string> pictureFile(DisplayID display) const override {
    const auto found = files.find(display);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
};

// Waits for the decodes in flight and delivers their results.
void finishDecodes() {
  blockingWorkPool().waitForDone();
  QCoreApplication::processEvents();
}

class DisplayThumbnailTest : public ::testing::Test {
 protected:
  QString picture(const QString& name, QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.path(name);
    EXPECT_TRUE(image.save(path, "JPG"));
    return path;
  }
  testing::TempDir dir;
};

TEST_F(DisplayThumbnailTest, AThumbnailIsThirtySevenFiftyEighthsAsTallAsItIsWide) {
  struct Case {
    double width;
    QSize size;
  };
  for (const auto& test : {Case{DisplayThumbnail::defaultWidth, {58, 37}}, Case{116, {116, 74}}}) {
    DisplayThumbnail thumbnail(1, test.width, nullptr);
    EXPECT_EQ(thumbnail.size(), test.size);
  }
}

TEST_F(DisplayThumbnailTest, APanoramaIsDecodedToAtMost640PixelsAndFillsTheFrame) {
  const QString wide = picture("wide.jpg", {8000, 2000}, Qt::red);
  const auto decoded = DisplayWallpaper::downsampled(wide);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->size(), QSize(640, 160));
  EXPECT_FALSE(DisplayWallpaper::downsampled(dir.path("missing.jpg")).has_value());

  FixedPictures pictures;
  pictures.files[2] = wide.toStdString();
  DisplayThumbnail thumbnail(2, 116, &pictures);
  finishDecodes();
  ASSERT_TRUE(thumbnail.wallpaper()->image().has_value());
  const QImage render = testing::renderViews(thumbnail, "display-thumbnail-picture");
  // The middle of the red picture fills the frame; the strip along the top is lighter.
  const QColor middle = testing::pixelAt(render, 58, 40);
  EXPECT_GT(middle.red(), 200);
  EXPECT_LT(middle.green(), 60);
  EXPECT_GT(testing::pixelAt(render, 58, 1.5).green(), middle.green());
}

TEST_F(DisplayThumbnailTest, WithoutAPictureTheGradientShows) {
  FixedPictures pictures;  // no screen carries the display
  DisplayThumbnail thumbnail(7, 116, &pictures);
  finishDecodes();
  EXPECT_FALSE(thumbnail.wallpaper()->image().has_value());
  const QImage render = testing::renderViews(thumbnail, "display-thumbnail-fallback");
  // The deep violet ground between the glows.
  const QColor ground = testing::pixelAt(render, 58, 30);
  EXPECT_GT(ground.blue(), ground.green());
}

TEST_F(DisplayThumbnailTest, ADecodeForTheDisplayShownBeforeNeverReplacesTheNewOne) {
  FixedPictures pictures;
  pictures.files[1] = picture("one.jpg", {800, 500}, Qt::red).toStdString();
  DisplayWallpaper wallpaper(1, &pictures);
  // Shown another display before the first decode came back: that one has no picture.
  wallpaper.setDisplay(2);
  finishDecodes();
  EXPECT_FALSE(wallpaper.image().has_value());
  // Back on the first display: its own decode is kept.
  wallpaper.setDisplay(1);
  finishDecodes();
  EXPECT_TRUE(wallpaper.image().has_value());
}

// A picture that never arrives (a named pipe nobody writes to) holds a reader of its own, never a
// thread of Qt's global pool: the raster engine waits on that pool's threads while it paints, and
// on a two-core machine two such readers stopped the window from painting.
TEST_F(DisplayThumbnailTest, APictureThatNeverArrivesLeavesThePaintersThreadsFree) {
  const QString pipe = dir.path("pipe.png");
  ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
  FixedPictures pictures;
  pictures.files[1] = pipe.toStdString();
  {
    DisplayWallpaper wallpaper(1, &pictures);
    // The writing end opens once the reader has the pipe open.
    int writer = -1;
    for (QDeadlineTimer deadline(60'000); writer < 0 && !deadline.hasExpired(); QThread::msleep(10))
      writer = ::open(pipe.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0) << "nothing reads the picture";
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    EXPECT_EQ(blockingWorkPool().activeThreadCount(), 1);
    ::close(writer);  // the reader sees the end and finds no picture
  }
  finishDecodes();
}

TEST_F(DisplayThumbnailTest, TheDesksPictureIsTheWorkspacesForAScreenOnly) {
  const QString file = picture("desk.jpg", {64, 40}, Qt::blue);
  DeskState desk(DeskFile::parse(R"({"displays": [
      {"id": 1, "screenName": "Panel", "wallpaper": "desk.jpg", "modes": [{"id": 1, "width": 100, "height": 50}]},
      {"id": 2, "wallpaper": "desk.jpg", "modes": [{"id": 1, "width": 100, "height": 50}]},
      {"id": 3, "screenName": "Other", "modes": [{"id": 1, "width": 100, "height": 50}]}]})",
                                 dir.path("").toStdString()));
  Workspace workspace(desk);
  WorkspaceDesktopPictures pictures(desk, workspace);
  EXPECT_EQ(pictures.pictureFile(1), file.toStdString());  // relative to the desk file's folder
  EXPECT_EQ(pictures.pictureFile(2), std::nullopt);        // never in the screen list
  EXPECT_EQ(pictures.pictureFile(3), std::nullopt);        // a screen without a picture
  EXPECT_EQ(pictures.pictureFile(9), std::nullopt);
}

TEST(PageTabButtonTest, TheRailLiesOnePointBelowThePaddedButtonAndTheSelectedTabNeverHovers) {
  int pressed = 0;
  PageTabButton button("Картинка", "sun.max", 1, [&] { ++pressed; }, 12);
  testing::onScreen(&button, QSize(160, button.sizeHint().height()));
  EXPECT_EQ(button.height(), int(std::ceil(button.labelRect().height() + 24)));
  EXPECT_DOUBLE_EQ(button.railRect().bottom(), button.labelRect().bottom() + 13);
  // The label is padded by 12 above: the rail's lower edge is a point below the padded area.
  EXPECT_DOUBLE_EQ(button.labelRect().top(), 12);
  EXPECT_DOUBLE_EQ(button.railRect().height(), PageTabButton::railHeight);
  EXPECT_DOUBLE_EQ(button.railRect().width(), button.labelRect().width());

  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(&button, &enter);
  EXPECT_TRUE(button.showsHoverFill());
  button.setOn(true);
  EXPECT_FALSE(button.showsHoverFill());

  // Marked: a dot, and "вкл." for assistive technologies; selected while on.
  auto* accessible = QAccessible::queryAccessibleInterface(&button);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::PageTab);
  EXPECT_EQ(accessible->text(QAccessible::Value), "");
  button.setMarked(true);
  EXPECT_EQ(accessible->text(QAccessible::Value), "вкл.");
  EXPECT_TRUE(accessible->state().selected);
  EXPECT_EQ(button.toolTip(), "Картинка  Ctrl+1");
  accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(pressed, 1);
  testing::renderViews(button, "page-tab-button-marked");
}

}  // namespace
}  // namespace tarnivox

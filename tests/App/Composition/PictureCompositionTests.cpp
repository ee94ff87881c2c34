// Video filters, picture-in-picture and Sidecar in the running application on the built-in desk:
// composed over their windows services, filters shared with colour-group peers, pushed again
// when the brightness moves, the fan-out's order, the desk's iPad, and quitting closing every
// picture.
#include <gmock/gmock.h>

#include "CompositionDesk.hpp"
#include "Entities/DisplayGroup/DisplayGroup.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/PictureInPicture/PictureInPictureModel.hpp"
#include "Features/Sidecar/SidecarModel.hpp"
#include "Features/VideoFilters/VideoFilterModel.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Support/Doubles/FakePictureServices.hpp"
#include "Support/EventLoop.hpp"
#include "Support/RunTask.hpp"

namespace tarnivox {
namespace {

using ::testing::ElementsAre;

class PictureComposition : public testing::CompositionDesk {
 protected:
  PictureComposition() : CompositionDesk(std::string(DeskFile::builtInText())) {}
  // The models let go of the windows services' hooks before the doubles go.
  void TearDown() override {
    finishExchanges();
    app.reset();
  }

  void compose() {
    videoFilters = &filterWindows;
    pictureInPicture = &pictures;
    build();
    ASSERT_TRUE(settle([&] { return traced("chain 1: ends"); }));
  }

  // Lets the push's coalescing delay pass on the clock, then waits for its bake, which runs on
  // the thread pool, to be delivered.
  bool pushed(const std::function<bool()>& done) {
    clock.advance(VideoFilterModel::pushDelay);
    return testing::pumpUntil(done);
  }

  testing::FakeVideoFilterService filterWindows;
  testing::FakePictureInPictureService pictures;
};

TEST_F(PictureComposition, WithoutTheirWindowsThereAreNoFiltersAndNoPictures) {
  build();
  EXPECT_EQ(app->videoFilters(), nullptr);
  EXPECT_EQ(app->pictureInPicture(), nullptr);
  EXPECT_FALSE(app->mainWindowEnvironment().find<VideoFilterModel>());
  EXPECT_EQ(app->mainWindowEnvironment().find<SidecarModel>(), &app->sidecar());
  EXPECT_FALSE(traced("fan-out: video filters"));
}

TEST_F(PictureComposition, AFilterSetOnOneDisplayReachesItsColourGroupPeer) {
  const CGDisplayRepository repository(desk);
  const DisplayGroup group(*Uuid::parse("00000000-0000-0000-0000-000000000048"), "Пара",
                           {repository.hardwareKey(2), repository.hardwareKey(3)}, false, true);
  defaults.setJsonData("displayGroups", Json::array({group.toJson()}));
  compose();
  auto& filters = *app->videoFilters();
  EXPECT_EQ(app->mainWindowEnvironment().find<VideoFilterModel>(), &filters);
  EXPECT_EQ(app->controlPanelEnvironment().find<PictureInPictureModel>(), app->pictureInPicture());
  // The fan-out: picture-in-picture after the studio's place, the filters right after colour.
  EXPECT_EQ(indexOf("fan-out: video filters"), indexOf("fan-out: colour adjustment") + 1);
  EXPECT_LT(indexOf("fan-out: picture-in-picture"), indexOf("fan-out: colour adjustment"));

  VideoFilter filter;
  filter.contrast = 1.2;
  filters.set(filter, 2);
  EXPECT_EQ(filters.filter(3), filter);
  ASSERT_TRUE(pushed([&] { return filterWindows.passes.size() == 2; }));
  EXPECT_EQ(filterWindows.passes.at(3).filter, filter);
  EXPECT_EQ(filters.filter(1), VideoFilter());
}

TEST_F(PictureComposition, ABrightnessChangePushesAWhiteLevelAgainAtTheNewLuminance) {
  compose();
  auto& filters = *app->videoFilters();
  app->brightness().set(0.3f, 1);
  ASSERT_TRUE(filters.currentNits(1));
  VideoFilter white;
  white.whiteNits = 20;
  filters.set(white, 1);
  ASSERT_TRUE(pushed([&] { return filterWindows.passes.contains(1); }));
  const auto before = filterWindows.passes.at(1);
  app->brightness().set(1.0f, 1);
  // The panel is brighter now: white is dimmed further.
  ASSERT_TRUE(pushed([&] { return filterWindows.passes.at(1) != before; }));
  EXPECT_EQ(filterWindows.passes.at(1), VideoFilterPass(white, nullptr, white.whiteGain(filters.currentNits(1))));
}

TEST_F(PictureComposition, TheDesksIPadIsListedAndQuittingClosesEveryPicture) {
  compose();
  app->sidecar().refresh();
  ASSERT_EQ(app->sidecar().devices().size(), 1u);
  EXPECT_EQ(app->sidecar().devices().front().name, "iPad");

  auto& pip = *app->pictureInPicture();
  testing::runTask(pip.show(1));
  testing::runTask(pip.toggle(CaptureWindow{7, "Notes", "Editor", 1, 70}));
  testing::runTask(pip.toggle(CaptureApp{70, "Editor", 1}));
  ASSERT_EQ(pictures.shownDisplays.size(), 1u);
  app->willTerminate();  // what a SIGTERM's quit runs
  EXPECT_TRUE(pictures.shownDisplays.empty());
  EXPECT_TRUE(pictures.shownWindows.empty());
  EXPECT_TRUE(pictures.shownApps.empty());
}

}  // namespace
}  // namespace tarnivox

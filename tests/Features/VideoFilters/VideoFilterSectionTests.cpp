// The video filter section over the model and the service double: the looks, the reset, the
// window options and their captions, the sliders' snapping and readouts, the LUT row, the white
// level, the permission and error captions, and renders.
#include "Features/VideoFilters/VideoFilterSection.hpp"

#include <deque>
#include <fstream>

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Entities/VideoFilter/VideoFilterLook.hpp"
#include "Features/VideoFilters/VideoFilterModel.hpp"
#include "Shared/Controls/LinkButton.hpp"
#include "Shared/Controls/LookTile.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelDisclosureGroup.hpp"
#include "Shared/Controls/TransitionBox.hpp"
#include "Support/BackgroundJobs.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakePictureServices.hpp"
#include "Support/EventLoop.hpp"
#include "Support/TempDir.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;

// The one display of these tests: the fixture announces it to the model, binds the section to it
// and finds it again in the service's set of areas.
constexpr DisplayID kDisplay = 1;

// Declaration order carries the lifetimes. The model refers to the doubles, the store, the clock
// and the job runner, so they stand before it. The host widget comes after all of them and is
// destroyed first, taking the section along while the model it points to still exists.
class VideoFilterSectionTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  testing::FakeVideoFilterService service;
  testing::FakeDisplayRepository repository;
  MemorySettingsStore defaults;
  testing::TempDir temp;
  testing::BackgroundJobs jobs;
  // Imported tables go to a folder inside the temporary directory, and the model's background work
  // goes to `jobs`, where a test decides when it finishes.
  VideoFilterModel model{service, repository, std::filesystem::path(temp.path().toStdString()) / "luts",
                         defaults, clock,     jobs.runner()};
  // Kept apart from `clock`, so that advancing the frames plays a transition without moving the
  // model's own time.
  VirtualClock frames;  // the views' animations
  testing::ScopedAnimationClock animations{frames};
  QWidget host;
  // Not owned here: adding it to the host's layout makes it a child of the host, which deletes it.
  VideoFilterSection* section = nullptr;

  // The display is announced before the section is built, so the section finds it known from the
  // start. The host is shown because isVisible() is true only when every ancestor is shown too; in
  // a hidden host each visibility check would read false.
  void SetUp() override {
    model.displaysChanged({kDisplay});
    auto* layout = new QVBoxLayout(&host);
    section = new VideoFilterSection(kDisplay, &model);
    layout->addWidget(section);
    host.resize(620, 900);
    host.show();
  }
  // Drags a slider to where `value` lies on its track.
  static void drag(TuneSlider* slider, double value) { slider->write(slider->valueForFraction(slider->fraction(value))); }
  // Reads the filter back from the model, so a test checks what was stored and not just what a
  // control displays.
  VideoFilter current() const { return model.filter(kDisplay); }
  // An import is complete only after this call, so it stands between choosing a file and checking
  // the table or the error.
  void finishWork() { jobs.finish(); }
};

TEST_F(VideoFilterSectionTest, AnUnfilteredDisplayMarksTheOriginalAndOffersNoReset) {
  EXPECT_TRUE(section->lookTiles().front()->isSelected());
  EXPECT_FALSE(section->resetButton()->isVisible());
  EXPECT_FALSE(section->windowCaption()->isVisible());
  EXPECT_TRUE(section->fineTuning()->isExpanded());
  EXPECT_FALSE(section->chip("Закрепить: клики проходят насквозь")->isVisible());
  EXPECT_FALSE(section->permissionCaption()->isVisible());
  testing::fitToWidth(host, 620);
  testing::renderViews(host, "video-filter-section");
}

TEST_F(VideoFilterSectionTest, SlidersSnapToTheNeutralValueAndElseToTheStep) {
  struct Case {
    const char* title;
    double dragged;
    double stored;
    const char* readout;
  };
  for (const auto& c : {Case{"Температура", 6540, 6500, "6500"}, Case{"Температура", 7012, 7000, "7000"},
                        Case{"Контраст", 1.01, 1, "1.00"}, Case{"Оттенок", 12.4, 12, "12"}}) {
    SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.dragged));
    auto* slider = section->slider(c.title);
    ASSERT_TRUE(slider);
    drag(slider, c.dragged);
    const VideoFilter filter = current();
    // Picks the stored field by the slider's title. A title other than the first two falls through
    // to the hue, so a case for another slider needs a branch of its own.
    const double stored = std::string(c.title) == "Температура" ? filter.kelvin
                          : std::string(c.title) == "Контраст"  ? filter.contrast
                                                                : filter.hue;
    EXPECT_DOUBLE_EQ(stored, c.stored);
    // The case's readout only tells the number of decimals: two if it holds a point, else none.
    // The expected text is formatted from the stored number in the current locale, which may use
    // another decimal sign or group the thousands.
    EXPECT_EQ(slider->readout(), QLocale().toString(c.stored, 'f', QString(c.readout).contains('.') ? 2 : 0));
    // Each case has to start from the unfiltered state, or one slider's value would carry over
    // into the next.
    model.reset(kDisplay);
  }
}

TEST_F(VideoFilterSectionTest, AChangedFilterOffersTheResetAndSaysWhereItShows) {
  drag(section->slider("Контраст"), 1.2);
  EXPECT_DOUBLE_EQ(current().contrast, 1.2);
  EXPECT_TRUE(section->resetButton()->isVisible());
  // No area is open yet, so the caption tells where the filter can be seen. Opening an area
  // further down replaces this text with the help.
  EXPECT_EQ(section->windowCaption()->text(), "Сейчас фильтр виден только в «Студии» и в «Показать в окне»");
  EXPECT_FALSE(section->lookTiles().front()->isSelected());
  // A look changes only the grading: the zoom stays.
  drag(section->slider("Масштаб"), 1.5);
  section->lookTiles()[4]->click();  // "Плёнка"
  EXPECT_DOUBLE_EQ(current().zoom, 1.5);
  EXPECT_TRUE(VideoFilterLook(VideoFilterLook::film).matches(current()));
  EXPECT_TRUE(section->lookTiles()[4]->isSelected());
  // With an area the caption is the help text, and the clicks chip comes.
  section->chip("Окно фильтра")->click();
  // The click has to travel through the model to the service, which now holds an area for exactly
  // this display.
  EXPECT_EQ(service.areas, (std::set<DisplayID>{kDisplay}));
  EXPECT_EQ(section->windowCaption()->text(), VideoFilterSection::windowHelp);
  EXPECT_TRUE(section->chip("Закрепить: клики проходят насквозь")->isVisible());
  // The area is closed from the service's side, without a click in the section, and the section
  // must still follow.
  service.userClosesArea(kDisplay);
  EXPECT_FALSE(section->chip("Закрепить: клики проходят насквозь")->isVisible());
  section->resetButton()->click();
  // The reset clears the whole filter, so the zoom of 1.5 that outlived the look goes as well.
  EXPECT_EQ(current(), VideoFilter());
  // The button stays visible while its box plays the way out, so the spring has to come to rest
  // before the check.
  frames.advance(1s);
  EXPECT_FALSE(section->resetButton()->isVisible());
}

TEST_F(VideoFilterSectionTest, TheResetAndTheCaptionComeAndGoWithASpring) {
  TransitionBox* boxes[] = {section->resetBox(), section->windowCaptionBox()};
  // A reveal runs from 0, fully gone, to 1, fully there. Both boxes are read together so that one
  // comparison covers them.
  const auto reveals = [&] { return std::pair(boxes[0]->reveal(), boxes[1]->reveal()); };
  drag(section->slider("Контраст"), 1.2);
  // 40 ms falls inside the spring: the boxes have left 0 and have not reached 1.
  frames.advance(40ms);
  for (auto* box : boxes) {
    EXPECT_TRUE(box->isShown());
    EXPECT_GT(box->reveal(), 0);
    EXPECT_LT(box->reveal(), 1);
  }
  frames.advance(1s);
  EXPECT_EQ(reveals(), std::pair(1.0, 1.0));
  // Going: still there on the way out, gone at rest.
  section->resetButton()->click();
  frames.advance(40ms);
  for (auto* box : boxes) {
    // isShown() gives the state a box is heading for, isVisible() whether the widget is still on
    // screen. On the way out the two differ.
    EXPECT_FALSE(box->isShown());
    EXPECT_TRUE(box->isVisible());
    EXPECT_LT(box->reveal(), 1);
  }
  frames.advance(1s);
  EXPECT_FALSE(section->resetButton()->isVisible());
  EXPECT_FALSE(section->windowCaption()->isVisible());
  // With reduced motion they come and go at once.
  AnimationDriver::shared().setReducedMotion(true);
  drag(section->slider("Контраст"), 1.2);
  // No frame is advanced after the drag: with reduced motion the end state must be reached within
  // the change itself.
  EXPECT_EQ(reveals(), std::pair(1.0, 1.0));
  EXPECT_TRUE(section->resetButton()->isVisible());
  // Resets through the model instead of the button, so the section must hide the button on the
  // model's change alone.
  model.reset(kDisplay);
  EXPECT_FALSE(section->resetButton()->isVisible());
  // The driver is shared by the whole process, so the flag must be put back for the tests that
  // follow. The checks above are EXPECTs, which do not leave the test early, so this line is
  // reached even when one fails.
  AnimationDriver::shared().setReducedMotion(false);
}

TEST_F(VideoFilterSectionTest, WithoutAccessTheChipStaysOffAndThePermissionCaptionShows) {
  service.permission = {false, false, 0};
  section->chip("На весь экран")->click();
  // The chip shows the outcome and not the click: as access is refused, it keeps its plain look
  // and the caption gives the reason.
  EXPECT_EQ(section->chip("На весь экран")->kind(), PanelChip::Kind::plain);
  EXPECT_TRUE(section->permissionCaption()->isVisible());
  EXPECT_EQ(section->permissionCaption()->text(), VideoFilterSection::permissionText);
}

// One measured value of 412.6 appears in three forms: rounded to 413 as the stored level and the
// readout, unrounded as the slider's upper end, and cut to 412 in the caption.
TEST_F(VideoFilterSectionTest, TheWhiteLevelKeepsWholeNitsAndSaysWhatTheScreenGives) {
  model.currentNits = [](DisplayID) { return std::optional<double>(412.6); };
  drag(section->slider("Контраст"), 1.2);  // any change draws the row anew
  auto* chip = section->chip("Держать белый в нитах");
  ASSERT_TRUE(chip->isVisible());
  EXPECT_FALSE(section->slider("Белый")->isVisible());
  chip->click();
  EXPECT_EQ(current().whiteNits, 413);
  auto* white = section->slider("Белый");
  EXPECT_TRUE(white->isVisible());
  EXPECT_EQ(white->readout(), "413 нит");
  EXPECT_DOUBLE_EQ(white->upper(), 412.6);
  EXPECT_EQ(section->whiteCaption()->text(),
            "Сейчас экран даёт примерно 412 нит. Точность зависит от максимума экрана в «Синхронизации яркости»: "
            "впишите туда замер колориметра");
  chip->click();
  // Switched off, the level is absent and not zero, and its slider goes with it.
  EXPECT_EQ(current().whiteNits, std::nullopt);
  EXPECT_FALSE(section->slider("Белый")->isVisible());
  // NaN and 1e300 fit no integer type, and converting them to one would be undefined, so both must
  // give the dash.
  EXPECT_EQ(VideoFilterSection::nitsText(std::nan("")), "—");
  EXPECT_EQ(VideoFilterSection::nitsText(1e300), "—");
}

TEST_F(VideoFilterSectionTest, ALoadedTableShowsItsNameStrengthAndRemoval) {
  EXPECT_FALSE(section->lutName()->isVisible());
  EXPECT_FALSE(section->slider("Сила")->isVisible());
  const auto cube = std::filesystem::path(temp.path().toStdString()) / "warm.cube";
  // An edge length of 2 needs 2 × 2 × 2 = 8 rows, with red changing fastest; this table maps each
  // corner to itself. The stream is a temporary, so the file is written out and closed at the end
  // of this statement, before the import opens it.
  std::ofstream(cube) << "TITLE \"Warm\"\nLUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
  // Stands in for the file dialog: the load button gets this path at once.
  section->chooseFile = [&](QWidget*) { return std::optional<std::filesystem::path>(cube); };
  model.currentNits = [](DisplayID) { return std::optional<double>(300); };
  section->chip("Держать белый в нитах")->click();
  for (auto* button : section->findChildren<PanelChip*>())
    if (button->text() == "Загрузить…") button->click();
  finishWork();
  ASSERT_TRUE(current().lut);
  // The name comes from the table's TITLE line; the file itself is called warm.cube.
  EXPECT_EQ(section->lutName()->text(), "Warm");
  EXPECT_TRUE(section->slider("Сила")->isVisible());
  EXPECT_TRUE(section->removeLUTButton()->isVisible());
  drag(section->slider("Контраст"), 1.3);
  frames.advance(1s);  // the reset, its caption and the chips settle
  testing::fitToWidth(host, 620);
  testing::renderViews(host, "video-filter-section-graded");
  section->removeLUTButton()->click();
  // Removing the table leaves the rest of the grading alone, so contrast stays at 1.3.
  EXPECT_FALSE(current().lut);
  EXPECT_DOUBLE_EQ(current().contrast, 1.3);
  // A file that is no 3D table shows the model's error in orange.
  std::ofstream(cube) << "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n";
  section->importLUT(cube);
  finishWork();
  EXPECT_TRUE(section->errorCaption()->isVisible());
  EXPECT_EQ(section->errorCaption()->text(), "Не удалось прочитать файл: нужен 3D LUT в формате .cube");
}

// With a null model the section must hide itself even inside a shown parent, and it builds no look
// tiles.
TEST_F(VideoFilterSectionTest, WithoutAModelThereIsNothing) {
  QWidget parent;
  auto* layout = new QVBoxLayout(&parent);
  auto* empty = new VideoFilterSection(kDisplay, nullptr);
  layout->addWidget(empty);
  parent.show();
  EXPECT_FALSE(empty->isVisible());
  EXPECT_TRUE(empty->lookTiles().empty());
}

}  // namespace
}  // namespace tarnivox

// The virtual-screens page over the virtual-screens model and the picture-in-picture model: the
// list with its buttons, the explainers side by side or stacked, the uses, the studio link, the
// scenes standing still, and renders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Features/PictureInPicture/PictureInPictureButton.hpp"
#include "Features/PictureInPicture/PictureInPictureModel.hpp"
#include "Features/VirtualScreens/VirtualScreenScene.hpp"
#include "Features/VirtualScreens/VirtualScreensModel.hpp"
#include "Features/VirtualScreens/VirtualScreensSection.hpp"
#include "Screens/MainWindow/VirtualScreens/VirtualScreensPage.hpp"
#include "Shared/Controls/PageScaffold.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/ViewEnvironment.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "Support/Doubles/FakePictureServices.hpp"
#include "Support/ViewTesting.hpp"

namespace tarnivox {
namespace {

using ::testing::ElementsAre;

// A widget that also carries the environment, so that a page made under it can find its models
// there.
class Host : public QWidget, public EnvironmentHost {
 public:
  explicit Host(ViewEnvironment environment) : EnvironmentHost(std::move(environment)) {}
};

// The order of the members matters: the environment holds plain pointers to the models and the
// store, and members are destroyed from the last to the first, so the host with its page goes
// before what they use.
class VirtualScreensPageTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  testing::FakeVirtualDisplayService displays;
  testing::FakePictureInPictureService pictureWindows;
  MemorySettingsStore defaults;
  std::unique_ptr<VirtualScreensModel> screens;
  std::unique_ptr<PictureInPictureModel> pictures;
  std::unique_ptr<Host> host;
  // Owned by the host, so it is not valid after the host is reset until build() sets it again.
  VirtualScreensPage* page = nullptr;
  int studioClicks = 0;

  void SetUp() override {
    // Stored before any page is made, so that the section counts its onboarding as already seen.
    defaults.setValue(VirtualScreensSection::onboardingSeenKey, PropertyValue(true));
  }
  // Two stored screens, the second one live.
  void twoScreensOneLive() {
    // The first screen is added through another model over another service and reaches the second
    // model only through the store. The service used by the tests has never created it, so it is
    // listed without being live; the screen added afterwards is live.
    testing::FakeVirtualDisplayService earlier;
    VirtualScreensModel(earlier, defaults).add(1920, 1080, false);
    screens = std::make_unique<VirtualScreensModel>(displays, defaults);
    screens->add(2560, 1440, true);
  }
  void build(bool withPictures = true, bool animates = true, int width = 800) {
    // A model that a test has prepared is kept, so twoScreensOneLive() has to run before build().
    // To get a model made anew, the test resets this pointer first.
    if (!screens) screens = std::make_unique<VirtualScreensModel>(displays, defaults);
    ViewEnvironment environment;
    environment.put(screens.get());
    if (withPictures) {
      pictures = std::make_unique<PictureInPictureModel>(pictureWindows, defaults);
      environment.put(pictures.get());
    }
    // The cast makes the environment receive the interface type; without it the argument would be
    // a pointer to the memory store's own type.
    environment.put(static_cast<SettingsStore*>(&defaults));
    host = std::make_unique<Host>(std::move(environment));
    auto* layout = new QVBoxLayout(host.get());
    // Without margins the page is as wide as the host, so a width given to the host is the page's
    // own.
    layout->setContentsMargins(0, 0, 0, 0);
    page = new VirtualScreensPage(animates, [this] { ++studioClicks; }, host.get());
    layout->addWidget(page);
    testing::fitToWidth(*host, width);
  }
  std::vector<PictureInPictureButton*> buttons() const {
    // findChildren() also returns hidden widgets, so only buttons that are visible within the page
    // and have their main part are counted.
    std::vector<PictureInPictureButton*> shown;
    for (auto* button : page->findChildren<PictureInPictureButton*>())
      if (button->isVisibleTo(page) && button->mainButton()) shown.push_back(button);
    return shown;
  }
  // The whole page, not only what the window's first screenful shows.
  void render(const QString& name) {
    host->resize(host->width(), 1150);
    testing::renderViews(*host, name);
  }
  // Matches the whole text, not a part of it, and skips labels and buttons that exist but are
  // hidden.
  bool showsText(const QString& text) const {
    for (auto* label : page->findChildren<QLabel*>())
      if (label->text() == text && label->isVisibleTo(page)) return true;
    for (auto* button : page->findChildren<QAbstractButton*>())
      if (button->text() == text && button->isVisibleTo(page)) return true;
    return false;
  }
};

TEST_F(VirtualScreensPageTest, TheHeaderExplainersUsesAndStudioLink) {
  build();
  EXPECT_EQ(page->scaffold()->title()->text(), "Виртуальные экраны");
  EXPECT_EQ(page->scaffold()->subtitle()->text(), "Мониторы, которых нет, но система их видит");
  ASSERT_EQ(page->explainerCards().size(), 2u);
  EXPECT_TRUE(showsText("Экран, которого нет"));
  EXPECT_TRUE(showsText("Если окно потерялось"));
  EXPECT_TRUE(showsText("Окна и курсор могут уехать на невидимый экран. Ведите курсор обратно к краю, у которого "
                        "виртуальный экран стоит в «Столе», или удалите экран — система сама перенесёт окна на настоящий."));
  // The symbols are compared in order, since the grid below places the uses in the order of this
  // list.
  std::vector<std::string> uses;
  for (const auto& use : VirtualScreensPage::uses()) uses.push_back(use.symbol);
  EXPECT_THAT(uses, ElementsAre("record.circle", "macwindow.on.rectangle", "aspectratio", "pip"));
  ASSERT_EQ(page->useItems().size(), 4u);
  // Two columns, two rows, in list order.
  EXPECT_EQ(page->useItems()[0]->y(), page->useItems()[1]->y());
  EXPECT_LT(page->useItems()[0]->x(), page->useItems()[1]->x());
  EXPECT_GT(page->useItems()[2]->y(), page->useItems()[0]->y());
  EXPECT_EQ(page->useItems()[2]->x(), page->useItems()[0]->x());
  EXPECT_TRUE(showsText("Смотреть в окне"));

  // A click in the empty space between the caption and the chevron opens the studio, once.
  auto* link = page->studioLink();
  // The point is 60 pixels in from the right edge at half height, away from the caption. The count
  // of exactly 1 also rules out a click handled twice.
  QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(link->width() - 60, link->height() / 2));
  EXPECT_EQ(studioClicks, 1);
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
}

// Assistive technologies read each explainer's texts and each use as one element, and skip the
// drawings.
TEST_F(VirtualScreensPageTest, ExplainersAndUsesAreOneElementEachAndTheScenesAreHidden) {
  build();
  // A card is read as its title, a comma and its text in one name, the same form that the uses
  // have further down.
  const QString explainerNames[] = {
      QStringLiteral("Экран, которого нет, Система думает, что подключён ещё один монитор: у него своя панель задач и "
                     "рабочий стол, туда можно перетаскивать окна. Физически его нет, поэтому картинку с него не видно "
                     "— её показывают запись экрана или «Студия»."),
      QStringLiteral("Если окно потерялось, Окна и курсор могут уехать на невидимый экран. Ведите курсор обратно к "
                     "краю, у которого виртуальный экран стоит в «Столе», или удалите экран — система сама перенесёт "
                     "окна на настоящий."),
  };
  ASSERT_EQ(page->explainerCards().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(page->explainerCards()[i]);
    ASSERT_TRUE(card);
    // Asserted and not just expected, because the children are fetched by index right after.
    ASSERT_EQ(card->childCount(), 2) << "the scene and the text block";
    QAccessibleInterface* scene = card->child(0);
    EXPECT_TRUE(scene->state().invisible) << "the scene is hidden";
    EXPECT_EQ(scene->childCount(), 0);
    QAccessibleInterface* block = card->child(1);
    EXPECT_EQ(block->text(QAccessible::Name), explainerNames[i]);
    EXPECT_EQ(block->childCount(), 0) << "the title and the text are not read again one by one";
  }
  // The expected names are built from the same list that the page shows, so a changed wording
  // needs no change here.
  const auto uses = VirtualScreensPage::uses();
  ASSERT_EQ(page->useItems().size(), uses.size());
  for (std::size_t i = 0; i < uses.size(); ++i) {
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(page->useItems()[i]);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(QAccessible::Name), uses[i].title + QStringLiteral(", ") + uses[i].detail);
    EXPECT_EQ(item->childCount(), 0) << "neither the tile nor the texts are elements of their own";
  }
}

TEST_F(VirtualScreensPageTest, OnlyALiveScreensRowHasThePictureButton) {
  twoScreensOneLive();
  build();
  // Both screens are in the list, so the single button below shows that the stored one has a row
  // without a button.
  ASSERT_EQ(screens->screens().size(), 2u);
  const auto shown = buttons();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.front()->mainButton()->toolTip(), "Показать в окне");
  render("virtual-screens-page-two");
}

TEST_F(VirtualScreensPageTest, WithoutThePictureModelNoRowHasAButton) {
  twoScreensOneLive();
  // Leaving the picture model out of the environment takes away just the buttons; the explainers
  // and the studio link do not depend on it.
  build(false);
  EXPECT_TRUE(buttons().empty());
  EXPECT_EQ(page->explainerCards().size(), 2u);
  EXPECT_TRUE(page->studioLink()->isVisibleTo(page));
}

TEST_F(VirtualScreensPageTest, AnEmptyListOffersToCreateAndAnUnsupportedOneSaysSo) {
  build();
  EXPECT_TRUE(showsText("Пока пусто"));
  EXPECT_TRUE(showsText("Создать"));
  EXPECT_TRUE(page->studioLink()->isVisibleTo(page));
  render("virtual-screens-page-empty");

  // The service is changed before the model is dropped, so that the model made by build() meets a
  // service without support from the start.
  displays.supported = false;
  screens.reset();
  build();
  EXPECT_TRUE(showsText("Виртуальные экраны в этом сеансе недоступны"));
  EXPECT_EQ(page->explainerCards().size(), 2u);
}

TEST_F(VirtualScreensPageTest, TheExplainersStackBelowTwoColumnsAndStandEquallyTallBeside) {
  // The two widths lie on either side of the switch between layouts: 611 stacks the cards and 612
  // sets them side by side.
  for (const int width : {611, 612}) {
    SCOPED_TRACE(width);
    host.reset();
    // Built at the default width first to learn how much of it the page takes for itself. If, say,
    // a host of 800 left 760 for the explainers, the surplus would be 40 and a target of 612 would
    // need a host of 652.
    build();
    // The content is the window less the page's paddings and its scroll bar.
    testing::fitToWidth(*host, width + host->width() - page->explainers()->width());
    const auto& cards = page->explainerCards();
    // Confirms that the correction hit the exact pixel; one pixel off could test the wrong layout.
    ASSERT_EQ(page->explainers()->width(), width);
    if (width == 611) {
      EXPECT_EQ(cards[0]->x(), cards[1]->x());
      EXPECT_GT(cards[1]->y(), cards[0]->y());
    } else {
      EXPECT_EQ(cards[0]->y(), cards[1]->y());
      EXPECT_GT(cards[1]->x(), cards[0]->x());
      // Equal heights are required only side by side; stacked cards may each take the height that
      // their text needs.
      EXPECT_EQ(cards[0]->height(), cards[1]->height());
    }
    render(QStringLiteral("virtual-screens-page-%1").arg(width));
  }
}

TEST_F(VirtualScreensPageTest, ScenesStandStillWithoutAnimation) {
  build(false, false);
  for (auto* scene : page->scenes()) EXPECT_FALSE(scene->isLooping());
  // The clock is virtual, so ten seconds pass at once; a loop that only started after a delay
  // would show up here.
  clock.advance(std::chrono::seconds(10));
  for (auto* scene : page->scenes()) EXPECT_FALSE(scene->isLooping());
  host.reset();
  build(false, true);
  // One looping scene is enough, as the test does not ask that all of them run.
  bool looping = false;
  for (auto* scene : page->scenes()) looping = looping || scene->isLooping();
  EXPECT_TRUE(looping);
}

TEST_F(VirtualScreensPageTest, TheStudioLinkSetsTheRoutersSection) {
  MainWindowRouter router;
  build();
  // What the main window gives the page.
  auto* routed = new VirtualScreensPage(true, [&router] { router.setSection(MainSection::studio); }, host.get());
  // click() runs the action before it returns, so the router can be read on the next line.
  routed->studioLink()->click();
  EXPECT_EQ(router.section(), MainSection::studio);
}

}  // namespace
}  // namespace tarnivox

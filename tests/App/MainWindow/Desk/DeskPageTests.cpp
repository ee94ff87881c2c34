// The display map on the built-in desk, the desk page, its inspector and the desk mini map.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include "Shared/Controls/ViewEnvironment.hpp"
#include "Entities/Services/Display/DesktopPictures.hpp"
#include "DeskTestSupport.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Features/RotateDisplay/RotationModel.hpp"
#include "Features/RotateDisplay/RotationPicker.hpp"
#include "Features/Sidecar/SidecarMenu.hpp"
#include "Features/Sidecar/SidecarModel.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Platform/Arrangement/CGDisplayArrangementService.hpp"
#include "Platform/Display/CGDisplayRepository.hpp"
#include "Screens/MainWindow/Desk/DeskContent.hpp"
#include "Screens/MainWindow/Desk/DeskInspector.hpp"
#include "Screens/MainWindow/Desk/DeskScreen.hpp"
#include "Shared/Common/BlockingWork.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Support/HiDPIOnDesk.hpp"
#include "Support/ViewTesting.hpp"
#include "System/Desk/DeskFile.hpp"
#include "Widgets/DisplayCard/DisplayWallpaper.hpp"
#include "Widgets/DisplayMap/DeskMiniMap.hpp"
#include "Widgets/DisplayMap/DisplayMap.hpp"

namespace tarnivox {
namespace {

using namespace std::chrono_literals;
using testing::centre;
using testing::dragOn;
using testing::placed;
using testing::pointer;

// A root view with an empty environment, as the main window is for the views inside it.
class Host : public QWidget, public EnvironmentHost {
 public:
  // The environment is moved in at construction, so a test fills it first. It holds pointers such
  // as &model, so whatever it points at is declared before the Host and outlives the widgets
  // inside it.
  explicit Host(ViewEnvironment environment = {}) : EnvironmentHost(std::move(environment)) {}
};

// A root view whose environment has a rotation model over displays 1 to 3, each rotatable.
struct RotationHost {
  // The declaration order matters: the model refers to the service and the window's environment
  // points at the model, so they are built in this order and destroyed in reverse, the window and
  // its children going first.
  testing::FakeRotationService rotations;
  RotationModel rotation;
  Host window;

  // The window's environment is made in the initialiser list, which works because rotation is
  // declared earlier and is already built when its address is taken.
  explicit RotationHost(Clock& clock) : rotation(rotations, clock), window(environmentOf(rotation)) {
    // The service learns which displays can rotate before the model hears that they exist, so a
    // model that asks on that change gets an answer for 1, 2 and 3.
    rotations.rotatable = {1, 2, 3};
    rotation.displaysChanged({1, 2, 3});
    window.setAttribute(Qt::WA_DontShowOnScreen);
  }
  // Static, because it is called while the struct is still being constructed and needs nothing but
  // the model passed in.
  static ViewEnvironment environmentOf(RotationModel& model) {
    ViewEnvironment environment;
    environment.put(&model);
    return environment;
  }
};

// The built-in desk: the panel (1), «DELL U2720Q» (2) right of it, «Office 24» (3) right of that.
class BuiltInDesk : public ::testing::Test {
 protected:
  // The display list is read and the arrangement loaded here, so each test starts with placements
  // for the three displays and can look them up without checking for null.
  BuiltInDesk() {
    displayList.rename(1, std::nullopt);  // reads the displays
    arrangement.reload();
  }
  // Looks the tile up in the geometry of the moment, so a call after a drag or a mirror change
  // gives the new place. An unknown id records a failure and returns an empty rect. The test then
  // goes on, as a fatal assertion cannot be used in a function that returns a value.
  Rect tileRect(const DisplayMap& map, DisplayID id) const {
    for (const auto& tile : map.geometry().tiles)
      if (tile.placement.id == id) return tile.rect;
    ADD_FAILURE() << "no tile for " << id;
    return {};
  }
  // Counts the origin changes since the fixture was built, by the start of their log line. Mirror
  // changes log other words ("Did mirror 2 of 3") and are not counted, so 0 means that no origins
  // were applied, not that nothing happened.
  std::size_t applies() const {
    const auto list = log.messages("Arrangement");
    return std::count_if(list.begin(), list.end(), [](const auto& m) { return m.starts_with("Did apply origins"); });
  }

  // First of the members, so it is already capturing when the others are constructed and is
  // destroyed after them.
  ScopedLogCapture log;
  // The repository and the arrangement service work on this one desk, so the displays the list
  // reads and the placements the arrangement reads describe the same state.
  DeskState desk{DeskFile::builtIn("/tmp")};
  CGDisplayRepository repository{desk};
  CGDisplayArrangementService service{desk, repository};
  MemorySettingsStore defaults;
  VirtualClock clock;
  // Ties animations to the virtual clock: they move on when a test advances it and not with real
  // time, which keeps geometry and renders repeatable.
  testing::ScopedAnimationClock animations{clock};
  ArrangementModel arrangement{service, defaults, clock};
  DisplayListModel displayList{repository, defaults};
  DisplayModesModel modes{repository, defaults};
};

TEST_F(BuiltInDesk, DraggingOffice24LeftOfThePanelAppliesOnceOnRelease) {
  DisplayMap* map = testing::onScreen(new DisplayMap(arrangement, DisplayMap::Style::window, false), QSize(900, 500));
  // The map has no parent widget, so this pointer deletes it at the end of the test, while the
  // fixture's arrangement it refers to still exists.
  std::unique_ptr<DisplayMap> owner(map);
  const Rect office = tileRect(*map, 3);
  const Rect panel = tileRect(*map, 1);
  const QPointF from = centre(office);
  // Puts the tile's right edge 30 px left of the panel. With the panel's left edge at 300 and a
  // tile 160 wide, the centre goes to 300 - 80 - 30 = 190 and the right edge to 270.
  const QPointF to(panel.minX() - office.width() / 2 - 30, from.y());
  // The last argument keeps the button down, so the state in mid-drag can be checked before the
  // release is sent separately below.
  dragOn(*map, from, to, false);
  ASSERT_TRUE(arrangement.drag());
  EXPECT_EQ(arrangement.selection(), 3u);
  // The drag already shows in the model and has selected the display, yet nothing has reached the
  // service: origins are applied on release, once for the whole drag.
  EXPECT_EQ(applies(), 0u);
  pointer(*map, QEvent::MouseButtonRelease, to);
  EXPECT_EQ(applies(), 1u);
  EXPECT_FALSE(arrangement.drag());
  // The panel started at x 0, so a negative origin means Office 24 was really dropped on its left
  // side.
  EXPECT_LT(arrangement.placement(3)->frame.minX(), 0);
  const auto renders = map->geometry();
  EXPECT_TRUE(renders.badges.empty());
}

// The desktop picture of one display: a file of one colour.
class OnePicture : public DesktopPictures {
 public:
  std::optional<std::string> pictureFile(DisplayID display) const override {
    if (display != shows) return std::nullopt;
    return file;
  }
  DisplayID shows = 0;
  std::string file;
};

TEST_F(BuiltInDesk, ATileShowsItsDisplaysDesktopPictureAndKeepsItAcrossADrag) {
  QTemporaryDir folder;
  QImage green(64, 40, QImage::Format_RGB32);
  // A strong green, 200 with no red or blue. The checks below ask for more than 150 green and less
  // than 60 red, which leaves room for shading drawn over the picture.
  green.fill(QColor(0, 200, 0));
  const QString file = folder.filePath(QStringLiteral("green.png"));
  ASSERT_TRUE(green.save(file));
  OnePicture pictures;
  pictures.shows = 2;
  pictures.file = file.toStdString();
  ViewEnvironment environment;
  // The type is named so that the entry is filed under the interface the map asks for; a deduced
  // type would be OnePicture.
  environment.put<DesktopPictures>(&pictures);
  // Declared after the pictures, so it is destroyed before them and takes the map, its child,
  // along.
  Host host(std::move(environment));
  auto* map = new DisplayMap(arrangement, DisplayMap::Style::window, false, std::nullopt, &host);
  testing::onScreen(&host, QSize(900, 500));
  // The host has no layout, so the map is given its size by hand. The tile rects depend on that
  // size.
  map->setGeometry(host.rect());
  blockingWorkPool().waitForDone();  // the picture is decoded off the main thread
  // Must follow the wait: the finished work comes back to the main thread as a posted event, and
  // until that is delivered the wallpaper has no image.
  QCoreApplication::sendPostedEvents();
  const auto* dell = map->wallpaper(2);
  ASSERT_NE(dell, nullptr);
  ASSERT_TRUE(dell->image().has_value());
  // Each call renders the map again at scale 1, so that widget coordinates are also pixel
  // coordinates, and samples the centre of the tile where it lies now. The same helper therefore
  // serves before and after the drag.
  const auto colourAt = [&](DisplayID display) {
    return testing::renderWidget(*map, 1).pixelColor(centre(tileRect(*map, display)).toPoint());
  };
  const QColor shown = colourAt(2);
  EXPECT_GT(shown.green(), 150);
  EXPECT_LT(shown.red(), 60);
  // The panel has no picture: the drawn stand-in.
  EXPECT_GT(colourAt(1).red() + colourAt(1).blue(), colourAt(1).green());

  dragOn(*map, centre(tileRect(*map, 2)), centre(tileRect(*map, 2)) + QPointF(0, 120));
  // Compares the object itself and not just its look: the tile keeps its wallpaper through the
  // drag. A new one would start without an image until the file was decoded again.
  EXPECT_EQ(map->wallpaper(2), dell);
  EXPECT_TRUE(dell->image().has_value());
  EXPECT_GT(colourAt(2).green(), 150);
  testing::renderViews(*map, "display-map-picture");
}

TEST_F(BuiltInDesk, ACancelledDragAppliesNothing) {
  std::unique_ptr<DisplayMap> map(
      testing::onScreen(new DisplayMap(arrangement, DisplayMap::Style::window, false), QSize(900, 500)));
  // Read once and used in both rounds, which works because a cancelled drag puts the tile back
  // where it was.
  const Rect office = tileRect(*map, 3);
  for (const char* how : {"escape", "hidden"}) {
    SCOPED_TRACE(how);
    // Each round has to start with a visible map, whatever the round before left behind.
    map->show();
    dragOn(*map, centre(office), centre(office) - QPointF(300, 0), false);
    ASSERT_TRUE(arrangement.drag());
    if (std::string_view(how) == "escape")
      QTest::keyClick(map.get(), Qt::Key_Escape);
    else
      map->hide();
    EXPECT_FALSE(arrangement.drag());
    EXPECT_FALSE(map->isDragging());
    // The button comes up after the drag has been cancelled, as it would under a real hand. This
    // late release must not be taken for a drop.
    pointer(*map, QEvent::MouseButtonRelease, centre(office) - QPointF(300, 0));
    EXPECT_EQ(applies(), 0u);
    // The original origin: the panel's width of 1512 plus DELL's 1920 gives 3432.
    EXPECT_EQ(arrangement.placement(3)->frame.minX(), 3432);
  }
}

TEST_F(BuiltInDesk, ALinkFromOffice24OntoDellMakesDellItsMirrorAndAMirrorsTileLinksFromItsMaster) {
  std::unique_ptr<DisplayMap> map(
      testing::onScreen(new DisplayMap(arrangement, DisplayMap::Style::window, true), QSize(900, 500)));
  const QPointF office = centre(tileRect(*map, 3));
  const QPointF dell = centre(tileRect(*map, 2));
  // The map was made with its last flag true, so the same gesture that moves a tile in the tests
  // above draws a link here.
  dragOn(*map, office, dell, false);
  ASSERT_TRUE(map->link());
  EXPECT_EQ(map->link()->source, 3u);
  EXPECT_FALSE(arrangement.drag());  // a link moves nothing
  pointer(*map, QEvent::MouseButtonRelease, dell);
  EXPECT_FALSE(map->link());
  // The direction of the link counts: the tile it starts from becomes the master and the tile it
  // is dropped on the mirror. From 3 to 2 makes 2 mirror 3.
  EXPECT_EQ(arrangement.placement(2)->mirrorOf, 3u);
  EXPECT_EQ(log.messages("Arrangement").back(), "Did mirror 2 of 3");

  // DELL's tile now lies in Office 24's stack and shows its picture: a link from it starts at
  // Office 24, and dropping on the panel makes the panel a second mirror of Office 24.
  const QPointF stacked = centre(tileRect(*map, 2)) + QPointF(tileRect(*map, 2).width() / 2 - 4, 0);
  // The press lands 4 px inside the right edge of DELL's tile: for a tile 160 wide that is 76 px
  // right of its centre. The drag includes its release, so the link takes effect at once.
  dragOn(*map, stacked, centre(tileRect(*map, 1)));
  EXPECT_EQ(arrangement.placement(1)->mirrorOf, 3u);
  // Both mirrors name Office 24 directly. Had the link started at DELL itself, the panel would
  // mirror a mirror.
  EXPECT_EQ(arrangement.placement(2)->mirrorOf, 3u);
}

TEST_F(BuiltInDesk, TilesAreAccessibleButtonsNamedByTheirDisplays) {
  std::unique_ptr<DisplayMap> map(
      testing::onScreen(new DisplayMap(arrangement, DisplayMap::Style::window, false), QSize(900, 500)));
  // Selected before the interfaces are read, so that one tile reports the selected state and
  // another does not.
  arrangement.setSelection(2);
  auto* self = QAccessible::queryAccessibleInterface(map.get());
  ASSERT_TRUE(self);
  std::map<QString, QAccessibleInterface*> byName;
  // Keyed by accessible name, so two tiles with the same name would collapse into one entry. The
  // names on this desk differ.
  for (int i = 0; i < self->childCount(); ++i) byName[self->child(i)->text(QAccessible::Name)] = self->child(i);
  ASSERT_TRUE(byName.contains(QStringLiteral("Office 24")));
  ASSERT_TRUE(byName.contains(QStringLiteral("DELL U2720Q")));
  EXPECT_EQ(byName[QStringLiteral("Office 24")]->role(), QAccessible::Button);
  EXPECT_TRUE(byName[QStringLiteral("DELL U2720Q")]->state().selected);
  EXPECT_FALSE(byName[QStringLiteral("Office 24")]->state().selected);
  // Pressing through the accessibility interface has to select the display just as a click does,
  // so a screen reader user can reach its inspector.
  byName[QStringLiteral("Office 24")]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(arrangement.selection(), 3u);
}

TEST_F(BuiltInDesk, TheTileMenuOffersWhatTheDisplayCanDo) {
  std::unique_ptr<DisplayMap> map(new DisplayMap(arrangement, DisplayMap::Style::window, false));
  arrangement.mirror(3, 2);
  const auto titles = [&](DisplayID id) {
    QStringList list;
    // The caller owns the menu it gets, so a fresh one is built and deleted for each id.
    std::unique_ptr<QMenu> menu(map->tileMenu(*arrangement.placement(id)));
    for (auto* action : menu->actions()) list << action->text();
    return list;
  };
  EXPECT_EQ(titles(1), QStringList());  // the main display, mirroring nothing
  EXPECT_EQ(titles(3), (QStringList{QStringLiteral("Разъединить"), QStringLiteral("Сделать основным")}));
  // DELL mirrors nothing itself, but Office 24 mirrors it. The split action is offered on both
  // ends of a mirror set.
  EXPECT_EQ(titles(2), (QStringList{QStringLiteral("Разъединить"), QStringLiteral("Сделать основным")}));
  // The mini style offers no actions, even for display 3, which is a mirror and has two in the
  // window style.
  std::unique_ptr<DisplayMap> mini(new DisplayMap(arrangement, DisplayMap::Style::mini, false));
  std::unique_ptr<QMenu> none(mini->tileMenu(*arrangement.placement(3)));
  EXPECT_TRUE(none->isEmpty());
}

TEST_F(BuiltInDesk, TheInspectorDescribesDell) {
  // A default-constructed QLocale copies the current default, so it has to be taken before the
  // Russian one is set. It is put back at the end of the test.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  Host host;
  arrangement.setSelection(2);
  auto* inspector = new DeskInspector(arrangement, *arrangement.placement(2), displayList, modes, &host);
  // DELL lies directly right of the panel, so its x is the panel's width, 1512.
  EXPECT_EQ(inspector->rowValue(QStringLiteral("Начало")), QStringLiteral("1512, 0"));
  EXPECT_EQ(inspector->rowValue(QStringLiteral("Размер")), QStringLiteral("59,7×33,6 см"));
  EXPECT_EQ(inspector->rowValue(QStringLiteral("Поворот")), QStringLiteral("0°"));  // no rotation model
  EXPECT_EQ(inspector->rowValue(QStringLiteral("Зеркало")), QStringLiteral("нет"));
  QStringList candidates;
  for (auto* action : inspector->mirrorMenu().actions()) candidates << action->text();
  // A display is not offered as its own master, so DELL is absent from its own menu.
  EXPECT_EQ(candidates, (QStringList{QStringLiteral("Built-in Display"), QStringLiteral("Office 24")}));
  EXPECT_FALSE(inspector->splitButton());
  EXPECT_EQ(inspector->rowValue(QStringLiteral("Разрешение")), QStringLiteral("1920×1080"));
  EXPECT_FALSE(inspector->hasRow(QStringLiteral("Контраст")));  // no DDC model here

  // The main display's switch cannot be turned off; turning DELL's on makes it main.
  auto* main = new DeskInspector(arrangement, *arrangement.placement(1), displayList, modes, &host);
  ASSERT_TRUE(main->mainSwitch().isChecked());
  // Counts every arrangement message and not just applied origins, so any call the refused click
  // made and logged would show.
  const std::size_t calls = log.messages("Arrangement").size();
  main->mainSwitch().click();
  EXPECT_TRUE(main->mainSwitch().isChecked());
  EXPECT_TRUE(arrangement.placement(1)->isMain);
  EXPECT_EQ(log.messages("Arrangement").size(), calls);
  EXPECT_FALSE(inspector->mainSwitch().isChecked());
  inspector->mainSwitch().click();
  // Making it main asks for the origins that put it at 0, 0.
  ASSERT_EQ(log.messages("Arrangement").size(), calls + 1);
  // Making DELL main subtracts its old origin (1512, 0) from each display: the panel goes from 0
  // to -1512, DELL to 0 and Office 24 from 3432 to 1920. The layout stays the same relative to
  // itself.
  EXPECT_EQ(log.messages("Arrangement").back(), "Did apply origins 1: (-1512, 0), 2: (0, 0), 3: (1920, 0)");

  // The panel lists its HiDPI group.
  auto* panel = new DeskInspector(arrangement, *arrangement.placement(1), displayList, modes, &host);
  QStringList groups;
  for (auto* action : panel->resolutionMenu()->actions()) groups << action->text();
  EXPECT_TRUE(groups.contains(QStringLiteral("1512×982 HiDPI"))) << groups.join(", ").toStdString();
  // The row gives the size alone, while the menu entry for the same group adds HiDPI.
  EXPECT_EQ(panel->rowValue(QStringLiteral("Разрешение")), QStringLiteral("1512×982"));
  QLocale::setDefault(saved);
}

// Office 24 with HiDPI on mirrors its backing «Office 24 HiDPI». The desk shows no tile and no
// mirror banner for the backing: Office 24 stands where the backing lies, and its inspector offers
// the backing's resolutions, the ones its desktop really has.
TEST_F(BuiltInDesk, WithHiDPIOnOffice24StandsInItsBackingsPlaceWithoutAGhostOrABanner) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  constexpr DisplayID office = 3;
  testing::HiDPIOnDesk on(desk, repository, defaults, clock, arrangement, office);
  auto& hiDPI = on.model;
  displayList.rename(1, std::nullopt);  // reads the displays again
  // The order matters: the displays are read again first, the model then reconciles with that list
  // and so knows the backing, and the arrangement is reloaded after both.
  hiDPI.reconcile(displayList.displays(), clock.monotonicNow());
  arrangement.reload();
  const auto backing = hiDPI.backingDisplay(office);
  ASSERT_TRUE(backing);

  ViewEnvironment environment;
  // The page and the inspector find the model through their parent's environment, so it must be in
  // there before the host is made.
  environment.put(&hiDPI);
  Host host(std::move(environment));
  host.setAttribute(Qt::WA_DontShowOnScreen);
  auto* page = new DeskScreen(arrangement, displayList, modes, clock, &host);
  page->setAttribute(Qt::WA_DontShowOnScreen);
  page->resize(980, 620);
  arrangement.setSelection(office);
  QStringList tiles;
  for (const auto& tile : page->map().geometry().tiles) tiles << QString::fromStdString(tile.placement.name);
  // The arrangement now has a backing display beside the three real ones, yet there are three
  // tiles, and the last carries the real display's name and not the backing's.
  EXPECT_EQ(tiles, (QStringList{"Built-in Display", "DELL U2720Q", "Office 24"}));
  EXPECT_TRUE(page->bannerTexts().empty());

  auto* inspector = new DeskInspector(arrangement, *arrangement.placement(office), displayList, modes, &host);
  // Underneath, Office 24 does mirror its backing. The inspector must not show that as a mirror a
  // user could split.
  EXPECT_FALSE(inspector->splitButton());
  EXPECT_EQ(inspector->rowValue(QStringLiteral("Зеркало")), QStringLiteral("нет"));
  // The expected text is taken from the backing's current mode instead of being written out, so
  // the check holds whichever mode the backing starts in.
  const auto& look = *backing->currentMode();
  EXPECT_EQ(inspector->rowValue(QStringLiteral("Разрешение")),
            QString::number(look.width) + QStringLiteral("×") + QString::number(look.height));
  QStringList groups;
  for (auto* action : inspector->resolutionMenu()->actions()) groups << action->text();
  EXPECT_TRUE(groups.join(", ").contains("HiDPI")) << groups.join(", ").toStdString();
  testing::renderViews(*page, "desk-page-hidpi");
  QLocale::setDefault(saved);
}

TEST(DeskContentTest, TheInspectorsReadings) {
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  DisplayPlacement left = placed(3, "Left", Rect(-1920, 0, 1920, 1080));
  // Negative coordinates use the real minus sign, U+2212, and not a hyphen, so a comparison with
  // "-1920, 0" would fail.
  EXPECT_EQ(DeskContent::originText(left.frame), QString::fromUtf8("\u22121920, 0"));
  // Fractions are cut toward zero: -0.5 gives 0 without a minus sign and 12.9 gives 12. Rounding
  // would give 13, and flooring would turn -0.5 into -1.
  EXPECT_EQ(DeskContent::originText(Rect(-0.5, 12.9, 1, 1)), QStringLiteral("0, 12"));
  // Without a physical size the frame's size is shown instead, with no unit.
  EXPECT_EQ(DeskContent::sizeText(left, russian), QStringLiteral("1920×1080"));
  left.physicalSizeMM = Size{344, 215};
  // Millimetres are shown as centimetres with one decimal: 344 mm becomes 34,4. The locale decides
  // the decimal separator but not the unit, which stays the same in English below.
  EXPECT_EQ(DeskContent::sizeText(left, russian), QStringLiteral("34,4×21,5 см"));
  EXPECT_EQ(DeskContent::sizeText(left, english), QStringLiteral("34.4×21.5 см"));

  ResolutionGroup hiDPI;
  hiDPI.width = 1512;
  hiDPI.height = 982;
  hiDPI.isHiDPI = true;
  ResolutionGroup plain = hiDPI;
  plain.isHiDPI = false;
  DisplayMode mode;
  mode.width = 1512;
  mode.height = 982;
  // Twice the mode's width of 1512, which makes it a HiDPI mode. Both groups have the same width
  // and height, and the plain one comes first, so matching by size alone would pick the wrong one.
  mode.pixelWidth = 3024;
  const std::vector<ResolutionGroup> groups{plain, hiDPI};
  // The result points into the vector passed in, so it is valid as long as that vector is alive
  // and unchanged. Without a current mode it is null.
  EXPECT_EQ(DeskContent::currentGroup(groups, mode), &groups[1]);
  EXPECT_EQ(DeskContent::currentGroup(groups, std::nullopt), nullptr);
  EXPECT_EQ(DeskContent::groupTitle(hiDPI), QStringLiteral("1512×982 HiDPI"));
  EXPECT_EQ(DeskContent::groupLabel(hiDPI), QStringLiteral("1512×982"));
}

TEST(DeskContentTest, NoMirrorCandidatesWhileOthersMirrorTheSelectedDisplay) {
  const std::vector<DisplayPlacement> list{placed(1, "A", Rect(0, 0, 10, 10), true),
                                           placed(2, "B", Rect(10, 0, 10, 10)),
                                           placed(3, "C", Rect(0, 0, 10, 10), false, 1)};
  EXPECT_TRUE(DeskContent::mirrorCandidates(list, list[0]).empty());  // C mirrors A
  std::vector<DisplayID> ids;
  for (const auto& p : DeskContent::mirrorCandidates(list, list[2])) ids.push_back(p.id);
  // C already mirrors A, yet it may pick again: its present master stays in the list, next to B.
  EXPECT_EQ(ids, (std::vector<DisplayID>{1, 2}));
  ids.clear();
  for (const auto& p : DeskContent::mirrorCandidates(list, list[1])) ids.push_back(p.id);
  EXPECT_EQ(ids, (std::vector<DisplayID>{1}));  // never a mirror
}

// The desk page over placements the test sets.
class DeskPageTest : public ::testing::Test {
 protected:
  // The locale is set before a page is made, as its texts are formatted with the default one. The
  // member saved is initialised before this body runs and so holds the earlier locale.
  DeskPageTest() {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    host.setAttribute(Qt::WA_DontShowOnScreen);
    service.placementList = {placed(1, "Built-in Display", Rect(0, 0, 1512, 982), true),
                             placed(2, "DELL U2720Q", Rect(1512, 0, 1920, 1080)),
                             placed(3, "Office 24", Rect(3432, 0, 1920, 1080))};
    arrangement.reload();
  }
  ~DeskPageTest() override { QLocale::setDefault(saved); }
  // Makes a page owned by the host. A test that needs the page gone earlier deletes it itself, and
  // Qt then takes it off the host's children.
  DeskScreen* page() {
    auto* page = new DeskScreen(arrangement, displayList, modes, clock, &host);
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->resize(980, 620);
    return page;
  }

  const QLocale saved;
  ScopedLogCapture log;
  VirtualClock clock;
  testing::ScopedAnimationClock animations{clock};
  MemorySettingsStore defaults;
  // Tests edit placementList directly. The arrangement sees such an edit after reload(), so the
  // two always go together.
  testing::FakeArrangementService service;
  ArrangementModel arrangement{service, defaults, clock};
  testing::FakeDisplayRepository repository;
  DisplayListModel displayList{repository, defaults};
  DisplayModesModel modes{repository, defaults};
  // Last of the members, so it is destroyed first and its pages go while the models they refer to
  // still exist.
  Host host;
};

TEST_F(DeskPageTest, TheMapsInsetsMakeRoomForEachBanner) {
  // One page serves all the cases, so the insets have to follow each reload and not just be right
  // when the page is made.
  auto* desk = page();
  const struct {
    std::vector<std::pair<DisplayID, DisplayID>> mirrors;  // mirror, master
    // The top inset is 64 and grows by 44 for each banner: 64, 108, 152. In the last case 3
    // mirrors 2 and 4 mirrors 1, two separate sets and so two banners.
    double top;
  } cases[] = {{{}, 64}, {{{3, 2}}, 108}, {{{3, 2}, {4, 1}}, 152}};
  for (const auto& c : cases) {
    auto list = std::vector<DisplayPlacement>{placed(1, "A", Rect(0, 0, 1512, 982), true),
                                              placed(2, "B", Rect(1512, 0, 1920, 1080)),
                                              placed(3, "C", Rect(3432, 0, 1920, 1080)),
                                              placed(4, "D", Rect(5352, 0, 1920, 1080))};
    // The ids run from 1 in list order, so display n sits at index n - 1.
    for (auto [mirror, master] : c.mirrors) list[mirror - 1].mirrorOf = master;
    service.placementList = list;
    arrangement.reload();
    EXPECT_EQ(desk->map().insets(), (MapInsets{c.top, 28, 76, 240}));
    EXPECT_EQ(desk->bannerTexts().size(), c.mirrors.size());
  }
}

TEST_F(DeskPageTest, WithOneDisplayTheMirrorToolIsDisabledAndUnpluggingWhileMirroringReturnsToMove) {
  auto* desk = page();
  desk->setTool(DeskScreen::Tool::mirror);
  EXPECT_EQ(desk->tool(), DeskScreen::Tool::mirror);
  EXPECT_TRUE(desk->map().linksMirrors());
  EXPECT_FALSE(desk->hint().isHidden());
  // Keeps the first placement, the main display. The page learns of the unplugging from the reload
  // and has to leave the mirror tool by itself.
  service.placementList.resize(1);
  arrangement.reload();
  EXPECT_EQ(desk->tool(), DeskScreen::Tool::move);
  EXPECT_FALSE(desk->map().linksMirrors());
  EXPECT_TRUE(desk->hint().isHidden());
  EXPECT_FALSE(desk->toolButton(DeskScreen::Tool::mirror).isEnabled());
  EXPECT_EQ(desk->toolButton(DeskScreen::Tool::mirror).toolTip(), QStringLiteral("Нужно два экрана"));
  // Qt ignores click() on a disabled button, so the tool stays on move.
  desk->toolButton(DeskScreen::Tool::mirror).click();
  EXPECT_EQ(desk->tool(), DeskScreen::Tool::move);
}

TEST_F(DeskPageTest, ABannerSplitsItsSetAndTheNoticeBringsBothMirrorsBack) {
  // Both other displays mirror DELL, which makes one set with a single banner. The mirrors are set
  // in the order 3, 1, while the banner names them in the order of the placements.
  service.placementList[2].mirrorOf = 2;
  service.placementList[0].mirrorOf = 2;
  service.placementList[0].isMain = false;
  arrangement.reload();
  auto* desk = page();
  ASSERT_EQ(desk->bannerTexts().size(), 1u);
  EXPECT_EQ(desk->bannerTexts()[0], QString::fromUtf8("Зеркалирование: DELL U2720Q ⇄ Built-in Display и Office 24"));
  EXPECT_EQ(desk->bannerButton(0)->text(), QStringLiteral("Разъединить"));
  desk->bannerButton(0)->click();
  EXPECT_TRUE(desk->bannerTexts().empty());
  ASSERT_TRUE(desk->notice());
  EXPECT_EQ(desk->noticeText(), QStringLiteral("Зеркалирование выключено"));
  EXPECT_EQ(desk->noticeButton()->text(), QStringLiteral("Вернуть"));
  // One click undoes the whole split: both mirrors return to DELL, not just the last one
  // separated.
  desk->noticeButton()->click();
  EXPECT_EQ(arrangement.placement(1)->mirrorOf, 2u);
  EXPECT_EQ(arrangement.placement(3)->mirrorOf, 2u);
  EXPECT_FALSE(desk->notice());
}

// A control of the desk whose click changes the arrangement it stands for: the page replaces
// the control's part (the inspector, the banner, the notice) while the click is still running,
// with a screen reader listening (the button reports its new state after its signals). The
// control outlives its click, and its part goes once control is back in the event loop.
TEST_F(DeskPageTest, AControlWhosePartTheChangeReplacesOutlivesItsClick) {
  QAccessible::setActive(true);
  // Runs on every way out of the test, a failed assertion included, so the later tests do not run
  // with accessibility switched on.
  const auto quiet = qScopeGuard([] { QAccessible::setActive(false); });
  // Each case has three steps: arrange brings the control into being, control finds it on the
  // page, and done tells that the change took effect and that the page shows it.
  const struct {
    const char* name;
    std::function<void()> arrange;
    std::function<QAbstractButton*(DeskScreen&)> control;
    std::function<bool(DeskScreen&)> done;
  } cases[] = {
      {"the inspector's «Основной экран» switch",
       [&] { arrangement.setSelection(2); },
       [](DeskScreen& desk) -> QAbstractButton* { return desk.inspector() ? &desk.inspector()->mainSwitch() : nullptr; },
       [&](DeskScreen& desk) {
         // Two things must hold: DELL has moved to 0, 0, and the page's inspector already shows
         // the new placement, which means it was brought up to date during the click.
         return arrangement.placement(2)->frame.origin == Point{0, 0} && desk.inspector() &&
                desk.inspector()->placement() == *arrangement.placement(2);
       }},
      {"a banner's «Разъединить»",
       [&] {
         service.placementList[2].mirrorOf = 2;
         arrangement.reload();
       },
       [](DeskScreen& desk) -> QAbstractButton* { return desk.bannerButton(0); },
       [&](DeskScreen& desk) { return !arrangement.placement(3)->mirrorOf && desk.bannerTexts().empty(); }},
      {"the notice's «Отменить»",
       [&] { arrangement.mirror(3, 2); },
       [](DeskScreen& desk) -> QAbstractButton* { return desk.noticeButton(); },
       [&](DeskScreen& desk) { return !arrangement.placement(3)->mirrorOf && !desk.notice(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs before the page is made, so a page also has to pick up a selection, a mirror or a
    // pending notice that is already there.
    c.arrange();
    auto* desk = page();
    host.show();
    // Turns null when the button is deleted, so the checks below can tell a living control from a
    // destroyed one without touching freed memory.
    QPointer<QAbstractButton> control = c.control(*desk);
    ASSERT_TRUE(control);
    control->click();
    EXPECT_TRUE(c.done(*desk));
    ASSERT_TRUE(control);  // until control is back in the event loop
    // Asked relative to the page, so the answer does not depend on the window's state: the
    // replaced part is hidden at once, though it still exists.
    EXPECT_FALSE(control->isVisibleTo(desk));
    // Deferred deletions are not carried out by an ordinary pass over posted events here, so they
    // are asked for by type. This stands for the return to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(control);
    delete desk;
    host.hide();
    // The cases change mirrors and origins, so the starting placements are put back for the next
    // one.
    service.placementList = {placed(1, "Built-in Display", Rect(0, 0, 1512, 982), true),
                             placed(2, "DELL U2720Q", Rect(1512, 0, 1920, 1080)),
                             placed(3, "Office 24", Rect(3432, 0, 1920, 1080))};
    arrangement.reload();
  }
}

TEST_F(DeskPageTest, ANoticeLivesFifteenSecondsFromItsOwnChangeAndLeavingTheDeskDismissesIt) {
  auto* desk = page();
  arrangement.mirror(3, 2);
  ASSERT_TRUE(desk->notice());
  EXPECT_EQ(desk->noticeText(), QStringLiteral("Зеркалирование включено"));
  EXPECT_EQ(desk->noticeButton()->text(), QStringLiteral("Отменить"));
  clock.advance(10s);
  // A second change within the life of the first notice replaces its text and starts a new 15 s,
  // which now end at 10 + 15 = 25 s.
  arrangement.stopMirroring(3);
  EXPECT_EQ(desk->noticeText(), QStringLiteral("Зеркалирование выключено"));
  clock.advance(5s);  // the first change's 15 s
  EXPECT_TRUE(desk->notice());
  // 10 + 5 + 9.9 = 24.9 s, just before the second change's time is up.
  clock.advance(9900ms);
  EXPECT_TRUE(desk->notice());
  clock.advance(100ms);  // 25 s
  EXPECT_FALSE(desk->notice());
  EXPECT_FALSE(arrangement.mirrorChange());

  arrangement.mirror(3, 2);
  ASSERT_TRUE(arrangement.mirrorChange());
  // The page must really be on show for hiding it to mean leaving the desk.
  host.show();
  desk->hide();
  EXPECT_FALSE(arrangement.mirrorChange());
  delete desk;
  // Made while there is no page, so nothing dismisses the change, and the page created next still
  // finds it.
  arrangement.mirror(3, 1);
  auto* again = page();
  ASSERT_TRUE(arrangement.mirrorChange());
  delete again;  // a page that goes away dismisses its notice
  EXPECT_FALSE(arrangement.mirrorChange());
}

TEST_F(DeskPageTest, TheNoticeNeverRunsIntoTheToolCapsule) {
  const struct {
    int width;
    // Tells whether the notice fits beside the capsule on the bottom edge. At the two narrow
    // widths it has to sit elsewhere.
    bool atTheBottom;  // room beside the capsule
  } cases[] = {{DeskScreen::minimumWidth, false}, {680, false}, {980, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    auto* desk = page();
    desk->resize(c.width, 620);
    arrangement.mirror(3, 2);
    arrangement.stopMirroring(3);  // the longer of the two notices
    clock.advance(1s);             // fully in
    ASSERT_TRUE(desk->notice());
    const QRect notice = desk->notice()->geometry();
    const QRect capsule = desk->toolCapsule().geometry();
    // The capsule is enlarged by the gap on its left and top, the sides a notice can come near, so
    // touching the gap already counts as running into it.
    EXPECT_FALSE(notice.intersects(capsule.adjusted(-DeskScreen::noticeGap, -DeskScreen::noticeGap, 0, 0)))
        << notice.x() << "," << notice.y() << " " << notice.width() << "x" << notice.height() << " capsule " << capsule.x()
        << "," << capsule.y() << " " << capsule.width() << "x" << capsule.height();
    EXPECT_EQ(notice.left(), DeskScreen::noticeLeading);
    // QRect::bottom() is the last row inside the rect, hence the - 1. Comparing with the flag
    // checks both ways: at the edge when there is room, and not there when there is none.
    EXPECT_EQ(notice.bottom() == desk->height() - DeskScreen::edgeMargin - 1, c.atTheBottom);
    if (c.width == 680) testing::renderViews(*desk, "desk-page-notice-680");
    // Deleting the page dismisses its notice as well, so the next width starts without one.
    delete desk;
  }
}

TEST_F(DeskPageTest, TheIPadMenuSitsAtTheBottomTrailingCornerWhileItOffersSomething) {
  testing::FakeSidecarService sidecars;
  SidecarModel sidecar(sidecars, clock);
  ViewEnvironment environment;
  environment.put(&sidecar);
  // The menu's visibility hangs on a setting, so the page needs the same store that the test
  // writes to below.
  environment.put<SettingsStore>(&defaults);
  Host window(std::move(environment));
  window.setAttribute(Qt::WA_DontShowOnScreen);
  auto* desk = new DeskScreen(arrangement, displayList, modes, clock);  // as the main window makes it
  desk->setParent(&window);
  window.resize(980, 620);
  desk->resize(980, 620);
  window.show();
  ASSERT_TRUE(desk->sidecarMenu());
  EXPECT_FALSE(desk->sidecarMenu()->isVisible());  // experimental features off
  // Written while the page is showing: the menu has to appear at once, without the page being made
  // again.
  defaults.setValue(Experimental::defaultsKey, PropertyValue(true));
  ASSERT_TRUE(desk->sidecarMenu()->isVisible());
  const QRect menu = desk->sidecarMenu()->geometry();
  EXPECT_EQ(menu.right(), 980 - DeskScreen::edgeMargin - 1);
  EXPECT_EQ(menu.bottom(), 620 - DeskScreen::edgeMargin - 1);
  EXPECT_FALSE(menu.intersects(desk->toolCapsule().geometry()));
}

TEST_F(DeskPageTest, APageMadeBeforeItsWindowPlacesItFindsTheWindowsModelsWhenShown) {
  RotationHost host(clock);
  auto& window = host.window;
  // As the main window does: made without a parent, then placed.
  auto* desk = new DeskScreen(arrangement, displayList, modes, clock);
  // Without a window there is no environment to search, but the inspector exists all the same,
  // just without the rotation picker.
  ASSERT_TRUE(desk->inspector());
  EXPECT_FALSE(desk->inspector()->findChild<RotationPicker*>());
  desk->setParent(&window);
  window.resize(980, 620);
  desk->resize(980, 620);
  window.show();
  ASSERT_TRUE(desk->inspector());
  EXPECT_TRUE(desk->inspector()->findChild<RotationPicker*>());
  // The picker takes the place of the plain reading, so the two are not shown together.
  EXPECT_FALSE(desk->inspector()->hasRow(QStringLiteral("Поворот")));

  // Once built inside its window, the inspector stays what it is while nothing it shows changes:
  // the window server's own show of the mapped window, the window shown again, a refresh that
  // reads the same placements.
  const QPointer<DeskInspector> built = desk->inspector();
  const struct {
    const char* what;
    std::function<void()> act;
  } unchanged[] = {{"the server shows the mapped window",
                    [&] {
                      QShowEvent shown;
                      QSpontaneKeyEvent::setSpontaneous(&shown);
                      QApplication::sendEvent(desk, &shown);
                    }},
                   {"the window is shown again",
                    [&] {
                      window.hide();
                      window.show();
                    }},
                   {"the same placements are read again", [&] { arrangement.reload(); }}};
  for (const auto& c : unchanged) {
    c.act();
    // An inspector that had been replaced would only be marked for deletion. Carrying the
    // deletions out makes the pointer below turn null in that case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(built) << c.what;
    // Being alive is not enough: the page must also still use this inspector and not a second one
    // next to it.
    EXPECT_EQ(desk->inspector(), built.data()) << c.what;
  }
  // Moved into another window, it finds that window's models instead.
  Host other;
  other.setAttribute(Qt::WA_DontShowOnScreen);
  desk->setParent(&other);
  other.resize(980, 620);
  other.show();
  // Qt hides a widget when its parent changes, so showing the new window does not bring the page
  // back and it is shown explicitly.
  desk->show();
  ASSERT_TRUE(desk->inspector());
  EXPECT_FALSE(desk->inspector()->findChild<RotationPicker*>());
  EXPECT_TRUE(desk->inspector()->hasRow(QStringLiteral("Поворот")));
  // The other window is destroyed before the first one. Handing the page back lets it go with the
  // window whose models live as long as it does.
  desk->setParent(&window);
}

// A window without protection shows no protection group: the inspector ends with its last row,
// not with a rule over an empty strip.
TEST_F(DeskPageTest, WithoutProtectionTheInspectorEndsWithItsLastRow) {
  auto* desk = page();
  host.resize(980, 620);
  host.show();
  desk->show();
  ASSERT_TRUE(desk->inspector());
  auto* column = desk->inspector()->layout();
  QWidget* last = nullptr;
  // Walks the layout from its end to the last widget that is not hidden. Spacers and nested
  // layouts have no widget and are passed over.
  for (int i = column->count() - 1; i >= 0 && !last; --i)
    if (auto* widget = column->itemAt(i)->widget(); widget && widget->isVisibleTo(desk->inspector())) last = widget;
  ASSERT_TRUE(last);
  // A row has widgets inside it and a bare rule has none, so having children tells them apart.
  EXPECT_FALSE(last->findChildren<QWidget*>().isEmpty()) << "the inspector ends with an empty rule";
  EXPECT_TRUE(desk->inspector()->hasRow(QStringLiteral("Зеркало")));
}

// The focus moving in the window lays the inspector out again; a pass that moves nothing leaves
// the overlays where they are in the stack, so nothing of the page is drawn again for it.
TEST_F(DeskPageTest, ALayoutPassThatMovesNothingRestacksNoOverlay) {
  auto* desk = page();
  host.resize(980, 620);
  host.show();
  desk->show();
  // Lets the events of the first show run out before the filter is installed, so that their
  // restacking is not counted.
  QApplication::processEvents();
  ASSERT_TRUE(desk->inspector());
  struct Restacks : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      // Adds 1 for a change of stacking order and 0 for any other event. Returning false lets each
      // event go on to its widget.
      count += event->type() == QEvent::ZOrderChange;
      return false;
    }
  } restacks;
  // Direct children are the ones stacked against each other on the page; deeper widgets would tell
  // nothing about the overlays.
  for (auto* child : desk->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->installEventFilter(&restacks);

  // Sent by hand in place of a focus change. The resize that follows keeps the size the page
  // already has, so neither step moves anything.
  QEvent layout(QEvent::LayoutRequest);
  QApplication::sendEvent(desk->inspector(), &layout);
  desk->resize(980, 620);
  QApplication::processEvents();
  EXPECT_EQ(restacks.count, 0);
  const auto children = desk->children();
  // Qt keeps child widgets in stacking order with the topmost last, so a higher index means drawn
  // above. It also shows that the overlays are in the right order and not just left alone.
  EXPECT_GT(children.indexOf(desk->inspector()), children.indexOf(&desk->map())) << "the inspector is over the map";
}

// The inspector's narrow column keeps the whole keep-or-revert question of a rotation readable:
// both answers at their full width, and the question in as many lines as it takes.
TEST_F(DeskPageTest, TheInspectorsRotationQuestionShowsItsAnswersWhole) {
  RotationHost host(clock);
  auto& window = host.window;
  auto& rotation = host.rotation;
  auto* desk = new DeskScreen(arrangement, displayList, modes, clock, &window);
  window.resize(980, 620);
  desk->resize(980, 620);
  window.show();
  ASSERT_TRUE(desk->inspector());
  // The question has to be about the display the inspector shows, so the id comes from the
  // inspector itself.
  const DisplayID shown = desk->inspector()->placement().id;
  rotation.rotate(shown, 90, /*confirmed=*/false);
  // The question shows in the inspector there is: it grows to hold it, once the event loop has
  // delivered the layout's requests.
  for (int turn = 0; turn < 5; ++turn) {
    // Handling one layout request can post another to the parent, so several rounds are run until
    // the inspector's new height has settled.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  ASSERT_TRUE(desk->inspector());
  auto* picker = desk->inspector()->findChild<RotationPicker*>();
  ASSERT_TRUE(picker);
  ASSERT_TRUE(picker->banner()->isVisible());
  for (auto* answer : {picker->banner()->keepButton(), picker->banner()->revertButton()})
    EXPECT_GE(answer->width(), answer->sizeHint().width()) << answer->text().toStdString();
  auto* title = picker->banner()->titleLabel();
  // The title wraps, so its needed height depends on the width it got. A label lower than this
  // would cut off its last line.
  EXPECT_GE(title->height(), title->heightForWidth(title->width()));
  // Every part of the inspector stays inside it.
  for (auto* part : desk->inspector()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (part->isVisible()) {
      // A rect's bottom is its last row, so in an inspector 400 high a part may reach row 399.
      EXPECT_LE(part->geometry().bottom(), desk->inspector()->height() - 1) << part->metaObject()->className();
    }
  }
  testing::renderViews(*desk, "desk-page-rotation-question");
}

TEST_F(DeskPageTest, ADisplayWithoutModesShowsADashAndADisabledMenuAndAMissingOneNoRow) {
  // Display 2 is listed without a current mode, and 3 is missing from the list although the
  // arrangement still places it. These are the two cases told apart below.
  repository.displayList = {Display(2, "DELL U2720Q", false, std::nullopt, false, "DELL U2720Q", false, false)};
  displayList.rename(2, std::nullopt);  // reads the displays
  auto* dell = new DeskInspector(arrangement, *arrangement.placement(2), displayList, modes, &host);
  ASSERT_TRUE(dell->resolutionChip());
  EXPECT_EQ(dell->rowValue(QStringLiteral("Разрешение")), QStringLiteral("—"));
  EXPECT_FALSE(dell->resolutionChip()->isEnabled());
  // The arrangement knows this display but the display list does not, so the whole row is left out
  // instead of showing a dash.
  auto* office = new DeskInspector(arrangement, *arrangement.placement(3), displayList, modes, &host);
  EXPECT_FALSE(office->hasRow(QStringLiteral("Разрешение")));
}

TEST_F(DeskPageTest, TheScaleChoiceAndTheMiniMapShareOneSetting) {
  auto* desk = page();
  // Shares nothing with the page but the arrangement, so each can follow the other's choice
  // through that model alone.
  DeskMiniMap mini(arrangement, nullptr, {});
  EXPECT_TRUE(desk->segment(true).isChecked());
  EXPECT_EQ(mini.scaleChip().kind(), PanelChip::Kind::selected);
  mini.scaleChip().click();
  EXPECT_FALSE(arrangement.physicalScale());
  // The choice is stored as well as kept in the model.
  EXPECT_EQ(defaults.boolValue(ArrangementModel::physicalScaleKey), false);
  EXPECT_EQ(mini.scaleChip().kind(), PanelChip::Kind::plain);
  EXPECT_TRUE(desk->segment(false).isChecked());
  EXPECT_FALSE(desk->segment(true).isChecked());
  mini.scaleChip().click();
  EXPECT_TRUE(arrangement.physicalScale());
  EXPECT_EQ(mini.scaleChip().kind(), PanelChip::Kind::selected);
  EXPECT_TRUE(mini.scaleChip().isChecked());
  // The reverse direction: the page's control changes the setting and the mini map's chip follows.
  desk->segment(false).click();
  EXPECT_FALSE(arrangement.physicalScale());
  EXPECT_EQ(mini.scaleChip().kind(), PanelChip::Kind::plain);
}

TEST_F(DeskPageTest, TheMiniMapOpensTheDeskOnlyThroughTheRouter) {
  int activated = 0;
  std::vector<std::string> opened;
  // The first callback counts activations and the second records the ids of opened windows, so the
  // test can tell which way a click went.
  const MainWindowRouter::OpenWindow openWindow{[&] { ++activated; },
                                                [&](std::string_view id) { opened.emplace_back(id); }};
  // Without a router the button does nothing, although it has working callbacks.
  DeskMiniMap without(arrangement, nullptr, openWindow);
  // A plain chip showing only its symbol; its title names it.
  EXPECT_EQ(without.openButton().kind(), PanelChip::Kind::plain);
  EXPECT_EQ(without.openButton().symbol(), QStringLiteral("arrow.up.left.and.arrow.down.right"));
  EXPECT_TRUE(without.openButton().text().isEmpty());
  EXPECT_EQ(without.openButton().accessibleName(), QStringLiteral("Открыть Стол"));
  without.openButton().click();
  EXPECT_EQ(activated, 0);
  EXPECT_TRUE(opened.empty());

  MainWindowRouter router;
  int hooked = 0;
  // A router with its own open hook uses that in place of the window callbacks, which stay
  // untouched here.
  router.open = [&] { ++hooked; };
  DeskMiniMap with(arrangement, &router, openWindow);
  with.openButton().click();
  EXPECT_EQ(router.section(), MainSection::desk);
  EXPECT_EQ(hooked, 1);
  EXPECT_EQ(activated, 0);
  EXPECT_TRUE(opened.empty());

  router.open = nullptr;
  // Moves the router away from the desk first; otherwise the check after the click would pass
  // without the click doing anything.
  router.setSection(MainSection::presets);
  with.openButton().click();
  EXPECT_EQ(router.section(), MainSection::desk);
  // With no hook the click falls back to the callbacks: the app is activated once and the window
  // "main" opened.
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(opened, std::vector<std::string>{"main"});
}

TEST_F(DeskPageTest, Renders) {
  service.placementList[2].mirrorOf = 2;
  // Given in fractions of the display: it starts at 0.4 and is 0.2 wide, which leaves 0.4 on the
  // right, so the notch is centred.
  service.placementList[0].notch = Rect(0.4, 0, 0.2, 0.035);
  arrangement.reload();
  arrangement.setSelection(2);
  auto* desk = page();
  // Mirroring and splitting again leaves a notice behind, so the picture has it together with the
  // banner of display 3.
  arrangement.mirror(1, 2);
  arrangement.stopMirroring(1);
  clock.advance(1s);
  testing::renderViews(*desk, "desk-page");

  // A mirror dragged out of its stack, with its ghost, the guides and the split label.
  desk->map().resize(980, 620);
  const auto g = desk->map().geometry();
  // The drag goes straight to the model, 260 px down at the scale the map is drawn in, and is not
  // released, so the render catches it half way.
  arrangement.dragChanged(3, Size{0, 260}, g.tiles.front().scale);
  testing::renderViews(*desk, "desk-page-dragging");
  // Ends the drag without applying it, so the mini map below is drawn from the resting
  // arrangement.
  arrangement.dragCancelled();

  DeskMiniMap mini(arrangement, nullptr, {});
  mini.resize(320, 140);
  testing::renderViews(mini, "desk-mini-map");

  // Starts at -1200 and is 1180 wide, so its right edge is at -20: a gap of 20 stays between it
  // and the panel.
  service.placementList.push_back(placed(4, "Sidecar", Rect(-1200, 0, 1180, 820)));
  service.placementList.back().isVirtual = true;
  arrangement.reload();
  DisplayMap tiles(arrangement, DisplayMap::Style::window, false);
  tiles.resize(700, 360);
  testing::renderViews(tiles, "display-map-tiles");
}

}  // namespace
}  // namespace tarnivox

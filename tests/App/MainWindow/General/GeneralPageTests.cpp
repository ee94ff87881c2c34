// The general page over stand-in models: what it shows with and without each optional model, what
// its controls write (the Dock mode, the settings keys, the key model, the language, the settings
// file), and its renders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "App/DockPresence.hpp"
#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Entities/Settings/MenuBarIcon.hpp"
#include "Features/Brightness/DeepDimModel.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/GroupDisplays/DisplayGroupsModel.hpp"
#include "Features/Hotkeys/HotkeysModel.hpp"
#include "Features/KeepAwake/KeepAwakeModel.hpp"
#include "Features/LaunchAtLogin/LaunchAtLoginModel.hpp"
#include "Features/MediaKeys/MediaKeysModel.hpp"
#include "Features/TransferSettings/SettingsTransferModel.hpp"
#include "Features/UpdateApp/UpdatesModel.hpp"
#include "Platform/Presets/JSONPresetStore.hpp"
#include "Platform/Settings/LocalSettingsFiles.hpp"
#include "Screens/MainWindow/General/AppIconTiles.hpp"
#include "Screens/MainWindow/General/GeneralPage.hpp"
#include "Screens/MainWindow/General/GeneralPageContent.hpp"
#include "Screens/MainWindow/General/LanguageRow.hpp"
#include "Screens/MainWindow/General/SettingsFileRow.hpp"
#include "Screens/MainWindow/MainWindowScreen.hpp"
#include "Shared/Controls/LinkButton.hpp"
#include "Shared/Controls/PageScaffold.hpp"
#include "Shared/Controls/PageSection.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Controls/ViewEnvironment.hpp"
#include "Shared/Style/Panel.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"
#include "Support/Doubles/FakeLightServices.hpp"
#include "Support/Doubles/FakeSystemServices.hpp"
#include "Support/FileContents.hpp"
#include "Support/TempDir.hpp"
#include "Support/ViewTesting.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"
#include "System/WindowServer/WindowServer.hpp"
#include "Widgets/HUDStylePicker/HUDStylePicker.hpp"

namespace tarnivox {
namespace {

namespace Content = GeneralPageContent;
using testing::FakeDeepDimService;
using testing::FakeDisplayRepository;
using testing::FakeHotkeyRegistry;
using testing::FakeLoginItem;
using testing::FakeMediaKeySource;
using testing::FakeSleepPrevention;
using testing::FakeUpdater;
using testing::FakeXDRBoostService;
using testing::RecordingURLOpener;

// Builds the stored form of a language list, an array of strings. An empty list still gives a
// value, an empty array, which is a different case from an absent key.
PropertyValue list(std::initializer_list<const char*> codes) {
  PropertyArray values;
  for (const char* code : codes) values.emplace_back(code);
  return PropertyValue(values);
}

// ---- What the page works out ----

TEST(GeneralPageContent, TheHUDStyleSwitchesTheKeyHUDAndKeepsTheStoredLook) {
  // Two settings make up the style: whether the key HUD is on, and which look it has. Each case
  // sets both, perhaps writes a style, then compares the settings, the model and the style read
  // back. Writing none over "scale" must turn the HUD off and leave "scale" stored, so that
  // switching back on can find the look again.
  struct Case {
    const char* name;
    bool enabledBefore;
    std::optional<std::string> lookBefore;
    // The inner optional is a choice in itself: empty means the HUD is switched off. That is why
    // one case passes std::optional<HUDLook>(), an engaged outer value holding an empty inner one,
    // where a bare std::nullopt would write nothing.
    std::optional<std::optional<HUDLook>> write;  // none: only read
    bool enabledAfter;
    std::optional<std::string> lookAfter;
    std::optional<HUDLook> read;
  };
  const std::vector<Case> cases{
      {"off, write compact", false, std::nullopt, std::optional<HUDLook>(HUDLook::compact), true, "compact",
       HUDLook::compact},
      {"scale, write none", true, "scale", std::optional<HUDLook>(), false, "scale", std::nullopt},
      {"off reads none", false, "scale", std::nullopt, false, "scale", std::nullopt},
      {"on without a look reads compact", true, std::nullopt, std::nullopt, true, std::nullopt, HUDLook::compact},
      {"on with an unreadable look reads compact", true, "large", std::nullopt, true, "large", HUDLook::compact},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualClock clock;
    MemorySettingsStore defaults;
    FakeMediaKeySource source;
    // With no system HUD the model counts as enabled whatever is stored, as the next test shows,
    // and the cases that start or end with the HUD off could not be reached.
    source.systemHUD = true;
    MediaKeysModel keys(source, defaults, clock, nullptr);
    keys.setEnabled(c.enabledBefore);
    // The look goes in as raw text past the typed API, so that a case can hold "large", which no
    // look answers to. Reading it falls back to compact but must leave the stored text as it was.
    if (c.lookBefore) defaults.setValue(HUDLook::defaultsKey, PropertyValue(*c.lookBefore));
    if (c.write) Content::setHUDStyle(keys, defaults, *c.write);
    // The stored flag and the model's own state are checked apart, since a change that reached
    // just one of them would still look right from the other side.
    EXPECT_EQ(defaults.boolValue(MediaKeysModel::enabledKey), c.enabledAfter);
    EXPECT_EQ(keys.isEnabled(), c.enabledAfter);
    const auto look = defaults.value(HUDLook::defaultsKey);
    EXPECT_EQ(look ? std::optional(*look->get<std::string>()) : std::nullopt, c.lookAfter);
    EXPECT_EQ(Content::hudStyle(keys, defaults), c.read);
  }
}

// When there is no system HUD to hand over to, the model reports itself enabled even over a stored
// false, and the style read is the stored look, or compact if there is none. With false and
// "scale" stored, the result is scale.
TEST(GeneralPageContent, WithoutASystemHUDTheStyleIsAlwaysOneOfOurLooksAndAStoredSystemChoiceIsKept) {
  // Settings written where the system's HUD was chosen ("customKeyHUD" false) load as our look.
  struct Case {
    const char* name;
    std::optional<bool> stored;
    std::optional<std::string> look;
    std::optional<HUDLook> read;
  };
  const std::vector<Case> cases{
      {"nothing stored", std::nullopt, std::nullopt, HUDLook::compact},
      {"the system's HUD stored", false, std::nullopt, HUDLook::compact},
      {"the system's HUD stored over a look", false, "scale", HUDLook::scale},
      {"ours stored", true, "compact", HUDLook::compact},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualClock clock;
    MemorySettingsStore defaults;
    // The settings are filled before the model is built, the way a launch meets settings left by
    // an earlier run.
    if (c.stored) defaults.setValue(MediaKeysModel::enabledKey, PropertyValue(*c.stored));
    if (c.look) defaults.setValue(HUDLook::defaultsKey, PropertyValue(*c.look));
    FakeMediaKeySource source;
    MediaKeysModel keys(source, defaults, clock, nullptr);
    EXPECT_FALSE(keys.offersSystemHUD());
    EXPECT_TRUE(keys.isEnabled());
    EXPECT_EQ(Content::hudStyle(keys, defaults), c.read);
    // Being enabled here is an answer, not a write: a stored false must still be false afterwards,
    // and an absent key must stay absent. Settings carried back to a system with its own HUD then
    // keep the user's choice.
    EXPECT_EQ(defaults.value(MediaKeysModel::enabledKey),
              c.stored ? std::optional(PropertyValue(*c.stored)) : std::nullopt);
  }
}

// A stored boolean false is what hides the icon. An absent key, or a value of another type such as
// the string "no", leaves it shown, so damaged settings do not take the icon away.
TEST(GeneralPageContent, TheMenuBarIconIsShownUnlessFalseIsStored) {
  const std::vector<std::pair<std::optional<PropertyValue>, bool>> cases{
      {std::nullopt, true}, {PropertyValue(true), true}, {PropertyValue("no"), true}, {PropertyValue(false), false}};
  for (const auto& [stored, shown] : cases) EXPECT_EQ(MenuBarIcon::isShown(stored), shown);
}

// The stored value must be a list made up of strings. One element of another type spoils the whole
// list: "de" followed by the number 2 gives the empty code, although its first element alone would
// do. A bare string, an empty list and an absent key give the empty code too.
TEST(GeneralPageContent, TheSavedLanguageIsTheFirstOfAStoredListOfStrings) {
  const std::vector<std::pair<std::optional<PropertyValue>, const char*>> cases{
      {list({"de", "en"}), "de"},
      {list({}), ""},
      {PropertyValue("de"), ""},
      {std::nullopt, ""},
      {PropertyValue(PropertyArray{PropertyValue("de"), PropertyValue(2)}), ""},
  };
  for (const auto& [stored, saved] : cases) {
    MemorySettingsStore defaults;
    if (stored) defaults.setValue(Content::languagesKey, *stored);
    EXPECT_EQ(Content::savedLanguage(defaults).toStdString(), saved);
  }
}

// A binding is usable when its command opens the control panel, it has a combination and no
// problem is recorded under its id. The search goes on past unusable ones: in the last case the
// first binding is taken, so the second one's combination is returned.
TEST(GeneralPageContent, TheHiddenIconTextsNameTheFirstUsableControlPanelCombination) {
  const auto pult = AppCommand::open(AppCommand::Surface::pult);
  const auto desk = AppCommand::open(AppCommand::Surface::desk);
  const Uuid first = Uuid::random(), second = Uuid::random();
  // The second binding gets a combination of its own, so the last case can tell which of the two
  // bindings was picked.
  const KeyCombo other(2, KeyCombo::command | KeyCombo::shift);
  struct Case {
    const char* name;
    std::vector<HotkeyBinding> bindings;
    std::map<Uuid, HotkeyProblem> problems;
    std::optional<KeyCombo> combo;
  };
  const std::vector<Case> cases{
      {"the default binding", HotkeyBinding::defaults(), {}, KeyCombo::controlPanel},
      {"without a combination", {HotkeyBinding(first, std::nullopt, pult)}, {}, std::nullopt},
      {"a duplicate", {HotkeyBinding(first, KeyCombo::controlPanel, pult)}, {{first, HotkeyProblem::duplicate}},
       std::nullopt},
      {"taken", {HotkeyBinding(first, KeyCombo::controlPanel, pult)}, {{first, HotkeyProblem::taken}}, std::nullopt},
      {"another command", {HotkeyBinding(first, KeyCombo::controlPanel, desk)}, {}, std::nullopt},
      {"the first usable one",
       {HotkeyBinding(first, KeyCombo::controlPanel, pult), HotkeyBinding(second, other, pult)},
       {{first, HotkeyProblem::taken}},
       other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Content::controlPanelCombo(c.bindings, c.problems), c.combo);
  }
  // Both texts name the combination only if one was found, and otherwise send the reader to the
  // applications menu, so they do not promise keys that would do nothing. The wording is pinned to
  // the letter, so a change of text has to be made here as well.
  EXPECT_EQ(Content::hiddenIconCaption(KeyCombo::controlPanel).toStdString(),
            "Без значка «Пульт» открывается сочетанием Super+Alt+D");
  EXPECT_EQ(Content::hiddenIconCaption(std::nullopt).toStdString(),
            "Без значка окно открывается из меню приложений");
  EXPECT_EQ(Content::menuBarHelp(std::nullopt).toStdString(),
            "Без значка окно открывается, если снова открыть приложение из меню приложений. Сочетание для "
            "«Пульта» можно задать в «Горячих клавишах».");
  EXPECT_EQ(Content::menuBarHelp(KeyCombo::controlPanel).toStdString(),
            "Без значка «Пульт» открывается сочетанием Super+Alt+D, а окно — если снова открыть приложение из меню "
            "приложений. Это работает всегда, даже если удалить сочетание в «Горячих клавишах».");
}

// An empty version string is the "no version" case; it gives a dash in place of the number.
TEST(GeneralPageContent, TheVersionLineShowsADashForNoVersion) {
  EXPECT_EQ(Content::versionLine("2.4").toStdString(), "Версия 2.4");
  EXPECT_EQ(Content::versionLine("").toStdString(), "Версия —");
}

// ---- The page ----

// A root view carrying the page's environment.
class Host : public QWidget, public EnvironmentHost {
 public:
  // The page's constructor takes just the Dock model, the key model, the support address and the
  // settings. The other models reach it through this parent's environment, which therefore has to
  // be filled before the page is built.
  explicit Host(ViewEnvironment environment) : EnvironmentHost(std::move(environment)) {}
};

// Holds real models over fake services, sharing one settings store, so a test can act through a
// control and read the result from the model, the settings or the fake. Members are built in the
// order they are declared and many hold references to earlier ones, so moving a declaration can
// hand a model something not yet built.
class GeneralPageTest : public ::testing::Test {
 protected:
  // The window server reads the desk and the Dock model uses the server, so the three are declared
  // in that order. The desk has one built-in display whose id, 1, is also the id given headroom in
  // everything().
  GeneralPageTest()
      : desk(DeskFile::parse(R"({"displays": [{"id": 1, "builtIn": true, "main": true, "screenName": "Panel",
                                  "modes": [{"id": 1, "width": 1512, "height": 982}]}]})",
                             "/tmp")),
        server(desk),
        dock(defaults, clock, server) {}

  // Every optional model.
  ViewEnvironment everything() {
    // The headroom of display 1 is in place before refresh() runs. The test without headroom skips
    // both steps and expects the boost keys row to be hidden.
    repository.displayList = {};
    boostService.headroomMap[1] = EDRHeadroom{1, 2, true, false};
    xdrBoost = std::make_unique<XDRBoostModel>(boostService, repository, defaults);
    xdrBoost->refresh();
    deepDim = std::make_unique<DeepDimModel>(deepDimService, repository, defaults);
    // The environment is given plain pointers, and the fixture keeps owning the models. The two
    // models held by unique_ptr are made anew on each call, so an environment from an earlier call
    // must not be used after a second one.
    ViewEnvironment environment;
    environment.put(&hotkeys);
    environment.put(&launchAtLogin);
    environment.put(&updates);
    environment.put(deepDim.get());
    environment.put(xdrBoost.get());
    environment.put(&keepAwake);
    environment.put(&transfer);
    environment.put(&groups);
    // The cast hands over the interface type. Without it the pointer's type would be the recording
    // double's, which page code does not know and could not ask for.
    environment.put(static_cast<URLOpener*>(&opener));
    return environment;
  }

  // False stands for a null key model, for which the page builds no HUD section; true takes the
  // fixture's model, whose source has a system HUD.
  GeneralPage* makePage(ViewEnvironment environment, bool withKeys) {
    return makePage(std::move(environment), withKeys ? &mediaKeys : nullptr);
  }
  GeneralPage* makePage(ViewEnvironment environment, MediaKeysModel* keys) {
    // Replacing the host deletes the former one together with its page, so page pointers from an
    // earlier call are dead after this line.
    host = std::make_unique<Host>(std::move(environment));
    auto* page = new GeneralPage(dock, keys, QStringLiteral("https://tarnivox.io/support"), defaults, host.get());
    // The check reads the flag each time it is called, so a test can change hasTray later. It is
    // installed before the page goes on screen, because the page asks when it is shown.
    page->setSystemTrayCheck([this] { return hasTray; });
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    testing::onScreen(host.get(), QSize(760, 1600));
    return page;
  }

  // Asks for the widget's own hidden flag rather than isVisible(), so a row inside a hidden group
  // still counts as shown; that is why tests check a group and its rows separately. A null
  // pointer, for a row that was not built, counts as not shown.
  static bool shown(const QWidget* widget) { return widget && !widget->isHidden(); }

  bool hasTray = true;  // what the desktop says about its system tray
  VirtualClock clock;
  MemorySettingsStore defaults;
  DeskState desk;
  WindowServer server;
  ScopedLogCapture logs;
  DockPresence dock;
  // The picker's three tiles: a system that shows a HUD of its own.
  FakeMediaKeySource keySource = [] {
    // Setting the flag inside the initializer makes it true before the key model, declared next,
    // is built over this source. An assignment in a test body would come after that.
    FakeMediaKeySource source;
    source.systemHUD = true;
    return source;
  }();
  MediaKeysModel mediaKeys{keySource, defaults, clock, nullptr};
  FakeHotkeyRegistry registry;
  // The action is empty because no test here presses a key. Over empty settings the model starts
  // from the default bindings, which is where the caption's Super+Alt+D comes from.
  HotkeysModel hotkeys{registry, defaults, [](const AppCommand&) {}};
  FakeLoginItem loginItem;
  LaunchAtLoginModel launchAtLogin{loginItem};
  FakeUpdater updater;
  UpdatesModel updates{updater};
  FakeDisplayRepository repository;
  FakeDeepDimService deepDimService;
  std::unique_ptr<DeepDimModel> deepDim;
  FakeXDRBoostService boostService;
  std::unique_ptr<XDRBoostModel> xdrBoost;
  FakeSleepPrevention sleep;
  KeepAwakeModel keepAwake{sleep, defaults};
  testing::TempDir folder;
  // Neither the file nor its folder exists when the store is built. The settings file test writes
  // both later and expects their contents in the export, so the store has to read the file when
  // asked and not just at construction.
  JSONPresetStore presetStore{folder.path("data/presets.json")};
  LocalSettingsFiles files;
  SettingsTransferModel transfer{presetStore, defaults, files};
  DisplayGroupsModel groups{repository, defaults, [] { return std::vector<Display>{}; }};
  RecordingURLOpener opener;
  // Declared last and so destroyed first: the page goes away while the fixture's models it points
  // to are still alive.
  std::unique_ptr<Host> host;
};

// An empty environment and a null key model are the least a page can be given. The icon is hidden
// beforehand so that the caption has a reason to appear, and the settings are copied after that
// write, so the final comparison covers the page's own doings alone.
TEST_F(GeneralPageTest, WithoutOptionalModelsOnlyTheAlwaysShownRowsAreThere) {
  defaults.setValue(MenuBarIcon::defaultsKey, PropertyValue(false));
  const auto before = defaults.dictionary();
  auto* page = makePage({}, false);
  EXPECT_FALSE(shown(page->updateBanner()));
  EXPECT_TRUE(shown(page->iconTiles()));
  ASSERT_TRUE(shown(page->hiddenIconCaption()));
  EXPECT_EQ(page->hiddenIconCaption()->text().toStdString(), "Без значка окно открывается из меню приложений");
  EXPECT_TRUE(shown(page->languageRow()));
  EXPECT_TRUE(shown(page->tourRow()));
  EXPECT_TRUE(shown(page->rememberRow()));
  EXPECT_TRUE(shown(page->experimentalRow()));
  // Null rather than hidden: a section whose model is missing is not built at all, so code that
  // uses these accessors has to check for null.
  EXPECT_EQ(page->hudSection(), nullptr);
  EXPECT_EQ(page->loginRow(), nullptr);
  EXPECT_EQ(page->updatesRow(), nullptr);
  EXPECT_EQ(page->keepAwakeRow(), nullptr);
  EXPECT_EQ(page->settingsFileRow(), nullptr);
  EXPECT_EQ(page->restartButton(), nullptr);
  // The remembered settings are on while the key is absent; the experiments off.
  EXPECT_TRUE(page->switchOf(page->rememberRow())->isChecked());
  EXPECT_FALSE(page->switchOf(page->experimentalRow())->isChecked());
  // Opening the page writes nothing.
  EXPECT_EQ(defaults.dictionary(), before);
}

// The click turns the icon off, since nothing is stored and an absent key means shown. The caption
// then takes its combination from the hotkeys model, where the test without that model gets the
// applications menu text.
TEST_F(GeneralPageTest, TheHiddenIconCaptionNamesTheDefaultBinding) {
  auto* page = makePage(everything(), true);
  EXPECT_FALSE(shown(page->hiddenIconCaption()));
  QTest::mouseClick(page->iconTiles()->menuBarTile(), Qt::LeftButton);
  EXPECT_FALSE(MenuBarIcon::isShown(defaults.value(MenuBarIcon::defaultsKey)));
  ASSERT_TRUE(shown(page->hiddenIconCaption()));
  EXPECT_EQ(page->hiddenIconCaption()->text().toStdString(), "Без значка «Пульт» открывается сочетанием Super+Alt+D");
  EXPECT_EQ(page->iconTiles()->menuBarColumn()->toolTip(), Content::menuBarHelp(KeyCombo::controlPanel));
}

TEST_F(GeneralPageTest, TheIconTilesFollowTheModeAndTheMenuBarFlag) {
  auto* page = makePage({}, false);
  auto* tiles = page->iconTiles();
  // The mode and the flag are changed behind the page's back, after it was built, so the tiles
  // pass only if they follow the model and the settings and not just their own clicks.
  dock.setMode(DockIconMode::never);
  defaults.setValue(MenuBarIcon::defaultsKey, PropertyValue(false));
  EXPECT_EQ(tiles->menuBarTile()->text().toStdString(), "Скрыт");
  for (auto* tile : tiles->dockTiles()) EXPECT_TRUE(tile->isEnabled());
  EXPECT_TRUE(tiles->menuBarTile()->isEnabled());
  EXPECT_THAT(std::vector<bool>({tiles->dockTiles()[0]->isOn(), tiles->dockTiles()[1]->isOn(),
                                 tiles->dockTiles()[2]->isOn(), tiles->menuBarTile()->isOn()}),
              ::testing::ElementsAre(false, false, true, false));

  struct Case {
    int tile;
    DockIconMode mode;
    bool menuTileDockIcon;
  };
  // The Dock tiles stand in the order when a window is open, always, never. Starting from never,
  // the clicks go to 1, 0 and 2, so each one really changes the mode. The menu tile's drawing
  // includes a Dock icon for "always" alone.
  for (const auto& c : std::vector<Case>{{1, DockIconMode::always, true},
                                         {0, DockIconMode::whenWindowOpen, false},
                                         {2, DockIconMode::never, false}}) {
    QTest::mouseClick(tiles->dockTiles()[std::size_t(c.tile)], Qt::LeftButton);
    EXPECT_EQ(dock.mode(), c.mode);
    EXPECT_EQ(defaults.stringValue(DockPresence::defaultsKey), rawValue(c.mode));
    EXPECT_EQ(tiles->menuBarTile()->shows().dockIcon, c.menuTileDockIcon);
    EXPECT_TRUE(tiles->dockTiles()[std::size_t(c.tile)]->isOn());
  }
  // A Dock tile's drawing shows the menu-bar icon as the flag says; "Никогда" no Dock icon.
  EXPECT_EQ(tiles->dockTiles()[2]->shows(), (AppIconPreview::Shows{true, false, false}));
  // The flag has been false since the start of the test, so this click turns it on. The Dock tiles
  // must be redrawn along with the menu tile, as their drawings include the menu-bar icon.
  QTest::mouseClick(tiles->menuBarTile(), Qt::LeftButton);
  EXPECT_EQ(tiles->menuBarTile()->text().toStdString(), "Показан");
  EXPECT_EQ(tiles->dockTiles()[1]->shows(), (AppIconPreview::Shows{false, true, true}));
}

// Where the desktop has no system tray, the icon that is switched on is seen nowhere: the tile
// says so in its name, drawing and tooltip, and the caption tells how to reach the window.
TEST_F(GeneralPageTest, WithoutASystemTrayTheMenuTileSaysTheIconIsNotSeen) {
  // Set before the page is made, because the page asks for the tray when it first goes on screen.
  hasTray = false;
  auto* page = makePage({}, false);
  auto* tiles = page->iconTiles();
  auto* tile = tiles->menuBarTile();
  EXPECT_EQ(tile->text().toStdString(), "Не виден");
  EXPECT_TRUE(tile->isOn());  // the choice stays on
  EXPECT_FALSE(tile->shows().menuBarIcon);
  for (auto* dockTile : tiles->dockTiles()) EXPECT_FALSE(dockTile->shows().menuBarIcon);
  // The note about the missing tray is put in front of the usual help, which stays in the tooltip
  // after it.
  EXPECT_TRUE(tiles->menuBarColumn()->toolTip().startsWith(QString::fromUtf8(AppIconTiles::noTrayHelp)));
  EXPECT_TRUE(shown(page->hiddenIconCaption()));
  testing::renderViews(*tiles, "general-icon-tiles-without-tray");

  QTest::mouseClick(tile, Qt::LeftButton);  // switched off: hidden, as anywhere
  EXPECT_EQ(tile->text().toStdString(), "Скрыт");
  EXPECT_EQ(defaults.value(MenuBarIcon::defaultsKey), PropertyValue(false));
  // Switching the icon back on returns to "not seen", not to "shown": the missing tray changes how
  // the on state is named and leaves the off state alone.
  QTest::mouseClick(tile, Qt::LeftButton);
  EXPECT_EQ(tile->text().toStdString(), "Не виден");
  // A tray appears (a panel started); the page asks again when shown.
  hasTray = true;
  // Changing the flag notifies nobody, so the page is hidden and shown to make it ask again.
  // Dropping this pair would leave the tile at its old text.
  page->hide();
  page->show();
  EXPECT_EQ(tile->text().toStdString(), "Показан");
  EXPECT_TRUE(tile->shows().menuBarIcon);
  EXPECT_FALSE(shown(page->hiddenIconCaption()));
  EXPECT_FALSE(tiles->menuBarColumn()->toolTip().contains(QString::fromUtf8(AppIconTiles::noTrayHelp)));
}

// The row compares the saved language with the one the app was launched in. Launched in "de",
// choosing "uk" offers the restart, and choosing "de" again withdraws it, even though the stored
// list is now just "de" and no longer "de", "en": the first code is what counts.
TEST_F(GeneralPageTest, ALanguageIsStoredOnlyWhenChosenAndTheRestartOffersItselfWhileItDiffers) {
  defaults.setValue(Content::languagesKey, list({"de", "en"}));
  int relaunches = 0;
  auto* row = new LanguageRow(defaults, QStringLiteral("de"), [&] { ++relaunches; });
  // The row is made without a parent, so this pointer is what deletes it.
  std::unique_ptr<QWidget> owner(row);
  auto* picker = row->picker();
  EXPECT_EQ(picker->currentData().toString().toStdString(), "de");
  EXPECT_TRUE(row->caption()->isHidden());
  EXPECT_TRUE(row->restartButton()->isHidden());

  const auto choose = [&](const QString& code) {
    const int index = picker->findData(code);
    picker->setCurrentIndex(index);
    // Qt emits activated for a user's choice and not for setCurrentIndex(), so the signal is sent
    // by hand. The row writes on that signal, which keeps a mere change of index from storing a
    // language.
    emit picker->activated(index);
  };
  choose(QStringLiteral("uk"));
  EXPECT_EQ(defaults.value(Content::languagesKey), list({"uk"}));
  EXPECT_FALSE(row->caption()->isHidden());
  EXPECT_EQ(row->caption()->text().toStdString(), "Язык сменится после перезапуска");
  ASSERT_FALSE(row->restartButton()->isHidden());
  row->restartButton()->click();
  EXPECT_EQ(relaunches, 1);

  // The empty code belongs to the entry for the system's language. Choosing it removes the key
  // instead of storing an empty list, so the app's own override is gone entirely.
  choose(QString());
  EXPECT_FALSE(defaults.contains(Content::languagesKey));
  choose(QStringLiteral("de"));
  EXPECT_EQ(defaults.value(Content::languagesKey), list({"de"}));
  EXPECT_TRUE(row->caption()->isHidden());
  EXPECT_TRUE(row->restartButton()->isHidden());
}

TEST_F(GeneralPageTest, BackToTheSystemsLanguagesAtLaunchHidesTheRestart) {
  // An empty launch language means the app was started following the system. The relaunch callback
  // may be null here because the test does not click the restart button.
  auto* row = new LanguageRow(defaults, QString(), nullptr);
  std::unique_ptr<QWidget> owner(row);
  EXPECT_EQ(row->picker()->currentIndex(), 0);
  EXPECT_EQ(row->picker()->itemText(0).toStdString(), "Как в системе");
  const int uk = row->picker()->findData(QStringLiteral("uk"));
  row->picker()->setCurrentIndex(uk);
  emit row->picker()->activated(uk);
  EXPECT_FALSE(row->restartButton()->isHidden());
  row->picker()->setCurrentIndex(0);
  emit row->picker()->activated(0);
  EXPECT_FALSE(defaults.contains(Content::languagesKey));
  EXPECT_TRUE(row->restartButton()->isHidden());
  EXPECT_TRUE(row->caption()->isHidden());
}

// The three tiles are the system's HUD, compact and scale, in that order. The fixture stores
// nothing and its source has a system HUD, so the first one starts out selected.
TEST_F(GeneralPageTest, ThePickerMarksTheChosenLookAndWritesTheClickedOne) {
  auto* page = makePage(everything(), true);
  auto* picker = page->hudPicker();
  ASSERT_NE(picker, nullptr);
  const auto selected = [&] {
    std::vector<bool> flags;
    for (auto* tile : picker->tiles()) {
      // A screen reader learns of the selection through this state, so it has to agree with the
      // tile's own flag after each click.
      auto* accessible = QAccessible::queryAccessibleInterface(tile);
      EXPECT_EQ(accessible->state().selected, tile->isSelected());
      flags.push_back(tile->isSelected());
    }
    return flags;
  };
  EXPECT_THAT(selected(), ::testing::ElementsAre(true, false, false));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(picker->tiles()[2])->text(QAccessible::Name).toStdString(),
            "Со шкалой");
  // With the custom HUD off the key rows stay hidden, though both models are there.
  EXPECT_FALSE(shown(page->keyRows()));

  // One click does two things, switching the key HUD on and storing the look. The key rows appear
  // with it, since they need the HUD on and at least one of the boost and deep dim rows to show.
  QTest::mouseClick(picker->tiles()[2], Qt::LeftButton);
  EXPECT_TRUE(mediaKeys.isEnabled());
  EXPECT_EQ(defaults.stringValue(HUDLook::defaultsKey), "scale");
  EXPECT_THAT(selected(), ::testing::ElementsAre(false, false, true));
  EXPECT_TRUE(shown(page->keyRows()));
  EXPECT_TRUE(shown(page->boostKeysRow()));
  EXPECT_TRUE(shown(page->deepDimKeysRow()));

  // Going back to the system's HUD switches the model off but keeps "scale" in the settings, the
  // same rule the style function is tested for above.
  QTest::mouseClick(picker->tiles()[0], Qt::LeftButton);
  EXPECT_FALSE(mediaKeys.isEnabled());
  EXPECT_EQ(defaults.stringValue(HUDLook::defaultsKey), "scale");
  EXPECT_THAT(selected(), ::testing::ElementsAre(true, false, false));
  EXPECT_FALSE(shown(page->keyRows()));
}

TEST_F(GeneralPageTest, WithoutASystemHUDThePickerOffersOurTwoLooksAndShowsTheKeyRows) {
  defaults.setValue(MediaKeysModel::enabledKey, PropertyValue(false));  // the system's HUD, chosen elsewhere
  FakeMediaKeySource source;
  MediaKeysModel keys(source, defaults, clock, nullptr);
  auto* page = makePage(everything(), &keys);
  auto* picker = page->hudPicker();
  ASSERT_NE(picker, nullptr);
  // No look in the list is empty, which shows that the system's tile is left out rather than
  // disabled. The indices shift with it: scale is tile 1 here and tile 2 in the picker with three
  // tiles.
  std::vector<std::optional<HUDLook>> looks;
  for (auto* tile : picker->tiles()) looks.push_back(tile->look());
  EXPECT_EQ(looks, (std::vector<std::optional<HUDLook>>{HUDLook::compact, HUDLook::scale}));
  EXPECT_TRUE(picker->tiles()[0]->isSelected());
  EXPECT_TRUE(shown(page->keyRows()));
  QTest::mouseClick(picker->tiles()[1], Qt::LeftButton);
  EXPECT_EQ(defaults.stringValue(HUDLook::defaultsKey), "scale");
  EXPECT_TRUE(picker->tiles()[1]->isSelected());
  testing::renderViews(*picker, QStringLiteral("hud-style-picker-without-system-hud"));
}

TEST_F(GeneralPageTest, WithoutHeadroomAndDeepDimTheKeyRowsStayHidden) {
  ViewEnvironment environment;
  xdrBoost = std::make_unique<XDRBoostModel>(boostService, repository, defaults);
  environment.put(xdrBoost.get());
  // The key HUD is switched on so that it cannot be the reason for the hidden rows; what remains
  // is the lack of headroom and of a deep dim model.
  mediaKeys.setEnabled(true);
  auto* page = makePage(std::move(environment), true);
  EXPECT_FALSE(shown(page->boostKeysRow()));
  EXPECT_FALSE(shown(page->keyRows()));
}

TEST_F(GeneralPageTest, ThePageFitsTheNarrowestDetailColumn) {
  auto* page = makePage(everything(), true);
  // The content's own minimum is measured, because a scroll area around it could be made narrower
  // than its content and hide the overflow.
  EXPECT_LE(page->scaffold()->widget()->minimumSizeHint().width(), MainWindowScreen::detailMinimumWidth);
  // Narrowed, the HUD tiles shrink their previews rather than pushing the rows out of the page.
  host->resize(MainWindowScreen::detailMinimumWidth, 1700);
  // A resize is followed by posted layout requests, and handling one can post more for nested
  // layouts. Several rounds let the positions settle before they are read.
  for (int i = 0; i < 12; ++i) QCoreApplication::processEvents();
  const auto* control = page->switchOf(page->experimentalRow());
  // Takes the switch's right edge in the host's coordinates. The switch sits at the end of its
  // row, so if it is inside the host the row has not been pushed out.
  EXPECT_LE(control->mapTo(host.get(), QPoint(control->width(), 0)).x(), host->width());
  testing::renderViews(*host, QStringLiteral("general-page-narrow"));
}

TEST_F(GeneralPageTest, TheSwitchesWriteTheirModelsAndKeys) {
  auto* page = makePage(everything(), true);
  page->switchOf(page->experimentalRow())->click();
  EXPECT_TRUE(defaults.boolValue(Experimental::defaultsKey));
  page->switchOf(page->rememberRow())->click();
  // The second argument is the value for an absent key. Asking with true means the false read here
  // was really stored; the switch starts on with no key, so the click turns it off.
  EXPECT_FALSE(defaults.boolValue("rememberDisplaySettings", true));
  page->switchOf(page->keepAwakeRow())->click();
  EXPECT_TRUE(keepAwake.isEnabled());
  page->switchOf(page->loginRow())->click();
  EXPECT_EQ(loginItem.current, LoginItemStatus::on);
  EXPECT_FALSE(shown(page->approvalRow()));
  page->switchOf(page->autoUpdatesRow())->click();
  EXPECT_TRUE(updater.automatic);
  // Waiting for approval: the switch stays on and the approval row shows.
  loginItem.needsApproval = true;
  // Login is on from the earlier click, so the first click turns it off and the second asks for it
  // again, this time meeting the need for approval. The switch stays on in that state, because the
  // user's wish stands while the system waits for consent.
  page->switchOf(page->loginRow())->click();
  page->switchOf(page->loginRow())->click();
  EXPECT_EQ(loginItem.current, LoginItemStatus::requiresApproval);
  EXPECT_TRUE(page->switchOf(page->loginRow())->isChecked());
  EXPECT_TRUE(shown(page->approvalRow()));
  page->approvalRow()->findChild<PanelChip*>()->click();
  EXPECT_EQ(loginItem.settingsOpened, 1);
  // The tour again.
  defaults.setValue(Content::welcomeSeenKey, PropertyValue(true));
  // The tour is asked for again by storing false, not by removing the key: reading with a default
  // of true proves the value, and contains() proves that the key is there.
  page->tourRow()->findChild<PanelChip*>()->click();
  EXPECT_FALSE(defaults.boolValue(Content::welcomeSeenKey, true));
  EXPECT_TRUE(defaults.contains(Content::welcomeSeenKey));
  // The support link opens its page.
  page->donationLink()->click();
  EXPECT_THAT(opener.opened, ::testing::ElementsAre("https://tarnivox.io/support"));
}

TEST_F(GeneralPageTest, TheSettingsFileGoesOutAndComesBackThroughTheChooser) {
  ASSERT_TRUE(QDir().mkpath(folder.path("data")));
  // The counts in the message come from this file: two presets, though both are empty objects, and
  // one rule give "пресетов 2, правил 1".
  testing::writeFile(folder.path("data/presets.json"),
                     R"({"presets":[{},{}],"rules":[{"id":"AAAAAAAA-1111-3333-4444-555555555555","isEnabled":true,)"
                     R"("trigger":{"focus":{"isOn":true}},"command":"say on"}]})");
  auto* page = makePage(everything(), true);
  auto* row = page->settingsFileRow();
  ASSERT_NE(row, nullptr);
  std::vector<SettingsFileRow::Purpose> asked;
  std::optional<QString> answer;
  // Stands in for the file dialog. It records what it was asked for and returns the current
  // answer, captured by reference, so the test steers each click by changing that variable; an
  // empty answer is a cancelled dialog, and it is recorded as well.
  row->chooser = [&](SettingsFileRow::Purpose purpose, QWidget*) {
    asked.push_back(purpose);
    return answer;
  };
  // Cancelled: nothing happens.
  row->exportButton()->click();
  EXPECT_FALSE(shown(page->transferMessage()));

  answer = folder.path("out.json");
  row->exportButton()->click();
  EXPECT_FALSE(testing::readFile(*answer).empty());
  ASSERT_TRUE(shown(page->transferMessage()));
  EXPECT_EQ(page->transferMessage()->text().toStdString(), "Сохранено: пресетов 2, правил 1");
  EXPECT_EQ(page->transferMessage()->foregroundRole(), QPalette::PlaceholderText);
  EXPECT_FALSE(shown(page->restartButton()));

  answer = folder.path("newer.json");
  // The format name is right and the version is 2, so the file is refused for its version and not
  // as a foreign one. A refusal must not offer a restart, as nothing was taken in.
  testing::writeFile(*answer, R"({"format":"io.tarnivox.Tarnivox.settings","version":2})");
  row->importButton()->click();
  EXPECT_EQ(page->transferMessage()->text().toStdString(), "Файл из более новой версии Tarnivox");
  EXPECT_EQ(page->transferMessage()->foregroundRole(), QPalette::Text);
  EXPECT_EQ(page->transferMessage()->palette().color(QPalette::Text), Panel::red());
  EXPECT_FALSE(shown(page->restartButton()));

  // Reads back the file exported above, which also shows that a success clears the earlier
  // failure. The restart is offered after an import and not after an export, since an export
  // changes no settings.
  answer = folder.path("out.json");
  row->importButton()->click();
  EXPECT_FALSE(transfer.failed());
  ASSERT_TRUE(shown(page->restartButton()));
  EXPECT_EQ(page->restartButton()->text().toStdString(), "Перезапустить");
  EXPECT_EQ(page->restartButton()->symbol().toStdString(), "arrow.clockwise");
  EXPECT_THAT(asked, ::testing::ElementsAre(SettingsFileRow::Purpose::save, SettingsFileRow::Purpose::save,
                                            SettingsFileRow::Purpose::open, SettingsFileRow::Purpose::open));
}

TEST_F(GeneralPageTest, AnAvailableUpdateShowsTheBannerWhoseButtonChecks) {
  auto* page = makePage(everything(), true);
  EXPECT_FALSE(shown(page->updateBanner()));
  // Calls the callback the way the updater itself would, after the page is on screen, so the
  // banner has to appear through the model's notice and not through a fresh page.
  updater.onUpdateAvailable(std::string("2.1"));
  ASSERT_TRUE(shown(page->updateBanner()));
  EXPECT_EQ(page->bannerText()->text().toStdString(), "Доступно обновление 2.1");
  // The button starts the updater's check and does no installing of its own, so one click counts
  // as one check.
  page->installButton()->click();
  EXPECT_EQ(updater.checks, 1);
  updater.setCanCheck(false);
  EXPECT_FALSE(page->updatesRow()->findChild<PanelChip*>()->isEnabled());
}

TEST_F(GeneralPageTest, Renders) {
  updater.onUpdateAvailable(std::string("2.1"));
  defaults.setValue(MenuBarIcon::defaultsKey, PropertyValue(false));
  mediaKeys.setEnabled(true);
  auto* full = makePage(everything(), true);
  host->resize(760, 1700);
  testing::renderViews(*host, QStringLiteral("general-page-all-models"));
  (void)full;

  // The first page is deleted before the second is built, and the pointer to it is dead from here
  // on. The settings live in the fixture and carry over, so the second page also starts with the
  // menu-bar icon hidden.
  host.reset();
  makePage({}, false);
  host->resize(760, 900);
  testing::renderViews(*host, QStringLiteral("general-page-no-models"));

  // The tiles are drawn on their own, without a page, once for each Dock mode. They are given
  // their state through reflect(), and the mode's raw value goes into the picture's name so that
  // the renders do not overwrite each other.
  for (const auto mode : kAllDockIconModes) {
    dock.setMode(mode);
    AppIconTiles tiles(nullptr, nullptr);
    tiles.reflect(mode, mode != DockIconMode::never, QString());
    tiles.resize(620, tiles.sizeHint().height());
    testing::renderViews(tiles, QStringLiteral("app-icon-tiles-") + QString::fromUtf8(rawValue(mode).data()));
  }

  HUDStylePicker picker(nullptr, true);
  picker.setSelection(HUDLook::compact);
  picker.resize(picker.sizeHint());
  testing::renderViews(picker, QStringLiteral("hud-style-picker"));
}

}  // namespace
}  // namespace tarnivox

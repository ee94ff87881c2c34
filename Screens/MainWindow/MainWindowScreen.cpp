#include "Screens/MainWindow/MainWindowScreen.hpp"

#include <QDialog>
#include <QGuiApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Entities/Services/Common/URLOpener.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/CommandLine/CommandLineModel.hpp"
#include "Features/Console/ConsoleModel.hpp"
#include "Features/HTTPInterface/HTTPInterfaceModel.hpp"
#include "Features/Hotkeys/HotkeysModel.hpp"
#include "Features/Notifications/DistributedNotificationsModel.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/SwitchReferenceMode/ReferenceModeModel.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/ConnectDisplay/DisconnectedDisplaysList.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Features/MainWindow/UnavailableFeatures.hpp"
#include "Features/RestoreConfiguration/RestoreModel.hpp"
#include "Features/RestoreConfiguration/RestoreToast.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Features/MediaKeys/MediaKeysModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Features/LaunchAtLogin/LaunchAtLoginModel.hpp"
#include "Screens/MainWindow/General/GeneralPageContent.hpp"
#include "Screens/MainWindow/Tour/WelcomeTour.hpp"
#include "Screens/MainWindow/General/GeneralPage.hpp"
#include "Screens/MainWindow/Desk/DeskScreen.hpp"
#include "Screens/MainWindow/Console/ConsolePage.hpp"
#include "Screens/MainWindow/Hotkeys/HotkeysPage.hpp"
#include "Screens/MainWindow/Integrations/IntegrationsPage.hpp"
#include "Screens/MainWindow/Display/DisplayPage.hpp"
#include "Screens/MainWindow/MainWindowSidebar.hpp"
#include "Screens/MainWindow/PanelEditor/PanelEditorPage.hpp"
#include "Screens/MainWindow/Presets/PresetsPage.hpp"
#include "Screens/MainWindow/Rules/RulesPage.hpp"
#include "Screens/MainWindow/Studio/StudioPage.hpp"
#include "Entities/Services/Display/DesktopPictures.hpp"
#include "Screens/MainWindow/UnavailablePage.hpp"
#include "Screens/MainWindow/VirtualScreens/VirtualScreensPage.hpp"

namespace tarnivox {

namespace Content = MainWindowSidebarContent;

MainWindowScreen::MainWindowScreen(MainWindowRouter& router, DisplayListModel& displayList,
                                   BrightnessModel& brightness, DisplayModesModel& modes,
                                   ArrangementModel& arrangement, PresetsModel& presets, QString donationURL,
                                   DockIconSetting& dockIcon, std::function<void(const std::string&)> runLink,
                                   ViewEnvironment environment, QWidget* parent)
    : QWidget(parent),
      EnvironmentHost(std::move(environment)),
      router_(router),
      displayList_(displayList),
      arrangement_(arrangement),
      brightness_(brightness),
      modes_(modes),
      presets_(presets),
      donationURL_(std::move(donationURL)),
      dockIcon_(dockIcon),
      runLink_(std::move(runLink)),
      defaults_(environmentModel<SettingsStore>(this)),
      sources_{displayList, brightness, arrangement, presets, environmentModel<HiDPIModel>(this),
               [studio = environmentModel<StudioModel>(this)](DisplayID display) {
                 return studio && studio->tiles().contains(display);
               }},
      sidebar_(new MainWindowSidebar(router)),
      detail_(new QWidget) {
  setObjectName(QString::fromUtf8(MainWindowRouter::windowID.data(), MainWindowRouter::windowID.size()));
  setWindowTitle(QStringLiteral("Tarnivox"));
  setMinimumHeight(minimumHeight);
  resize(defaultSize);
  detail_->setMinimumWidth(detailMinimumWidth);
  detail_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* detailLayout = new QVBoxLayout(detail_);
  detailLayout->setContentsMargins(0, 0, 0, 0);
  detail_->installEventFilter(this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(sidebar_, 0);
  layout->addWidget(detail_, 1);
  // The restore notice is made only for a restore: most windows never show one.
  if (auto* restore = environmentModel<RestoreModel>(this))
    RestoreToast::makeWhenRestored(*restore, *detail_, [this](RestoreToast& toast) {
      restoreToast_ = &toast;
      placeToast();
      toast.raise();
    });

  const auto reflect = [this] { reflectModels(); };
  connect(&router_, &MainWindowRouter::sectionChanged, this, reflect);
  connect(&displayList, &DisplayListModel::displaysChanged, this, reflect);
  connect(&brightness, &BrightnessModel::levelsChanged, this, reflect);
  connect(&arrangement, &ArrangementModel::placementsChanged, this, reflect);
  connect(&presets, &PresetsModel::presetsChanged, this, reflect);
  connect(&presets, &PresetsModel::rulesChanged, this, reflect);
  connect(&presets, &PresetsModel::activePresetIDChanged, this, reflect);
  if (sources_.hiDPI) connect(sources_.hiDPI, &HiDPIModel::backingDisplaysChanged, this, reflect);
  if (defaults_) defaults_->observe(Experimental::defaultsKey, this, reflect);
  if (defaults_) defaults_->observe(GeneralPageContent::welcomeSeenKey, this, [this] { reflectTour(); });
  reflectModels();
}

// The window goes while it is still whole: it follows no model any more, and its pages go first,
// those retired but not yet deleted and the shown one. What a page changes as it goes (the desk
// dismisses its notice) then reaches only pages that are still whole.
MainWindowScreen::~MainWindowScreen() {
  for (const QObject* source : std::initializer_list<const QObject*>{
           &router_, &displayList_, &brightness_, &arrangement_, &presets_, sources_.hiDPI, defaults_})
    if (source) disconnect(source, nullptr, this, nullptr);
  for (const auto& page : std::exchange(retiredPages_, {})) delete page.data();
  delete std::exchange(page_, nullptr);
}

void MainWindowScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The tour is a sheet of the window: it goes wherever the window goes, and comes back over it
  // once the window is on screen.
  if (auto* top = window(); top != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    top->installEventFilter(this);
  }
  if (auto* handle = window()->windowHandle(); handle != watchedHandle_) {
    if (watchedHandle_) watchedHandle_->removeEventFilter(this);
    watchedHandle_ = handle;
    wasExposed_ = handle && handle->isExposed();
    if (handle) handle->installEventFilter(this);
  }
  awaitsFirstFrame_ = !window()->testAttribute(Qt::WA_DontShowOnScreen) && !(watchedHandle_ && watchedHandle_->isExposed());
  reflectTour();
}

void MainWindowScreen::windowExposed() {
  // A tour due at show comes now, over the window's first frame: built before it, its dialog (a
  // window of its own, with its icon, layout and pictures) would hold that frame up.
  if (!tourSheet_) return reflectTour();
  placeTourSheet();
  // Shown before its window was, the sheet may lie under it: an X11 window manager only keeps a
  // dialog over a window it already managed when the dialog came. Shown again, it does. The
  // focus stays where it is: another window of the application (the «Пульт») may have it.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  const bool quietly = tourSheet_->testAttribute(Qt::WA_ShowWithoutActivating);
  tourSheet_->setAttribute(Qt::WA_ShowWithoutActivating, true);
  tourSheet_->hide();
  tourSheet_->show();
  tourSheet_->raise();
  tourSheet_->setAttribute(Qt::WA_ShowWithoutActivating, quietly);
}

void MainWindowScreen::placeTourSheet() {
  if (!tourSheet_) return;
  // Centred over the window's content, however its frame and the sheet's own were drawn.
  const QRect over = window()->geometry();
  const QPoint frameOffset = tourSheet_->geometry().topLeft() - tourSheet_->frameGeometry().topLeft();
  const QPoint content(over.x() + (over.width() - tourSheet_->width()) / 2,
                       over.y() + (over.height() - tourSheet_->height()) / 2);
  if (tourSheet_->pos() != content - frameOffset) tourSheet_->move(content - frameOffset);
}

void MainWindowScreen::reflectTour() {
  const auto seenKey = GeneralPageContent::welcomeSeenKey;
  const bool due = defaults_ && !defaults_->boolValue(seenKey, false) && isVisible();
  // Shown on screen, the window draws its first frame before the tour comes (windowExposed).
  if (due && !tourSheet_ && awaitsFirstFrame_) return;
  if (!due) {
    if (tourSheet_) {
      auto* sheet = std::exchange(tourSheet_, nullptr);
      sheet->disconnect(this);
      sheet->close();
      sheet->deleteLater();
    }
    return;
  }
  if (tourSheet_) return;
  const auto markSeen = [this, seenKey] {
    if (defaults_) defaults_->setValue(seenKey, PropertyValue(true));
  };
  tourSheet_ = new QDialog(this);
  tourSheet_->setWindowTitle(tourTitle);
  tourSheet_->setWindowModality(Qt::WindowModal);
  tourSheet_->setFixedSize(WelcomeTour::fixedSize);
  auto* layout = new QVBoxLayout(tourSheet_);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* tour = new WelcomeTour(true, markSeen, *defaults_, environmentModel<LaunchAtLoginModel>(this), tourSheet_,
                               WelcomeTour::desktopOf(this));
  layout->addWidget(tour);
  // Closed by any means, the tour counts as seen.
  connect(tourSheet_, &QDialog::finished, this, markSeen);
  placeTourSheet();
  tourSheet_->show();
  tour->setFocus();
}

bool MainWindowScreen::experimental() const {
  return defaults_ && defaults_->boolValue(Experimental::defaultsKey);
}

std::optional<MainSection> MainWindowScreen::shownSection() const {
  return Content::shownSection(router_.section(), experimental());
}

void MainWindowScreen::reflectModels() {
  reflection_.run([this] { reflectModelsOnce(); });
}

void MainWindowScreen::reflectModelsOnce() {
  const auto shown = shownSection();
  sidebar_->setRows(Content::rows(sources_, experimental()));
  sidebar_->setSelection(shown);
  sidebar_->setFooter(Content::footer(sources_));
  // A display's page follows its display's new values; it is made again only for another display.
  if (const auto display = shownDisplay(shown)) {
    auto* displayPage = qobject_cast<DisplayPage*>(page_);
    if (displayPage && displayPage->display().id() == display->id()) {
      displayPage->setDisplay(*display);
      return;
    }
    shownPage_.reset();
    showPage([&] { return new DisplayPage(*display, brightness_, modes_, displayList_, detail_); });
    return;
  }
  // The page is made again only when another one is due, so a page keeps its state while the
  // models it reads change.
  const auto chosen = Content::detailPage(shown, sources_);
  if (chosen == shownPage_) return;
  shownPage_ = chosen;
  showPage([&] { return makePage(shown, chosen); });
}

void MainWindowScreen::showPage(const std::function<QWidget*()>& make) {
  // The page shown so far may be the one whose control led here; no pointer to it is kept while
  // the new one is made, which may read models that announce changes.
  std::erase_if(retiredPages_, [](const QPointer<QWidget>& page) { return page.isNull(); });
  if (page_) retiredPages_.emplace_back(page_);
  retireWidget(std::exchange(page_, nullptr));
  auto* page = make();
  static_cast<QVBoxLayout*>(detail_->layout())->addWidget(page);
  page_ = page;
  if (restoreToast_) restoreToast_->raise();
}

QWidget* MainWindowScreen::makePage(std::optional<MainSection> shown, const Content::DetailPage& chosen) {
  auto* clock = environmentModel<Clock>(this);
  if (shown.value_or(MainSection::desk) == MainSection::desk && clock)
    return new DeskScreen(arrangement_, displayList_, modes_, *clock, detail_);
  if (shown == MainSection::general && defaults_)
    return new GeneralPage(dockIcon_, environmentModel<MediaKeysModel>(this), donationURL_, *defaults_, detail_);
  if (shown == MainSection::virtualScreens)
    return new VirtualScreensPage(true, [router = &router_] { router->setSection(MainSection::studio); }, detail_);
  if (shown == MainSection::console && clock)
    if (auto* console = environmentModel<ConsoleModel>(this)) return new ConsolePage(*console, *clock);
  if (shown == MainSection::hotkeys && clock)
    return new HotkeysPage(sources_, {environmentModel<HotkeysModel>(this), environmentModel<MonitorControlsModel>(this),
                                      environmentModel<ConnectionModel>(this), defaults_});
  if (shown == MainSection::links && clock) {
    IntegrationsPage::Models models{environmentModel<CommandLineModel>(this), environmentModel<HTTPInterfaceModel>(this),
                                    environmentModel<DistributedNotificationsModel>(this),
                                    environmentModel<URLOpener>(this), runLink_};
    return new IntegrationsPage(sources_, std::move(models), *clock);
  }
  if (shown == MainSection::presets)
    return new PresetsPage(presets_,
                           {environmentModel<DisplayListModel>(this), &modes_, environmentModel<HiDPIModel>(this),
                            environmentModel<XDRBoostModel>(this), environmentModel<ReferenceModeModel>(this),
                            environmentModel<StudioModel>(this)},
                           environmentModel<HotkeysModel>(this));
  if (shown == MainSection::rules)
    return new RulesPage(presets_, {&displayList_, environmentModel<HiDPIModel>(this), environmentModel<URLOpener>(this)});
  if (shown == MainSection::panel && defaults_)
    return new PanelEditorPage({displayList_, brightness_, modes_, *defaults_,
                                [router = &router_](MainSection section) { router->setSection(section); }, {},
                                environmentModel<URLOpener>(this)},
                               environmentModel<SystemColorModel>(this), detail_);
  if (shown == MainSection::studio)
    if (auto* studio = environmentModel<StudioModel>(this))
      if (auto* opener = environmentModel<URLOpener>(this))
        return new StudioPage(*studio, *opener, environmentModel<ConnectionModel>(this),
                              environmentModel<DesktopPictures>(this));
  // A studio the world cannot offer says why.
  const auto* lacking = environmentModel<UnavailableFeatures>(this);
  auto* unavailable = new UnavailablePage(chosen.title, chosen.symbol,
                                          shown == MainSection::studio && lacking ? lacking->screenCapture : QString());
  // A display turned off from its own page can be brought back, or kept off, from there.
  if (const auto display = shown ? shown->displayID() : std::nullopt)
    if (auto* connection = environmentModel<ConnectionModel>(this))
      unavailable->setContent(new DisconnectedDisplaysList(connection, *display));
  return unavailable;
}

std::optional<Display> MainWindowScreen::shownDisplay(std::optional<MainSection> shown) const {
  const auto id = shown ? shown->displayID() : std::nullopt;
  if (!id) return std::nullopt;
  for (const auto& display : Content::listedDisplays(sources_))
    if (display.id() == *id) return display;
  return std::nullopt;
}

bool MainWindowScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == detail_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) placeToast();
  if (watched == watchedWindow_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
    placeTourSheet();
  if (watched == watchedHandle_ && event->type() == QEvent::Expose) {
    const bool exposed = watchedHandle_->isExposed();
    if (exposed && !wasExposed_)
      QMetaObject::invokeMethod(
          this,
          [this] {
            awaitsFirstFrame_ = false;
            windowExposed();
          },
          Qt::QueuedConnection);
    wasExposed_ = exposed;
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindowScreen::placeToast() {
  if (!restoreToast_) return;
  const int width = std::min(toastWidth, detail_->width());
  restoreToast_->setGeometry((detail_->width() - width) / 2, toastTop, width,
                             restoreToast_->heightForWidth(width) > 0 ? restoreToast_->heightForWidth(width)
                                                                      : restoreToast_->sizeHint().height());
}

}  // namespace tarnivox

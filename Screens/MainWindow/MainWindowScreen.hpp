#pragma once
// The main window's root view: the sidebar of destinations beside the detail column, which shows
// the page of the router's section, with the restore notice over every page. It receives the
// router and the models the sidebar reads as arguments and every other model through its
// environment (HiDPI, restore, the settings store for the experimental switch; each optional).
// The general section shows the general page, which needs the settings store. While the setting
// "welcomeSeen" reads false, the welcome tour lies over the window in a window-modal dialog, a
// sheet centred over the window's content that follows the window; the tour's end, or any
// closing of the dialog, stores true.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWindow>
#include <QWidget>

#include "Screens/MainWindow/MainWindowSidebarContent.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"
#include "Shared/Controls/ViewEnvironment.hpp"

class QDialog;

namespace tarnivox {

class ArrangementModel;
class BrightnessModel;
class DisplayListModel;
class DisplayModesModel;
class DockIconSetting;
class MainWindowRouter;
class MainWindowSidebar;
class PresetsModel;
class RestoreToast;
class SettingsStore;

class MainWindowScreen : public QWidget, public EnvironmentHost {
  Q_OBJECT

 public:
  MainWindowScreen(MainWindowRouter& router, DisplayListModel& displayList, BrightnessModel& brightness,
                   DisplayModesModel& modes, ArrangementModel& arrangement, PresetsModel& presets,
                   QString donationURL, DockIconSetting& dockIcon, std::function<void(const std::string&)> runLink,
                   ViewEnvironment environment, QWidget* parent = nullptr);
  ~MainWindowScreen() override;

  MainWindowRouter& router() const { return router_; }
  MainWindowSidebar* sidebar() const { return sidebar_; }
  // The page the detail column shows.
  QWidget* page() const { return page_; }
  // The restore notice, made once the window first sees a restore; none before.
  RestoreToast* restoreToast() const { return restoreToast_; }
  // The welcome tour's dialog while it is shown.
  QDialog* tourSheet() const { return tourSheet_; }
  static inline const QString tourTitle = QStringLiteral("Знакомство");
  // The section the sidebar highlights and the detail column shows.
  std::optional<MainSection> shownSection() const;

  // The window's default size, in points.
  static constexpr QSize defaultSize{980, 620};
  static constexpr int minimumHeight = 560;
  static constexpr int detailMinimumWidth = 680;
  static constexpr int toastWidth = 480;
  static constexpr int toastTop = 12;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void reflectModels();
  void reflectModelsOnce();
  // Puts the page `make` builds in the detail column in place of the one shown.
  void showPage(const std::function<QWidget*()>& make);
  void placeToast();
  // Shows the tour while "welcomeSeen" reads false and the window is shown; closes it otherwise.
  void reflectTour();
  // Centres the tour over the window.
  void placeTourSheet();
  // The window has come on screen.
  void windowExposed();
  // The page of the shown section; a section whose page is not built shows its title.
  QWidget* makePage(std::optional<MainSection> shown, const MainWindowSidebarContent::DetailPage& chosen);
  bool experimental() const;
  // The listed display the shown section names; none for the other sections.
  std::optional<Display> shownDisplay(std::optional<MainSection> shown) const;

  MainWindowRouter& router_;
  // Handed to the pages that take them.
  DisplayListModel& displayList_;
  ArrangementModel& arrangement_;
  BrightnessModel& brightness_;
  DisplayModesModel& modes_;
  PresetsModel& presets_;
  QString donationURL_;
  DockIconSetting& dockIcon_;
  // Runs a link the integrations page offers (the composition root's command executor); none without one.
  std::function<void(const std::string&)> runLink_;
  SettingsStore* defaults_;
  MainWindowSources sources_;
  MainWindowSidebar* sidebar_;
  QWidget* detail_;
  QWidget* page_ = nullptr;
  std::vector<QPointer<QWidget>> retiredPages_;  // replaced, deleted once the event loop runs
  std::optional<MainWindowSidebarContent::DetailPage> shownPage_;
  RestoreToast* restoreToast_ = nullptr;
  QDialog* tourSheet_ = nullptr;
  QPointer<QWidget> watchedWindow_;  // the window the tour follows
  QPointer<QWindow> watchedHandle_;  // and its platform window, for when it comes on screen
  bool wasExposed_ = false;
  // Shown and not yet drawn on screen: a tour due waits for the window's first frame.
  bool awaitsFirstFrame_ = false;
  ReflectionGuard reflection_;
};

}  // namespace tarnivox

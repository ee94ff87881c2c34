#pragma once
// The main window's page of one online display: the name with the group menu and the rename
// button, the header (thumbnail, statistics, facts), the capability tiles, and the tabs with the
// sections of the chosen one. The tab bar pins to the top of the page once the page is scrolled
// past it: a copy with the display's identity is laid over the top of the viewport. The page
// takes its central models as arguments and every other one from the window's environment, and
// must be built inside the window (with its parent set) to find them.

#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Entities/Arrangement/DisplayPlacement.hpp"
#include "Entities/Display/Display.hpp"
#include "Entities/Display/DisplayHardwareInfo.hpp"
#include "Entities/Display/DisplayLink.hpp"
#include "Entities/Display/ResolutionGroup.hpp"
#include "Screens/MainWindow/Display/DisplayPageContent.hpp"
#include "Screens/MainWindow/Display/MonitorAccess.hpp"
#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace tarnivox {

class ArrangementModel;
class BlackoutModel;
class BrightnessModel;
class BrightnessSyncModel;
class Clock;
class ColorAdjustModel;
class ColorProfileModel;
class DDCControlsModel;
class DeepDimModel;
class DesktopPictures;
class DisplayGroupsModel;
class ConnectionModel;
class HDRModel;
class HapticFeedback;
class LayoutAnchorModel;
class NotchHidingModel;
class RotationModel;
class SignalFormatModel;
class DefaultResolutionModel;
class DisplayInfoModel;
class EDIDOverrideModel;
class DisplayListModel;
class DisplayModesModel;
class DisplayRenameDialog;
class DisplayTabBar;
class DisplayThumbnail;
class FeatureTile;
class FlowLayout;
class HDRProfileModel;
class HiDPIModel;
class MainWindowRouter;
class MonitorControlsModel;
class PageScaffold;
class PageSection;
class PanelSwitch;
class PictureInPictureButton;
class PictureInPictureModel;
class ProtectionModel;
class ReferenceModeModel;
class SettingsStore;
class StudioModel;
class SystemColorModel;
class URLOpener;
class VideoFilterModel;
struct UnavailableFeatures;
class XDRBoostModel;

class DisplayPage : public QWidget {
  Q_OBJECT

 public:
  using Tab = DisplayPageTab;

  DisplayPage(Display display, BrightnessModel& brightness, DisplayModesModel& modes, DisplayListModel& displayList,
              QWidget* parent);
  ~DisplayPage() override;

  const Display& display() const { return display_; }
  // The display list read the display again: the page follows the new value and reloads what
  // depends on it.
  void setDisplay(Display display);

  DisplayPageSources sources() const;

  // The chosen tab, and the one shown (the chosen one while it is offered, else the first).
  Tab tab() const { return tab_; }
  Tab currentTab() const;
  std::vector<Tab> tabs() const;
  // Chooses the tab and scrolls the tab area to the top of the page.
  void show(Tab tab);

  bool isTabBarPinned() const { return pinned_; }
  bool isSwitchingHiDPI() const { return switchingHiDPI_; }
  bool experimental() const;

  PageScaffold* scaffold() const { return scaffold_; }
  DisplayTabBar* tabBar() const { return tabBar_; }
  DisplayTabBar* pinnedBar() const { return pinnedBar_; }
  DisplayThumbnail* thumbnail() const { return thumbnail_; }
  QWidget* renameButton() const { return renameButton_; }
  DisplayRenameDialog* renameDialog() const;
  const std::vector<FeatureTile*>& tileViews() const { return tileViews_; }
  FeatureTile* tileView(DisplayPageContent::TileKind kind) const;
  PanelSwitch* hiDPISwitch() const { return hiDPISwitch_; }
  PanelSwitch* extraBrightnessSwitch() const { return extraBrightnessSwitch_; }
  // The "Показать в окне" tile's own control; null without the tile.
  PictureInPictureButton* pictureInPictureButton() const { return pictureInPictureButton_; }
  // The sections of the shown tab, in order.
  const std::vector<PageSection*>& sectionViews() const { return sectionViews_; }
  PageSection* sectionView(const QString& title) const;
  // The information tab's "Подробнее" group; null on the other tabs.
  QWidget* technicalGroup() const { return technical_; }
  bool showsTechnical() const { return showsTechnical_; }
  // The brightness section's contrast slider; null while it has none.
  QWidget* contrastRow() const { return contrastRow_; }
  // The statistics and facts as shown.
  std::vector<DisplayPageContent::Stat> shownStats() const { return stats_; }
  std::vector<DisplayPageContent::Fact> shownFacts() const { return facts_; }
  // Each statistic's value as drawn (cut short with "…" only past its smallest size), the
  // size its value is drawn at, 0.7 to 1, and its title as drawn.
  struct ShownStat {
    QString value;
    double scale;
    QString title;
  };
  std::vector<ShownStat> shownStatValues() const;

  // Opens the rename question.
  void rename();

  static constexpr double headerThumbnailWidth = 148;
  static constexpr int headerSpacing = 22;
  static constexpr double statPoints = 22;

 signals:
  // The tab bar pinned or unpinned (once per flip).
  void tabBarPinnedChanged(bool pinned);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // `filtersUnavailable`: the filters tab of a world without screen capture, or without one that
  // leaves the filter windows out, which says why.
  enum class SectionKind { brightness, colour, monitor, resolution, edid, defaultResolution, filters,
                           filtersUnavailable, layout, protection, connection, info };
  // What the layout tab's rows depend on.
  struct LayoutState {
    std::vector<DisplayPlacement> placements;
    bool hiDPIOn = false;
    bool rotatable = false;
    bool canMirror = false;
    bool hasMirrorChange = false;
    std::optional<std::string> lastError;
    bool modeProtected = false;
    bool arrangementProtected = false;
    bool hasAnchor = false;
    friend bool operator==(const LayoutState&, const LayoutState&) = default;
  };
  struct Plan {
    Tab tab;
    std::vector<SectionKind> sections;
    bool contrast = false;
    bool followsAndSyncs = false;
    bool picture = false;
    Display display;
    Display shown;
    std::vector<ResolutionGroup> groups;
    LayoutState layout;
    std::optional<DisplayHardwareInfo> info;
    std::optional<DisplayLink> link;
    friend bool operator==(const Plan&, const Plan&) = default;
  };

  QWidget* buildHeader();
  QWidget* buildActions();
  void reflect();
  void reflectNow();
  void reflectHeader();
  void reflectTiles();
  void reflectTabs();
  void reflectPinned();
  void placePinnedBar();
  Plan plan() const;
  // The placement's hardware key; empty without a placement.
  std::string hardwareKey() const;
  void buildSections(const Plan& plan);
  PageSection* buildSection(SectionKind kind);
  QWidget* brightnessContent(const Plan& plan);
  QWidget* resolutionContent(const Plan& plan);
  QWidget* arrangementContent(const Plan& plan);
  QWidget* protectionContent(const Plan& plan);
  QWidget* infoContent(const Plan& plan);
  void choose(Tab tab);
  void scrollToTabs();
  int tabsScrollTarget() const;
  void loadDisplay();
  void loadShownDisplay();
  void switchHiDPI(bool on);
  void tileClicked(DisplayPageContent::TileKind kind);

  Display display_;
  BrightnessModel& brightness_;
  DisplayModesModel& modes_;
  DisplayListModel& displayList_;
  // From the window's environment; each may be null.
  DDCControlsModel* ddc_;
  MonitorControlsModel* monitor_;
  ColorAdjustModel* color_;
  XDRBoostModel* xdr_;
  HiDPIModel* hiDPI_;
  ArrangementModel* arrangement_;
  MainWindowRouter* router_;
  DisplayInfoModel* hardware_;
  EDIDOverrideModel* edidOverride_;
  DefaultResolutionModel* defaultResolution_;
  ConnectionModel* connection_;
  NotchHidingModel* notchHiding_;
  HDRModel* hdr_;
  SignalFormatModel* signalFormat_;
  RotationModel* rotation_;
  LayoutAnchorModel* anchors_;
  HapticFeedback* haptics_;
  DeepDimModel* deepDim_;
  BlackoutModel* blackout_;
  ProtectionModel* protection_;
  StudioModel* studio_;
  PictureInPictureModel* pictureInPicture_;
  VideoFilterModel* filters_;
  const UnavailableFeatures* unavailable_;
  URLOpener* opener_;
  const MonitorAccess* access_;
  BrightnessSyncModel* sync_;
  DisplayGroupsModel* groups_;
  ColorProfileModel* colorProfile_;
  HDRProfileModel* hdrProfiles_;
  ReferenceModeModel* referenceModes_;
  SystemColorModel* systemColor_;
  SettingsStore* defaults_;
  Clock* clock_;
  const DesktopPictures* pictures_;

  Tab tab_ = Tab::picture;
  bool pinned_ = false;
  bool switchingHiDPI_ = false;
  std::optional<DisplayID> loadedShown_;

  PageScaffold* scaffold_ = nullptr;
  DisplayThumbnail* thumbnail_ = nullptr;
  QWidget* renameButton_ = nullptr;
  QPointer<DisplayRenameDialog> renameDialog_;
  QWidget* statsRow_ = nullptr;
  bool statsShown_ = false;
  FlowLayout* factsRow_ = nullptr;
  std::vector<DisplayPageContent::Stat> stats_;
  std::vector<DisplayPageContent::Fact> facts_;
  QGridLayout* tileGrid_ = nullptr;
  QWidget* tileArea_ = nullptr;
  std::vector<DisplayPageContent::TileKind> tileKinds_;
  std::vector<FeatureTile*> tileViews_;
  int tileColumns_ = 0;
  PanelSwitch* hiDPISwitch_ = nullptr;
  PanelSwitch* extraBrightnessSwitch_ = nullptr;
  PictureInPictureButton* pictureInPictureButton_ = nullptr;
  QWidget* tabAnchor_ = nullptr;
  DisplayTabBar* tabBar_ = nullptr;
  DisplayTabBar* pinnedBar_ = nullptr;
  QVBoxLayout* tabContent_ = nullptr;
  std::optional<Plan> plan_;
  std::vector<PageSection*> sectionViews_;
  QWidget* contrastRow_ = nullptr;
  QWidget* technical_ = nullptr;
  bool showsTechnical_ = false;
  AnimatedValue scroll_;
  ReflectionGuard reflection_;
};

}  // namespace tarnivox

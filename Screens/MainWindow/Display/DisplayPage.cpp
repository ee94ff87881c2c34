/*
 * Builds and updates the page of one display: a header with statistics, a grid of feature tiles,
 * and tabs whose sections are made on demand. Model signals lead to reflect(), which brings the
 * header, tiles and tab bars in line with the models and then compares a fresh Plan with the one
 * on screen; the sections are rebuilt only when the two differ. Models found through
 * environmentModel may be absent, and the parts that depend on them are then left out. Two tab
 * bars are kept in step, one in the scrolled content and a copy laid over the viewport once the
 * first scrolls out. Child pointers into tiles and sections last only until the next rebuild,
 * which clears them.
 */
#include "Screens/MainWindow/Display/DisplayPage.hpp"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include "Shared/Controls/ViewEnvironment.hpp"
#include "Entities/Services/Display/DesktopPictures.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Entities/Settings/Experimental.hpp"
#include "Features/AdjustDDC/DDCControlsModel.hpp"
#include "Features/AdjustDDC/MonitorControls.hpp"
#include "Features/AdjustDDC/MonitorControlsModel.hpp"
#include "Features/AdjustDDC/VolumeSlider.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/Blackout/BlackoutChip.hpp"
#include "Features/Blackout/BlackoutCountdown.hpp"
#include "Features/Blackout/BlackoutModel.hpp"
#include "Features/Brightness/AmbientLuxRow.hpp"
#include "Features/Brightness/BrightnessFollowControls.hpp"
#include "Features/Brightness/BrightnessModel.hpp"
#include "Features/Brightness/BrightnessSlider.hpp"
#include "Features/Brightness/BrightnessSyncControls.hpp"
#include "Features/Brightness/BrightnessSyncModel.hpp"
#include "Features/Brightness/DeepDimModel.hpp"
#include "Features/Brightness/DeepDimSlider.hpp"
#include "Features/Brightness/XDRBoostMaxRow.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/Brightness/XDRBoostRow.hpp"
#include "Features/ColorAdjust/ColorAdjustControls.hpp"
#include "Features/ColorAdjust/ColorAdjustModel.hpp"
#include "Features/ColorProfile/ColorProfileModel.hpp"
#include "Features/ColorProfile/ColorProfilePicker.hpp"
#include "Features/ColorProfile/HDRProfileModel.hpp"
#include "Entities/Arrangement/DisplayPlacement.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/ConnectDisplay/DisconnectDisplayButton.hpp"
#include "Features/ConnectDisplay/DisconnectedDisplaysList.hpp"
#include "Features/DisplayInfo/DisplayInfoModel.hpp"
#include "Features/ProtectConfiguration/LayoutAnchorModel.hpp"
#include "Features/RotateDisplay/RotationModel.hpp"
#include "Entities/Services/Haptics/HapticFeedback.hpp"
#include "Features/ForceHDR/HDRModel.hpp"
#include "Features/SignalFormat/SignalFormatModel.hpp"
#include "Features/SwitchMode/NotchHidingModel.hpp"
#include "Features/OverrideDefaultResolution/DefaultResolutionModel.hpp"
#include "Features/OverrideDefaultResolution/DefaultResolutionSection.hpp"
#include "Features/OverrideEDID/EDIDOverrideModel.hpp"
#include "Features/OverrideEDID/EDIDOverrideSection.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/GroupDisplays/DisplayGroupMenu.hpp"
#include "Features/GroupDisplays/DisplayGroupsModel.hpp"
#include "Features/MainWindow/MainWindowRouter.hpp"
#include "Entities/Services/Common/URLOpener.hpp"
#include "Features/PictureInPicture/PictureInPictureButton.hpp"
#include "Features/PictureInPicture/PictureInPictureModel.hpp"
#include "Features/ProtectConfiguration/ProtectionModel.hpp"
#include "Features/VideoFilters/VideoFilterModel.hpp"
#include "Features/VideoFilters/VideoFilterSection.hpp"
#include "Features/MainWindow/UnavailableFeatures.hpp"
#include "Screens/MainWindow/UnavailablePage.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchReferenceMode/ReferenceModeModel.hpp"
#include "Features/SwitchReferenceMode/ReferenceModePicker.hpp"
#include "Features/SystemColor/NightShiftControls.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Features/ToggleHiDPI/HiDPIErrorText.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Screens/MainWindow/Display/DisplayRenameDialog.hpp"
#include "Screens/MainWindow/Display/DisplayTabBar.hpp"
#include "Screens/MainWindow/PageTabButton.hpp"
#include "Shared/Animation/Motion.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Shared/Controls/CapsuleSlider.hpp"
#include "Shared/Controls/FeatureTile.hpp"
#include "Shared/Controls/FlowLayout.hpp"
#include "Shared/Controls/PageScaffold.hpp"
#include "Shared/Controls/PageSection.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"
#include "Shared/Style/PageStyle.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Shared/Style/TilePalette.hpp"
#include "Widgets/DisplayCard/DisplayThumbnail.hpp"

namespace tarnivox {

namespace Content = DisplayPageContent;
using Content::TileKind;

namespace {

// Used when a tile leads to a tab; choosing a tab on the pinned bar jumps without animation.
const Motion scrollMotion = Motion::spring(0.3, 0.85);

// One fact of the header: a symbol and a title on a capsule of the card fill.
class FactChip : public QWidget {
 public:
  FactChip(QString title, std::string symbol) : title_(std::move(title)), symbol_(std::move(symbol)) {
    setAccessibleName(title_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  // Uses the same constants as paintEvent(): 9 on either side, 11.5 for the symbol and 5 between.
  // A title 60 wide needs 94.5, rounded up to 95 so that its last letter is not clipped.
  QSize sizeHint() const override {
    const QFontMetricsF metrics(Panel::captionFont());
    return QSize(int(std::ceil(2 * horizontal + symbolPoints + gap + metrics.horizontalAdvance(title_))),
                 int(std::ceil(2 * vertical + metrics.height())));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Panel::fillCapsule(p, rect(), PageStyle::card(palette()));
    const QColor ink = Panel::primary(palette());
    Symbols::paint(p, symbol_, QPointF(horizontal + symbolPoints / 2, height() / 2.0), symbolPoints, ink);
    p.setFont(Panel::captionFont());
    p.setPen(ink);
    p.drawText(QRectF(horizontal + symbolPoints + gap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
               title_);
  }

 private:
  static constexpr double horizontal = 9;
  static constexpr double vertical = 5;
  static constexpr double symbolPoints = 11.5;
  static constexpr double gap = 5;
  QString title_;
  std::string symbol_;
};

// One statistic: the value large, its title under it. A narrow row shrinks the value to 70 %
// of its size, then cuts it short.
class StatView : public QWidget {
 public:
  explicit StatView(Content::Stat stat) : stat_(std::move(stat)) {
    setAccessibleName(stat_.title + QStringLiteral(": ") + stat_.value);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    const QFontMetricsF value(valueFont(1));
    const QFontMetricsF title(Panel::captionFont());
    return QSize(int(std::ceil(widthAt(1))), int(std::ceil(value.height() + spacing + title.height())));
  }
  // No minimum width, so the row may become narrower than its texts; shownValue() and shownTitle()
  // then shorten them.
  QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }
  // The width the statistic needs with its value at `scale` of its size (the title keeps its own).
  double widthAt(double scale) const {
    // The wider of value and title counts. As the title does not shrink, a statistic with a long
    // title stops getting narrower at some scale.
    return std::ceil(std::max(QFontMetricsF(valueFont(scale)).horizontalAdvance(stat_.value),
                              QFontMetricsF(Panel::captionFont()).horizontalAdvance(stat_.title)));
  }
  void setScale(double scale) {
    scale_ = scale;
    update();
  }
  double scale() const { return scale_; }
  // The value as drawn: cut short only where even the smallest size does not fit.
  QString shownValue() const {
    return QFontMetricsF(valueFont(scale_)).elidedText(stat_.value, Qt::ElideRight, width());
  }
  QString shownTitle() const {
    return QFontMetricsF(Panel::captionFont()).elidedText(stat_.title, Qt::ElideRight, width());
  }
  static constexpr double minimumScale = 0.7;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Measured at full size even when the value is drawn smaller, so the value's box and the title
    // below it keep their places while the scale changes.
    const QFontMetricsF valueMetrics(valueFont(1));
    p.setFont(valueFont(scale_));
    p.setPen(Panel::primary(palette()));
    const QRectF valueRect(0, 0, width(), valueMetrics.height());
    p.drawText(valueRect, Qt::AlignLeft | Qt::AlignBottom, shownValue());
    p.setFont(Panel::captionFont());
    p.setPen(Panel::secondary(palette()));
    const QRectF titleRect(0, valueRect.bottom() + spacing, width(), height() - valueRect.bottom() - spacing);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop, shownTitle());
  }

 private:
  static QFont valueFont(double scale) { return Panel::systemFont(DisplayPage::statPoints * scale, QFont::DemiBold); }
  static constexpr double spacing = 2;
  Content::Stat stat_;
  double scale_ = 1;
};

// The statistics side by side with a divider between each two, spread over the row; a narrow
// row shrinks every value alike (to 70 % at most) before cutting any short.
class StatsRow : public QWidget {
 public:
  // Replaces the whole row. Old views and dividers go together, because place() pairs dividers_[i
  // - 1] with views_[i] and relies on there being one divider fewer than views.
  void setStats(const std::vector<Content::Stat>& stats) {
    retireWidgets(views_);
    retireWidgets(dividers_);
    for (std::size_t i = 0; i < stats.size(); ++i) {
      if (i > 0) {
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::VLine);
        // A child added to a parent that is already visible stays hidden until it is shown.
        divider->show();
        dividers_.push_back(divider);
      }
      auto* view = new StatView(stats[i]);
      view->setParent(this);
      view->show();
      views_.push_back(view);
    }
    updateGeometry();
    // Placed by hand as well: if the row keeps its size, no resize event comes to position the new
    // views.
    place();
  }
  QSize sizeHint() const override {
    int width = 0;
    int height = 0;
    for (auto* view : views_) {
      width += view->sizeHint().width();
      height = std::max(height, view->sizeHint().height());
    }
    // A divider takes 33: 16 on either side and 1 for the line. Three statistics 100 wide ask for
    // 300 + 2 × 33 = 366.
    return QSize(width + int(dividers_.size()) * (2 * dividerPadding + 1), std::max(height, dividerHeight));
  }
  // A zero minimum width lets the row shrink below its hint, which is what brings the scaling in
  // place() into play.
  QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }
  const std::vector<StatView*>& views() const { return views_; }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }

 private:
  double widthAt(double scale) const {
    double total = 0;
    for (auto* view : views_) total += view->widthAt(scale);
    return total;
  }
  // Lays out the row without a layout object: picks one scale for the values, shares out the
  // width, then sets the geometry from left to right.
  void place() {
    if (views_.empty()) return;
    const double dividers = double(dividers_.size()) * (2 * dividerPadding + 1);
    const double room = std::max(0.0, width() - dividers);
    // The largest size at which every value fits whole, measured in the font itself (text
    // widths do not shrink in proportion to the size).
    double scale = 1;
    // Goes down in steps of 0.025, from 1 to 0.7 at the lowest; the max() on the next line keeps
    // the last step from going under.
    while (scale > StatView::minimumScale && widthAt(scale) > room)
      scale = std::max(StatView::minimumScale, scale - scaleStep);
    const double needed = widthAt(scale);
    // Room to spare goes to every statistic alike; too little even at the smallest size is
    // taken from each in proportion, and the values are cut short.
    const double extra = std::max(0.0, room - needed) / double(views_.size());
    // With 300 of room for 400 needed the factor is 0.75, so a statistic that needs 120 gets 90.
    // Extra and squeeze exclude each other: one of them has no effect in any given pass.
    const double squeeze = needed > room ? room / needed : 1.0;
    double x = 0;
    for (std::size_t i = 0; i < views_.size(); ++i) {
      if (i > 0) {
        dividers_[i - 1]->setGeometry(int(std::lround(x + dividerPadding)), (height() - dividerHeight) / 2, 1,
                                      dividerHeight);
        x += 2 * dividerPadding + 1;
      }
      const double w = views_[i]->widthAt(scale) * squeeze + extra;
      views_[i]->setScale(scale);
      // Both edges are rounded down and the width is their difference, so neighbouring boxes meet
      // without gaps and the fractions do not add up along the row.
      views_[i]->setGeometry(int(std::floor(x)), (height() - views_[i]->sizeHint().height()) / 2,
                             int(std::floor(x + w)) - int(std::floor(x)), views_[i]->sizeHint().height());
      x += w;
    }
  }
  static constexpr double scaleStep = 0.025;
  static constexpr int dividerPadding = 16;
  static constexpr int dividerHeight = 32;
  std::vector<StatView*> views_;
  std::vector<QFrame*> dividers_;
};

// The link mark of a tile that leads elsewhere: "вкл." while on, then a chevron.
class LinkMark : public QWidget {
 public:
  // Lets clicks through to the tile beneath, which carries the action.
  LinkMark() { setAttribute(Qt::WA_TransparentForMouseEvents); }
  void setOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    // The word adds to the width, so the layout has to ask for the size again; a repaint alone
    // would leave it cut off.
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    const QFontMetricsF metrics(Panel::captionFont());
    // The chevron takes 10 and the gap before it 4. paintEvent() keeps the same 14 free on the
    // right of the word.
    const double text = on_ ? metrics.horizontalAdvance(QStringLiteral("вкл.")) + 4 : 0;
    return QSize(int(std::ceil(text + 10)), int(std::ceil(metrics.height())));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (on_) {
      p.setFont(Panel::captionFont());
      p.setPen(Panel::secondary(palette()));
      p.drawText(rect().adjusted(0, 0, -14, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("вкл."));
    }
    Symbols::paint(p, "chevron.right", QPointF(width() - 5, height() / 2.0), 10,
                   Panel::withOpacity(Panel::secondary(palette()), 0.6), QFont::DemiBold);
  }

 private:
  bool on_ = false;
};

// A free coroutine with its parameters by value, so they live in its own frame while it waits. The
// page can be closed in the meantime; done refers to the page and therefore runs only if the
// QPointer still holds it.
QCoro::Task<> runHiDPISwitch(QPointer<DisplayPage> page, HiDPIModel* model, bool on, Display display,
                             std::function<void()> done) {
  co_await model->set(on, std::move(display));
  if (page) done();
}

}  // namespace

// Three models come as references and are required; the others are looked up and may be null. The
// widgets are built first, then the signals are connected, and reflect() fills in the content
// last, as it reaches into the scaffold, the header and both tab bars.
DisplayPage::DisplayPage(Display display, BrightnessModel& brightness, DisplayModesModel& modes,
                         DisplayListModel& displayList, QWidget* parent)
    : QWidget(parent),
      display_(std::move(display)),
      brightness_(brightness),
      modes_(modes),
      displayList_(displayList),
      ddc_(environmentModel<DDCControlsModel>(this)),
      monitor_(environmentModel<MonitorControlsModel>(this)),
      color_(environmentModel<ColorAdjustModel>(this)),
      xdr_(environmentModel<XDRBoostModel>(this)),
      hiDPI_(environmentModel<HiDPIModel>(this)),
      arrangement_(environmentModel<ArrangementModel>(this)),
      router_(environmentModel<MainWindowRouter>(this)),
      hardware_(environmentModel<DisplayInfoModel>(this)),
      edidOverride_(environmentModel<EDIDOverrideModel>(this)),
      defaultResolution_(environmentModel<DefaultResolutionModel>(this)),
      connection_(environmentModel<ConnectionModel>(this)),
      notchHiding_(environmentModel<NotchHidingModel>(this)),
      hdr_(environmentModel<HDRModel>(this)),
      signalFormat_(environmentModel<SignalFormatModel>(this)),
      rotation_(environmentModel<RotationModel>(this)),
      anchors_(environmentModel<LayoutAnchorModel>(this)),
      haptics_(environmentModel<HapticFeedback>(this)),
      deepDim_(environmentModel<DeepDimModel>(this)),
      blackout_(environmentModel<BlackoutModel>(this)),
      protection_(environmentModel<ProtectionModel>(this)),
      studio_(environmentModel<StudioModel>(this)),
      pictureInPicture_(environmentModel<PictureInPictureModel>(this)),
      filters_(environmentModel<VideoFilterModel>(this)),
      unavailable_(environmentModel<UnavailableFeatures>(this)),
      opener_(environmentModel<URLOpener>(this)),
      access_(environmentModel<MonitorAccess>(this)),
      sync_(environmentModel<BrightnessSyncModel>(this)),
      groups_(environmentModel<DisplayGroupsModel>(this)),
      colorProfile_(environmentModel<ColorProfileModel>(this)),
      hdrProfiles_(environmentModel<HDRProfileModel>(this)),
      referenceModes_(environmentModel<ReferenceModeModel>(this)),
      systemColor_(environmentModel<SystemColorModel>(this)),
      defaults_(environmentModel<SettingsStore>(this)),
      clock_(environmentModel<Clock>(this)),
      pictures_(environmentModel<DesktopPictures>(this)),
      scroll_([this] {
        // The check covers the time before scaffold_ is created further down.
        if (scaffold_) scaffold_->verticalScrollBar()->setValue(int(std::lround(scroll_.value())));
      }) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(buildHeader());

  // Stays empty here; reflectTiles() creates the tiles and chooses the number of columns from this
  // widget's width.
  tileArea_ = new QWidget;
  tileGrid_ = new QGridLayout(tileArea_);
  tileGrid_->setContentsMargins(0, 0, 0, 0);
  tileGrid_->setSpacing(Content::tileSpacing);
  auto* features = new QWidget;
  auto* featuresLayout = new QVBoxLayout(features);
  featuresLayout->setContentsMargins(0, 0, 0, 0);
  featuresLayout->setSpacing(8);
  featuresLayout->addWidget(tileArea_);
  featuresLayout->addWidget(new BlackoutCountdown(display_.id(), blackout_));
  featuresLayout->addWidget(new HiDPIErrorText(hiDPI_, display_.id()));
  column->addWidget(new PageSection({QStringLiteral("Возможности экрана"), QStringLiteral("Сверх того, что умеет система"),
                                     std::nullopt, "sparkles", TilePalette::tilePurple()},
                                    features));

  // A mark without height for scrollToTabs(). It lies one column spacing, 10, above the tab bar,
  // so scrolling to it leaves the bar just inside the viewport and not pinned.
  tabAnchor_ = new QWidget;
  tabAnchor_->setFixedHeight(0);
  column->addWidget(tabAnchor_);
  tabBar_ = new DisplayTabBar(false, display_.id(), pictures_);
  tabBar_->onChoose = [this](Tab tab) { choose(tab); };
  column->addWidget(tabBar_);
  auto* sections = new QWidget;
  // The sections right under the bar draw no rule of their own; the page sets it per section.
  tabContent_ = new QVBoxLayout(sections);
  tabContent_->setContentsMargins(0, 0, 0, 0);
  tabContent_->setSpacing(10);
  column->addWidget(sections);

  scaffold_ = new PageScaffold(QString::fromStdString(display_.name()), Content::kind(sources()), buildActions(),
                               content);
  // A display's name can be chosen by the user, and a QLabel guesses the format by default; plain
  // text makes a name with angle brackets appear as typed.
  scaffold_->title()->setTextFormat(Qt::PlainText);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scaffold_);

  // A child of the page and not of the scrolled content, so it keeps its place while the content
  // moves. It is in no layout: placePinnedBar() sets its geometry.
  pinnedBar_ = new DisplayTabBar(true, display_.id(), pictures_, this);
  pinnedBar_->onChoose = [this](Tab tab) { choose(tab); };
  pinnedBar_->setVisible(false);
  connect(pinnedBar_, &DisplayTabBar::heightChanged, this, [this] { placePinnedBar(); });
  // The copy is hidden only after its identity has gone out. The check matters when the user
  // scrolls back down during that time: the bar is pinned again and has to stay.
  connect(pinnedBar_, &DisplayTabBar::identityWentOut, this, [this] {
    if (!pinned_) pinnedBar_->setVisible(false);
  });
  scaffold_->verticalScrollBar()->installEventFilter(this);
  connect(scaffold_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { reflectPinned(); });
  // The range changes when sections or tiles alter the content's height, which can move the bar
  // although the scroll value stays the same.
  connect(scaffold_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { reflectPinned(); });
  // The filters report moves and resizes of the tab bar, for pinning, and resizes of the tile
  // area, for its columns; see eventFilter().
  tabBar_->installEventFilter(this);
  tileArea_->installEventFilter(this);

  // One handler serves nearly every model signal. That is affordable because the reflect steps
  // compare with what is shown and rebuild widgets only on a difference.
  const auto reflectAll = [this] { reflect(); };
  connect(&brightness_, &BrightnessModel::levelsChanged, this, reflectAll);
  connect(&brightness_, &BrightnessModel::backendsChanged, this, reflectAll);
  connect(&modes_, &DisplayModesModel::groupsChanged, this, reflectAll);
  if (ddc_) connect(ddc_, &DDCControlsModel::controlsChanged, this, reflectAll);
  if (monitor_) {
    connect(monitor_, &MonitorControlsModel::statesChanged, this, reflectAll);
    connect(monitor_, &MonitorControlsModel::loadingChanged, this, reflectAll);
    connect(monitor_, &MonitorControlsModel::failedChanged, this, reflectAll);
  }
  if (xdr_) {
    connect(xdr_, &XDRBoostModel::headroomsChanged, this, reflectAll);
    connect(xdr_, &XDRBoostModel::enabledChanged, this, reflectAll);
    connect(xdr_, &XDRBoostModel::blocksChanged, this, reflectAll);
    connect(xdr_, &XDRBoostModel::factorsChanged, this, reflectAll);
  }
  if (hiDPI_) {
    connect(hiDPI_, &HiDPIModel::activeChanged, this, reflectAll);
    // A change of backing display can change which display's modes are shown. loadShownDisplay()
    // returns at once if that id is already loaded, so calling it after reflect() does no double
    // work.
    connect(hiDPI_, &HiDPIModel::backingDisplaysChanged, this, [this] {
      reflect();
      loadShownDisplay();
    });
  }
  if (arrangement_) connect(arrangement_, &ArrangementModel::placementsChanged, this, reflectAll);
  if (deepDim_) connect(deepDim_, &DeepDimModel::levelsChanged, this, reflectAll);
  if (blackout_) connect(blackout_, &BlackoutModel::coveredChanged, this, reflectAll);
  if (protection_) connect(protection_, &ProtectionModel::flagsChanged, this, reflectAll);
  if (studio_) connect(studio_, &StudioModel::stateChanged, this, reflectAll);
  if (pictureInPicture_) connect(pictureInPicture_, &PictureInPictureModel::shownChanged, this, reflectAll);
  if (filters_) connect(filters_, &VideoFilterModel::filtersChanged, this, reflectAll);
  if (color_) connect(color_, &ColorAdjustModel::adjustmentsChanged, this, reflectAll);
  if (hardware_) connect(hardware_, &DisplayInfoModel::changed, this, reflectAll);
  if (arrangement_) {
    connect(arrangement_, &ArrangementModel::mirrorChangeChanged, this, reflectAll);
    connect(arrangement_, &ArrangementModel::lastErrorChanged, this, reflectAll);
  }
  if (rotation_) connect(rotation_, &RotationModel::rotationsChanged, this, reflectAll);
  if (anchors_) connect(anchors_, &LayoutAnchorModel::anchorsChanged, this, reflectAll);
  // plan() includes some sections only while the experimental setting is on, so a change of the
  // setting has to run through reflect() too.
  if (defaults_) defaults_->observe(Experimental::defaultsKey, this, reflectAll);
  // Shows what the models already hold before asking them to load; the connections made above
  // bring later changes in.
  reflect();
  loadDisplay();
  loadShownDisplay();
}

DisplayPage::~DisplayPage() = default;

DisplayRenameDialog* DisplayPage::renameDialog() const { return renameDialog_.data(); }

std::vector<DisplayPage::ShownStat> DisplayPage::shownStatValues() const {
  std::vector<ShownStat> shown;
  // The cast holds because buildHeader() is the one place that sets statsRow_, and it stores a
  // StatsRow, a type known only in this .cpp.
  for (const auto* view : static_cast<StatsRow*>(statsRow_)->views())
    shown.push_back({view->shownValue(), view->scale(), view->shownTitle()});
  return shown;
}

DisplayPageSources DisplayPage::sources() const {
  // Gathered anew at each call, so the DisplayPageContent functions work on the current display_.
  // The values are matched by position, so their order must follow DisplayPageSources.
  return {display_,     brightness_, modes_,     arrangement_, hiDPI_,           xdr_,
          deepDim_,     studio_,     protection_, blackout_,   pictureInPicture_, filters_};
}

// Without a settings store the experimental sections stay off.
bool DisplayPage::experimental() const { return defaults_ && defaults_->boolValue(Experimental::defaultsKey); }

// Meant for a newer state of the same display: the thumbnail, both tab bars and the tile
// accessories keep the id they were created with. An equal value returns early and starts no
// loading.
void DisplayPage::setDisplay(Display display) {
  if (display == display_) return;
  display_ = std::move(display);
  // Set here because reflectNow() updates the subtitle but not the title.
  scaffold_->title()->setText(QString::fromStdString(display_.name()));
  reflect();
  loadDisplay();
  loadShownDisplay();
}

void DisplayPage::loadDisplay() {
  if (hardware_) hardware_->load(display_.id());
  brightness_.refresh(display_.id());
  modes_.refresh(display_.id());
}

// Loads the modes of the display that Content::shownDisplay() names, which may be another than
// display_. It runs at the end of every reflectNow(), so the remembered id is what prevents a
// refresh on each pass.
void DisplayPage::loadShownDisplay() {
  const auto shown = Content::shownDisplay(sources()).id();
  if (loadedShown_ == shown) return;
  // Stored before the refresh: if that leads back here through groupsChanged and reflect(), the
  // second call finds the id already noted and returns.
  loadedShown_ = shown;
  modes_.refresh(shown);
}

QWidget* DisplayPage::buildActions() {
  auto* actions = new QWidget;
  auto* layout = new QHBoxLayout(actions);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(new DisplayGroupMenu(groups_, display_.id()));
  auto* rename = new PanelChip(QStringLiteral("Переименовать…"));
  rename->setSymbol(QStringLiteral("pencil"));
  rename->setToolTip(QStringLiteral("Своё имя экрана: в окне, «Пульте», командах и правилах"));
  // this-> is needed: the local chip is also called rename and would otherwise hide the method.
  connect(rename, &PanelChip::clicked, this, [this] { this->rename(); });
  renameButton_ = rename;
  layout->addWidget(rename);
  return actions;
}

// Creates the header's frame only. The statistics row and the facts row stay empty until
// reflectHeader() fills them, and the stretch factor gives their column the width left beside the
// thumbnail.
QWidget* DisplayPage::buildHeader() {
  auto* header = new QWidget;
  auto* layout = new QHBoxLayout(header);
  layout->setContentsMargins(0, 6, 0, 14);
  layout->setSpacing(headerSpacing);
  thumbnail_ = new DisplayThumbnail(display_.id(), headerThumbnailWidth, pictures_);
  auto* shadow = new QGraphicsDropShadowEffect(thumbnail_);
  shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.25));
  shadow->setBlurRadius(16);
  shadow->setOffset(0, 4);
  thumbnail_->setGraphicsEffect(shadow);
  layout->addWidget(thumbnail_, 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout;
  column->setSpacing(14);
  statsRow_ = new StatsRow;
  column->addWidget(statsRow_);
  auto* facts = new QWidget;
  factsRow_ = new FlowLayout(6, facts);
  column->addWidget(facts);
  layout->addLayout(column, 1);
  return header;
}

void DisplayPage::rename() {
  // One dialog at a time: further clicks do nothing while it exists.
  if (renameDialog_) return;
  const QString name = QString::fromStdString(display_.name());
  // Copied for the callback, so a choice applies to the display the dialog was opened for.
  const DisplayID id = display_.id();
  renameDialog_ = new DisplayRenameDialog(
      name, QString::fromStdString(display_.systemName()),
      [this, id](std::optional<QString> chosen) {
        // No chosen name is passed on as nullopt and not as an empty string, so the list model can
        // tell the two apart.
        displayList_.rename(id, chosen ? std::optional(chosen->toStdString()) : std::nullopt);
        if (arrangement_) arrangement_->reload();
      },
      this);
  renameDialog_->setAttribute(Qt::WA_DeleteOnClose);
  // Returns at once, unlike exec(); the result arrives later through the callback.
  renameDialog_->open();
}

// The way in for signals and handlers. The guard stands between them and reflectNow(), whose work
// can lead to further change signals.
void DisplayPage::reflect() {
  reflection_.run([this] { reflectNow(); });
}

// Brings the page in line with the models from top to bottom. Header, tiles and tabs are updated
// first, in place where possible, and the sections come last because plan() depends on the current
// tab.
void DisplayPage::reflectNow() {
  scaffold_->subtitle()->setText(Content::kind(sources()));
  reflectHeader();
  reflectTiles();
  reflectTabs();
  const auto next = plan();
  // Rebuilding replaces the section widgets, so it waits for a real difference. A brightness
  // change during a drag leaves the plan equal, and the slider under the pointer survives.
  if (next != plan_) buildSections(next);
  loadShownDisplay();
}

void DisplayPage::reflectHeader() {
  const auto sources = this->sources();
  auto stats = Content::stats(sources);
  // Without the flag a first, empty list would equal the initial stats_ and setStats() would be
  // skipped.
  if (stats != stats_ || !statsShown_) {
    stats_ = std::move(stats);
    statsShown_ = true;
    static_cast<StatsRow*>(statsRow_)->setStats(stats_);
  }
  auto facts = Content::facts(sources);
  if (facts != facts_) {
    facts_ = std::move(facts);
    // Facts are replaced as a whole and not matched one by one, as their number and order may
    // change.
    retireLayoutItems(*factsRow_);
    for (const auto& fact : facts_) factsRow_->addWidget(new FactChip(fact.title, fact.symbol));
  }
}

// tileKinds_ and tileViews_ run in parallel, so an index found in one is valid in the other.
// Returns null for a tile that is not shown.
FeatureTile* DisplayPage::tileView(TileKind kind) const {
  for (std::size_t i = 0; i < tileKinds_.size(); ++i)
    if (tileKinds_[i] == kind) return tileViews_[i];
  return nullptr;
}

// Works in three stages: new tiles if the list of kinds changed, a new grid if the tiles or the
// column count changed, and then states and captions on every call. A plain state change thus
// keeps the existing widgets.
void DisplayPage::reflectTiles() {
  const auto tiles = Content::tiles(sources());
  std::vector<TileKind> kinds;
  for (const auto& tile : tiles) kinds.push_back(tile.kind);
  // A width of 0 is replaced by twice the minimum tile width, so the column count can be worked
  // out before there is a real size.
  const int columns = Content::tileColumns(tileArea_->width() > 0 ? tileArea_->width() : 2 * Content::tileMinimumWidth);
  if (kinds != tileKinds_) {
    // A tile's own switch may have led here.
    retireWidgets(tileViews_);
    // These point into the retired tiles; left set, the code at the end of this method would use
    // them if the new list lacks such a tile.
    hiDPISwitch_ = nullptr;
    extraBrightnessSwitch_ = nullptr;
    pictureInPictureButton_ = nullptr;
    tileKinds_ = kinds;
    for (const auto& tile : tiles) {
      QWidget* accessory = nullptr;
      std::function<void()> action;
      const DisplayID id = display_.id();
      switch (tile.kind) {
        case TileKind::extraBrightness: {
          auto* toggle = new PanelSwitch(QStringLiteral("Экстра-яркость"));
          toggle->setCheckable(true);
          // The model flips the state; the switch's own value is not used.
          connect(toggle, &PanelSwitch::clicked, this, [this, id] {
            if (xdr_) xdr_->toggle(id);
            reflect();
          });
          extraBrightnessSwitch_ = toggle;
          accessory = toggle;
          break;
        }
        case TileKind::hiDPI: {
          auto* toggle = new PanelSwitch(QStringLiteral("HiDPI"));
          toggle->setCheckable(true);
          // Passes on the requested state, unlike the extra-brightness switch above, whose model
          // toggles by itself.
          connect(toggle, &PanelSwitch::clicked, this, [this](bool on) { switchHiDPI(on); });
          hiDPISwitch_ = toggle;
          accessory = toggle;
          break;
        }
        // The chip handles its own clicks, so the tile gets no action; the same goes for the two
        // switches and the picture-in-picture button.
        case TileKind::blackout: accessory = new BlackoutChip(id, blackout_); break;
        case TileKind::pictureInPicture:
          pictureInPictureButton_ = new PictureInPictureButton(id, pictureInPicture_, opener_);
          accessory = pictureInPictureButton_;
          break;
        // Tiles that lead elsewhere: the whole tile is clickable and the accessory is just a mark.
        default: {
          accessory = new LinkMark;
          // Copied because tile refers into a local vector that is gone by the time of a click.
          const auto kind = tile.kind;
          action = [this, kind] { tileClicked(kind); };
          break;
        }
      }
      auto* view = new FeatureTile({tile.symbol, tile.tint, tile.title, tile.caption}, std::move(action), accessory);
      if (tile.kind == TileKind::extraBrightness)
        view->setToolTip(QStringLiteral("Поднимает яркость выше обычного максимума — для яркого солнца. Сильнее "
                                        "греет экран и тратит батарею"));
      if (tile.kind == TileKind::hiDPI)
        view->setToolTip(QStringLiteral("Картинка рисуется с удвоенной детализацией: текст чётче, но места меньше. "
                                        "Работает через виртуальный экран, который этот монитор повторяет"));
      tileViews_.push_back(view);
    }
    // No real layout has 0 columns, so this makes the next block place the new views even if the
    // column count has not changed.
    tileColumns_ = 0;
  }
  if (columns != tileColumns_) {
    tileColumns_ = columns;
    // Taking a view out of the grid does not delete it; it is added again at its new cell. With 3
    // columns, index 4 goes to row 1, column 1.
    for (auto* view : tileViews_) tileGrid_->removeWidget(view);
    for (int i = 0; i < int(tileViews_.size()); ++i) tileGrid_->addWidget(tileViews_[std::size_t(i)], i / columns, i % columns);
    // Unused columns are reset to 0. After going from 4 columns to 2, columns 2 and 3 would
    // otherwise keep their stretch and hold empty space.
    for (int c = 0; c < 4; ++c) tileGrid_->setColumnStretch(c, c < columns ? 1 : 0);
  }
  // The indices match because tileKinds_ now equals the kinds of this list, in the same order.
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    auto* view = tileViews_[i];
    view->setOn(tiles[i].isOn);
    view->setCaption(tiles[i].caption);
    // LinkMark has no Q_OBJECT macro, so findChildren() cannot pick it out by type; the widgets
    // are fetched as QWidget and told apart by dynamic_cast.
    for (auto* mark : view->findChildren<QWidget*>())
      if (auto* link = dynamic_cast<LinkMark*>(mark)) link->setOn(tiles[i].isOn);
  }
  // Set from the model on each pass: a click has already flipped the switch itself, and this puts
  // it back if the model did not follow.
  if (extraBrightnessSwitch_) extraBrightnessSwitch_->setChecked(xdr_ && xdr_->isEnabled(display_.id()));
  if (hiDPISwitch_) {
    hiDPISwitch_->setChecked(hiDPI_ && hiDPI_->isOn(display_.id()));
    hiDPISwitch_->setEnabled(!switchingHiDPI_);
  }
}

// The switch runs asynchronously. The flag turns away a second request until the first one is
// done.
void DisplayPage::switchHiDPI(bool on) {
  if (!hiDPI_ || switchingHiDPI_) return;
  switchingHiDPI_ = true;
  // Called directly so that the switch is disabled at once, before the coroutine starts.
  reflectTiles();
  (void)runHiDPISwitch(this, hiDPI_, on, display_, [this] {
    // Runs once the model's set() has finished; reflect() then enables the switch again and shows
    // the state the model really has.
    switchingHiDPI_ = false;
    reflect();
  });
}

// The studio tile opens another section of the main window; the others lead to a tab of this page.
void DisplayPage::tileClicked(TileKind kind) {
  if (kind == TileKind::studio) {
    if (router_) router_->setSection(MainSection::studio);
    return;
  }
  // The tiles are computed again, so the target is the one valid at the click and not the one from
  // when the tile was built. A tile without a target does nothing.
  for (const auto& tile : Content::tiles(sources()))
    if (tile.kind == kind && tile.leadsTo) show(*tile.leadsTo);
}

std::vector<DisplayPage::Tab> DisplayPage::tabs() const { return Content::tabs(sources()); }

// tab_ holds the requested tab, while this settles it against the tabs on offer now. Callers use
// this result and not tab_ itself.
DisplayPage::Tab DisplayPage::currentTab() const { return Content::currentTab(tab_, tabs()); }

void DisplayPage::reflectTabs() {
  const auto sources = this->sources();
  const auto current = currentTab();
  std::vector<DisplayTabBar::Tab> shown;
  for (const auto tab : Content::tabs(sources)) shown.push_back({tab, tab == current, Content::isMarked(tab, sources)});
  // Both bars get the same list, so the pinned copy matches the one it covers. The name and mode
  // line go to the copy alone, as the page header is out of sight by then.
  tabBar_->setTabs(shown);
  pinnedBar_->setTabs(shown);
  pinnedBar_->setIdentity(QString::fromStdString(display_.name()), Content::modeLine(sources));
}

// Handles a click on either bar. With the bar in its normal place the scroll position is left
// alone; show() is the variant that scrolls there.
void DisplayPage::choose(Tab tab) {
  tab_ = tab;
  reflect();
  // Under a pinned bar the chosen tab starts right below it: the bar goes to the top.
  if (pinned_) {
    // The new sections were only just added. Activating the layout settles their heights, so the
    // position and the scroll range below are measured on the new content.
    scaffold_->widget()->layout()->activate();
    // A short tab may not allow scrolling as far as the bar: with the bar at 900 and a maximum of
    // 700 the target is 700.
    const int target = std::min(tabBar_->mapTo(scaffold_->widget(), QPoint(0, 0)).y(),
                                scaffold_->verticalScrollBar()->maximum());
    // Moves the animator along with the scroll bar, so that its value does not stay at an earlier
    // position.
    scroll_.jumpTo(target);
    scaffold_->verticalScrollBar()->setValue(target);
  }
}

void DisplayPage::show(Tab tab) {
  tab_ = tab;
  // Sections are rebuilt before scrolling, since their height decides how far the page can scroll.
  reflect();
  scrollToTabs();
}

int DisplayPage::tabsScrollTarget() const {
  const QPoint anchor = tabAnchor_->mapTo(scaffold_->widget(), QPoint(0, 0));
  // Capped at the end of the scroll range, so the animation does not aim at a place the bar cannot
  // reach.
  return std::min(anchor.y(), scaffold_->verticalScrollBar()->maximum());
}

void DisplayPage::scrollToTabs() {
  scaffold_->widget()->layout()->activate();
  // The user may have scrolled by hand since the last animation; starting from the real position
  // avoids a visible jump.
  scroll_.jumpTo(scaffold_->verticalScrollBar()->value());
  scroll_.animateTo(tabsScrollTarget(), scrollMotion);
}

void DisplayPage::reflectPinned() {
  // The bar's top in the viewport: above it (more than half a point) the bar is held pinned.
  const int barTop = tabBar_->mapTo(scaffold_->viewport(), QPoint(0, 0)).y();
  // barTop is a whole number, so the bar counts as pinned from -1 on and not at exactly 0.
  const bool pinned = barTop < -0.5;
  // Done before the early return, because the viewport can change its size while the pinned state
  // stays the same.
  placePinnedBar();
  if (pinned == pinned_) return;
  pinned_ = pinned;
  // The pinned copy shows at once over the bar; its identity comes in from the leading edge
  // and, on unpinning, goes out before the copy leaves the bar in the page to show.
  if (pinned) {
    pinnedBar_->setVisible(true);
    pinnedBar_->raise();
  }
  // On unpinning this only starts the identity's exit; the copy stays visible until
  // identityWentOut hides it.
  pinnedBar_->setIdentityShown(pinned);
  emit tabBarPinnedChanged(pinned);
}

void DisplayPage::placePinnedBar() {
  const QRect viewport = scaffold_->viewport()->geometry();
  // The viewport's geometry is relative to the scaffold, while the pinned bar is a child of the
  // page, so the corner has to be mapped.
  const QPoint topLeft = scaffold_->mapTo(this, viewport.topLeft());
  const int height = pinnedBar_->sizeHint().height();
  pinnedBar_->setGeometry(topLeft.x(), topLeft.y(), viewport.width(), height);
}

void DisplayPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new width can wrap the tiles differently and move the tab bar, so its pinned state is
  // checked here too.
  placePinnedBar();
  reflectPinned();
}

// Only watches: the event goes on to the base class and is not consumed.
bool DisplayPage::eventFilter(QObject* watched, QEvent* event) {
  // A move without scrolling happens when something above the bar, such as the tile grid, changes
  // its height.
  if (watched == tabBar_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) reflectPinned();
  // Only the tiles depend on this width, so the full reflect() is not needed.
  if (watched == tileArea_ && event->type() == QEvent::Resize) reflectTiles();
  return QWidget::eventFilter(watched, event);
}

// Describes what the current tab should show, without creating widgets. reflectNow() rebuilds only
// when this value changes, so anything the sections read once while being built, and must follow
// later, belongs in it.
DisplayPage::Plan DisplayPage::plan() const {
  const auto sources = this->sources();
  const DisplayID id = display_.id();
  const bool isVirtual = Content::isVirtual(sources);
  const auto* placement = Content::placement(sources);
  // Fields that belong to other tabs stay at these empty values, so a moved display, for instance,
  // does not rebuild the picture tab.
  Plan plan{currentTab(), {}, false, false, false, display_, Content::shownDisplay(sources), {}, {}, {}, {}};
  switch (plan.tab) {
    case Tab::picture: {
      plan.sections.push_back(SectionKind::brightness);
      if (!isVirtual && color_ && color_->supports(id)) plan.sections.push_back(SectionKind::colour);
      if (MonitorControls::isAvailable(id, MonitorControls::input | MonitorControls::power, monitor_))
        plan.sections.push_back(SectionKind::monitor);
      // Records that a contrast control exists, not its level. With the level in the plan, each
      // step of a drag would rebuild the section and replace the slider.
      if (ddc_)
        if (const auto found = ddc_->controls().find(id); found != ddc_->controls().end() && found->second.contrast)
          plan.contrast = true;
      // True once brightness_ has a backend entry for this display, so the follow and sync
      // controls appear with a later backendsChanged if it comes in after the page is built.
      plan.followsAndSyncs = brightness_.backends().contains(id);
      plan.picture = MonitorControls::isAvailable(id, MonitorControls::picture, monitor_);
      break;
    }
    case Tab::resolution: {
      plan.sections.push_back(SectionKind::resolution);
      // The mode groups are part of the comparison, so a refresh that finds other modes rebuilds
      // the list.
      plan.groups = modes_.groups(id);
      // Both override sections need a placed, physical, external display and the experimental
      // setting; either one then has its own condition as well.
      const bool external = placement && !isVirtual && !display_.isBuiltIn() && experimental();
      if (external && edidOverride_ && edidOverride_->isSupported() && hardware_)
        if (const auto info = hardware_->info(id); info && info->edidBytes) plan.sections.push_back(SectionKind::edid);
      if (external && defaultResolution_) plan.sections.push_back(SectionKind::defaultResolution);
      break;
    }
    case Tab::filters:
      if (filters_)
        plan.sections.push_back(SectionKind::filters);
      else if (unavailable_ && !unavailable_->filters().isEmpty())
        plan.sections.push_back(SectionKind::filtersUnavailable);
      break;
    case Tab::layout:
      // A placement is taken as proof that arrangement_ is set, which is why the pointer is not
      // checked again inside.
      if (placement) {
        plan.sections.push_back(SectionKind::layout);
        plan.layout.placements = arrangement_->placements();
        plan.layout.hiDPIOn = hiDPI_ && hiDPI_->isOn(id);
        plan.layout.rotatable = rotation_ && rotation_->isSupported(id);
        plan.layout.canMirror = arrangement_->canMirror();
        plan.layout.hasMirrorChange = arrangement_->mirrorChange().has_value();
        plan.layout.lastError = arrangement_->lastError();
      }
      // Independent of the placement: without one this section can be the first on the tab.
      if (protection_) {
        plan.sections.push_back(SectionKind::protection);
        plan.layout.modeProtected = protection_->isModeProtected(id);
        plan.layout.arrangementProtected = protection_->isArrangementProtected(id);
        plan.layout.hasAnchor = anchors_ && anchors_->shape(id).has_value();
      }
      if (experimental() && !isVirtual && connection_ && connection_->isSupported())
        plan.sections.push_back(SectionKind::connection);
      break;
    case Tab::info:
      if (placement) {
        plan.sections.push_back(SectionKind::info);
        // A virtual display still gets the info section, but with empty hardware and link data.
        if (hardware_ && !isVirtual) {
          plan.info = hardware_->info(id);
          plan.link = hardware_->link(id);
        }
      }
      break;
  }
  return plan;
}

// Finds a section by its visible title, taken from the first QLabel inside its label. Returns null
// if no such section is on the current tab.
PageSection* DisplayPage::sectionView(const QString& title) const {
  for (auto* section : sectionViews_)
    if (auto* label = section->label()->findChild<QLabel*>(); label && label->text() == title) return section;
  return nullptr;
}

// Empty while the display has no placement. The override sections take the key from here, and
// plan() adds them only for a placed display.
std::string DisplayPage::hardwareKey() const {
  const auto* placement = Content::placement(sources());
  return placement ? placement->hardwareKey : std::string();
}

void DisplayPage::buildSections(const Plan& plan) {
  // The old sections go first, and the pointers into them are cleared along with them;
  // contrastRow_ and technical_ are set again only if the new sections contain such parts.
  retireLayoutItems(*tabContent_);
  sectionViews_.clear();
  contrastRow_ = nullptr;
  technical_ = nullptr;
  // Stored before building, so that a comparison made during the build sees this plan and does not
  // start the same one again.
  plan_ = plan;
  bool first = true;
  // Each case either sets section, for the common placing code after the switch, or adds its own
  // widget to tabContent_ and continues.
  for (const auto kind : plan.sections) {
    PageSection* section = nullptr;
    using namespace TilePalette;
    switch (kind) {
      case SectionKind::brightness:
        section = new PageSection({QStringLiteral("Яркость"), std::nullopt,
                                   Content::backendCaption(display_, Content::backend(sources()),
                                                           access_ ? access_->reason(display_.id()) : std::nullopt),
                                   "sun.max.fill", tileOrange()},
                                  brightnessContent(plan));
        break;
      case SectionKind::colour: {
        auto* more = new QWidget;
        auto* moreLayout = new QVBoxLayout(more);
        moreLayout->setContentsMargins(0, 0, 0, 0);
        if (colorProfile_) moreLayout->addWidget(new ColorProfilePicker(display_.id(), *colorProfile_, hdrProfiles_));
        if (referenceModes_) moreLayout->addWidget(new ReferenceModePicker(display_.id(), *referenceModes_));
        // Only the built-in display gets these controls, and only with a system colour model;
        // otherwise a null widget is handed over.
        QWidget* nightShift = display_.isBuiltIn() && systemColor_ ? new NightShiftControls(*systemColor_) : nullptr;
        section = new PageSection({QStringLiteral("Цвет"), QStringLiteral("Щёлкните вид, и экран изменится сразу"),
                                   std::nullopt, "paintpalette.fill", tilePink()},
                                  new ColorAdjustControls(display_.id(), color_, nightShift, more));
        break;
      }
      case SectionKind::monitor:
        section = new PageSection({QStringLiteral("Монитор"),
                                   QStringLiteral("Настройки самого монитора — как в его экранном меню"), std::nullopt,
                                   "display", tileGray()},
                                  new MonitorControls(display_.id(), MonitorControls::input | MonitorControls::power,
                                                      monitor_));
        break;
      case SectionKind::resolution:
        section = new PageSection({QStringLiteral("Разрешение"), std::nullopt, std::nullopt, "aspectratio.fill", tileBlue()},
                                  resolutionContent(plan));
        break;
      case SectionKind::layout:
        section = new PageSection({QStringLiteral("Расположение"),
                                   QStringLiteral("Какой экран главный и показывают ли экраны одно и то же"),
                                   std::nullopt, "rectangle.3.group", tileBlue()},
                                  arrangementContent(plan));
        break;
      case SectionKind::protection:
        section = new PageSection(
            {QStringLiteral("Защита"), std::nullopt,
             QStringLiteral("Если система или другая программа поменяет разрешение или сдвинет экран, приложение вернёт "
                            "как было. Поворот и цветовой профиль тоже, если система сбросит их при переподключении"),
             "lock.shield.fill", tileGreen()},
            protectionContent(plan));
        break;
      case SectionKind::info: {
        // The drawn monitor is not built yet: the information tab starts with its sections.
        auto* content = infoContent(plan);
        tabContent_->addWidget(content);
        // The info tab brings several sections in one widget. They are listed one by one, so
        // sectionView() finds them by title like the others.
        for (auto* part : content->findChildren<PageSection*>(Qt::FindDirectChildrenOnly)) sectionViews_.push_back(part);
        first = false;
        continue;
      }
      case SectionKind::filters:
        section = new PageSection(
            {QStringLiteral("Фильтры"), std::nullopt,
             QStringLiteral("Действуют в «Студии», в «Показать в окне» и на самом экране, если включить это ниже"),
             "camera.filters", tilePurple()},
            new VideoFilterSection(display_.id(), filters_));
        break;
      case SectionKind::filtersUnavailable:
        tabContent_->addWidget(new UnavailablePage(QStringLiteral("Фильтры"), "camera.filters",
                                                   unavailable_->filters()));
        first = false;
        continue;
      case SectionKind::edid:
        section = new PageSection(
            {QStringLiteral("Переопределение EDID"), std::nullopt,
             QStringLiteral("Исправляет то, что монитор сообщает о себе: цвета в YCbCr вместо RGB, недостающие "
                            "разрешение и частота, неверные название и размер"),
             "memorychip", tileGray()},
            new EDIDOverrideSection(display_.id(), hardwareKey(), *edidOverride_));
        break;
      case SectionKind::defaultResolution:
        section = new PageSection(
            {QStringLiteral("Разрешение по умолчанию"), std::nullopt,
             QStringLiteral("Режим, который система выбирает для монитора без сохранённых настроек и помечает «по "
                            "умолчанию»"),
             "star.square", tileGray()},
            new DefaultResolutionSection(hardwareKey(), display_.currentMode(), *defaultResolution_));
        break;
      case SectionKind::connection: {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        // The button needs the settings store and is left out without one; the list of
        // disconnected displays does not depend on it.
        if (defaults_) column->addWidget(new DisconnectDisplayButton(display_, hardwareKey(), connection_, *defaults_));
        column->addWidget(new DisconnectedDisplaysList(connection_));
        section = new PageSection(
            {QStringLiteral("Подключение"), std::nullopt,
             QStringLiteral("Отключить экран, не вынимая кабель: он погаснет и пропадёт из расстановки. При выходе из "
                            "приложения он вернётся"),
             "powerplug.fill", tileGray()},
            content);
        break;
      }
      default: break;
    }
    // Reached with null for a kind that has no case above.
    if (!section) continue;
    // The sections that open a tab sit right under the bar: no rule of their own.
    if (first && (kind == SectionKind::brightness || kind == SectionKind::resolution || kind == SectionKind::filters ||
                  kind == SectionKind::layout)) {
      // The property is set on a holder around the section and not on the section itself.
      // sectionViews_ still gets the section, so lookups do not see the holder.
      auto* holder = new QWidget;
      holder->setProperty(PageSection::ruleProperty, false);
      auto* holderLayout = new QVBoxLayout(holder);
      holderLayout->setContentsMargins(0, 0, 0, 0);
      holderLayout->addWidget(section);
      tabContent_->addWidget(holder);
    } else {
      tabContent_->addWidget(section);
    }
    first = false;
    sectionViews_.push_back(section);
  }
}

// Builds the brightness section from the plan and the available models: a tinted block of sliders,
// then the follow and sync controls and the monitor's picture settings below it.
QWidget* DisplayPage::brightnessContent(const Plan& plan) {
  const DisplayID id = display_.id();
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  // A Sidecar display gets no slider block; the controls after it have conditions of their own.
  if (!display_.isSidecar()) {
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("brightnessBlock"));
    auto* rows = new QVBoxLayout(block);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(10);
    rows->addWidget(new BrightnessSlider(id, brightness_, true));
    if (sync_ && clock_) rows->addWidget(new AmbientLuxRow(id, *sync_, *clock_));
    if (deepDim_) {
      // A display without an entry is passed on as nullopt, which keeps "not known yet" apart from
      // any real backend.
      const auto found = brightness_.backends().find(id);
      const std::optional<BrightnessBackend> backend =
          found == brightness_.backends().end() ? std::nullopt : std::optional(found->second);
      rows->addWidget(new DeepDimSlider(id, backend, *deepDim_));
    }
    if (plan.contrast) {
      auto* contrast = new QWidget;
      auto* contrastLayout = new QVBoxLayout(contrast);
      contrastLayout->setContentsMargins(0, 0, 0, 0);
      contrastLayout->setSpacing(6);
      auto* slider = new CapsuleSlider(0, 1, QStringLiteral("circle.lefthalf.filled"), Panel::sliderFill(), 30);
      slider->setAccessibleName(QStringLiteral("Контраст"));
      auto* caption = new QHBoxLayout;
      caption->setContentsMargins(2, 0, 2, 0);
      auto* name = new QLabel(QStringLiteral("Контраст"));
      auto* value = new QLabel;
      Panel::styleAsCaption(*name);
      Panel::styleAsCaption(*value);
      caption->addWidget(name);
      caption->addStretch(1);
      caption->addWidget(value);
      contrastLayout->addWidget(slider);
      contrastLayout->addLayout(caption);
      // Shared by the signal and the first fill. It looks the control up again each time, since
      // the entry or its contrast can disappear while the slider exists; the last value then
      // stays.
      const auto reflectContrast = [this, id, slider, value] {
        if (!ddc_) return;
        const auto found = ddc_->controls().find(id);
        if (found == ddc_->controls().end() || !found->second.contrast) return;
        slider->setValue(*found->second.contrast);
        value->setText(percentText(*found->second.contrast));
      };
      // The slider is the connection's context, so Qt drops the connection when a rebuild deletes
      // the slider, and the captured pointers are not used after that.
      connect(ddc_, &DDCControlsModel::controlsChanged, slider, reflectContrast);
      connect(slider, &CapsuleSlider::edited, this, [this, id](double level) {
        if (ddc_) ddc_->setContrast(float(level), id);
      });
      // The signal reports later changes only, so the slider and its caption get their first
      // values here.
      reflectContrast();
      contrastRow_ = slider;
      rows->addWidget(contrast);
    }
    rows->addWidget(new VolumeSlider(id, ddc_));
    if (xdr_) {
      rows->addWidget(new XDRBoostRow(id, *xdr_));
      rows->addWidget(new XDRBoostMaxRow(id, *xdr_));
    }
    block->setAttribute(Qt::WA_StyledBackground);
    // The selector by object name keeps the background and the radius on this block; a bare rule
    // would pass down to the sliders and labels inside. An alpha of 31 out of 255 is about 12 %
    // black.
    block->setStyleSheet(QStringLiteral("#brightnessBlock { background: rgba(0, 0, 0, 31); border-radius: 18px; }"));
    layout->addWidget(block);
  }
  if (plan.followsAndSyncs && sync_) {
    layout->addWidget(new BrightnessFollowControls(id, brightness_, *sync_));
    layout->addWidget(new BrightnessSyncControls(display_, *sync_));
  }
  // Sits outside the tinted block, so a Sidecar display could show it too if its monitor controls
  // are available.
  if (plan.picture) layout->addWidget(new MonitorControls(id, MonitorControls::picture, monitor_));
  return content;
}

}  // namespace tarnivox

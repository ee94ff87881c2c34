/*
 * Fills the page with the display map and floats the controls over it, keeping them in step with
 * the arrangement model. Clicks go to the model or to setTool, and the model's signals come back
 * to the reflect methods, which refresh the scale and tool buttons and replace the banners, the
 * inspector and the notice. Their places and stacking are worked out in layoutOverlays, so a
 * change that affects a size or a count has to end there. The inspector and the iPad menu need the
 * environment of the surrounding window, so showEvent finishes what the constructor begins.
 */
#include "Screens/MainWindow/Desk/DeskScreen.hpp"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Entities/Arrangement/Arrangement.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Features/Sidecar/SidecarMenu.hpp"
#include "Features/Sidecar/SidecarModel.hpp"
#include "Screens/MainWindow/Desk/DeskContent.hpp"
#include "Screens/MainWindow/Desk/DeskInspector.hpp"
#include "Shared/Animation/Motion.hpp"
#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"
#include "Shared/Controls/Stacking.hpp"
#include "Shared/Controls/ViewEnvironment.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Widgets/DisplayMap/DisplayMap.hpp"

namespace tarnivox {

namespace {

// One motion, made on the first call and shared by the sliding tool capsule and the notice.
const Motion& spring() {
  static const Motion motion = Motion::spring(0.25, 0.85);
  return motion;
}

// The translucent fill the floating pieces sit on.
void paintGlass(QPainter& painter, const QPainterPath& shape, const QPalette& palette) {
  painter.fillPath(shape, Panel::withOpacity(palette.color(QPalette::Base), 0.78));
  painter.strokePath(shape, QPen(Panel::withOpacity(Panel::primary(palette), 0.1), 1));
}

// A piece of glass in a capsule, behind its children.
class GlassCapsule : public QWidget {
 public:
  using QWidget::QWidget;
  // Runs after the glass is painted and before Qt paints the child widgets, so whatever it draws
  // lies over the glass and under the buttons. It may stay empty.
  std::function<void(QPainter&)> decorate;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the outline, one wide and centred on its path, inside the widget:
    // in a width of 100 the path runs from 0.5 to 99.5 and the stroke from 0 to 100.
    paintGlass(painter, Panel::capsulePath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)), palette());
    if (decorate) decorate(painter);
  }
};

// One choice of the scale: its title on a faint white capsule while it is the current one.
class SegmentButton : public QAbstractButton {
 public:
  explicit SegmentButton(const QString& title) {
    setText(title);
    setCheckable(true);
    setFont(Panel::systemFont(11.5, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
  }
  // The 20 added to the text's width leaves 10 on either side, as the title is drawn centred.
  QSize sizeHint() const override {
    return {qRound(QFontMetricsF(font()).horizontalAdvance(text()) + 20), 22};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isChecked()) Panel::fillCapsule(painter, QRectF(rect()), QColor::fromRgbF(1, 1, 1, 0.22f));
    if (isChecked()) Panel::fillCapsule(painter, QRectF(rect()), Panel::withOpacity(Panel::primary(palette()), 0.08));
    painter.setPen(Panel::primary(palette()));
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
};

// A map tool: its symbol, white over the sliding accent capsule when it is the current tool.
class ToolButton : public QAbstractButton {
 public:
  // Only the pointer to the symbol's name is kept, so the string must outlive the button; the
  // callers pass literals.
  ToolButton(const QString& title, const char* symbol) : symbol_(symbol) {
    setText(title);
    setAccessibleName(title);
    setToolTip(title);
    setCheckable(true);
    setFixedSize(34, 30);
  }
  // A plain field: setting it repaints nothing, so whoever changes it must call update() too, as
  // reflectTool does.
  double opacity = 1;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    Symbols::paint(painter, symbol_, QRectF(rect()).center(), 16, isChecked() ? QColor(Qt::white) : Panel::primary(palette()));
  }

 private:
  const char* symbol_;
};

// A banner or the notice: a symbol, a text, and a chip button, on the control background.
class Strip : public QWidget {
 public:
  Strip(std::string symbol, const QString& text, const QString& button, bool banner)
      : symbol_(std::move(symbol)), banner_(banner), label_(new QLabel(text)), button_(new PanelChip(button, PanelChip::Kind::selected)) {
    label_->setFont(Panel::systemFont(12.5, QFont::Medium));
    label_->setTextFormat(Qt::PlainText);
    // In a banner the text gives way; the button keeps its whole title.
    if (banner) label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    usePointingHandWhileEnabled(*button_);
    auto* row = new QHBoxLayout(this);
    // The left margin, 34 in a banner and 38 in a notice, keeps the label clear of the symbol,
    // which is no widget but is painted by paintEvent, centred at x 20 or 23.
    row->setContentsMargins(banner ? 12 + 22 : 14 + 24, 0, 6, 0);
    row->setSpacing(10);
    row->addWidget(label_, banner ? 1 : 0);
    if (banner) row->addSpacing(8);
    row->addWidget(button_);
    setFixedHeight(banner ? 36 : 38);
  }
  QLabel* label() const { return label_; }
  PanelChip* button() const { return button_; }
  // The whole text, taken from the label on the first resize, because from then on the label may
  // hold a shortened one. It is empty until then, so readers fall back to the label's text.
  QString fullText;

 protected:
  void resizeEvent(QResizeEvent*) override {
    // One line, shortened in the middle when it does not fit.
    if (fullText.isEmpty()) fullText = label_->text();
    // Shortened from the whole text each time, not from what the label shows, so that words come
    // back when the strip widens. Qt lets the layout handle the resize before this handler runs,
    // so the label already has its new width.
    label_->setText(label_->fontMetrics().elidedText(fullText, Qt::ElideMiddle, std::max(0, label_->width())));
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    if (banner_) {
      shape.addRoundedRect(r, 12, 12);
      painter.fillPath(shape, palette().color(QPalette::Base));
      painter.strokePath(shape, QPen(Panel::withOpacity(Panel::accent(), 0.55), 1));
    } else {
      shape = Panel::capsulePath(r);
      painter.fillPath(shape, palette().color(QPalette::Base));
      painter.strokePath(shape, QPen(Panel::withOpacity(Panel::primary(palette()), 0.12), 1));
    }
    const double x = banner_ ? 12 + 8 : 14 + 9;
    Symbols::paint(painter, symbol_, QPointF(x, height() / 2.0), 14, Panel::accent(), QFont::Medium);
  }

 private:
  std::string symbol_;
  bool banner_;
  QLabel* label_;
  PanelChip* button_;
};

// The root view whose environment the page's views take their models from.
const EnvironmentHost* environmentHostOf(const QWidget* view) {
  // The search starts at the view itself and the nearest host wins. The result is null while the
  // page is not yet inside a hosting window.
  for (auto* widget = view; widget; widget = widget->parentWidget())
    if (const auto* host = dynamic_cast<const EnvironmentHost*>(widget)) return host;
  return nullptr;
}

}  // namespace

// The two animated values get different callbacks: the notice's position is worked out in
// layoutOverlays, so its reveal lays out again, while the tool capsule is merely drawn, so its
// slide needs only a repaint.
DeskScreen::DeskScreen(ArrangementModel& arrangement, DisplayListModel& displayList, DisplayModesModel& modes,
                       Clock& clock, QWidget* parent)
    : QWidget(parent),
      arrangement_(arrangement),
      displayList_(displayList),
      modes_(modes),
      clock_(clock),
      couldMirror_(arrangement.canMirror()),
      map_(new DisplayMap(arrangement, DisplayMap::Style::window, false,
                          DeskContent::mapInsets(Arrangement::mirrorSets(arrangement.placements()).size()), this)),
      header_(new QWidget(this)),
      physicalSegment_(new SegmentButton(QStringLiteral("Физический"))),
      pixelSegment_(new SegmentButton(QStringLiteral("Пиксели"))),
      bannerColumn_(new QWidget(this)),
      noticeReveal_([this] { layoutOverlays(); }),
      toolCapsule_(new QWidget(this)),
      moveTool_(new ToolButton(QStringLiteral("Перемещение"), "cursorarrow")),
      mirrorTool_(new ToolButton(QStringLiteral("Зеркало"), "rectangle.fill.on.rectangle.fill")),
      hint_(new QLabel(QStringLiteral("Перетащите экран на другой — тот начнёт его повторять"))),
      toolSlide_([this] { toolCapsule_->update(); }) {
  setMinimumSize(minimumWidth, minimumHeight);

  auto* title = new QLabel(QStringLiteral("Стол"));
  title->setFont(Panel::titleFont());
  auto* scale = new GlassCapsule;
  auto* segments = new QHBoxLayout(scale);
  segments->setContentsMargins(3, 3, 3, 3);
  segments->setSpacing(2);
  segments->addWidget(physicalSegment_);
  segments->addWidget(pixelSegment_);
  auto* headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->setSpacing(14);
  headerRow->addWidget(title);
  headerRow->addWidget(scale);
  connect(physicalSegment_, &QAbstractButton::clicked, this, [this] {
    arrangement_.setPhysicalScale(true);
    // The segments are checkable and in no exclusive group, so clicking the current one unchecks
    // it. Reflecting at once puts both right even when the model had nothing to change.
    reflectScale();
  });
  connect(pixelSegment_, &QAbstractButton::clicked, this, [this] {
    arrangement_.setPhysicalScale(false);
    reflectScale();
  });

  auto* glassRow = new GlassCapsule;
  // Both tools are children of this row, so their geometry is already in the painter's
  // coordinates. With a margin of 6, tools 34 wide and a spacing of 4, they start at x 6 and 44;
  // halfway through the slide the accent capsule starts at 25.
  glassRow->decorate = [this, glassRow](QPainter& painter) {
    const QRectF from = moveTool_->geometry();
    const QRectF to = mirrorTool_->geometry();
    const double t = toolSlide_.value();
    const QRectF at(from.left() + (to.left() - from.left()) * t, from.top(), from.width(), from.height());
    Panel::fillCapsule(painter, at, Panel::accent());
    (void)glassRow;
  };
  auto* tools = new QHBoxLayout(glassRow);
  tools->setContentsMargins(6, 6, 6, 6);
  tools->setSpacing(4);
  tools->addWidget(moveTool_);
  tools->addWidget(mirrorTool_);
  Panel::styleAsCaption(*hint_);
  hint_->setAlignment(Qt::AlignCenter);
  // A hidden hint drops out of this column, so the size hint of toolCapsule_ shrinks to the tools
  // alone. The capsule is anchored at its bottom edge and therefore grows upwards when the hint
  // appears.
  auto* capsuleColumn = new QVBoxLayout(toolCapsule_);
  capsuleColumn->setContentsMargins(0, 0, 0, 0);
  capsuleColumn->setSpacing(8);
  capsuleColumn->addWidget(hint_, 0, Qt::AlignHCenter);
  capsuleColumn->addWidget(glassRow, 0, Qt::AlignHCenter);
  connect(moveTool_, &QAbstractButton::clicked, this, [this] { setTool(Tool::move); });
  connect(mirrorTool_, &QAbstractButton::clicked, this, [this] { setTool(Tool::mirror); });

  connect(&arrangement_, &ArrangementModel::placementsChanged, this, [this] { reflectPlacements(); });
  connect(&arrangement_, &ArrangementModel::selectionChanged, this, [this] { reflectSelection(); });
  connect(&arrangement_, &ArrangementModel::physicalScaleChanged, this, [this] { reflectScale(); });
  connect(&arrangement_, &ArrangementModel::mirrorChangeChanged, this, [this] { reflectMirrorChange(); });
  // No signal has arrived yet, so the first state is fetched by hand. The selection has no call of
  // its own here because reflectPlacements ends by reflecting it.
  reflectScale();
  reflectTool();
  reflectPlacements();
  reflectMirrorChange();
}

DeskScreen::~DeskScreen() {
  // Disconnected first, so that whatever the model signals while the notice is dismissed cannot
  // reach the reflect methods of a page being destroyed.
  disconnect(&arrangement_, nullptr, this, nullptr);
  dismissNotice();
}

void DeskScreen::setTool(Tool tool) {
  // The disabled button already prevents this for clicks; the test covers callers that set the
  // tool in code. A refused call leaves the current tool as it was.
  if (tool == Tool::mirror && !arrangement_.canMirror()) return;
  tool_ = tool;
  reflectTool();
}

// Derives everything from tool_ and canMirror() anew, so it can be called at any time. Both
// buttons are set explicitly, since a click on the current tool has just unchecked it.
void DeskScreen::reflectTool() {
  const bool mirror = tool_ == Tool::mirror;
  map_->setLinksMirrors(mirror);
  moveTool_->setChecked(!mirror);
  mirrorTool_->setChecked(mirror);
  toolSlide_.animateTo(mirror ? 1 : 0, spring());
  const bool can = arrangement_.canMirror();
  mirrorTool_->setEnabled(can);
  // The cast holds because the constructor makes mirrorTool_ a ToolButton. The update() below
  // makes the new opacity visible.
  static_cast<ToolButton*>(mirrorTool_)->opacity = can ? 1 : mirrorToolDisabledOpacity;
  mirrorTool_->setToolTip(can ? QStringLiteral("Зеркало") : DeskContent::needsTwoDisplays);
  mirrorTool_->setCursor(can ? Qt::PointingHandCursor : Qt::ArrowCursor);
  moveTool_->setCursor(Qt::PointingHandCursor);
  hint_->setVisible(mirror);
  mirrorTool_->update();
  layoutOverlays();
}

void DeskScreen::reflectScale() {
  const bool physical = arrangement_.physicalScale();
  physicalSegment_->setChecked(physical);
  pixelSegment_->setChecked(!physical);
}

void DeskScreen::reflectPlacements() {
  // The signal and the constructor both enter here, so each rebuild passes through the guard;
  // reflectPlacementsNow has no other caller. The selection and the mirror change are split in the
  // same way.
  placementsReflection_.run([this] { reflectPlacementsNow(); });
}

void DeskScreen::reflectPlacementsNow() {
  const auto sets = Arrangement::mirrorSets(arrangement_.placements());
  map_->setInsets(DeskContent::mapInsets(sets.size()));
  // A banner's own button may have led here.
  retireWidgets(banners_);
  for (const auto& set : sets) {
    auto* banner = new Strip("rectangle.on.rectangle", DeskContent::bannerText(set), QStringLiteral("Разъединить"), true);
    banner->setParent(bannerColumn_);
    // Only the master's id goes into the click handler, because the sets are local to this call
    // and the button outlives it.
    const DisplayID master = set.master.id;
    connect(banner->button(), &PanelChip::clicked, this, [this, master] { arrangement_.stopMirroring(master); });
    // Qt leaves a child hidden when it is added to a parent that is already visible, so it has to
    // be shown explicitly.
    banner->show();
    banners_.push_back(banner);
  }
  // Mirroring that became impossible takes the page back to moving.
  const bool can = arrangement_.canMirror();
  // Set directly instead of through setTool, since reflectTool follows anyway. It also lays out
  // the banners just made, so it must come after the loop.
  if (couldMirror_ && !can) tool_ = Tool::move;
  couldMirror_ = can;
  reflectTool();
  // The selected display can have moved or changed its size while the selection stayed the same,
  // and the inspector shows a copy of its placement.
  reflectSelection();
}

void DeskScreen::reflectSelection() {
  selectionReflection_.run([this] { reflectSelectionNow(); });
}

void DeskScreen::reflectSelectionNow() {
  const auto* selected = arrangement_.selected();
  // An equal placement keeps the existing inspector, so a reload that brings nothing new does not
  // rebuild it. With nothing selected the code goes on and removes it.
  if (inspector_ && selected && inspector_->placement() == *selected) return;
  // The inspector's own controls change the placement it shows (its main switch, its menus).
  retireWidget(std::exchange(inspector_, nullptr));
  if (selected) {
    auto* inspector = new DeskInspector(arrangement_, *selected, displayList_, modes_, this);
    inspector->show();
    inspector_ = inspector;
    // Lets eventFilter notice when the panel's content asks for a new layout.
    inspector->installEventFilter(this);
    // Remembered so that showEvent can tell whether the page has since come into another
    // environment; null when the inspector was made outside one.
    inspectorHost_ = environmentHostOf(this);
  }
  layoutOverlays();
}

void DeskScreen::reflectMirrorChange() {
  mirrorChangeReflection_.run([this] { reflectMirrorChangeNow(); });
}

void DeskScreen::reflectMirrorChangeNow() {
  const auto& change = arrangement_.mirrorChange();
  // The same change signalled again keeps its notice and the time already run. An empty noticeID_
  // equals no id, so a first change always gets past this.
  if (change && noticeID_ == change->id) return;
  // The notice's undo button leads here.
  retireWidget(std::exchange(notice_, nullptr));
  if (!change) {
    noticeID_.reset();
    noticeTimer_.reset();
    noticeReveal_.animateTo(0, spring());
    layoutOverlays();
    return;
  }
  const auto shown = DeskContent::notice(*change);
  auto* strip = new Strip(shown.symbol, shown.text, shown.button, false);
  strip->setParent(this);
  connect(strip->button(), &PanelChip::clicked, this, [this] { arrangement_.revertMirrorChange(); });
  notice_ = strip;
  notice_->show();
  noticeID_ = change->id;
  // A newer change replaces this one; its own wait then runs for the full time.
  noticeTimer_ = clock_.schedule(noticeLife, [this, copy = *change] { arrangement_.dismissMirrorChange(copy); });
  // Starts from hidden each time. When one notice replaces another the value may already stand at
  // 1, and the new strip would appear without sliding in.
  noticeReveal_.jumpTo(0);
  noticeReveal_.animateTo(1, spring());
  layoutOverlays();
}

void DeskScreen::dismissNotice() {
  noticeTimer_.reset();
  // Only the change this page is showing is dismissed. The model gets a copy, so the argument does
  // not depend on the value it is about to drop. The strip itself is not removed here; that
  // happens in reflectMirrorChangeNow once the model signals.
  if (const auto& change = arrangement_.mirrorChange(); change && noticeID_ == change->id) {
    const auto copy = *change;
    noticeID_.reset();
    arrangement_.dismissMirrorChange(copy);
  }
}

std::vector<QString> DeskScreen::bannerTexts() const {
  std::vector<QString> list;
  // The casts hold because reflectPlacementsNow puts nothing but strips into the list, which is
  // typed as QWidget since Strip is known only in this source file.
  for (auto* banner : banners_) list.push_back(static_cast<Strip*>(banner)->fullText.isEmpty()
                                                   ? static_cast<Strip*>(banner)->label()->text()
                                                   : static_cast<Strip*>(banner)->fullText);
  return list;
}

PanelChip* DeskScreen::bannerButton(std::size_t index) const {
  return index < banners_.size() ? static_cast<Strip*>(banners_[index])->button() : nullptr;
}

QString DeskScreen::noticeText() const {
  if (!notice_) return {};
  auto* strip = static_cast<Strip*>(notice_);
  return strip->fullText.isEmpty() ? strip->label()->text() : strip->fullText;
}

PanelChip* DeskScreen::noticeButton() const { return notice_ ? static_cast<Strip*>(notice_)->button() : nullptr; }

void DeskScreen::layoutOverlays() {
  const int w = width();
  const int h = height();
  map_->setGeometry(rect());
  header_->setGeometry(20, 8, header_->sizeHint().width(), 30);
  // Starts at 28 and keeps 240 free for the inspector, which takes 200 and a margin of 12. On a
  // page 800 wide the banners end at x 560 and the inspector starts at 588.
  const int bannerWidth = std::max(0, w - 28 - 240);
  bannerColumn_->setGeometry(28, 50, bannerWidth, std::max(0, int(banners_.size()) * 44));
  // A step of 44 is a banner's height of 36 and a gap of 8, so two banners lie at 0 and 44.
  for (std::size_t i = 0; i < banners_.size(); ++i) banners_[i]->setGeometry(0, int(i) * 44, bannerWidth, 36);
  const QSize capsule = toolCapsule_->sizeHint();
  // Worked out before the notice is placed, because the notice may have to rest above it.
  const QRect capsuleRect((w - capsule.width()) / 2, h - edgeMargin - capsule.height(), capsule.width(),
                          capsule.height());
  if (notice_) {
    // It slides in from below the bottom edge to where it rests.
    // Its height is fixed above what its hint says.
    const QRect rest = noticeRect(size(), notice_->sizeHint().expandedTo(notice_->minimumSize()), capsuleRect);
    // At a reveal of 0 the notice's top lies exactly on the page's bottom edge. On a page 440 high
    // a strip of 38 resting at 386 is moved down by 54 at first and by 27 halfway.
    const double hidden = 1 - noticeReveal_.value();
    notice_->setGeometry(rest.translated(0, int(hidden * (h - rest.top()))));
  }
  if (inspector_) {
    // QWidget answers -1 when its height does not depend on its width; the size hint serves then.
    const int height = inspector_->heightForWidth(DeskInspector::panelWidth) > 0
                           ? inspector_->heightForWidth(DeskInspector::panelWidth)
                           : inspector_->sizeHint().height();
    inspector_->setGeometry(w - 12 - DeskInspector::panelWidth, 58, DeskInspector::panelWidth, height);
  }
  toolCapsule_->setGeometry(capsuleRect);
  if (sidecar_) {
    const QSize menu = sidecar_->sizeHint();
    sidecar_->setGeometry(w - edgeMargin - menu.width(), h - edgeMargin - menu.height(), menu.width(), menu.height());
  }
  stackOnTop({notice_, inspector_, sidecar_, header_, bannerColumn_, toolCapsule_});
}

QRect DeskScreen::noticeRect(QSize page, QSize notice, QRect capsule) {
  QRect rest(noticeLeading, page.height() - edgeMargin - notice.height(), notice.width(), notice.height());
  // QRect's right and bottom are its last pixels, hence the extra 1. On a page of 560 by 440 the
  // bare tool capsule starts at 238, 382; a notice of 300 by 38 would reach 319, so its bottom
  // moves to 373, leaving 8 free rows. On a page 1200 wide it stays at the bottom.
  if (rest.right() + noticeGap >= capsule.left()) rest.moveBottom(capsule.top() - noticeGap - 1);
  return rest;
}

bool DeskScreen::eventFilter(QObject* watched, QEvent* event) {
  // The page places the inspector by hand, so no parent layout would follow its new height. A
  // replaced inspector no longer equals inspector_, and its late events change nothing. The event
  // is passed on in either case.
  if (watched == inspector_ && event->type() == QEvent::LayoutRequest) {
    // Its own layout first, then its height from it.
    if (auto* layout = inspector_->layout()) layout->activate();
    layoutOverlays();
  }
  return QWidget::eventFilter(watched, event);
}

void DeskScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutOverlays();
}

void DeskScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window server showing the mapped window changes nothing the page shows.
  if (event->spontaneous()) return;
  // The page is made before its window places it: the inspector finds the models of the
  // window's environment only once the page is inside it. Shown again in the same window, it
  // has them already.
  if (inspectorHost_ != environmentHostOf(this)) retireWidget(std::exchange(inspector_, nullptr));
  // Builds the inspector again if it was just retired, and does nothing when the present one still
  // matches.
  reflectSelection();
  // Made once. Without a SettingsStore in the environment it stays null, and the next show tries
  // again.
  if (!sidecar_)
    if (auto* defaults = environmentModel<SettingsStore>(this)) {
      // It hides itself while it offers nothing, and comes back when it does.
      sidecar_ = new SidecarMenu(environmentModel<SidecarModel>(this), *defaults, this);
      if (sidecar_->offers()) sidecar_->show();
      layoutOverlays();
    }
  // Comes last, so the inspector and the menu are in place when the model signals what it found.
  arrangement_.reload();
}

// Unlike showEvent this makes no exception for spontaneous events, so a hide that comes from the
// window system ends the notice too.
void DeskScreen::hideEvent(QHideEvent* event) {
  // Leaving the desk takes the notice with it.
  dismissNotice();
  QWidget::hideEvent(event);
}

}  // namespace tarnivox

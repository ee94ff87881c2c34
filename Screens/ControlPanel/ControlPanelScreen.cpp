/*
 * Builds the control panel's widgets once and afterwards adjusts them to the current layout.
 * Changes in settings, displays, studio and system colour all lead to reflect, which works out the
 * layout again, adds or retires the presets block in the header, hands the rows to the grid and
 * has the scroll area measured. Height travels the other way: a layout request on the rows reaches
 * eventFilter, which settles them before the scroll area asks scrollHeight for its size. The
 * host's callbacks may be unset: quitting then does nothing, and closing hides the window.
 */
#include "Screens/ControlPanel/ControlPanelScreen.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include "Entities/Services/Common/URLOpener.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Features/MediaKeys/MediaKeysModel.hpp"
#include "Features/ApplyPreset/PresetMenu.hpp"
#include "Features/ConnectDisplay/ConnectionModel.hpp"
#include "Features/ConnectDisplay/DisconnectedDisplaysList.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/MediaKeys/AccessibilityPermissionRow.hpp"
#include "Features/RestoreConfiguration/RestoreModel.hpp"
#include "Features/RestoreConfiguration/RestoreToast.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/SystemColor/SystemColorFailureNote.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Features/UpdateApp/UpdateNotice.hpp"
#include "Features/UpdateApp/UpdatesModel.hpp"
#include "Screens/ControlPanel/ControlPanelContent.hpp"
#include "Screens/ControlPanel/PanelBlock.hpp"
#include "Screens/ControlPanel/PanelGrid.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/ResizingScrollArea.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace Content = ControlPanelContent;

namespace {

// A scroll area as tall as its content, at most the cap, asked afresh at every layout pass.
class RowsScrollArea : public ResizingScrollArea {
 public:
  explicit RowsScrollArea(std::function<int()> height, QWidget* parent)
      : ResizingScrollArea(parent), height_(std::move(height)) {
    // Fixed vertically, so the layout gives exactly the hinted height and the function passed in
    // alone decides it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override { return QSize(ResizingScrollArea::sizeHint().width(), height_()); }
  QSize minimumSizeHint() const override { return QSize(0, height_()); }

 private:
  std::function<int()> height_;
};

// A scroll bar as wide as the rows' trailing margin, so that it runs in that margin.
class MarginScrollBar : public QScrollBar {
 public:
  explicit MarginScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}
  QSize sizeHint() const override { return QSize(ControlPanelScreen::trailingMargin, QScrollBar::sizeHint().height()); }
};

}  // namespace

// The environment parameter is moved into the host base first, so everything after it must read
// this->environment() instead. The router and the models found there may be null, as may the
// opener, and each use checks for that. The models and settings taken by reference must outlive
// the panel.
ControlPanelScreen::ControlPanelScreen(DisplayListModel& displayList, BrightnessModel& brightness,
                                       DisplayModesModel& modes, SettingsStore& defaults, URLOpener* opener,
                                       QString donationURL,
                                       ViewEnvironment environment, QWidget* parent)
    : QWidget(parent),
      EnvironmentHost(std::move(environment)),
      displayList_(displayList),
      brightness_(brightness),
      modes_(modes),
      defaults_(defaults),
      opener_(opener),
      donationURL_(std::move(donationURL)),
      router_(this->environment().find<MainWindowRouter>()),
      systemColor_(this->environment().find<SystemColorModel>()),
      studio_(this->environment().find<StudioModel>()) {
  setObjectName(QStringLiteral("pult"));
  setFixedWidth(width);
  // The rows reach into the trailing padding, where their scroll bar runs beside the cards; the
  // parts above and below keep the whole padding.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(padding, padding, padding - trailingMargin, padding);
  column->setSpacing(spacing);
  auto* top = new QVBoxLayout;
  top->setContentsMargins(0, 0, trailingMargin, 0);
  top->setSpacing(spacing);
  column->addLayout(top);

  // The header: the title, the presets menu when chosen, close.
  header_ = new QWidget(this);
  auto* header = new QHBoxLayout(header_);
  header->setContentsMargins(headerPadding, 0, headerPadding, 0);
  auto* title = new QLabel(QStringLiteral("Пульт"), header_);
  title->setFont(Panel::titleFont());
  header->addWidget(title, 0, Qt::AlignVCenter);
  header->addStretch(1);
  close_ = new PanelChip(QString(), PanelChip::Kind::plain, header_);
  close_->setSymbol(QStringLiteral("xmark"));
  close_->setAccessibleName(QStringLiteral("Закрыть"));
  close_->setToolTip(QStringLiteral("Закрыть"));
  connect(close_, &QAbstractButton::clicked, this, [this] { close(); });
  header->addWidget(close_, 0, Qt::AlignVCenter);
  top->addWidget(header_);

  noDisplays_ = Panel::captionLabel(QStringLiteral("Экраны не найдены"), this);
  top->addWidget(noDisplays_);
  // The row takes both the model and the opener by reference, so it is left out unless both exist.
  if (auto* keys = this->environment().find<MediaKeysModel>(); keys && opener_)
    top->addWidget(new AccessibilityPermissionRow(*keys, *opener_, this));
  if (auto* restore = this->environment().find<RestoreModel>()) top->addWidget(new RestoreToast(*restore, this));
  if (auto* updates = this->environment().find<UpdatesModel>()) top->addWidget(new UpdateNotice(*updates, this));

  // The rows scroll once they are taller than the cap.
  scroll_ = new RowsScrollArea([this] { return scrollHeight(); }, this);
  scroll_->setVerticalScrollBar(new MarginScrollBar(scroll_));
  // Neither the viewport nor rows_ may fill its background, or it would cover the glass that
  // paintEvent draws.
  scroll_->viewport()->setAutoFillBackground(false);
  rows_ = new QWidget;
  auto* rows = new QVBoxLayout(rows_);
  rows->setContentsMargins(0, 0, trailingMargin, 0);
  // The scroll bar, when there is one, takes the trailing margin's place: the cards keep their width.
  connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, rows_, [rows](int, int maximum) {
    // A maximum above 0 means the rows overflow the viewport and the bar shows.
    rows->setContentsMargins(0, 0, maximum > 0 ? 0 : trailingMargin, 0);
  });
  rows->setSpacing(rowsSpacing);
  scroll_->setWidget(rows_);  // parented first, so the blocks find the environment
  // This has to follow setWidget, which turns the background fill on for the widget it is given.
  rows_->setAutoFillBackground(false);
  auto* disconnected = new DisconnectedDisplaysList(this->environment().find<ConnectionModel>(), rows_);
  // reflectNow finds the list again by this name, among the direct children of rows_ only, so the
  // name and the parent must match what it looks for.
  disconnected->setObjectName(QStringLiteral("disconnectedDisplays"));
  rows->addWidget(disconnected);
  // The grid gets its blocks from makeBlock, the same function that makes the presets block in the
  // header.
  grid_ = new PanelGrid([this](PanelWidget widget, QWidget* holder) { return makeBlock(widget, holder); }, rows_);
  rows->addWidget(grid_);
  if (systemColor_) rows->addWidget(new SystemColorFailureNote(*systemColor_, rows_));
  // Lets eventFilter see the layout requests of rows_, through which a block that grows or shrinks
  // changes the panel's height.
  rows_->installEventFilter(this);
  column->addWidget(scroll_);

  auto* bottom = new QVBoxLayout;
  bottom->setContentsMargins(0, 0, trailingMargin, 0);
  bottom->setSpacing(spacing);
  column->addLayout(bottom);
  edit_ = new PanelChip(QStringLiteral("Изменить «Пульт»"), PanelChip::Kind::plain, this);
  edit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(edit_, &QAbstractButton::clicked, this, [this] { openSection(MainSection::panel); });
  bottom->addWidget(edit_);

  // The footer.
  auto* footer = new QHBoxLayout;
  settings_ = new PanelChip(QStringLiteral("Настройки"), PanelChip::Kind::selected, this);
  settings_->setSymbol(QStringLiteral("gearshape"));
  settings_->setToolTip(QStringLiteral("Главное окно: «Стол», экраны, пресеты, правила и настройки приложения"));
  // Goes back to the section the router holds, or to the desk when it holds none.
  connect(settings_, &QAbstractButton::clicked, this,
          [this] { openSection(router_ && router_->section() ? *router_->section() : MainSection::desk); });
  support_ = new PanelChip(QStringLiteral("Поддержать"), PanelChip::Kind::plain, this);
  support_->setSymbol(QStringLiteral("heart.fill"));
  support_->setSymbolColour(Panel::pink());
  support_->setToolTip(QStringLiteral("Поддержать проект"));
  connect(support_, &QAbstractButton::clicked, this, [this] {
    if (opener_) opener_->open(donationURL_.toStdString());
  });
  quit_ = new PanelChip(QStringLiteral("Выйти"), PanelChip::Kind::plain, this);
  connect(quit_, &QAbstractButton::clicked, this, [this] {
    // Read at the click, so the host may set onQuit after construction.
    if (onQuit) onQuit();
  });
  footer->addWidget(settings_, 0, Qt::AlignVCenter);
  footer->addStretch(1);
  footer->addWidget(support_, 0, Qt::AlignVCenter);
  footer->addWidget(quit_, 0, Qt::AlignVCenter);
  bottom->addLayout(footer);
  column->addStretch(1);  // a host taller than the panel leaves the space below it

  // Inside a window the shortcuts use Ctrl where the main window's do.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // The key works only while the focus is in the panel or one of its children, so it does not
  // close the panel from elsewhere in a window that holds it.
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] { close(); });
  auto* quitKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q), this);
  quitKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(quitKey, &QShortcut::activated, this, [this] {
    if (onQuit) onQuit();
  });

  const auto reflectAll = [this] { reflect(); };
  defaults_.observe(PanelLayout::defaultsKey, this, reflectAll);
  connect(&displayList_, &DisplayListModel::displaysChanged, this, reflectAll);
  if (studio_) connect(studio_, &StudioModel::stateChanged, this, reflectAll);
  // The layout depends on whether grayscale is on and on which colour tiles the model has, so a
  // change in any of the three is followed.
  if (systemColor_) {
    connect(systemColor_, &SystemColorModel::grayscaleChanged, this, reflectAll);
    connect(systemColor_, &SystemColorModel::nightShiftChanged, this, reflectAll);
    connect(systemColor_, &SystemColorModel::trueToneChanged, this, reflectAll);
  }
  // The first run fills the grid and the header, which would otherwise stay empty until something
  // changed.
  reflect();
}

// Null while the layout has no presets widget, so callers must check.
PresetMenu* ControlPanelScreen::presets() const {
  return headerPresets_ ? qobject_cast<PresetMenu*>(headerPresets_->content()) : nullptr;
}

QWidget* ControlPanelScreen::makeBlock(PanelWidget widget, QWidget* parent) {
  return new PanelBlock(
      widget, {displayList_, brightness_, modes_, defaults_, [this](MainSection section) { openSection(section); }, openWindow,
               opener_},
      parent);
}

// Without a router nothing is opened.
void ControlPanelScreen::openSection(MainSection section) {
  if (router_) router_->show(section, openWindow);
}

void ControlPanelScreen::close() {
  if (closeControlPanel)
    closeControlPanel();
  else
    window()->hide();
}

void ControlPanelScreen::reflect() {
  reflection_.run([this] { reflectNow(); });
}

// The layout is worked out first, as the steps below depend on it. The presets block is made only
// when it is missing and retired only when it is there, so a repeated run leaves an existing menu
// and its state alone.
void ControlPanelScreen::reflectNow() {
  layout_ = Content::shownLayout(defaults_, studio_ && studio_->isActive(), systemColor_);
  const bool showsPresets = layout_.contains(PanelWidget::presets);
  if (showsPresets && !headerPresets_) {
    // The cast holds because makeBlock creates nothing but a PanelBlock.
    headerPresets_ = static_cast<PanelBlock*>(makeBlock(PanelWidget::presets, header_));
    // Index 2 lies between the stretch and the close button: the title is 0, the stretch 1 and the
    // button 2. Another item added to the header before the button would shift this.
    static_cast<QHBoxLayout*>(header_->layout())->insertWidget(2, headerPresets_, 0, Qt::AlignVCenter);
  } else if (!showsPresets && headerPresets_) {
    // The member is cleared before the block is retired, so presets() cannot return the menu of a
    // block on its way out.
    retireWidget(std::exchange(headerPresets_, nullptr));
  }
  noDisplays_->setVisible(displayList_.displays().empty());
  // The displays block shows the disconnected displays itself.
  if (auto* disconnected = rows_->findChild<DisconnectedDisplaysList*>(QStringLiteral("disconnectedDisplays"),
                                                                      Qt::FindDirectChildrenOnly))
    disconnected->setVisible(!layout_.contains(PanelWidget::displays));
  grid_->setRows(layout_.rows());
  // Comes after setRows, so that the area is measured with the new rows.
  fitScrollArea();
}

// With a visible height of 900 the cap is 706: rows of 480 get 480, and rows of 1000 get 706 and
// scroll. Without a visibleFrame callback the cap for a missing screen applies. The conversion
// cuts off fractions, so the result does not exceed the cap.
int ControlPanelScreen::scrollHeight() const {
  const double cap = Content::scrollCap(visibleFrame ? visibleFrame() : std::nullopt);
  const int content = rows_->sizeHint().height();
  return int(std::min(cap, double(content)));
}

// The area's size hint comes from a function, so the layout above has to be told when the answer
// may have changed.
void ControlPanelScreen::fitScrollArea() { scroll_->updateGeometry(); }

bool ControlPanelScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == rows_ && event->type() == QEvent::LayoutRequest) {
    rows_->layout()->activate();  // the rows' new height first, then the area's
    fitScrollArea();
  }
  // The request is passed on and not swallowed, so rows_ still handles it in the usual way.
  return QWidget::eventFilter(watched, event);
}

// The colour state is refreshed first, so that a change it signals at once is already part of the
// size settled below. The passes deliver waiting layout requests for all objects, not just the
// panel's, while other kinds of queued events stay queued.
void ControlPanelScreen::showEvent(QShowEvent* event) {
  if (systemColor_) systemColor_->refresh();
  QWidget::showEvent(event);
  // The rows' heights reach the scroll area one nesting level per layout pass: settle them now,
  // so that the host takes the panel's final size when it appears.
  for (int pass = 0; pass < settlePasses; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  fitScrollArea();
}

// Leaves the painter with its own pen, brush and antialiasing set; a caller that goes on drawing
// must set what it needs.
void ControlPanelScreen::paintGlass(QPainter& painter, const QRectF& rect, const QPalette& palette) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Panel::withOpacity(Panel::primary(palette), 0.08), 1));
  painter.setBrush(Panel::withOpacity(palette.color(QPalette::Window), glassOpacity));
  // The half-pixel inset puts the 1-pixel border on pixel centres: in a rectangle 100 wide it runs
  // from 0.5 to 99.5 and fills the first and last pixel columns, where an outline on the edge
  // itself would be half cut off.
  painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), glassRadius, glassRadius);
}

void ControlPanelScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintGlass(p, QRectF(rect()), palette());
}

}  // namespace tarnivox

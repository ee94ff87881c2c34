/*
 * Shows the model's virtual screens as rows, either inside a card with a header or as plain rows
 * of a page, and offers the ways to add, change and remove them. User actions go to the model; its
 * three signals lead back to `reflectModel`, which rebuilds the rows and sets what is visible, so
 * no handler edits a row directly. Each row sits in a slot that outlives its content: the content
 * is replaced on every update, while the slot carries the opening and closing motion. With a null
 * model nothing is built and the section stays empty.
 */
#include "Features/VirtualScreens/VirtualScreensSection.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <QActionGroup>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "Shared/Controls/TransitionBox.hpp"
#include "Features/VirtualScreens/RowParts.hpp"
#include "Features/VirtualScreens/SymbolDisc.hpp"
#include "Features/VirtualScreens/VirtualScreensModel.hpp"
#include "Features/VirtualScreens/VirtualScreensOnboarding.hpp"
#include "Shared/Animation/AnimatedValue.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/Popover.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

constexpr int rowSpacing = 10;
constexpr int formSpacing = 6;
constexpr int fieldWidth = 60;
constexpr double thumbnailRadius = 7;
constexpr double thumbnailLine = 1.5;
constexpr double thumbnailDash = 3;
constexpr double plusPoints = 13;
constexpr int emptyMinimumGap = 12;

// Every change of the list: rows come and go, and what follows them moves, with this spring.
const Motion listChange = Motion::spring(0.4, 0.8);

// The same three sizes stand in the onboarding's own `presets`; the two tables are separate, so a
// size added to one does not appear in the other.
struct AddPreset {
  int width;
  int height;
  bool hiDPI;
};
constexpr AddPreset addPresets[] = {{1920, 1080, false}, {2560, 1440, true}, {3840, 2160, true}};

// The same small dashed screen for every row; the empty row adds a "plus" over it.
class Thumbnail : public QWidget {
 public:
  Thumbnail(bool plus, QWidget* parent) : QWidget(parent), plus_(plus) {
    setFixedSize(VirtualScreensSection::thumbnailSize);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = Panel::secondary(palette());
    QPen dashed(secondary, thumbnailLine, Qt::CustomDashLine, Qt::FlatCap);
    // A pen's dash pattern counts in line widths, not points: 3 / 1.5 gives dashes and gaps of 2
    // widths, which is 3 points each.
    dashed.setDashPattern({thumbnailDash / thumbnailLine, thumbnailDash / thumbnailLine});
    painter.setPen(dashed);
    // The line is drawn centred on its path, so the path is moved in by half a line, 0.75 points,
    // to keep the whole stroke inside the widget. The radius shrinks by as much, to 6.25, and the
    // outer edge keeps its radius of 7.
    const double half = thumbnailLine / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), thumbnailRadius - half,
                            thumbnailRadius - half);
    if (plus_) Symbols::paint(painter, "plus", QRectF(rect()).center(), plusPoints, secondary, QFont::Medium);
  }

 private:
  bool plus_;
};

QString rateText(double rate) { return hertzText(rate) + QStringLiteral(" Гц"); }

QString sizeText(const VirtualScreenConfig& screen) {
  return QStringLiteral("%1×%2").arg(screen.width()).arg(screen.height()) +
         (screen.hiDPI() ? QStringLiteral(" HiDPI") : QString());
}

}  // namespace

// The place of one screen in the list. While the screen comes or goes its place opens or
// closes, the row slides in from the top edge of its place or back out through it, and it
// fades in or out; at rest it is just the row. Its content is replaced when the screen changes.
class VirtualScreensSection::RowSlot : public QWidget {
 public:
  // Starts at presence 0, a closed place with no height; `enter` opens it.
  RowSlot(std::string id, QWidget* parent)
      : QWidget(parent), id_(std::move(id)), presence_([this] { apply(); }, 0) {
    fade_ = new QGraphicsOpacityEffect(this);
    fade_->setEnabled(false);
    setGraphicsEffect(fade_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }

  const std::string& id() const { return id_; }
  bool leaving() const { return leaving_; }
  double presence() const { return presence_.value(); }

  void setContent(QWidget* content) {
    // Deleted later, not at once: the change may come from a rate menu inside the old content,
    // whose signal is still being delivered.
    if (content_) content_->deleteLater();
    content_ = content;
    content->setParent(this);
    // A widget that joins a parent already on screen stays hidden until it is shown explicitly.
    content->show();
    place();
    updateGeometry();
  }
  void enter(bool animated) {
    leaving_ = false;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (animated)
      presence_.animateTo(1, listChange);
    else
      presence_.jumpTo(1);
  }
  // `gone` runs once the place has closed; with no motion that is at once.
  void leave(std::function<void()> gone) {
    leaving_ = true;
    gone_ = std::move(gone);
    // A row on its way out takes no clicks, so its screen cannot be changed or removed a second
    // time while the place closes.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    presence_.animateTo(0, listChange);
    // Without motion the value is at rest right away, and this call makes sure `gone_` runs. If it
    // has already run, it is empty and nothing happens twice.
    if (!presence_.isRunning()) apply();
  }

  QSize sizeHint() const override { return {contentSize().width(), shownHeight(contentSize().height())}; }
  // The width may shrink to nothing, while the height is held to the current opening, so the
  // layout can neither squeeze the row nor leave a gap below it.
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
  bool hasHeightForWidth() const override { return content_ && content_->hasHeightForWidth(); }
  int heightForWidth(int width) const override { return shownHeight(fullHeight(width)); }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }

 private:
  QSize contentSize() const { return content_ ? content_->sizeHint() : QSize(); }
  // The row's height when fully open, whatever the current presence; `shownHeight` scales it and
  // `place` lays the content out with it.
  int fullHeight(int width) const {
    if (!content_) return 0;
    return content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
  }
  // The spring may run past 1, so the presence is clamped first: a row 48 points high takes 24 at
  // 0.5 and still 48 at 1.05.
  int shownHeight(int full) const { return int(std::lround(full * std::clamp(presence_.value(), 0.0, 1.0))); }
  void place() {
    if (!content_) return;
    // The row's bottom stays on the place's bottom, so that it comes down from the top edge.
    const int full = fullHeight(width());
    // Half open, a 48-point row in a place 24 points high sits at y = −24, so its lower half is
    // visible.
    content_->setGeometry(0, height() - full, width(), full);
  }
  // Runs at each change of the presence. The new height is announced to the layout and the content
  // is placed at once; if the layout then resizes the slot, `resizeEvent` places it again.
  void apply() {
    const double shown = presence_.value();
    fade_->setOpacity(std::clamp(shown, 0.0, 1.0));
    // Off at rest in the open state, so that a standing row is painted without the effect.
    fade_->setEnabled(presence_.isRunning() || shown < 1);
    updateGeometry();
    place();
    // Comes last, because the callback takes the slot out of the list. It is moved out of the
    // member before it runs, so a further call of `apply` finds nothing left to run.
    if (leaving_ && !presence_.isRunning() && gone_) std::exchange(gone_, {})();
  }

  std::string id_;
  QWidget* content_ = nullptr;
  QGraphicsOpacityEffect* fade_ = nullptr;
  AnimatedValue presence_;
  bool leaving_ = false;
  std::function<void()> gone_;
};

VirtualScreensSection::VirtualScreensSection(VirtualScreensModel* model, SettingsStore& defaults, Style style,
                                             std::function<void()> onMore, RowAccessory rowAccessory, QWidget* parent)
    : QWidget(parent), model_(model), defaults_(defaults), style_(style), onMore_(std::move(onMore)),
      rowAccessory_(std::move(rowAccessory)) {
  // Without a model no child is made and no signal connected; `openOnboarding` and `paintEvent`
  // test for this state themselves. The ignored size policy lets a layout disregard the section's
  // size hint.
  if (!model_) {
    hiding_.offer(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return;
  }
  build();
  connect(model_, &VirtualScreensModel::screensChanged, this, [this] { reflectModel(); });
  connect(model_, &VirtualScreensModel::displaysChanged, this, [this] { reflectModel(); });
  connect(model_, &VirtualScreensModel::lastErrorChanged, this, [this] { reflectModel(); });
  // The first pass fills the rows without motion, since `listed_` is still false; later passes are
  // animated.
  reflectModel();
}

VirtualScreensSection::~VirtualScreensSection() {
  // The popover and the question are children and go after this part of the object: what
  // they report on their way out must not reach it.
  if (popover_) popover_->disconnect(this);
  if (deleteQuestion_) deleteQuestion_->disconnect(this);
}

bool VirtualScreensSection::onboardingSeen() const { return defaults_.boolValue(onboardingSeenKey, false); }

void VirtualScreensSection::build() {
  // One menu serves all the add chips: each of them opens it below itself.
  addMenu_ = new QMenu(this);
  for (const auto& preset : addPresets) {
    const QString title = QStringLiteral("%1×%2").arg(preset.width).arg(preset.height) +
                          (preset.hiDPI ? QStringLiteral(" HiDPI") : QString());
    connect(addMenu_->addAction(title), &QAction::triggered, this,
            [this, preset] { model_->add(preset.width, preset.height, preset.hiDPI); });
  }
  addMenu_->addSeparator();
  connect(addMenu_->addAction(QStringLiteral("Свой размер…")), &QAction::triggered, this, [this] { openCustom(); });

  auto* column = new QVBoxLayout(this);
  rows_ = new QVBoxLayout;
  rows_->setContentsMargins(0, 0, 0, 0);
  unsupported_ = Panel::captionLabel(model_->unavailableReason(), this);
  unsupported_->setWordWrap(true);
  error_ = RowParts::errorLine(this);
  form_ = customForm();
  // The header's chips exist only in the panel look, `emptyRow_` and `footerAdd_` only in the
  // other one. `reflectModel` tests the style in the same way before it touches them.
  if (style_ == Style::panel) {
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(padding);
    rows_->setSpacing(padding);
    column->addWidget(header());
    column->addWidget(unsupported_);
    column->addLayout(rows_);
    column->addWidget(form_);
    column->addWidget(error_);
  } else {
    column->setContentsMargins(0, 0, 0, 0);
    // No spacing here, as each part brings its own inset; spacing would remain as a gap around
    // rows that are closing.
    column->setSpacing(0);
    rows_->setSpacing(0);
    column->addLayout(rows_);
    QWidget* empty = emptyRow();
    auto* addRow = new QWidget(this);
    auto* addLine = new QHBoxLayout(addRow);
    addLine->setContentsMargins(0, 0, 0, 0);
    addLine->addWidget(addChip(PanelChip::Kind::plain, QStringLiteral("Добавить виртуальный экран")));
    addLine->addStretch(1);
    for (QWidget* part : {static_cast<QWidget*>(unsupported_), empty, addRow, form_, static_cast<QWidget*>(error_)})
      // The inset belongs to the part, so that a hidden part leaves no gap.
      part->setContentsMargins(rowInsetX, rowInsetY, rowInsetX, rowInsetY);
    // The empty row and the add menu take turns with the list, each fading in or out in place.
    const bool supported = model_->isSupported();
    const bool none = model_->screens().empty();
    emptyRow_ = new TransitionBox(empty, false, listChange, supported && none, this);
    footerAdd_ = new TransitionBox(addRow, false, listChange, supported && !none, this);
    for (QWidget* part : {static_cast<QWidget*>(unsupported_), static_cast<QWidget*>(emptyRow_),
                          static_cast<QWidget*>(footerAdd_), form_, static_cast<QWidget*>(error_)})
      column->addWidget(part);
  }
  // Takes up spare height, so that the parts stay together at the top.
  column->addStretch(1);
}

PanelChip* VirtualScreensSection::addChip(PanelChip::Kind kind, const QString& text) {
  auto* chip = new PanelChip(text, kind, this);
  chip->setSymbol(QStringLiteral("plus"));
  // Set explicitly because the chip in the header has no text a screen reader could speak.
  chip->setAccessibleName(QStringLiteral("Добавить виртуальный экран"));
  // The menu's top left corner goes to the chip's bottom left one, worked out at the click because
  // the chip may have moved.
  connect(chip, &QAbstractButton::clicked, this,
          [this, chip] { addMenu_->popup(chip->mapToGlobal(QPoint(0, chip->height()))); });
  return chip;
}

QWidget* VirtualScreensSection::header() {
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(rowSpacing);
  row->addWidget(new SymbolDisc(QStringLiteral("rectangle.on.rectangle"), bar));
  auto* title = new QLabel(QStringLiteral("Виртуальные экраны"), bar);
  title->setFont(Panel::nameFont());
  row->addWidget(title);
  row->addStretch(1);
  info_ = new PanelChip(QString(), PanelChip::Kind::plain, bar);
  info_->setSymbol(QStringLiteral("info.circle"));
  info_->setAccessibleName(QStringLiteral("Как работают виртуальные экраны"));
  info_->setToolTip(info_->accessibleName());
  connect(info_, &QAbstractButton::clicked, this, [this] { openOnboarding(); });
  row->addWidget(info_);
  // This chip and `firstRun_` look alike and share one place: `reflectModel` shows one of them at
  // a time. This one opens the size menu, the other the onboarding.
  addMenuChip_ = addChip(PanelChip::Kind::plain, QString());
  row->addWidget(addMenuChip_);
  firstRun_ = new PanelChip(QString(), PanelChip::Kind::plain, bar);
  firstRun_->setSymbol(QStringLiteral("plus"));
  firstRun_->setAccessibleName(QStringLiteral("Добавить виртуальный экран"));
  firstRun_->setToolTip(firstRun_->accessibleName());
  connect(firstRun_, &QAbstractButton::clicked, this, [this] { openOnboarding(); });
  row->addWidget(firstRun_);
  return bar;
}

QWidget* VirtualScreensSection::customForm() {
  auto* form = new QWidget(this);
  auto* row = new QHBoxLayout(form);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(formSpacing);
  const auto field = [form](const QString& placeholder, int value) {
    auto* edit = new QLineEdit(QString::number(value), form);
    edit->setPlaceholderText(placeholder);
    // Restricts what can be typed to whole numbers of up to five digits and does not check the
    // size itself. A width of 100 gets through here and is refused by the model, which answers
    // with its error text.
    edit->setValidator(new QIntValidator(0, 99999, edit));
    edit->setFixedWidth(fieldWidth);
    edit->setFont(Panel::captionFont());
    return edit;
  };
  widthField_ = field(QStringLiteral("Ширина"), 2560);
  heightField_ = field(QStringLiteral("Высота"), 1600);
  row->addWidget(widthField_);
  auto* times = new QLabel(QStringLiteral("×"), form);
  times->setFont(Panel::captionFont());
  row->addWidget(times);
  row->addWidget(heightField_);
  hiDPI_ = new PanelSwitch(QStringLiteral("HiDPI"), form);
  hiDPI_->setChecked(true);
  row->addWidget(hiDPI_);
  row->addStretch(1);
  customCreate_ = new PanelChip(QStringLiteral("Создать"), PanelChip::Kind::plain, form);
  connect(customCreate_, &QAbstractButton::clicked, this, [this] { createFromForm(); });
  row->addWidget(customCreate_);
  return form;
}

QWidget* VirtualScreensSection::emptyRow() {
  auto* empty = new QWidget(this);
  auto* row = new QHBoxLayout(empty);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(rowSpacing);
  row->addWidget(new Thumbnail(true, empty));
  row->addLayout(RowParts::nameAndCaption(
                     QStringLiteral("Пока пусто"),
                     QStringLiteral("Выберите размер — экран сразу появится в «Столе», и туда можно перетаскивать окна."),
                     empty),
                 1);
  row->addSpacing(emptyMinimumGap);
  auto* create = addChip(PanelChip::Kind::selected, QStringLiteral("Создать"));
  // `addChip` makes the chip a child of the section; here it moves into the empty row, to be shown
  // and faded together with it.
  create->setParent(empty);
  row->addWidget(create);
  return empty;
}

QMenu* VirtualScreensSection::rateMenu(const VirtualScreenConfig& screen, QWidget* parent) {
  // The parent is the row's rate chip, so the menu is deleted with the row when its content is
  // replaced.
  auto* menu = new QMenu(parent);
  menu->addSection(QStringLiteral("Частота обновления"));
  auto* group = new QActionGroup(menu);
  group->setExclusive(true);
  // Needs a screen with at least one rate; `screenRow` reads the first one as well for the chip's
  // text.
  const double current = screen.rates().front();
  for (const double rate : VirtualScreenConfig::refreshRateChoices) {
    auto* action = menu->addAction(rateText(rate));
    action->setCheckable(true);
    // Compared exactly: a stored rate that is not among the choices leaves every entry unchecked.
    action->setChecked(rate == current);
    group->addAction(action);
    // The id is captured by value, and the model looks the screen up by it when the entry is
    // chosen.
    connect(action, &QAction::triggered, this, [this, rate, id = screen.id()] { model_->setRefreshRate(rate, id); });
  }
  return menu;
}

// Builds a row as a snapshot of the definition. Nothing in it is updated later; after a change the
// whole row is built anew.
QWidget* VirtualScreensSection::screenRow(const VirtualScreenConfig& screen) {
  auto* line = new QWidget(this);
  line->setObjectName(QString::fromStdString(screen.id().string()));
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(rowSpacing);
  row->addWidget(new Thumbnail(false, line));
  row->addLayout(RowParts::nameAndCaption(QString::fromStdString(screen.name()), sizeText(screen), line, true));
  row->addStretch(1);
  // The controls keep their size; the name gives way where the row is narrow.
  if (const auto live = model_->displays().find(screen.id()); live != model_->displays().end() && rowAccessory_)
    if (QWidget* accessory = rowAccessory_(live->second)) {
      // Only the horizontal policy is fixed; the accessory keeps its own vertical one. It is asked
      // for with the live display, so a screen whose display could not be made has no accessory,
      // and a null answer adds nothing.
      accessory->setSizePolicy(QSizePolicy::Fixed, accessory->sizePolicy().verticalPolicy());
      row->addWidget(accessory);
    }
  auto* rate = new PanelChip(rateText(screen.rates().front()), PanelChip::Kind::plain, line);
  rate->setObjectName(QStringLiteral("rateButton"));
  rate->setToolTip(QStringLiteral("Частота обновления"));
  rate->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  QMenu* rates = rateMenu(screen, rate);
  // The chip itself is the context object, so the connection ends together with the chip and its
  // menu.
  connect(rate, &QAbstractButton::clicked, rate, [rate, rates] { rates->popup(rate->mapToGlobal(QPoint(0, rate->height()))); });
  row->addWidget(rate);
  auto* remove = new PanelChip(QString(), PanelChip::Kind::plain, line);
  remove->setObjectName(QStringLiteral("deleteButton"));
  remove->setSymbol(QStringLiteral("trash"));
  remove->setAccessibleName(QStringLiteral("Удалить"));
  remove->setToolTip(remove->accessibleName());
  remove->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Captures a copy of the definition, because the question needs the name and id after
  // `screens()` may have changed.
  connect(remove, &QAbstractButton::clicked, this, [this, screen] { askToDelete(screen); });
  row->addWidget(remove);
  return line;
}

QWidget* VirtualScreensSection::listEntry(const VirtualScreenConfig& screen) {
  QWidget* row = screenRow(screen);
  if (style_ == Style::panel) return row;
  // The page look: the row inset, and under it a divider that comes and goes with it.
  auto* holder = new QWidget(this);
  auto* inset = new QVBoxLayout(holder);
  inset->setContentsMargins(0, 0, 0, 0);
  inset->setSpacing(0);
  auto* padded = new QVBoxLayout;
  padded->setContentsMargins(rowInsetX, rowInsetY, rowInsetX, rowInsetY);
  // `screenRow` makes the row a child of the section; it has to belong to the holder to go away
  // with it.
  row->setParent(holder);
  padded->addWidget(row);
  inset->addLayout(padded);
  auto* divider = new QFrame(holder);
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 60);"));
  auto* dividerInset = new QHBoxLayout;
  // Inset on the left only: the line begins under the row's content and runs to the right edge.
  dividerInset->setContentsMargins(rowInsetX, 0, 0, 0);
  dividerInset->addWidget(divider);
  inset->addLayout(dividerInset);
  return holder;
}

void VirtualScreensSection::rebuildRows() {
  // Rows of screens still listed take their new content in place; rows of screens that went
  // leave where they stand; a new screen's row comes in after the row of the screen before it.
  // The first listing, before anything was shown, comes without motion.
  const bool animated = listed_;
  listed_ = true;
  std::vector<RowSlot*> order;
  // Entries of this copy are set to null once placed, so each old slot enters the new order at
  // most once.
  std::vector<RowSlot*> old = slots_;
  const auto listed = [this](const std::string& id) {
    return std::any_of(model_->screens().begin(), model_->screens().end(),
                       [&](const auto& screen) { return screen.id().string() == id; });
  };
  std::size_t next = 0;  // the first old place not yet passed
  // Rows of screens that are gone keep their place among the rows that stay.
  const auto flushLeaving = [&](std::size_t until) {
    for (; next < until; ++next)
      if (old[next] && (old[next]->leaving() || !listed(old[next]->id()))) {
        order.push_back(old[next]);
        old[next] = nullptr;
      }
  };
  for (const auto& screen : model_->screens()) {
    const std::string id = screen.id().string();
    // A slot already leaving is not taken back: a screen listed again under the same id gets a new
    // slot and the old one finishes closing.
    const auto found = std::find_if(old.begin(), old.end(),
                                    [&](RowSlot* slot) { return slot && slot->id() == id && !slot->leaving(); });
    RowSlot* slot = nullptr;
    if (found != old.end()) {
      const auto at = std::size_t(found - old.begin());
      if (at >= next) flushLeaving(at);
      slot = *found;
      *found = nullptr;
    } else {
      slot = new RowSlot(id, this);
      slot->setObjectName(QStringLiteral("screenRow"));
      slot->enter(animated);
    }
    // Also for rows that stay, as the rate, the size or the live display may have changed.
    slot->setContent(listEntry(screen));
    order.push_back(slot);
  }
  // Departing rows after the last kept one are appended here; with an empty model these are all
  // the rows.
  flushLeaving(old.size());
  while (QLayoutItem* item = rows_->takeAt(0)) delete item;
  // The loop above deleted the layout's items and not the widgets, so the same slots can be added
  // again in their new order.
  for (RowSlot* slot : order) rows_->addWidget(slot);
  // Set before any slot is told to leave: without motion `leave` calls `dropSlot` at once, which
  // erases from `slots_`. The loop below runs over `order` and is not disturbed by that.
  slots_ = order;
  for (RowSlot* slot : order)
    if (!slot->leaving() && !listed(slot->id())) slot->leave([this, slot] { dropSlot(slot); });
}

// Called from inside the slot's own `apply`, so the slot must survive the call: it is hidden now
// and deleted once control is back in the event loop.
void VirtualScreensSection::dropSlot(RowSlot* slot) {
  std::erase(slots_, slot);
  rows_->removeWidget(slot);
  slot->hide();
  slot->deleteLater();
}

// Brings everything shown into line with the model. One added screen can lead here several times,
// as its display, the error and the list are each announced, so a repeated call must do no harm.
void VirtualScreensSection::reflectModel() {
  const bool supported = model_->isSupported();
  const bool empty = model_->screens().empty();
  rebuildRows();
  unsupported_->setVisible(!supported);
  if (style_ == Style::panel) {
    // The menu is offered once a screen exists or the introduction has been seen. With an empty
    // list and an unseen introduction the plus opens the onboarding instead.
    const bool menu = !empty || onboardingSeen();
    addMenuChip_->setVisible(supported && menu);
    firstRun_->setVisible(supported && !menu);
  } else {
    emptyRow_->setShown(supported && empty);
    footerAdd_->setShown(supported && !empty);
  }
  form_->setVisible(showsCustom_);
  error_->setText(model_->lastError().value_or(QString()));
  error_->setVisible(model_->lastError().has_value());
  update();
}

void VirtualScreensSection::openCustom() {
  showsCustom_ = true;
  reflectModel();
}

void VirtualScreensSection::createFromForm() {
  // An empty field reads as 0, which the model refuses as out of bounds.
  model_->add(widthField_->text().toInt(), heightField_->text().toInt(), hiDPI_->isChecked());
  // After a refusal the form stays open with what was typed, so the size can be corrected beside
  // the error.
  if (!model_->lastError()) showsCustom_ = false;
  reflectModel();
}

void VirtualScreensSection::openOnboarding() {
  // One popover at a time: `popover_` stays set until the popover is destroyed, so a second click
  // does nothing.
  if (!model_ || popover_) return;
  // Stays empty when the section was given no `onMore`, and the onboarding then hides its
  // "Подробнее".
  std::function<void()> more;
  if (onMore_)
    more = [this] {
      closeOnboarding();
      onMore_();
    };
  onboarding_ = new VirtualScreensOnboarding(
      *model_, true,
      [this] {
        // The popover is closed first, so that the form does not open underneath it.
        closeOnboarding();
        openCustom();
      },
      std::move(more), [this] { closeOnboarding(); });
  popover_ = openPopover(*this, onboarding_, info_->accessibleName());
  // However the popover closes, by a choice inside it or by a click outside, it counts as seen.
  connect(popover_, &QObject::destroyed, this, [this] {
    popover_ = nullptr;
    onboarding_ = nullptr;
    defaults_.setValue(onboardingSeenKey, PropertyValue(true));
    reflectModel();
  });
  // The onboarding handles Return itself and needs the keyboard focus for that.
  onboarding_->setFocus();
}

void VirtualScreensSection::closeOnboarding() {
  // Only asks the popover to close. The pointers are cleared and the introduction is recorded as
  // seen when it is destroyed, so other ways of closing it end the same way.
  if (popover_) popover_->close();
}

void VirtualScreensSection::askToDelete(const VirtualScreenConfig& screen) {
  if (deleteQuestion_) deleteQuestion_->close();
  auto* question = new QMessageBox(this);
  question->setAttribute(Qt::WA_DeleteOnClose);
  question->setText(QStringLiteral("Удалить «") + QString::fromStdString(screen.name()) + QStringLiteral("»?"));
  question->setInformativeText(QStringLiteral("Экран исчезнет, а окна с него переедут на другой экран."));
  auto* remove = question->addButton(QStringLiteral("Удалить"), QMessageBox::DestructiveRole);
  question->addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
  // Compares the button itself: "Отмена" also arrives here and must remove nothing. The id is held
  // by value, so the answer does not depend on the row that asked.
  connect(question, &QMessageBox::buttonClicked, this, [this, remove, id = screen.id()](QAbstractButton* clicked) {
    if (clicked == remove) model_->remove(id);
  });
  connect(question, &QObject::destroyed, this, [this] { deleteQuestion_ = nullptr; });
  deleteQuestion_ = question;
  // Returns at once and does not wait for an answer; the removal happens later, in the handler
  // above.
  question->open();
}

void VirtualScreensSection::paintEvent(QPaintEvent*) {
  // The card belongs to the panel look; on a page the section leaves its background to whatever
  // holds it.
  if (style_ != Style::panel || !model_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  // The colour is resolved from the palette at each painting, so a changed palette shows with the
  // next repaint.
  painter.fillPath(card, Panel::card.resolved(palette()));
}

}  // namespace tarnivox

/*
 * Shows the studio's state as a card and turns clicks on it into calls on the model. The
 * constructor builds the widgets top to bottom through header(), layoutRow() and statusRows(),
 * then connects the model's change signals to reflectModel(), which reads the model afresh and
 * sets texts, visibility and enabled states from it. Clicks go the other way: they call the model,
 * and the card follows once reflectModel() runs again. The widgets have to exist before the first
 * reflectModel(), since it uses them without null checks. Without a model no widget is built, so
 * those pointers stay null and the other methods return early.
 */
#include "Features/Studio/StudioSection.hpp"

#include <utility>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Entities/Common/UnicodeText.hpp"
#include "Entities/Display/ModeCondition.hpp"
#include "Entities/Services/Common/URLOpener.hpp"
#include "Features/Studio/StudioAutoStartNoticeRow.hpp"
#include "Features/Studio/StudioHelp.hpp"
#include "Features/Studio/StudioLayoutGlyph.hpp"
#include "Features/Studio/StudioMainTileGlyph.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Shared/Common/TitleText.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelDisclosureButton.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/Popover.hpp"
#include "Shared/Controls/TransitionBox.hpp"
#include "Shared/Controls/WorkingSpinner.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

constexpr int headerSpacing = 10;
constexpr int layoutSpacing = 6;
constexpr int statusSpacing = 8;
constexpr int spinnerSpacing = 6;
constexpr double iconDiameter = 26;
constexpr double iconPoints = 13;
constexpr double markPoints = 9;
const Motion detailsMotion = Motion::spring(0.3, 0.85);

// The feature icon: the studio symbol on a disc, accent with a white symbol while the studio
// starts or runs.
class FeatureIcon : public QWidget {
 public:
  explicit FeatureIcon(QWidget* parent) : QWidget(parent) { setFixedSize(int(iconDiameter), int(iconDiameter)); }
  void setActive(bool active) {
    // Repainting is skipped when nothing changes, which matters because reflectModel() passes the
    // value on every model signal.
    if (active == active_) return;
    active_ = active;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Colours are resolved while painting rather than stored, so a palette change shows at the
    // next paint.
    painter.setBrush(active_ ? Panel::accent() : Panel::chip.resolved(palette()));
    painter.drawEllipse(QRectF(rect()));
    Symbols::paint(painter, "rectangle.split.3x1", QRectF(rect()).center(), iconPoints,
                   active_ ? QColor(Qt::white) : Panel::primary(palette()), QFont::Medium);
  }

 private:
  bool active_ = false;
};

// The auto-start mark: a small bolt whose tooltip and name say what starts the studio.
class Mark : public QWidget {
 public:
  explicit Mark(QWidget* parent) : QWidget(parent) { setFixedSize(12, 14); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, "bolt.fill", QRectF(rect()).center(), markPoints,
                   Panel::secondary(palette()), QFont::DemiBold);
  }
};

// Returns the holder widget and hands its layout back through `line`, so the caller can fill the
// row and still hide or show it as one widget. The layout belongs to the holder. With a null
// `parent` the holder has no owner until a layout adopts it.
QWidget* row(QWidget* parent, int spacing, QHBoxLayout** line) {
  auto* holder = new QWidget(parent);
  *line = new QHBoxLayout(holder);
  (*line)->setContentsMargins(0, 0, 0, 0);
  (*line)->setSpacing(spacing);
  return holder;
}

QLabel* wrappingCaption(QWidget* parent) {
  QLabel* label = Panel::captionLabel(QString(), parent);
  // Plain text keeps QLabel from guessing that a text with angle brackets is rich text and
  // rendering it as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// `model` may be null and is not owned. `opener` is kept as a reference, so it has to outlive the
// section.
StudioSection::StudioSection(StudioModel* model, URLOpener& opener, std::function<void()> onMore, QWidget* parent)
    : QWidget(parent), model_(model), opener_(opener), onMore_(std::move(onMore)) {
  if (!model_) {
    hiding_.offer(false);
    // Ignored in both directions makes layouts disregard the size hint, so the empty section
    // claims no space of its own.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return;
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(0);
  column->addWidget(header());

  auto* content = new QWidget;
  detailRows_ = new QVBoxLayout(content);
  // The gap under the header belongs to the details, so that it goes with them.
  detailRows_->setContentsMargins(0, padding, 0, 0);
  // The column above has no spacing at all; the gaps between the detail rows come from here.
  detailRows_->setSpacing(padding);
  detailRows_->addWidget(layoutRow());
  detailRows_->addWidget(statusRows());
  // The box starts in the state the card needs. At this point `expanded_` is still false, so
  // needsAttention() equals the `attention || expanded_` that reflectModel() passes a moment
  // later, and the first pass asks for no change.
  details_ = new TransitionBox(content, true, detailsMotion, needsAttention(), this);
  column->addWidget(details_);

  // The braced list deduces one pointer type, so it can hold just signals with the same signature;
  // a signal with other parameters needs a connect of its own. All of them lead to the same full
  // refresh, so their order does not matter.
  for (auto signal : {&StudioModel::stateChanged, &StudioModel::lastErrorChanged, &StudioModel::layoutChanged,
                      &StudioModel::targetsChanged, &StudioModel::targetChanged, &StudioModel::autoStartChanged,
                      &StudioModel::autoStartNoticeChanged, &StudioModel::mainMoveChanged,
                      &StudioModel::mainChoicesChanged})
    connect(model_, signal, this, &StudioSection::reflectModel);
  reflectModel();
}

StudioSection::~StudioSection() {
  // The popover is a child and goes after this part of the object: what it reports on its way
  // out must not reach it.
  if (popover_) popover_->disconnect(this);
}

// The grid case leaves the switch and reaches the final return, which also gives the function a
// result for a value outside the cases.
QString StudioSection::name(StudioLayout layout) {
  switch (layout) {
    case StudioLayout::two:
      return QStringLiteral("Два экрана");
    case StudioLayout::three:
      return QStringLiteral("Три экрана");
    case StudioLayout::grid:
      break;
  }
  return QStringLiteral("Четыре экрана, 2×2");
}

QString StudioSection::screenRecordingSettings() {
  return QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture");
}

// The prefix is chosen once for the whole list: a single trigger with modes switches it to the
// wording about connecting or changing the mode, even when the other triggers name just a display.
// An empty `names` function is allowed and leaves each trigger with its stored name.
QString StudioSection::autoStartHelp(const std::vector<StudioAutoStart::Trigger>& triggers, const NameSource& names) {
  std::vector<std::string> items;
  bool anyModes = false;
  for (const auto& trigger : triggers) {
    std::optional<std::string> known = names ? names(trigger.display.hardwareKey) : std::nullopt;
    // A name known now wins over the one stored in the trigger, so a renamed display appears under
    // its current name if the source knows it.
    const std::string name = known.value_or(trigger.display.name);
    if (trigger.modes.empty()) {
      items.push_back("«" + name + "»");
    } else {
      anyModes = true;
      items.push_back("«" + name + "» в режиме " + title(trigger.modes));
    }
  }
  const QString joined = QString::fromStdString(unicode::alternativesList(items));
  return (anyModes ? QStringLiteral("Автозапуск при подключении или смене режима: ")
                   : QStringLiteral("Автозапуск при подключении ")) +
         joined;
}

// `mainTile` counts from zero. In the grid, tile 2 is announced as screen 3. In a row of three, 0
// is the left screen, 2 the right and 1 the centre; in a row of two, 1 equals count() - 1 and is
// the right screen, so the centre wording is not reached.
QString StudioSection::mainTileText(StudioLayout layout, int mainTile) {
  const QString lead = QStringLiteral("Панель задач и переключатель окон — ");
  if (layout == StudioLayout::grid)
    return lead + QStringLiteral("на экране ") + QString::number(mainTile + 1) + QStringLiteral(" студии");
  if (mainTile == 0) return lead + QStringLiteral("на левом экране студии");
  if (mainTile == layout.count() - 1) return lead + QStringLiteral("на правом экране студии");
  return lead + QStringLiteral("на центральном экране студии");
}

bool StudioSection::needsAttention() const {
  return model_ && (model_->state() != StudioModel::State::off || model_->lastError() ||
                    model_->autoStartNotice());
}

// The disclosure button reports here and reflectModel() sets the button in turn. The equality
// check ends that round trip if the button reports the same value again. Without a model the value
// is just remembered.
void StudioSection::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  if (model_) reflectModel();
}

PanelChip* StudioSection::layoutChip(StudioLayout layout) const {
  // The list is empty when there is no model, and indexing it would then be out of bounds.
  return layoutChips_.empty() ? nullptr : layoutChips_[std::size_t(layout)];
}

QWidget* StudioSection::header() {
  QHBoxLayout* line = nullptr;
  QWidget* bar = row(this, headerSpacing, &line);
  icon_ = new FeatureIcon(bar);
  line->addWidget(icon_);
  auto* title = new QLabel(QStringLiteral("Студия"), bar);
  title->setFont(Panel::nameFont());
  line->addWidget(title);
  mark_ = new Mark(bar);
  line->addWidget(mark_);
  line->addStretch(1);
  helpButton_ = new PanelChip(QString(), PanelChip::Kind::plain, bar);
  helpButton_->setSymbol(QStringLiteral("questionmark"));
  helpButton_->setAccessibleName(QStringLiteral("Как работает «Студия»"));
  connect(helpButton_, &QAbstractButton::clicked, this, [this] { openHelp(); });
  line->addWidget(helpButton_);
  disclosure_ = new PanelDisclosureButton(bar);
  connect(disclosure_, &PanelDisclosureButton::expandedChanged, this, [this](bool expanded) { setExpanded(expanded); });
  line->addWidget(disclosure_);
  switch_ = new PanelSwitch(QStringLiteral("Студия"), bar);
  // `clicked` comes from a user's click or click(), not from setChecked(), so reflectModel() can
  // set the switch without starting or stopping the studio.
  connect(switch_, &QAbstractButton::clicked, this, [this](bool on) {
    if (on) {
      // The start runs on by itself; its outcome shows in the model's state.
      [[maybe_unused]] auto task = model_->start();
    } else {
      model_->stop();
    }
    // The click has already flipped the switch. This puts it back to what isActive() says, even if
    // the call changed nothing and sent no signal.
    reflectModel();
  });
  line->addWidget(switch_);
  return bar;
}

QWidget* StudioSection::layoutRow() {
  QHBoxLayout* line = nullptr;
  QWidget* holder = row(nullptr, layoutSpacing, &line);
  // This inner layout holds just the chips and the glyph, so placeLayoutItems() can empty and
  // refill it without touching the target controls to its right.
  layoutItems_ = new QHBoxLayout;
  layoutItems_->setContentsMargins(0, 0, 0, 0);
  layoutItems_->setSpacing(layoutSpacing);
  // The chips are children of the holder but enter no layout here; placeLayoutItems() puts them in
  // place during the first reflectModel().
  for (const StudioLayout layout : StudioLayout::allCases) {
    auto* chip = new PanelChip(QString(), PanelChip::Kind::plain, holder);
    chip->setAccessibleName(name(layout));
    auto* glyph = new StudioLayoutGlyph(layout, StudioLayoutGlyph::defaultSize, StudioLayoutGlyph::defaultSpacing, chip);
    // The glyph is a plain child, so the chip does not count it in its own size. The minimum width
    // is the glyph plus the padding on both sides: a glyph 30 wide with a padding of 8 needs 46
    // and is then placed at x = 8.
    chip->setMinimumSize(glyph->width() + 2 * int(PanelChip::horizontalPadding), int(PanelChip::minimumHeight));
    glyph->move((chip->minimumWidth() - glyph->width()) / 2, (chip->minimumSize().height() - glyph->height()) / 2);
    connect(chip, &QAbstractButton::clicked, this, [this, layout] { model_->setLayout(layout); });
    // layoutChip() and placeLayoutItems() index this list by the layout's numeric value, so
    // allCases has to run in that same order.
    layoutChips_.push_back(chip);
  }
  glyph_ = new StudioMainTileGlyph(*model_, holder);
  line->addLayout(layoutItems_);
  line->addSpacing(layoutSpacing);
  line->addStretch(1);
  targetCaption_ = Panel::captionLabel(QString(), holder);
  targetCaption_->setTextFormat(Qt::PlainText);
  targetCaption_->setWordWrap(false);
  line->addWidget(targetCaption_);
  targetChip_ = new PanelChip(QString(), PanelChip::Kind::plain, holder);
  targetChip_->setShortensLabel(true);  // a display's name
  targetChip_->setTrailing(QString(), {QStringLiteral("chevron.up.chevron.down")});
  targetMenu_ = new QMenu(targetChip_);
  // The menu is filled at each click, so it lists the targets available at that moment and needs
  // no upkeep between clicks. It opens at the chip's lower left corner.
  connect(targetChip_, &QAbstractButton::clicked, this, [this] {
    rebuildTargetMenu();
    targetMenu_->popup(targetChip_->mapToGlobal(QPoint(0, targetChip_->height())));
  });
  line->addWidget(targetChip_);
  return holder;
}

// Builds all the status rows at once; reflectModel() then shows the ones that fit the state, so a
// change of state creates no widgets here.
QWidget* StudioSection::statusRows() {
  auto* holder = new QWidget;
  auto* rows = new QVBoxLayout(holder);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(padding);
  statusCaption_ = wrappingCaption(holder);
  rows->addWidget(statusCaption_);

  QHBoxLayout* line = nullptr;
  permissionRow_ = row(holder, statusSpacing, &line);
  permissionCaption_ = wrappingCaption(permissionRow_);
  permissionCaption_->setText(QStringLiteral("Разрешите «Запись экрана» и перезапустите приложение"));
  line->addWidget(permissionCaption_, 1);
  line->addSpacing(4);
  settingsButton_ = new PanelChip(QStringLiteral("Открыть настройки"), PanelChip::Kind::selected, permissionRow_);
  connect(settingsButton_, &QAbstractButton::clicked, this,
          [this] { opener_.open(screenRecordingSettings().toStdString()); });
  line->addWidget(settingsButton_);
  settingsButton_->hide();  // No settings page of this desktop grants screen recording: nothing to open.
  rows->addWidget(permissionRow_);

  // `line` is pointed at a new row's layout here and again for the moving row; anything added
  // afterwards lands in the latest row.
  startingRow_ = row(holder, spinnerSpacing, &line);
  startingSpinner_ = new WorkingSpinner(startingRow_);
  line->addWidget(startingSpinner_);
  auto* starting = Panel::captionLabel(QStringLiteral("Запускается…"), startingRow_);
  line->addWidget(starting, 1);
  rows->addWidget(startingRow_);

  movingRow_ = row(holder, spinnerSpacing, &line);
  movingSpinner_ = new WorkingSpinner(movingRow_);
  line->addWidget(movingSpinner_);
  line->addWidget(Panel::captionLabel(QStringLiteral("Переношу панель задач…"), movingRow_), 1);
  rows->addWidget(movingRow_);
  mainTileLine_ = wrappingCaption(holder);
  rows->addWidget(mainTileLine_);

  error_ = new QLabel(holder);
  error_->setTextFormat(Qt::PlainText);
  error_->setWordWrap(true);
  error_->setFont(Panel::captionFont());
  QPalette red = error_->palette();
  // QLabel draws its text in the WindowText colour, so changing that role in a copy of the palette
  // reddens this label alone.
  red.setColor(QPalette::WindowText, Panel::red());
  error_->setPalette(red);
  rows->addWidget(error_);
  return holder;
}

// Rebuilds the row so that the glyph stands where the current layout's chip would be: with three
// screens chosen, the row reads two, glyph, grid. takeAt() passes ownership of the layout item,
// hence the delete; the widget inside is not deleted and can be added again.
void StudioSection::placeLayoutItems() {
  while (QLayoutItem* item = layoutItems_->takeAt(0)) delete item;
  for (const StudioLayout layout : StudioLayout::allCases) {
    PanelChip* chip = layoutChips_[std::size_t(layout)];
    const bool current = layout == model_->layout();
    // The current chip is hidden as well as left out of the layout, because it remains a child of
    // the holder and would otherwise still be drawn at its old position.
    chip->setVisible(!current);
    layoutItems_->addWidget(current ? static_cast<QWidget*>(glyph_) : chip);
  }
}

void StudioSection::rebuildTargetMenu() {
  targetMenu_->clear();
  for (const Display& display : model_->availableTargets()) {
    // The display is captured by value, since the action outlives this loop and its reference.
    // clear() above removed the earlier actions along with their connections.
    connect(targetMenu_->addAction(literalTitle(display.name())), &QAction::triggered, this, [this, display] { model_->select(display); });
  }
}

// Copies the whole model state into the widgets on each call instead of tracking what changed. It
// is therefore fine to call it more often than needed, and a new model property shown on the card
// has to be read here and have its signal connected in the constructor.
void StudioSection::reflectModel() {
  using State = StudioModel::State;
  const State state = model_->state();
  const bool active = model_->isActive();
  const bool attention = needsAttention();
  const auto target = model_->target();

  static_cast<FeatureIcon*>(icon_)->setActive(active);
  const auto& autoStart = model_->autoStart();
  // Auto-start that is enabled but has no triggers shows no mark, which also means autoStartHelp()
  // is not asked to describe an empty list.
  const bool marked = autoStart.isEnabled && !autoStart.triggers.empty();
  mark_->setVisible(marked);
  if (marked) {
    const QString help = autoStartHelp(autoStart.triggers, model_->knownName);
    mark_->setToolTip(help);
    mark_->setAccessibleName(help);
  }
  helpButton_->setVisible(attention || expanded_);
  // During attention the details are open regardless, so folding would have no effect and the
  // button goes. `expanded_` keeps its value meanwhile, and the details return to the user's
  // choice afterwards.
  disclosure_->setVisible(!attention);
  disclosure_->setExpanded(expanded_);
  switch_->setChecked(active);
  // An active studio can be switched off even when its target is gone; an inactive one needs a
  // target before it can be switched on.
  switch_->setEnabled(target || active);
  details_->setShown(attention || expanded_);

  placeLayoutItems();
  glyph_->setEnabled(state != State::starting);
  // Layout and target are locked while the studio is active. The glyph follows a rule of its own
  // and is locked just while the studio starts.
  for (PanelChip* chip : layoutChips_) chip->setEnabled(!active);
  // A chosen target with no alternative is shown as plain text. With two available targets, or
  // with none chosen, the chip appears instead, so a selection can be made.
  const bool caption = target && model_->availableTargets().size() < 2;
  targetCaption_->setVisible(caption);
  targetChip_->setVisible(!caption);
  if (caption) targetCaption_->setText(QString::fromStdString(target->name()));
  targetChip_->setText(target ? QString::fromStdString(target->name()) : QStringLiteral("Выберите экран"));
  targetCaption_->setEnabled(!active);
  targetChip_->setEnabled(!active);

  const bool error = model_->lastError().has_value();
  // The caption describes a quiet or a running studio. It gives way to the error line when the
  // studio is off after a failure, and to the permission or starting row in those states.
  statusCaption_->setVisible((state == State::off && !error) || state == State::running);
  if (state == State::running)
    statusCaption_->setText(QStringLiteral("Работает. Выключить — этим переключателем, Super+Alt+D открывает «Пульт»"));
  else
    statusCaption_->setText(QStringLiteral("Один широкий экран — несколько отдельных"));
  permissionRow_->setVisible(state == State::needsPermission);
  startingRow_->setVisible(state == State::starting);
  startingSpinner_->setSpinning(state == State::starting);
  // A move counts just while running. It swaps the line about the main tile for the spinner row,
  // so the two are not visible together.
  const bool moving = state == State::running && model_->isMovingMain();
  movingRow_->setVisible(moving);
  movingSpinner_->setSpinning(moving);
  mainTileLine_->setVisible(state == State::running && !moving);
  mainTileLine_->setText(mainTileText(model_->layout(), model_->mainTile()));
  error_->setVisible(error);
  error_->setText(model_->lastError().value_or(QString()));

  const auto& notice = model_->autoStartNotice();
  // A row is kept as long as its notice stays equal, and is replaced when the notice differs or is
  // gone. Clearing the pointer lets the next step build the new row in the same call.
  if (noticeRow_ && (!notice || noticeRow_->notice() != *notice)) {
    detailRows_->removeWidget(noticeRow_);
    noticeRow_->hide();
    // Deletion waits for the event loop, so the row survives the current call even if the change
    // began in one of its own handlers. Until then it is hidden, as leaving the layout does not
    // hide a widget.
    noticeRow_->deleteLater();
    noticeRow_ = nullptr;
  }
  if (notice && !noticeRow_) {
    noticeRow_ = new StudioAutoStartNoticeRow(*notice, *model_, opener_, details_->content());
    detailRows_->addWidget(noticeRow_);
  }
  update();
}

void StudioSection::openHelp() {
  // One popover at a time: while it exists, another call does nothing.
  if (!model_ || popover_) return;
  std::function<void()> more;
  if (onMore_)
    more = [this] {
      closeHelp();
      onMore_();
    };
  help_ = new StudioHelp(true, std::move(more), [this] { closeHelp(); });
  popover_ = openPopover(*this, help_, helpButton_->accessibleName());
  // Both pointers are cleared when the popover is destroyed, not when it is asked to close, so
  // openHelp() stays without effect until the old popover is really gone.
  connect(popover_, &QObject::destroyed, this, [this] {
    popover_ = nullptr;
    help_ = nullptr;
  });
  help_->setFocus();
}

void StudioSection::closeHelp() {
  if (popover_) popover_->close();
}

void StudioSection::paintEvent(QPaintEvent*) {
  if (!model_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  painter.fillPath(card, Panel::card.resolved(palette()));
}

}  // namespace tarnivox

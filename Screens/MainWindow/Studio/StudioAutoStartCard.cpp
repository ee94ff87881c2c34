/*
 * Shows the studio's auto-start settings as a group of rows: the main switch, the displays that
 * trigger it, the layout and the launch switch. A control does not keep its own state: it writes
 * to the model, whose signals lead to reflectModel, and that sets the controls and builds the
 * display tiles anew. Since tiles do not outlive a change, each has a key by which its mark's
 * progress passes to its successor. One animated value fades the lower rows with the main switch,
 * and a removed tile is held apart from the flow until it has faded.
 */
#include "Screens/MainWindow/Studio/StudioAutoStartCard.hpp"

#include <algorithm>
#include <map>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QActionGroup>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "Features/Studio/StudioLayoutGlyph.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/Studio/StudioSection.hpp"
#include "Screens/MainWindow/Studio/ModeConditionToggles.hpp"
#include "Screens/MainWindow/Studio/StudioPageContent.hpp"
#include "Screens/MainWindow/Studio/StudioPageParts.hpp"
#include "Shared/Animation/AnimationDriver.hpp"
#include "Shared/Controls/FlowLayout.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/RowGroup.hpp"
#include "Shared/Controls/RowSwitch.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Style/PageStyle.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Shared/Style/TilePalette.hpp"
#include "Widgets/DisplayCard/DisplayThumbnail.hpp"

namespace tarnivox {

namespace Content = StudioPageContent;

namespace {

constexpr int tileWidth = 116;
constexpr double pictureWidth = 72;
constexpr int flowSpacing = 12;
constexpr int areaInset = 12;
constexpr double rememberedOpacity = 0.6;
constexpr double dotSize = 6;
constexpr double hoverRadius = 10;

// The dot of the status line: green while connected.
class StatusDot : public QWidget {
 public:
  StatusDot(bool connected, QWidget* parent) : QWidget(parent), connected_(connected) {
    setFixedSize(int(dotSize), int(dotSize));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(connected_ ? Panel::green() : Panel::withOpacity(Panel::secondary(palette()), 0.5));
    painter.drawEllipse(QRectF(rect()));
  }

 private:
  bool connected_;
};

// The face and the mode menu of a trigger tile carry this property (1 face, 2 menu): their
// tile answers for them to assistive technologies.
constexpr char triggerPartKey[] = "tarnivoxTriggerPart";
// Declared ahead because the tile's constructor installs it, while its body needs the complete
// tile class.
QAccessibleInterface* triggerPartAccessible(const QString& className, QObject* object);

// One display of the trigger area: its picture with the trigger badge, its name and whether it
// is connected, and under it the menu of the modes the trigger waits for.
class TriggerTile : public QWidget {
 public:
  struct Fields {
    QString name;
    // Empty for a remembered display, one that is a trigger but is not connected now. The tile
    // then shows the absent screen and is faded.
    std::optional<Display> display;
    bool isTrigger = false;
    std::vector<ModeCondition> conditions;
    // Filled for a connected trigger; a remembered one has no display to ask for its modes.
    std::vector<DisplayMode> modes;
    // rebuildTriggers sets this for connected displays and onRemove for remembered ones, so a tile
    // can either be toggled or be removed.
    std::function<void()> onToggle;
    std::function<void()> onRemove;
    // Set for triggers, connected or remembered; other tiles keep their mode menu hidden.
    std::function<void(std::vector<ModeCondition>)> setConditions;
    // Which display the tile stands for, from one rebuild to the next.
    QString key;
  };

  // `shownBefore`: how far the tile of the same display showed it as a trigger before a rebuild;
  // the mark and frame spring on from there.
  TriggerTile(Fields fields, const DesktopPictures* pictures, std::optional<double> shownBefore, QWidget* parent)
      : QWidget(parent), f_(std::move(fields)) {
    // A function's static is initialised once, so the factory is installed with the first tile and
    // not again.
    static const bool installed = [] {
      QAccessible::installFactory(triggerPartAccessible);
      return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("triggerTile"));
    setFixedWidth(tileWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 6);
    column->setSpacing(6);
    face_ = new StudioCardButton(10, false, this);
    // Before anything it says is announced: the announcement settles how it is seen.
    face_->setProperty(triggerPartKey, 1);
    face_->setShadesOnHover(false);
    face_->setAccessibleName(f_.name);
    face_->setAccessibleDescription(f_.display ? QStringLiteral("подключён") : QStringLiteral("не подключён"));
    face_->setToolTip(Content::triggerHelp(f_.display.has_value(), f_.isTrigger, f_.conditions));
    face_->setCheckable(true);
    face_->setChecked(f_.isTrigger);
    // A remembered tile stays enabled although a press does nothing, because it can still be
    // removed; the arrow cursor below tells it from one that toggles.
    face_->setEnabled(f_.onToggle || f_.onRemove);
    if (!f_.onToggle) face_->setCursor(Qt::ArrowCursor);
    auto* faceColumn = new QVBoxLayout(face_);
    // The picture's own margin counts towards the 8 above it: were it 3, the layout would add 5.
    faceColumn->setContentsMargins(4, 8 - StudioMarkedPicture::margin, 4, 4);
    faceColumn->setSpacing(6);
    // The two screens are different classes, so one is cast to give the choice a common type.
    QWidget* screen = f_.display ? static_cast<QWidget*>(new DisplayThumbnail(f_.display->id(), pictureWidth, pictures))
                                 : new StudioAbsentScreen(pictureWidth);
    picture_ = new StudioMarkedPicture(screen, StudioMarkedPicture::Mark::checkOrRing, f_.display.has_value(), face_);
    if (!f_.display) picture_->setDisc(Panel::secondary(palette()));
    // With a previous progress the mark moves on from there; a display that had no tile before
    // passes none.
    picture_->setOn(f_.isTrigger, shownBefore);
    faceColumn->addWidget(picture_, 0, Qt::AlignHCenter);
    auto* name = new QLabel(face_);
    name->setTextFormat(Qt::PlainText);
    name->setFont(Panel::systemFont(11.5, QFont::Medium));
    name->setAlignment(Qt::AlignCenter);
    // The tile's 116 less the face's side margins of 4 each leaves 108 for the name. The
    // accessible name keeps it whole.
    name->setText(QFontMetrics(name->font()).elidedText(f_.name, Qt::ElideMiddle, tileWidth - 8));
    faceColumn->addWidget(name);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(4);
    statusRow->addStretch(1);
    statusRow->addWidget(new StatusDot(f_.display.has_value(), face_));
    auto* status = Panel::captionLabel(f_.display ? QStringLiteral("подключён") : QStringLiteral("не подключён"), face_);
    status->setFont(Panel::systemFont(10.5));
    statusRow->addWidget(status);
    statusRow->addStretch(1);
    faceColumn->addLayout(statusRow);
    connect(face_, &QAbstractButton::clicked, this, [this] {
      // A checkable button flips its own mark before it reports the click. Putting it back leaves
      // the decision to the model, whose change rebuilds the tile with the new state.
      face_->setChecked(f_.isTrigger);
      if (f_.onToggle) f_.onToggle();
    });
    column->addWidget(face_);

    menuChip_ = new PanelChip(QString(), PanelChip::Kind::plain, this);
    menuChip_->setProperty(triggerPartKey, 2);
    menuChip_->setText(Content::modeMenuLabel(f_.conditions));
    menuChip_->setTrailing(QString(), {QStringLiteral("chevron.up.chevron.down")});
    menuChip_->setAccessibleName(QStringLiteral("Режим экрана"));
    menuChip_->setAccessibleDescription(Content::modeMenuValue(f_.conditions));
    menuChip_->setToolTip(QStringLiteral(
        "Режим экрана: «Студия» включится, только когда экран в этом режиме — при подключении или переключении"));
    menuChip_->setMaximumWidth(108);
    QSizePolicy keep = menuChip_->sizePolicy();
    // The hidden menu keeps its place, so tiles that are triggers and tiles that are not have the
    // same height and stay aligned.
    keep.setRetainSizeWhenHidden(true);
    menuChip_->setSizePolicy(keep);
    menuChip_->setVisible(f_.isTrigger);
    connect(menuChip_, &QAbstractButton::clicked, this, [this] { popUpModes(); });
    column->addWidget(menuChip_, 0, Qt::AlignHCenter);

    if (f_.onRemove) {
      remove_ = new SymbolButton(QStringLiteral("xmark"), QStringLiteral("Убрать"), 8, QFont::Bold, this);
      remove_->setToolTip(QStringLiteral("Больше не запускать «Студию» при подключении этого экрана"));
      // Placed by hand in the top left corner, over the face and outside the layout, so showing it
      // on hover moves nothing.
      remove_->setGeometry(0, 0, 16, 16);
      remove_->hide();
      connect(remove_, &QAbstractButton::clicked, this, [this] { f_.onRemove(); });
    }
    if (!f_.display) {
      // A remembered display is faded; its remove button, over it, is not.
      for (QWidget* part : {static_cast<QWidget*>(face_), static_cast<QWidget*>(menuChip_)}) {
        // Each part gets its own effect, since a graphics effect can belong to one widget at a
        // time.
        auto* fade = new QGraphicsOpacityEffect(part);
        fade->setOpacity(rememberedOpacity);
        part->setGraphicsEffect(fade);
      }
    }
  }

  QString modeLabel() const { return menuChip_->text(); }
  const QString& name() const { return f_.name; }
  QString status() const { return f_.display ? QStringLiteral("подключён") : QStringLiteral("не подключён"); }
  bool isTrigger() const { return f_.isTrigger; }
  QString modesValue() const { return Content::modeMenuValue(f_.conditions); }
  bool canToggle() const { return bool(f_.onToggle); }
  bool canRemove() const { return bool(f_.onRemove); }
  // The same callback a click runs, for assistive technologies; without a callback it does
  // nothing.
  void toggle() {
    if (f_.onToggle) f_.onToggle();
  }
  void remove() {
    if (f_.onRemove) f_.onRemove();
  }
  void showModes() { popUpModes(); }
  const QString& key() const { return f_.key; }
  StudioMarkedPicture* picture() const { return picture_; }

 protected:
  void enterEvent(QEnterEvent*) override {
    hovered_ = true;
    update();
    if (remove_) {
      remove_->show();
      // The button overlaps the face, so it is lifted above its siblings to be seen and clicked.
      remove_->raise();
    }
  }
  void leaveEvent(QEvent*) override {
    hovered_ = false;
    update();
    if (remove_) remove_->hide();
  }
  // The hover shade lies under the whole tile, its menu included; a remembered tile never lights.
  void paintEvent(QPaintEvent*) override {
    if (!hovered_ || !f_.onToggle) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), hoverRadius, hoverRadius);
    painter.fillPath(shape, PageStyle::hover(palette()));
  }

 private:
  void popUpModes() {
    // A new menu for each opening, filled from the tile's present conditions and deleted when it
    // closes. popup() does not wait, so the choice arrives later through the callback.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    ModeConditionToggles::fill(*menu, f_.conditions, f_.modes, std::nullopt,
                               [this](std::vector<ModeCondition> conditions) { f_.setConditions(std::move(conditions)); });
    // Opens with its corner at the chip's lower left, in screen coordinates.
    menu->popup(menuChip_->mapToGlobal(QPoint(0, menuChip_->height())));
  }

  Fields f_;
  StudioCardButton* face_ = nullptr;
  StudioMarkedPicture* picture_ = nullptr;
  PanelChip* menuChip_ = nullptr;
  SymbolButton* remove_ = nullptr;
  bool hovered_ = false;
};

// Shared by the list of actions and the check on the one invoked, so that the two names cannot
// drift apart.
const QString removeAction = QStringLiteral("Убрать");

// A trigger tile's face: one button named by the display, valued by whether it is connected,
// selected while the display is a trigger; pressed to toggle it, "Убрать" to forget a remembered one.
class TriggerFaceAccessible : public QAccessibleWidget {
 public:
  TriggerFaceAccessible(QWidget* face, TriggerTile* tile) : QAccessibleWidget(face, QAccessible::Button), tile_(tile) {}
  // Kinds other than name and value go to the base class, which reads the widget's own description
  // and tooltip.
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return tile_->name();
    if (kind == QAccessible::Value) return tile_->status();
    return QAccessibleWidget::text(kind);
  }
  QAccessible::State state() const override {
    auto state = QAccessibleWidget::state();
    state.selectable = true;
    state.selected = tile_->isTrigger();
    return state;
  }
  // The picture, name and status inside the face are not offered as elements: the name and value
  // already say them.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  // A connected display offers the press, a remembered one the removal, following which callbacks
  // its tile has.
  QStringList actionNames() const override {
    QStringList names;
    if (tile_->canToggle()) names << pressAction();
    if (tile_->canRemove()) names << removeAction;
    return names;
  }
  void doAction(const QString& action) override {
    if (action == pressAction()) tile_->toggle();
    if (action == removeAction) tile_->remove();
  }

 private:
  TriggerTile* tile_;
};

// The mode menu: "Режим экрана", valued by the conditions it holds.
class TriggerMenuAccessible : public QAccessibleWidget {
 public:
  TriggerMenuAccessible(QWidget* menu, TriggerTile* tile) : QAccessibleWidget(menu, QAccessible::ButtonMenu), tile_(tile) {}
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return QStringLiteral("Режим экрана");
    if (kind == QAccessible::Value) return tile_->modesValue();
    return QAccessibleWidget::text(kind);
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QStringList actionNames() const override { return {showMenuAction()}; }
  void doAction(const QString& action) override {
    if (action == showMenuAction()) tile_->showModes();
  }

 private:
  TriggerTile* tile_;
};

// Qt asks installed factories about objects of many kinds. Returning null leaves an object to the
// other factories, so anything but a tile's marked parts must get null here.
QAccessibleInterface* triggerPartAccessible(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  // An object without the property yields an invalid variant, which reads as 0; that is why the
  // parts are numbered from 1.
  const int part = object->property(triggerPartKey).toInt();
  if (part == 0) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  // The parts must stay direct children of the tile: a widget put between them would make this
  // cast fail and lose the custom interface.
  auto* tile = dynamic_cast<TriggerTile*>(widget->parentWidget());
  if (!tile) return nullptr;
  if (part == 1) return new TriggerFaceAccessible(widget, tile);
  return new TriggerMenuAccessible(widget, tile);
}

}  // namespace

// The reveal starts at the model's present state, so a card opened with auto-start on shows its
// rows without fading them in.
StudioAutoStartCard::StudioAutoStartCard(StudioModel& model, const DesktopPictures* pictures, QWidget* parent)
    : QWidget(parent), model_(model), pictures_(pictures), reveal_([this] { showRows(); }, model.autoStart().isEnabled) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* group = new RowGroup(this);
  column->addWidget(group);

  enabled_ = new RowSwitch(QStringLiteral("Автозапуск"), [this](bool on) {
    // Changes one field in a copy of the settings and hands the whole back, which keeps the
    // others. The other controls of this card do the same.
    auto value = model_.autoStart();
    value.isEnabled = on;
    model_.setAutoStart(value);
  });
  // reflectModel replaces the blank caption with the real one, or hides it.
  auto* first = new SettingRow(QStringLiteral("Включать автоматически"), QStringLiteral(" "), std::nullopt,
                               TilePalette::tileGray(), enabled_);
  caption_ = first->caption();
  caption_->setTextFormat(Qt::PlainText);
  caption_->setWordWrap(true);
  group->addRow(first);

  triggers_ = new QWidget;
  auto* area = new QVBoxLayout(triggers_);
  area->setContentsMargins(areaInset, areaInset, areaInset, areaInset);
  area->setSpacing(10);
  auto* heading = new QLabel(QStringLiteral("Когда подключается"), triggers_);
  heading->setFont(Panel::systemFont(13, QFont::Medium));
  area->addWidget(heading);
  flowHost_ = new QWidget(triggers_);
  flow_ = new FlowLayout(flowSpacing, flowHost_);
  flow_->setContentsMargins(0, 0, 0, 0);
  area->addWidget(flowHost_);
  hint_ = Panel::captionLabel(QStringLiteral("Подключите экран, и он появится здесь"), triggers_);
  hint_->setContentsMargins(0, 8, 0, 8);
  area->addWidget(hint_);
  group->addRow(triggers_);

  auto* chips = new QWidget;
  auto* chipRow = new QHBoxLayout(chips);
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->setSpacing(6);
  auto* current = new PanelChip(QStringLiteral("Как сейчас"), PanelChip::Kind::plain, chips);
  current->setToolTip(QStringLiteral("Раскладка, выбранная в «Студии»"));
  connect(current, &QAbstractButton::clicked, this, [this] {
    auto value = model_.autoStart();
    // No layout in the settings means the one chosen in the studio is used, so this chip clears
    // the field and does not store the current layout.
    value.layout.reset();
    model_.setAutoStart(value);
  });
  chipRow->addWidget(current);
  // This chip has index 0 and the layouts follow in the order of allCases, one place later.
  // reflectModel relies on that offset to mark the selected one.
  layoutChips_.push_back(current);
  for (const StudioLayout layout : StudioLayout::allCases) {
    auto* chip = new PanelChip(QString(), PanelChip::Kind::plain, chips);
    chip->setAccessibleName(StudioSection::name(layout));
    chip->setToolTip(StudioSection::name(layout));
    auto* glyph = new StudioLayoutGlyph(layout, StudioLayoutGlyph::defaultSize, StudioLayoutGlyph::defaultSpacing, chip);
    // The chip has no text, so its size comes from the glyph: one 20 wide with a padding of 10
    // makes a chip 40 wide, and the glyph then sits at x = 10.
    chip->setMinimumSize(glyph->width() + 2 * int(PanelChip::horizontalPadding), int(PanelChip::minimumHeight));
    glyph->move((chip->minimumWidth() - glyph->width()) / 2, (chip->minimumSize().height() - glyph->height()) / 2);
    connect(chip, &QAbstractButton::clicked, this, [this, layout] {
      auto value = model_.autoStart();
      value.layout = layout;
      model_.setAutoStart(value);
    });
    chipRow->addWidget(chip);
    layoutChips_.push_back(chip);
  }
  layoutRow_ = new SettingRow(QStringLiteral("Раскладка"), std::nullopt, std::nullopt, TilePalette::tileGray(), chips);
  group->addRow(layoutRow_);

  atLaunch_ = new RowSwitch(QStringLiteral("И при запуске приложения"), [this](bool on) {
    auto value = model_.autoStart();
    value.atLaunch = on;
    model_.setAutoStart(value);
  });
  launchRow_ = new SettingRow(QStringLiteral("И при запуске приложения"), std::nullopt, std::nullopt,
                              TilePalette::tileGray(), atLaunch_);
  launchRow_->setToolTip(QStringLiteral("Если экран уже подключён (и в выбранном режиме), когда приложение запускается"));
  group->addRow(launchRow_);

  // The caption also depends on the studio's own layout, and the order of the tiles on its target,
  // so those changes must refresh the card as well as changes to the settings.
  for (auto signal : {&StudioModel::autoStartChanged, &StudioModel::targetsChanged, &StudioModel::targetChanged,
                      &StudioModel::layoutChanged})
    connect(&model_, signal, this, &StudioAutoStartCard::reflectModel);
  reflectModel();
}

// An index out of range gives a null pointer.
PanelChip* StudioAutoStartCard::layoutChip(int index) const { return layoutChips_.value(index); }

// Lists the tiles in the order shown. A tile that is fading out has left the flow and is not among
// them.
QList<QWidget*> StudioAutoStartCard::triggerTiles() const {
  QList<QWidget*> tiles;
  for (int i = 0; i < flow_->count(); ++i)
    if (QWidget* widget = flow_->itemAt(i)->widget()) tiles.push_back(widget);
  return tiles;
}

void StudioAutoStartCard::reflectModel() {
  const auto& autoStart = model_.autoStart();
  enabled_->setOn(autoStart.isEnabled);
  atLaunch_->setOn(autoStart.atLaunch);
  const auto caption = Content::autoStartCaption(autoStart, model_.layout());
  caption_->setVisible(caption.has_value());
  caption_->setText(caption ? caption->text : QString());
  // The warning has a colour of its own; the other captions follow the appearance.
  caption_->setForegroundRole(caption && caption->warns ? QPalette::BrightText : QPalette::PlaceholderText);
  // Orange is put into the label's own palette under a role the other captions do not use, so only
  // a warning takes it.
  QPalette palette = caption_->palette();
  palette.setColor(QPalette::BrightText, Panel::orange());
  caption_->setPalette(palette);
  // Rows 2 to 4 fade in and out on the switch's spring.
  if (reveal_.target() != (autoStart.isEnabled ? 1 : 0))
    reveal_.animateTo(autoStart.isEnabled ? 1 : 0, studioToggleMotion());
  // Called directly too, because when the target has not changed no animation runs to do it, as on
  // the first reflection.
  showRows();
  for (int i = 0; i < layoutChips_.size(); ++i) {
    // Chip 0 is selected while no layout is set, and chip 3 when the layout equals allCases[2]. An
    // empty layout equals none of them.
    const bool selected = i == 0 ? !autoStart.layout : autoStart.layout == StudioLayout::allCases[std::size_t(i - 1)];
    layoutChips_[i]->setKind(selected ? PanelChip::Kind::selected : PanelChip::Kind::plain);
  }
  rebuildTriggers();
}

// The spring can overshoot its ends, while an opacity must stay between 0 and 1.
double StudioAutoStartCard::rowsOpacity() const { return std::clamp(reveal_.value(), 0.0, 1.0); }

void StudioAutoStartCard::showRows() {
  const double opacity = rowsOpacity();
  // While fading out the target is already 0, but the running animation keeps the rows visible;
  // they are hidden once it stops.
  const bool shown = reveal_.target() > 0 || reveal_.isRunning();
  for (QWidget* row : {triggers_, static_cast<QWidget*>(layoutRow_), static_cast<QWidget*>(launchRow_)}) {
    if (!row) continue;
    // The cast relies on the rows getting no graphics effect other than the one made just below,
    // which is reused from then on.
    auto* fade = static_cast<QGraphicsOpacityEffect*>(row->graphicsEffect());
    if (!fade) {
      fade = new QGraphicsOpacityEffect(row);
      row->setGraphicsEffect(fade);
    }
    fade->setOpacity(opacity);
    // At rest the rows draw directly, crisp.
    fade->setEnabled(opacity < 1);
    row->setVisible(shown);
  }
}

// A tile taken out of the flow, fading where it stood until it is gone.
struct StudioAutoStartCard::Leaving {
  // Guarded because the tile still belongs to its parent widget and may be deleted before its fade
  // ends.
  QPointer<QWidget> tile;
  std::unique_ptr<AnimatedValue> fade;
};

// Defined here, where Leaving is complete: the unique pointers to it could not be destroyed where
// it is only declared.
StudioAutoStartCard::~StudioAutoStartCard() = default;

int StudioAutoStartCard::leavingTiles() const { return int(leaving_.size()); }

void StudioAutoStartCard::fadeOut(QWidget* tile) {
  // Out of the flow the tile keeps its parent and position, and the clearing of the flow that
  // follows in rebuildTriggers does not reach it.
  flow_->removeWidget(tile);
  tile->raise();
  auto* effect = new QGraphicsOpacityEffect(tile);
  tile->setGraphicsEffect(effect);
  auto leaving = std::make_unique<Leaving>();
  leaving->tile = tile;
  // The record lives on the heap, so this pointer stays good when its owner moves into the list
  // and when that list grows.
  Leaving* raw = leaving.get();
  leaving->fade = std::make_unique<AnimatedValue>(
      [this, raw, effect] {
        effect->setOpacity(std::clamp(raw->fade->value(), 0.0, 1.0));
        // Earlier steps only set the opacity; what follows is for the step at which the animation
        // has come to rest.
        if (raw->fade->isRunning()) return;
        if (raw->tile) {
          raw->tile->hide();
          raw->tile->deleteLater();
        }
        // Not from inside the value's own step.
        QMetaObject::invokeMethod(this, [this] { dropFadedTiles(); }, Qt::QueuedConnection);
      },
      1);
  // Stored before the animation starts, so that the record outlives this call. The local pointer
  // is empty afterwards, hence raw below.
  leaving_.push_back(std::move(leaving));
  raw->fade->animateTo(0, studioToggleMotion());
}

void StudioAutoStartCard::dropFadedTiles() {
  // Removes all finished records at once, so when two fades end together the second queued call
  // may find nothing left to do.
  std::erase_if(leaving_, [](const std::unique_ptr<Leaving>& leaving) { return !leaving->fade->isRunning(); });
}

// The index counts as in triggerTiles; one past the last tile gives -1, which is no possible
// progress.
double StudioAutoStartCard::triggerShown(int index) const {
  const auto tiles = triggerTiles();
  return index < tiles.size() ? static_cast<TriggerTile*>(tiles[index])->picture()->progress() : -1;
}

void StudioAutoStartCard::rebuildTriggers() {
  // Where each display's mark stood, so that a toggle springs on from there.
  std::map<QString, double> shownBefore;
  // Must come before the flow is cleared, since the progress is read from the old tiles.
  for (QWidget* tile : triggerTiles()) {
    auto* trigger = static_cast<TriggerTile*>(tile);
    shownBefore[trigger->key()] = trigger->picture()->progress();
  }
  const auto before = [&](const QString& key) -> std::optional<double> {
    const auto it = shownBefore.find(key);
    return it == shownBefore.end() ? std::nullopt : std::optional(it->second);
  };
  // A remembered trigger just removed fades out where it stood (at once without motion).
  if (!removing_.isEmpty()) {
    // triggerTiles returns a list of its own, so fadeOut can take tiles out of the flow during
    // this loop.
    for (QWidget* tile : triggerTiles())
      if (static_cast<TriggerTile*>(tile)->key() == removing_ && !AnimationDriver::shared().reducedMotion()) fadeOut(tile);
    // Cleared so that later rebuilds do not fade a tile with the same key.
    removing_.clear();
  }
  removeAllWidgets(*flow_);
  const auto target = model_.target();
  const auto order = Content::triggerOrder(model_.connected(), target ? std::optional(target->id()) : std::nullopt);
  // Collects the triggers that match a connected display, so that rememberedTriggers below can
  // tell them from the ones to show as remembered.
  std::vector<StudioAutoStart::Trigger> found;
  for (const Display& display : order) {
    const auto trigger = model_.trigger(display);
    if (trigger) found.push_back(*trigger);
    TriggerTile::Fields fields;
    fields.name = QString::fromStdString(display.name());
    fields.display = display;
    fields.isTrigger = trigger.has_value();
    if (trigger) {
      fields.conditions = trigger->modes;
      fields.modes = model_.modes(display);
      // The callback runs long after this loop, so it keeps its own copy of the trigger to tell
      // the model which one to change.
      fields.setConditions = [this, t = *trigger](std::vector<ModeCondition> modes) { model_.setModes(std::move(modes), t); };
    }
    fields.onToggle = [this, display] { model_.toggleTrigger(display); };
    // Connected displays are keyed by id, such as 5, and remembered ones by a prefix and the
    // hardware key, so the two never mix. A display that is unplugged therefore changes its key,
    // and its mark starts afresh.
    fields.key = QString::number(display.id());
    // Copied out first: the fields are moved in the same call that needs the key, and the order in
    // which arguments are evaluated is not fixed.
    const QString key = fields.key;
    flow_->addWidget(new TriggerTile(std::move(fields), pictures_, before(key), flowHost_));
  }
  const auto remembered = Content::rememberedTriggers(model_.autoStart(), found);
  for (const auto& trigger : remembered) {
    TriggerTile::Fields fields;
    // The lookup may be unset or know no name; the name saved with the trigger is used then.
    std::optional<std::string> known = model_.knownName ? model_.knownName(trigger.display.hardwareKey) : std::nullopt;
    fields.name = QString::fromStdString(known.value_or(trigger.display.name));
    fields.isTrigger = true;
    fields.conditions = trigger.modes;
    fields.setConditions = [this, trigger](std::vector<ModeCondition> modes) { model_.setModes(std::move(modes), trigger); };
    fields.onRemove = [this, trigger] {
      // Set before the settings are written, so that the rebuild this causes knows which tile to
      // fade. It must be spelled exactly like the tile's key below.
      removing_ = QStringLiteral("remembered:") + QString::fromStdString(trigger.display.hardwareKey);
      auto value = model_.autoStart();
      std::erase(value.triggers, trigger);
      model_.setAutoStart(value);
    };
    fields.key = QStringLiteral("remembered:") + QString::fromStdString(trigger.display.hardwareKey);
    const QString key = fields.key;
    flow_->addWidget(new TriggerTile(std::move(fields), pictures_, before(key), flowHost_));
  }
  // The hint and the tiles take turns: one of them is shown, never both.
  hint_->setVisible(order.empty() && remembered.empty());
  flowHost_->setVisible(!order.empty() || !remembered.empty());
}

}  // namespace tarnivox

/*
 * Builds and updates the column of controls for one display from the model's state. The model's
 * signals lead to sync, which compares what the state calls for with the parts that stand, takes
 * out those no longer wanted, builds the missing ones and refreshes their values. User edits go
 * the other way, to the model, and come back as a new state. A part's pointer doubles as its flag,
 * null meaning not shown, so taking out a group also means dropping the child pointers and maps
 * that lead into it. The model may be null, and the view then stays empty.
 */
#include "Features/AdjustDDC/MonitorControls.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "Entities/ColorAdjust/ChannelTables.hpp"
#include "Entities/ColorAdjust/ColorTransfer.hpp"
#include "Features/AdjustDDC/ConfirmPopover.hpp"
#include "Features/AdjustDDC/InputTiles.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Features/AdjustDDC/MonitorNames.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelDisclosureGroup.hpp"
#include "Shared/Animation/Motion.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Controls/TransitionBox.hpp"
#include "Shared/Controls/TuneGroup.hpp"
#include "Shared/Controls/TuneSlider.hpp"
#include "Shared/Controls/LookTile.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"

namespace tarnivox {

namespace {

constexpr int kColumnSpacing = 12;
constexpr int kNameFieldWidth = 200;
constexpr double kLevelStep = 0.01;
constexpr int kPresetRowSpacing = 10;

QLabel* caption(const QString& text, QWidget* parent) { return Panel::captionLabel(text, parent); }

// The white point of a preset: its colour temperature (6500 K without one) as the tables of
// a colour adjustment.
LookTile::Transform presetPreview(std::uint8_t preset) {
  ColorAdjustment adjustment;
  adjustment.kelvin = MonitorNames::kelvin(preset).value_or(ColorAdjustment::neutralKelvin);
  return LookTile::through(ColorTransfer::tables(1, 1, adjustment, ChannelTables::linear(256)));
}

// A code that is not one of the three gains gets the sharpness title, so another level code needs
// its own case here and in levelTrack.
QString levelTitle(VCPCode code) {
  switch (code) {
    case VCPCode::redGain: return QStringLiteral("Красный");
    case VCPCode::greenGain: return QStringLiteral("Зелёный");
    case VCPCode::blueGain: return QStringLiteral("Синий");
    default: return QStringLiteral("Резкость");
  }
}

// A gain runs from black to its own channel colour; sharpness, the default case, gets a plain
// fill.
TuneSlider::Track levelTrack(VCPCode code) {
  switch (code) {
    case VCPCode::redGain: return TuneSlider::Track::between({Qt::black, Panel::red()});
    case VCPCode::greenGain: return TuneSlider::Track::between({Qt::black, Panel::green()});
    case VCPCode::blueGain: return TuneSlider::Track::between({Qt::black, Panel::blue()});
    default: return TuneSlider::Track::fill(Panel::cyan());
  }
}

}  // namespace

MonitorControls::MonitorControls(DisplayID display, Parts parts, MonitorControlsModel* model, QWidget* parent)
    : QWidget(parent), display_(display), parts_(parts), model_(model) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(kColumnSpacing);
  // Without a model nothing is connected and sync never runs, so the private methods that use
  // model_ unchecked are not reached.
  if (!model_) {
    hiding_.offer(false);
    return;
  }
  // These three share one sync because it weighs states, loading and failures together. A name
  // change only touches the text of the fields, so it gets the lighter syncNames.
  connect(model_, &MonitorControlsModel::statesChanged, this, &MonitorControls::sync);
  connect(model_, &MonitorControlsModel::loadingChanged, this, &MonitorControls::sync);
  connect(model_, &MonitorControlsModel::failedChanged, this, &MonitorControls::sync);
  connect(model_, &MonitorControlsModel::namesChanged, this, &MonitorControls::syncNames);
  // The model may already hold a state, and its signals tell only of later changes.
  sync();
}

// A field losing its focus while the children go away must not call back into this view.
MonitorControls::~MonitorControls() {
  // The child widgets are deleted by the QWidget base, after the members of this class are gone,
  // so a late editingFinished would make syncNames walk a destroyed map.
  for (const auto& [value, field] : nameFields_) QObject::disconnect(field, nullptr, this, nullptr);
}

// Answers from the same conditions as the want flags in sync, without building anything; a change
// to one belongs in the other too. A failure alone does not make the view available.
bool MonitorControls::isAvailable(DisplayID display, Parts parts, const MonitorControlsModel* model) {
  if (!model) return false;
  const auto it = model->states().find(display);
  if (it != model->states().end()) {
    const auto& state = it->second;
    // A single input leaves nothing to choose, so the group needs at least two.
    if ((parts & input) && state.inputs.size() > 1) return true;
    if ((parts & picture) && state.hasPicture()) return true;
    // Once the display has a state, loading no longer counts, just as sync shows the loading line
    // only without a state.
    return (parts & power) && state.powerOff.has_value();
  }
  // Only the input part carries the loading line, so a view of just the picture or power part has
  // nothing to show until a state arrives.
  return (parts & input) && model->loading().contains(display);
}

// Presets {4, 5, 8} with 11 as the current one give {4, 5, 8, 11}; with 5 as the current one the
// list stays as it is.
std::vector<std::uint8_t> MonitorControls::presetChoices(const MonitorControlsModel::State& state) {
  std::vector<std::uint8_t> choices = state.presets;
  if (state.preset && std::find(choices.begin(), choices.end(), *state.preset) == choices.end())
    choices.push_back(*state.preset);
  return choices;
}

// Takes in which controls exist, never their levels, so dragging a slider leaves the shape equal
// and the group standing. The gains come first in the order of gainCodes, then sharpness, and the
// rows are built in that order.
MonitorControls::PictureShape MonitorControls::pictureShape(const MonitorControlsModel::State& state) {
  PictureShape shape;
  // Tiles need both a list and a known current preset. Moving between listed presets keeps the
  // shape; a current preset outside the list adds a tile and so forces a rebuild.
  if (state.preset && !state.presets.empty()) shape.presets = presetChoices(state);
  for (const auto code : MonitorControlsModel::gainCodes)
    if (state.gains.contains(code)) shape.levels.push_back(code);
  if (state.sharpness) shape.levels.push_back(VCPCode::sharpness);
  shape.reset = state.canResetColor;
  return shape;
}

QLineEdit* MonitorControls::nameField(std::uint8_t input) const {
  const auto it = nameFields_.find(input);
  return it == nameFields_.end() ? nullptr : it->second;
}

TuneSlider* MonitorControls::levelRow(VCPCode code) const {
  const auto it = levelRows_.find(code);
  return it == levelRows_.end() ? nullptr : it->second;
}

// Null is accepted, so callers need no check. The pointer comes by reference and ends null, which
// lets sync build a replacement in the same pass while the old part is still moving out.
void MonitorControls::clear(QWidget*& widget) {
  if (!widget) return;
  // The part leaves with the spring and is deleted once out; until then it is no longer ours.
  if (auto* box = qobject_cast<TransitionBox*>(widget->parentWidget())) {
    // Connected before setShown, so that a wentOut sent during that call is not missed.
    connect(box, &TransitionBox::wentOut, box, &QObject::deleteLater);
    box->setShown(false);
  } else {
    // A part that was never entered has no box and goes without a transition. Deletion is deferred
    // because the sync may have been started by a signal from a widget inside this part.
    column_->removeWidget(widget);
    widget->deleteLater();
  }
  widget = nullptr;
}

void MonitorControls::enter(QWidget* part, int order) {
  // A part shown when the view is made stands in place; a later one comes in with the spring.
  auto* box = new TransitionBox(part, false, Motion::spring(changeResponse, changeDamping), !synced_);
  // The order is kept on the box itself, so a part on its way out, which no member points to any
  // more, still counts when a new one looks for its place.
  box->setProperty(orderProperty, order);
  // After the parts before it, and after a part of its own kind on its way out.
  int index = 0;
  // With boxes of order 0 and 2 in the column, a part of order 1 passes the first, stops at the
  // second and lands at index 1. The less-or-equal puts a rebuilt part after the old one of the
  // same order.
  while (index < column_->count() && column_->itemAt(index)->widget() &&
         column_->itemAt(index)->widget()->property(orderProperty).toInt() <= order)
    ++index;
  column_->insertWidget(index, box);
  // Qt leaves a widget hidden when it is added to a parent that is already visible, so a part
  // arriving later needs this call.
  part->show();
  box->setShown(true);
}

// Safe to repeat: when nothing has changed, nothing is built or removed. The state is null while
// the display has no entry, and each use of it below sits behind a flag or a group pointer that
// implies it is there.
void MonitorControls::sync() {
  const auto& states = model_->states();
  const auto it = states.find(display_);
  const MonitorControlsModel::State* state = it == states.end() ? nullptr : &it->second;

  const bool wantInput = state && (parts_ & input) && state->inputs.size() > 1;
  if (!wantInput && inputGroup_) {
    // The fields leave with the group: their focus going must not reach this view any more.
    for (const auto& [value, field] : nameFields_) QObject::disconnect(field, nullptr, this, nullptr);
    clear(inputGroup_);
    inputTiles_ = nullptr;
    namesGroup_ = nullptr;
    namesGrid_ = nullptr;
    // Must be emptied with the group: otherwise a new group with the same inputs would meet the
    // early return in syncInput and keep an empty grid.
    namedInputs_.clear();
    nameFields_.clear();
  }
  if (wantInput && !inputGroup_) buildInput(*state);
  // A group still standing here means wantInput holds, since it was cleared above otherwise, so
  // the state is not null.
  if (inputGroup_) syncInput(*state);

  const bool wantPicture = state && (parts_ & picture) && state->hasPicture();
  // The layout depends on the shape, so a different one replaces the whole group; the same shape
  // goes straight to syncPicture and keeps the widgets, even during a drag.
  if (!wantPicture || (pictureGroup_ && shownPicture_ != pictureShape(*state))) {
    clear(pictureGroup_);
    shownPicture_.reset();
    presetTiles_.clear();
    levelRows_.clear();
    resetButton_ = nullptr;
  }
  if (wantPicture && !pictureGroup_) buildPicture(*state);
  if (pictureGroup_) syncPicture(*state);

  // Asks whether a power-off value is present, not what it is. The row shows no value of its own,
  // so it has no refresh step.
  const bool wantPower = state && (parts_ & power) && state->powerOff;
  if (!wantPower) {
    clear(powerRow_);
    powerButton_ = nullptr;
  }
  if (wantPower && !powerRow_) buildPower();

  // Meant for the first read only: a refresh of a display that already has a state leaves its
  // controls up without this line.
  const bool wantLoading = !state && (parts_ & input) && model_->loading().contains(display_);
  if (!wantLoading) clear(loadingLine_);
  if (wantLoading && !loadingLine_) {
    loadingLine_ = new QWidget(this);
    auto* row = new QHBoxLayout(loadingLine_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* progress = new QProgressBar(loadingLine_);
    // An empty range turns the bar into a busy indicator, as the length of the read is not known.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(32, 6);
    row->addWidget(progress);
    row->addWidget(caption(QStringLiteral("Читаем настройки монитора…"), loadingLine_), 1);
  }

  // Does not depend on the state, so the line can stand below working controls after a failed
  // write.
  const bool wantFailure = (parts_ & input) && model_->failed().contains(display_);
  if (!wantFailure) clear(failureLine_);
  if (wantFailure && !failureLine_)
    failureLine_ = new SymbolCaption(QStringLiteral("exclamationmark.triangle"),
                                     QStringLiteral("Монитор не ответил. Попробуйте ещё раз"), this);

  // New parts take their place in the column's order.
  int order = 0;
  // The position in this list is the order. It is counted for absent parts too, so each part keeps
  // its number from one sync to the next: input 0, picture 1, power 2, loading 3, failure 4.
  for (QWidget* widget : {inputGroup_, pictureGroup_, powerRow_, loadingLine_, failureLine_}) {
    // A box as parent marks a part that was entered in an earlier sync.
    if (widget && !qobject_cast<TransitionBox*>(widget->parentWidget())) enter(widget, order);
    ++order;
  }
  // Set only after the loop, since enter reads it to decide whether a part stands at once or comes
  // in with the spring.
  synced_ = true;
}

// Input group.

void MonitorControls::buildInput(const MonitorControlsModel::State&) {
  // Leaves the grid of names empty; sync calls syncInput right after, which fills it because
  // namedInputs_ is still empty.
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(TuneGroup::spacing);
  column->addWidget(caption(
      QStringLiteral("Откуда монитор берёт картинку. Если выбрать другой, этот компьютер пропадёт с экрана"), content));
  inputTiles_ = new InputTiles(display_, *model_, content);
  column->addWidget(inputTiles_);
  auto* label = new QLabel(QStringLiteral("Названия входов"));
  label->setFont(Panel::captionFont());
  auto* names = new QWidget;
  auto* namesColumn = new QVBoxLayout(names);
  namesColumn->setContentsMargins(0, 0, 0, 0);
  namesColumn->setSpacing(6);
  auto* grid = new QWidget(names);
  namesGrid_ = grid;
  auto* gridLayout = new QGridLayout(grid);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  gridLayout->setHorizontalSpacing(12);
  gridLayout->setVerticalSpacing(6);
  // The unused third column takes the spare width, so the names and fields stay together on the
  // left.
  gridLayout->setColumnStretch(2, 1);
  namesColumn->addWidget(grid);
  namesColumn->addWidget(caption(QStringLiteral("Например, «Ноутбук» или «PS5» — так вход проще узнать в меню"), names));
  namesGroup_ = new PanelDisclosureGroup(label, names, content);
  column->addWidget(namesGroup_);
  inputGroup_ = new TuneGroup(QStringLiteral("Вход"), QStringLiteral("cable.connector"), Panel::blue(), content, this);
}

void MonitorControls::syncInput(const MonitorControlsModel::State& state) {
  // Compares the list with its order. An unchanged list leaves the fields alone, so a new state
  // does not disturb typing.
  if (state.inputs == namedInputs_) return;
  namedInputs_ = state.inputs;
  auto* grid = namesGrid_;
  // The cast holds because buildInput gives this grid a QGridLayout.
  auto* layout = static_cast<QGridLayout*>(grid->layout());
  // A name field's own edit may have led here.
  retireLayoutItems(*layout);
  // The old fields are on their way out, and syncNames walks this map, so it may not keep them.
  nameFields_.clear();
  int row = 0;
  for (const auto value : namedInputs_) {
    const QString standard = QString::fromStdString(MonitorNames::input(value));
    auto* name = new QLabel(standard, grid);
    Panel::styleAsCaption(*name);
    auto* field = new QLineEdit(grid);
    field->setFont(Panel::captionFont());
    field->setMaximumWidth(kNameFieldWidth);
    field->setPlaceholderText(standard);
    field->setAccessibleName(standard);
    // The field keeps what is being typed, blanks included; the model stores it trimmed.
    connect(field, &QLineEdit::textEdited, this, [this, value](const QString& text) {
      model_->rename(value, display_, text.toStdString());
    });
    // When the focus leaves, the typed text gives way to the stored, trimmed name. Setting text
    // from code does not emit textEdited, so this does not run back into rename.
    connect(field, &QLineEdit::editingFinished, this, &MonitorControls::syncNames);
    layout->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(field, row, 1);
    nameFields_[value] = field;
    ++row;
  }
  syncNames();
}

void MonitorControls::syncNames() {
  for (const auto& [value, field] : nameFields_) {
    if (field->hasFocus()) continue;  // reloads only when not being edited
    // An input without a name of its own gets empty text, which lets the placeholder show the
    // standard name.
    const QString stored = QString::fromStdString(model_->customName(value, display_).value_or(""));
    // Setting equal text would still move the cursor and drop the undo history.
    if (field->text() != stored) field->setText(stored);
  }
}

// Picture group.

void MonitorControls::buildPicture(const MonitorControlsModel::State& state) {
  // The same function that sync compares with, so the group matches what shownPicture_ records.
  // The levels are filled in by syncPicture straight after.
  const auto shape = pictureShape(state);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(TuneGroup::spacing);
  column->addWidget(caption(QStringLiteral("Цвет и резкость в самом мониторе — как в его экранном меню"), content));

  if (!shape.presets.empty()) {
    auto* tiles = new QWidget(content);
    tiles->setToolTip(QStringLiteral("Готовые настройки цвета самого монитора; 6500 K — обычный белый"));
    auto* grid = new QGridLayout(tiles);
    grid->setContentsMargins(0, 0, 0, 0);
    LookTile::Columns::apply(*grid);
    grid->setVerticalSpacing(kPresetRowSpacing);
    int index = 0;
    for (const auto preset : shape.presets) {
      auto* tile = new LookTile(QString::fromStdString(MonitorNames::preset(preset)), state.preset == preset,
                                presetPreview(preset),
                                [this, preset] { (void)model_->selectPreset(preset, display_); }, tiles);
      // syncPicture reads this back to find the tile of the current preset.
      tile->setProperty("preset", preset);
      LookTile::Columns::place(*grid, tile, index);
      presetTiles_.push_back(tile);
      ++index;
    }
    column->addWidget(tiles);
  }

  for (const auto code : shape.levels) {
    auto* row = new TuneSlider(levelTitle(code), 0, 1, std::nullopt, kLevelStep, levelTrack(code), content);
    // Sends a share from 0 to 1; the model turns it into the monitor's own units. Sharpness has
    // its own setter because setGain ignores codes outside gainCodes.
    connect(row, &TuneSlider::edited, this, [this, code](double level) {
      if (code == VCPCode::sharpness)
        model_->setSharpness(static_cast<float>(level), display_);
      else
        model_->setGain(code, static_cast<float>(level), display_);
    });
    levelRows_[code] = row;
    column->addWidget(row);
  }

  if (shape.reset) {
    resetButton_ = new PanelChip(QStringLiteral("Сбросить цвет к заводскому"), PanelChip::Kind::plain, content);
    resetButton_->setSymbol(QStringLiteral("arrow.counterclockwise"));
    resetButton_->setToolTip(
        QStringLiteral("Вернёт цвет, а если монитор умеет, то и яркость с контрастом. Остальные настройки не меняются"));
    connect(resetButton_, &QAbstractButton::clicked, this, [this] { (void)model_->resetColor(display_); });
    column->addWidget(resetButton_, 0, Qt::AlignLeft);
  }

  pictureGroup_ = new TuneGroup(QStringLiteral("Изображение монитора"), QStringLiteral("paintpalette.fill"),
                                Panel::pink(), content, this);
  shownPicture_ = shape;
}

void MonitorControls::syncPicture(const MonitorControlsModel::State& state) {
  for (auto* tile : presetTiles_) tile->setSelected(state.preset == tile->property("preset").toUInt());
  for (const auto& [code, row] : levelRows_) {
    std::optional<float> level = code == VCPCode::sharpness ? state.sharpness : std::optional<float>{};
    if (code != VCPCode::sharpness)
      if (const auto it = state.gains.find(code); it != state.gains.end()) level = it->second;
    // With an unchanged shape each row has a level; the check keeps an empty optional from being
    // read.
    if (!level) continue;
    row->setValue(*level);
    row->setReadout(percentText(*level));
  }
}

// Power row.

void MonitorControls::buildPower() {
  // Takes no state: the value to send is looked up by the model when turnOff runs.
  powerRow_ = new QWidget(this);
  auto* row = new QHBoxLayout(powerRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new QLabel(QStringLiteral("Экран монитора"), powerRow_), 0, Qt::AlignVCenter);
  row->addSpacing(12);
  row->addStretch(1);
  powerButton_ = new PanelChip(QStringLiteral("Выключить"), PanelChip::Kind::plain, powerRow_);
  powerButton_->setSymbol(QStringLiteral("power"));
  powerButton_->setToolTip(QStringLiteral("Погасит монитор, не трогая этот компьютер. Включается кнопкой питания на мониторе"));
  row->addWidget(powerButton_, 0, Qt::AlignVCenter);
  connect(powerButton_, &QAbstractButton::clicked, this, &MonitorControls::pressPower);
}

void MonitorControls::pressPower() {
  if (!model_->confirmsPowerOff()) {
    (void)model_->turnOff(display_);
    return;
  }
  // A second press while the question is open does nothing.
  if (powerPopover_) return;
  powerPopover_ = new ConfirmPopover(
      QStringLiteral("Экран монитора погаснет. Включить его снова можно кнопкой питания на мониторе"),
      QStringLiteral("Выключить"),
      [this](std::optional<bool> dontAsk) {
        // Forgotten first, so the next press can open a new popover. No value means the question
        // was dismissed; false turns the screen off and keeps asking, true turns it off and stops
        // asking from then on.
        powerPopover_ = nullptr;
        if (!dontAsk) return;
        if (*dontAsk) model_->setConfirmsPowerOff(false);
        (void)model_->turnOff(display_);
      },
      powerButton_);
  powerPopover_->showAbove(powerButton_);
}

}  // namespace tarnivox

/*
 * Builds the sheet that edits one preset, remaking its sections whenever their shape changes.
 * Edits go into a PresetEditorState; rebuild() feeds that state facts gathered from the models,
 * asks it which tiles a display should show and turns the answer into headers, tiles and controls.
 * A choice writes and rebuilds, while a level slider writes quietly so that it survives its own
 * drag. Model signals lead to the same rebuild, except while rebuilding_ says the editor is
 * already refreshing or rebuilding. The presets model receives the result only through save().
 */
#include "Screens/MainWindow/Presets/PresetEditor.hpp"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QLinearGradient>
#include <QVBoxLayout>

#include <algorithm>

#include "Features/ApplyPreset/PresetsModel.hpp"
#include "Features/Brightness/XDRBoostModel.hpp"
#include "Features/DisplayList/DisplayListModel.hpp"
#include "Features/Studio/StudioModel.hpp"
#include "Features/SwitchMode/DisplayModesModel.hpp"
#include "Features/SwitchReferenceMode/ReferenceModeModel.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Screens/MainWindow/Presets/FieldTile.hpp"
#include "Screens/MainWindow/Presets/ModePicker.hpp"
#include "Screens/MainWindow/Presets/PresetSectionHeader.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Shared/Controls/CapsuleSlider.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/ResizingScrollArea.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"

namespace tarnivox {

namespace {

constexpr int nameBlockSpacing = 4;
constexpr double namePoints = 20;
constexpr int sliderHeight = 24;
// Readout widths are fixed because the slider beside takes all the remaining width and would
// otherwise change length whenever the text did.
constexpr int brightnessReadout = 40;
constexpr int boostReadout = 44;
constexpr int chipSpacing = 6;
constexpr int sliderSpacing = 8;

// Blackout leaves the switch and takes the colour after it, so a colour is returned on every path,
// even for a value outside the enumerators.
QColor tint(PresetField field) {
  switch (field) {
    case PresetField::mode: return Panel::teal();
    case PresetField::brightness: return Panel::yellow();
    case PresetField::hiDPI: return Panel::blue();
    case PresetField::xdrBoost: return Panel::orange();
    case PresetField::referenceMode: return Panel::purple();
    case PresetField::studio: return Panel::pink();
    case PresetField::blackout: break;
  }
  return Panel::indigo();
}

QLabel* readout(const QString& text, int width) {
  auto* label = new QLabel(text);
  QFont font = label->font();
  font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
  label->setFont(font);
  label->setFixedWidth(width);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

QString referenceText(std::int64_t index) { return QStringLiteral("Режим %1").arg(index); }

}  // namespace

// state_ takes the preset over first and the name field is filled from state_.name, so state_ has
// to stay declared before name_ in the class. The models are held by reference and plain pointer
// and must outlive the sheet.
PresetEditor::PresetEditor(Preset original, PresetsModel& model, Models models, QWidget* parent)
    : QDialog(parent),
      state_(std::move(original)),
      model_(model),
      models_(models),
      name_(new QLineEdit(state_.name)),
      cancel_(new QPushButton(QStringLiteral("Отмена"))),
      save_(new QPushButton(QStringLiteral("Сохранить"))),
      column_(new QVBoxLayout) {
  setWindowTitle(state_.name);
  setFixedSize(sheetSize);
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->setSpacing(0);

  auto* scroll = new ResizingScrollArea;
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* content = new QWidget;
  content->setLayout(column_);
  column_->setContentsMargins(padding, padding, padding, padding);
  column_->setSpacing(spacing);
  auto* nameBlock = new QVBoxLayout;
  nameBlock->setSpacing(nameBlockSpacing);
  name_->setFrame(false);
  name_->setPlaceholderText(QStringLiteral("Название"));
  name_->setAccessibleName(QStringLiteral("Название"));
  name_->setFont(Panel::systemFont(namePoints, QFont::Bold));
  nameBlock->addWidget(name_);
  nameBlock->addWidget(Panel::captionLabel(QStringLiteral("Что добавлено, пресет установит, остальное не тронет")));
  column_->addLayout(nameBlock);
  // The stretch sits at index 1 only until the first rebuild(), which inserts the sections there
  // and pushes it below them. It then takes up spare height, keeping short content at the top.
  column_->addStretch(1);
  scroll->setWidget(content);
  frame->addWidget(scroll, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(padding, padding, padding, padding);
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  frame->addLayout(buttons);
  // Push buttons in a QDialog are auto-default, so a focused cancel button would take Return for
  // itself. With this off, Return still goes to the save button.
  cancel_->setAutoDefault(false);
  save_->setDefault(true);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &PresetEditor::save);
  connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
    state_.name = text;
    save_->setEnabled(state_.canSave());
  });
  // The field got its text before the connection above existed, so the button's first state is set
  // by hand.
  save_->setEnabled(state_.canSave());

  // Runs at once, not later. Signals raised while rebuilding_ is set are dropped, which is enough
  // because both places that set it go on to read the refreshed modes: readCurrent() is followed
  // by a rebuild, and rebuild() refreshes before it collects the facts for its sections.
  const auto rebuildLater = [this] {
    if (!rebuilding_) rebuild();
  };
  if (models_.displayList) {
    connect(models_.displayList, &DisplayListModel::displaysChanged, this, rebuildLater);
    connect(models_.displayList, &DisplayListModel::knownNamesChanged, this, rebuildLater);
  }
  if (models_.modes) connect(models_.modes, &DisplayModesModel::groupsChanged, this, rebuildLater);
  // readCurrent() has not run yet, so the settings now in force reach the tiles with the second
  // rebuild, in showEvent().
  rebuild();
}

// Spontaneous show events come from the window system, for instance when a minimised window
// returns, and must not replace the snapshot of current settings in the middle of an edit. For the
// others the snapshot is read first, since rebuild() takes the tiles' starting values from it.
void PresetEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  readCurrent();
  rebuild();
  // A new preset's proposed name is there to be typed over.
  const auto& presets = model_.presets();
  // A preset counts as new when the model holds none with its id; the name plays no part.
  const bool isNew = std::none_of(presets.begin(), presets.end(),
                                  [this](const Preset& preset) { return preset.id == state_.original.id; });
  if (isNew) {
    name_->setFocus(Qt::OtherFocusReason);
    name_->selectAll();
  }
}

void PresetEditor::readCurrent() {
  state_.current = model_.currentSettings();
  if (!models_.displayList || !models_.modes) return;
  // Refreshing may announce new groups for display after display. The guard keeps these from
  // causing a rebuild each; the caller does one when all are read.
  rebuilding_ = true;
  for (const auto& display : models_.displayList->displays()) {
    // A display's mode tile may aim at the display itself or at its backing display, depending on
    // HiDPI, so the modes of both are read.
    models_.modes->refresh(display.id());
    if (models_.hiDPI)
      if (const auto backing = models_.hiDPI->backingDisplay(display.id())) models_.modes->refresh(backing->id());
  }
  rebuilding_ = false;
}

void PresetEditor::refreshModes(DisplayID display) {
  if (models_.modes) models_.modes->refresh(display);
}

// Collects a snapshot for the state object, which never asks the models itself. An absent model
// leaves its facts at their defaults. The groups are read first because the HiDPI model needs them
// to say whether it offers the display anything.
PresetDisplayFacts PresetEditor::facts(const Display& display) const {
  PresetDisplayFacts facts;
  if (models_.modes) facts.groups = models_.modes->groups(display.id());
  if (models_.hiDPI) {
    facts.hasHiDPIModel = true;
    facts.offersHiDPI = models_.hiDPI->offers(display, facts.groups);
    facts.hiDPIOn = models_.hiDPI->isOn(display.id());
    facts.backing = models_.hiDPI->backingDisplay(display.id());
    if (facts.backing && models_.modes) facts.backingGroups = models_.modes->groups(facts.backing->id());
  }
  if (models_.xdr) {
    facts.hasXDRModel = true;
    facts.xdrCapable = models_.xdr->isCapable(display.id());
    facts.xdrFactor = float(models_.xdr->factor(display.id()));
    facts.xdrMaximum = float(models_.xdr->maxFactor(display.id()));
  }
  // A display missing from the map leaves the list unset, which is not the same as an empty list:
  // onlineTiles() makes a picker tile for a list, even an empty one, and falls back to plain text
  // without one.
  if (models_.referenceModes)
    if (const auto found = models_.referenceModes->modes().find(display.id()); found != models_.referenceModes->modes().end())
      facts.referenceModes = found->second;
  if (models_.studio) {
    const auto& targets = models_.studio->availableTargets();
    facts.studioTarget = std::any_of(targets.begin(), targets.end(),
                                     [&](const Display& target) { return target.id() == display.id(); });
  }
  return facts;
}

// Replaces all sections in a fixed order: list the connected displays, refresh modes where the
// target changed, build the new sections, retire the old ones, then restore the scroll position.
// Pointers to headers, tiles or controls from an earlier build must not be used afterwards.
void PresetEditor::rebuild() {
  rebuilding_ = true;
  std::vector<std::pair<std::string, Display>> online;
  // Without a display list the names stay null and nothing counts as connected, so every display
  // in the preset gets an offline section under the fallback title.
  const std::map<std::string, std::string>* names = nullptr;
  if (models_.displayList) {
    names = &models_.displayList->knownNames();
    online = PresetEditorState::online(
        models_.displayList->displays(), [this](DisplayID id) { return models_.displayList->hardwareKey(id); },
        [this](DisplayID id) {
          // Backing displays and studio tiles get no section of their own.
          return (models_.hiDPI && models_.hiDPI->isBacking(id)) || (models_.studio && models_.studio->tiles().contains(id));
        });
  }
  // The resolution tile reads its target's modes anew when shown and when the target changes.
  for (const auto& [key, display] : online) {
    if (!state_.isIncluded(key)) continue;
    const auto target = state_.modeTarget(key, display, facts(display));
    if (!target) {
      // Forgetting the target makes the modes be read again once a target is back, even if it
      // returns with the same id.
      refreshedTargets_.erase(key);
      continue;
    }
    // Remembering the last target avoids a refresh on every rebuild. If HiDPI moves the target
    // from id 5 to id 9, modes are read for 9 once; the next rebuild finds 9 stored and skips it.
    const auto before = refreshedTargets_.find(key);
    if (before == refreshedTargets_.end() || before->second != target->id()) {
      refreshedTargets_[key] = target->id();
      refreshModes(target->id());
    }
  }

  auto* scroll = findChild<QScrollArea*>();
  const int scrolled = scroll ? scroll->verticalScrollBar()->value() : 0;
  auto* sections = new QWidget;
  auto* list = new QVBoxLayout(sections);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(spacing);
  // section() appends to shown_ as it goes, so the list is emptied before the first call and ends
  // up in screen order, connected displays first.
  shown_.clear();
  std::vector<std::string> onlineKeys;
  for (const auto& [key, display] : online) {
    onlineKeys.push_back(key);
    list->addWidget(section(key, &display));
  }
  for (const auto& key : state_.offlineKeys(onlineKeys, names)) list->addWidget(section(key, nullptr));
  // The old sections may hold the control that asked for this; they go once it has returned.
  retireWidget(std::exchange(sections_, nullptr));
  sections_ = sections;
  column_->insertWidget(1, sections_);
  if (scroll) {
    // Lay the new sections out now, so the scroll position can be kept and the sheet never
    // shows them squeezed into the old height.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The scroll bar clamps the value to its range. If a section has collapsed and the content is
    // now shorter than the old position, the view ends at the new bottom.
    scroll->verticalScrollBar()->setValue(scrolled);
  }
  rebuilding_ = false;
}

std::vector<std::string> PresetEditor::sectionKeys() const {
  std::vector<std::string> keys;
  for (const auto& section : shown_) keys.push_back(section.key);
  return keys;
}

// The header belongs to the current build and is valid until the next rebuild(); an unknown key
// gives null.
QAbstractButton* PresetEditor::sectionHeader(const std::string& key) const {
  for (const auto& section : shown_)
    if (section.key == key) return section.header;
  return nullptr;
}

// Empty both for an unknown key and for a display left out of the preset, which has a header but
// no tiles.
std::vector<FieldTile*> PresetEditor::tiles(const std::string& key) const {
  for (const auto& section : shown_)
    if (section.key == key) return section.tiles;
  return {};
}

FieldTile* PresetEditor::tile(const std::string& key, const QString& title) const {
  for (auto* tile : tiles(key))
    if (tile->header()->accessibleName() == title) return tile;
  return nullptr;
}

// Builds one section and records it in shown_. A null display means it is not connected: the title
// then comes from the known names and the tiles from what the preset stores. A display left out of
// the preset gets just the divider and the header.
QWidget* PresetEditor::section(const std::string& key, const Display* display) {
  auto* section = new QWidget;
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(sectionSpacing);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 60);"));
  column->addWidget(divider);

  const QString title = display ? QString::fromStdString(display->name())
                                : PresetEditorState::title(key, models_.displayList ? &models_.displayList->knownNames() : nullptr);
  auto* header = new PresetSectionHeader(title, display != nullptr);
  const auto* settings = state_.settings(key);
  // An empty optional means the display is left out; settings with no field set mean it is
  // included but nothing has been added yet. The header is given the two cases apart.
  header->setSettings(settings ? std::optional(*settings) : std::nullopt);
  connect(header, &QAbstractButton::clicked, this, [this, key] {
    state_.toggleInclusion(key);
    rebuild();
  });
  column->addWidget(header);
  Section shown{key, header, {}};

  if (settings) {
    const auto facts = display ? this->facts(*display) : PresetDisplayFacts();
    const auto tiles = display ? state_.onlineTiles(key, *display, facts) : state_.offlineTiles(key);
    std::vector<QWidget*> paired;
    for (const auto& spec : tiles) {
      // The closure keeps its own copy of the spec, whose isIncluded decides whether a click adds
      // or removes the setting. That stays right because each toggle rebuilds and so makes a fresh
      // spec. The control is built for included tiles alone, as control() reads the stored value
      // without checking that it is there.
      auto* tile = new FieldTile({spec.symbol(), tint(spec.field), spec.title(), spec.note}, spec.isIncluded,
                                 spec.canInclude,
                                 [this, key, spec] {
                                   state_.toggle(key, spec);
                                   rebuild();
                                 },
                                 spec.isIncluded ? control(key, spec, facts) : nullptr);
      shown.tiles.push_back(tile);
      if (spec.paired)
        paired.push_back(tile);
      else
        column->addWidget(tile);
    }
    // Paired tiles are gathered and added together, so they come below the full-width ones
    // whatever their place in the list.
    if (!paired.empty()) column->addWidget(new TilePairs(paired));
  }
  shown_.push_back(std::move(shown));
  return section;
}

// For edits that arrive in a stream, such as a slider drag. A rebuild would retire the slider
// under the pointer, so just the header is brought up to date.
void PresetEditor::writeQuietly(const std::string& key, PresetField field, const DisplaySettings& value) {
  state_.write(key, field, value);
  const auto* settings = state_.settings(key);
  // The cast holds because shown_ is filled by section() alone, which always creates a
  // PresetSectionHeader.
  if (auto* header = static_cast<PresetSectionHeader*>(sectionHeader(key)))
    header->setSettings(settings ? std::optional(*settings) : std::nullopt);
}

// For choices that alter what is shown. Chips get their selected look when created, switching
// HiDPI can move the mode target, and switching the boost on can add a slider.
void PresetEditor::writeAndRebuild(const std::string& key, PresetField field, const DisplaySettings& value) {
  state_.write(key, field, value);
  rebuild();
}

// Makes two chips, the one matching the value drawn as selected. A click passes on the chip's own
// meaning instead of flipping the old value, so pressing the selected chip writes its choice
// again.
QWidget* PresetEditor::choice(const QString& on, const QString& off, bool value, std::function<void(bool)> write) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(chipSpacing);
  for (const auto& [text, chosen] : {std::pair{on, true}, std::pair{off, false}}) {
    auto* chip = new PanelChip(text, value == chosen ? PanelChip::Kind::selected : PanelChip::Kind::plain);
    chip->setCursor(Qt::PointingHandCursor);
    connect(chip, &PanelChip::clicked, this, [write, chosen = chosen] { write(chosen); });
    layout->addWidget(chip);
  }
  layout->addStretch(1);
  return row;
}

// A stored level outside the range is left alone until the user moves the slider. With a boost of
// 1.8 and a range of 1 to 1.5, the slider stands at 1.5 while the readout still shows 1.8. The
// slider gets its value before the handler is connected, so building it writes nothing.
QWidget* PresetEditor::levelSlider(const std::string& key, PresetField field, ClosedRange<double> range,
                                   const QBrush& fill, const QString& name, float level, int readoutWidth) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(sliderSpacing);
  auto* slider = new CapsuleSlider(range.lowerBound, range.upperBound, QStringLiteral("sun.max.fill"), fill, sliderHeight);
  slider->setAccessibleName(name);
  // The slider shows the level within its range; the readout the level as stored.
  slider->setValue(std::clamp(double(level), range.lowerBound, range.upperBound));
  auto* percent = readout(percentText(double(level)), readoutWidth);
  connect(slider, &SliderBase::edited, this, [this, key, field, percent](double value) {
    DisplaySettings update;
    if (field == PresetField::brightness) update.brightness = float(value);
    if (field == PresetField::xdrBoost) update.xdrBoost = float(value);
    writeQuietly(key, field, update);
    // Goes through float because that is how the level is stored, so the readout matches what a
    // later rebuild would show.
    percent->setText(percentText(double(float(value))));
  });
  layout->addWidget(slider, 1);
  layout->addWidget(percent);
  return row;
}

// Expects a tile whose field is set in the preset, since the cases below dereference it directly.
// The settings reference is used only while building; the handlers capture the key and look the
// entry up again, because it may be gone or replaced by then.
QWidget* PresetEditor::control(const std::string& key, const PresetTile& tile, const PresetDisplayFacts& facts) {
  const auto* settings = state_.settings(key);
  if (!settings) return nullptr;
  const DisplaySettings& bound = *settings;
  using Control = PresetTile::Control;
  // The member filled in must match the field: write() copies that one member even when it is
  // empty, which would take the setting out of the preset.
  const auto writeBool = [this, key, field = tile.field](bool value) {
    DisplaySettings update;
    if (field == PresetField::hiDPI) update.hiDPI = value;
    if (field == PresetField::studio) update.studio = value;
    if (field == PresetField::blackout) update.blackout = value;
    writeAndRebuild(key, field, update);
  };
  switch (tile.control) {
    case Control::modePicker: {
      const auto target = tile.modeTarget;
      return new ModePicker(*bound.mode, tile.groups, target ? target->currentMode() : std::nullopt,
                            [this, key](const SavedMode& mode) {
                              DisplaySettings update;
                              update.mode = mode;
                              writeAndRebuild(key, PresetField::mode, update);
                            });
    }
    case Control::modeText: return new QLabel(ModePicker::label(*bound.mode));
    case Control::brightness:
      return levelSlider(key, PresetField::brightness, {0, 1}, QBrush(Panel::yellow()), QStringLiteral("Яркость"),
                         *bound.brightness, brightnessReadout);
    case Control::onOff:
      return choice(QStringLiteral("Включить"), QStringLiteral("Выключить"),
                    tile.field == PresetField::hiDPI ? *bound.hiDPI : *bound.studio, writeBool);
    case Control::blackout:
      return choice(QStringLiteral("Погасить"), QStringLiteral("Не гасить"), *bound.blackout, writeBool);
    // A factor of 0 is stored for "off". The slider appears only when the boost is on and the
    // display has room above 1: factor 1.4 with maximum 1.6 gives a slider from 1 to 1.6 above the
    // chips, factor 0 gives the chips alone.
    case Control::boost: {
      const float factor = *bound.xdrBoost;
      const float maximum = models_.xdr ? facts.xdrMaximum : 1.0f;
      auto* column = new QWidget;
      auto* layout = new QVBoxLayout(column);
      layout->setContentsMargins(0, 0, 0, 0);
      layout->setSpacing(sliderSpacing);
      if (factor > 0 && maximum > 1) {
        QLinearGradient amber = Panel::amber(QRectF(0, 0, 1, 1));
        // The gradient is defined on a unit square, and this mode stretches it over whatever shape
        // is filled.
        amber.setCoordinateMode(QGradient::ObjectBoundingMode);
        layout->addWidget(levelSlider(key, PresetField::xdrBoost, {1, double(maximum)}, QBrush(amber),
                                      QStringLiteral("Экстра-яркость"), factor, boostReadout));
      }
      // Switching on stores the factor the model reported when this control was built, or 1
      // without a model.
      const float onFactor = models_.xdr ? facts.xdrFactor : 1.0f;
      layout->addWidget(choice(QStringLiteral("Включить"), QStringLiteral("Выключить"), factor > 0,
                               [this, key, onFactor](bool on) {
                                 DisplaySettings update;
                                 update.xdrBoost = on ? onFactor : 0.0f;
                                 writeAndRebuild(key, PresetField::xdrBoost, update);
                               }));
      return column;
    }
    case Control::boostText:
      return new QLabel(*bound.xdrBoost > 0 ? percentText(double(*bound.xdrBoost)) : QStringLiteral("Выключить"));
    case Control::referencePicker: {
      auto* picker = new QComboBox;
      picker->setAccessibleName(QStringLiteral("Эталонный режим"));
      const auto index = *bound.referenceMode;
      bool listed = false;
      for (const auto& mode : facts.referenceModes.value_or(std::vector<ReferenceMode>())) {
        picker->addItem(QString::fromStdString(mode.name()), QVariant::fromValue<qlonglong>(mode.index()));
        listed = listed || mode.index() == index;
      }
      // A saved mode the display does not list gets an entry of its own, so opening the sheet does
      // not change the choice. With 7 saved and modes 0 to 3 listed, a fifth entry stands for 7,
      // and the lookup below always finds a match.
      if (!listed) picker->addItem(referenceText(index), QVariant::fromValue<qlonglong>(index));
      picker->setCurrentIndex(picker->findData(QVariant::fromValue<qlonglong>(index)));
      // activated is sent for the user's choices, not for setCurrentIndex() above, so filling the
      // picker writes nothing.
      connect(picker, &QComboBox::activated, this, [this, key, picker](int chosen) {
        DisplaySettings update;
        update.referenceMode = picker->itemData(chosen).toLongLong();
        writeAndRebuild(key, PresetField::referenceMode, update);
      });
      return picker;
    }
    case Control::referenceText: return new QLabel(referenceText(*bound.referenceMode));
  }
  return nullptr;
}

// The name is checked again because this can be called without going through the button, which is
// disabled for a blank name.
void PresetEditor::save() {
  if (!state_.canSave()) return;
  model_.update(state_.saved());
  accept();
}

}  // namespace tarnivox

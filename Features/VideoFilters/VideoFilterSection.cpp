/*
 * Builds the controls for one display's video filter once, then keeps them in step with the model.
 * An edit of the filter copies the current one, changes the copy and hands it back whole, while
 * the window options, the reset and the LUT's import and removal have model calls of their own.
 * The model's signals lead to reflectModel, which rereads the state and sets the controls from it.
 * build has to finish before the first reflectModel, which uses the controls without null checks.
 */
#include "Features/VideoFilters/VideoFilterSection.hpp"

#include <cmath>
#include <limits>

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "Entities/VideoFilter/VideoFilterLook.hpp"
#include "Features/VideoFilters/VideoFilterModel.hpp"
#include "Shared/Controls/ColumnsLayout.hpp"
#include "Shared/Controls/FlowLayout.hpp"
#include "Shared/Controls/LinkButton.hpp"
#include "Shared/Controls/LookTile.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelDisclosureGroup.hpp"
#include "Shared/Controls/TransitionBox.hpp"
#include "Shared/Controls/TuneColumnsLayout.hpp"
#include "Shared/Controls/TuneGroup.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

// kSpacing parts the main blocks and the rows of looks, kChipSpacing the chips and the LUT row,
// kFineSpacing the parts of the fine tuning.
constexpr int kSpacing = 10;
constexpr int kChipSpacing = 6;
constexpr int kFineSpacing = 8;
constexpr double kLabelPoints = 12;
// How the reset and the caption under the window options come and go when the filter starts or
// stops changing the picture.
const Motion kFilteredMotion = Motion::spring(0.2, 0.85);

QString lookTitle(VideoFilterLook look) {
  switch (look) {
    case VideoFilterLook::original: return QStringLiteral("Оригинал");
    case VideoFilterLook::cinema: return QStringLiteral("Как в кино");
    case VideoFilterLook::vivid: return QStringLiteral("Сочный");
    case VideoFilterLook::crisp: return QStringLiteral("Чёткий");
    case VideoFilterLook::film: return QStringLiteral("Плёнка");
    case VideoFilterLook::ice: return QStringLiteral("Лёд");
    case VideoFilterLook::mono: return QStringLiteral("Ч/б");
    case VideoFilterLook::vintage: return QStringLiteral("Винтаж");
  }
  // Reached only by a value outside the named looks, which gets an empty title.
  return {};
}

QLabel* caption(const QString& text = {}) {
  auto* label = Panel::captionLabel(text);
  // QLabel would otherwise detect markup by itself, and the error text, which comes from the
  // model, could be drawn as rich text.
  label->setTextFormat(Qt::PlainText);
  return label;
}

// Halves away from zero, as the white level is stored.
double wholeNits(double nits) { return std::round(nits); }

}  // namespace

QString VideoFilterSection::nitsText(double nits) {
  // Just under 2^63, about 9.22e18, so the cast below stays in range; casting a larger double to
  // qint64 is undefined.
  constexpr double limit = 9.2e18;  // within a 64-bit integer
  if (!std::isfinite(nits) || std::abs(nits) >= limit) return QStringLiteral("—");
  // Truncates where wholeNits rounds: a level of 199.7 reads "199" here but is stored as 200.
  return QString::number(static_cast<qint64>(std::trunc(nits)));
}

VideoFilterSection::VideoFilterSection(DisplayID display, VideoFilterModel* model, QWidget* parent)
    : QWidget(parent), display_(display), model_(model) {
  // Set before the model check, so the picker is there even in a section without a model.
  chooseFile = [](QWidget* owner) -> std::optional<std::filesystem::path> {
    const QString file = QFileDialog::getOpenFileName(owner, QString(), QString(), QStringLiteral("3D LUT (*.cube)"));
    if (file.isEmpty()) return std::nullopt;
    // encodeName gives the bytes Qt itself uses for file names, so a path with Cyrillic letters is
    // not lost on the way.
    return std::filesystem::path(QFile::encodeName(file).toStdString());
  };
  hiding_.offer(model_ != nullptr);
  // Nothing is built without a model: the control pointers stay null and the lists empty, so the
  // getters return null.
  if (!model_) return;
  build();
  // One full refresh serves all six signals. They must share one signature, as the braced list
  // needs a single element type.
  for (auto signal : {&VideoFilterModel::filtersChanged, &VideoFilterModel::coveredChanged,
                      &VideoFilterModel::areasChanged, &VideoFilterModel::passingClicksChanged,
                      &VideoFilterModel::needsPermissionChanged, &VideoFilterModel::lastErrorChanged})
    connect(model_, signal, this, &VideoFilterSection::reflectModel);
  // build leaves selections, readouts and visibility unset; this first pass fills them in.
  reflectModel();
}

// The title is the key, and reflectModel looks chips up by the same literals that build passes to
// makeChip. A title changed in one place only would make this return null there, and setOn would
// dereference it.
PanelChip* VideoFilterSection::chip(const QString& title) const {
  for (auto* chip : chips_)
    if (chip->text() == title) return chip;
  return nullptr;
}

TuneSlider* VideoFilterSection::slider(const QString& title) const {
  // The first match wins. "Красный", "Зелёный" and "Синий" name both channel and shadow sliders,
  // and the channel ones are returned because build adds them first.
  for (const auto& fine : fine_)
    if (fine.slider->title() == title) return fine.slider;
  // The white slider is not in fine_, so it is tried separately; it is null when nothing was
  // built.
  if (white_ && white_->title() == title) return white_;
  return nullptr;
}

TuneSlider* VideoFilterSection::makeSlider(const QString& title, Field field, ClosedRange<double> range, double step,
                                           TuneSlider::Track track, int digits) {
  // The neutral position is the field's value in a default VideoFilter, so a new default there
  // moves it here too.
  auto* row = new TuneSlider(title, range.lowerBound, range.upperBound, VideoFilter().*field, step, std::move(track));
  connect(row, &SliderBase::edited, this, [this, field](double value) { write([&](VideoFilter& f) { f.*field = value; }); });
  // Registered so that reflectModel can refresh the slider and print its value with this many
  // decimals.
  fine_.push_back(Fine{row, field, digits});
  return row;
}

PanelChip* VideoFilterSection::makeChip(const QString& title, const char* symbol, std::function<void(bool)> set) {
  auto* chip = new PanelChip(title);
  chip->setSymbol(QString::fromLatin1(symbol));
  chip->setCheckable(true);  // read as "selected" while on
  connect(chip, &QAbstractButton::clicked, this, [this, chip, set = std::move(set)] {
    // Qt toggles a checkable button before it emits clicked, so isChecked() already holds the new
    // state. The kind still holds what reflectModel last set. Read it before the refresh below,
    // which may change it.
    const bool wasOn = chip->kind() == PanelChip::Kind::selected;
    // Example: on a plain chip a click sets the check mark, wasOn is false, the refresh takes the
    // mark off again and set(true) runs. The chip turns selected once the model reports the
    // change; if the model does not change, the chip stays plain.
    reflectModel();  // the click itself toggled the chip; the model decides
    set(!wasOn);
  });
  chips_.push_back(chip);
  return chip;
}

// Starts from the model's current filter rather than from what the controls show, so fields the
// change does not touch keep their values. The change runs before this returns, which is why
// callers may capture their locals by reference.
void VideoFilterSection::write(const std::function<void(VideoFilter&)>& change) {
  if (!model_) return;
  VideoFilter next = model_->filter(display_);
  change(next);
  model_->set(next, display_);
}

// The box has no parent yet; it gets one when the caller puts it into a group. The rows become its
// children through the layout.
QWidget* VideoFilterSection::sliders(const std::vector<QWidget*>& rows, int spacing) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  for (auto* row : rows) column->addWidget(row);
  return box;
}

// Runs once, from the constructor. The order of the makeSlider and makeChip calls is also the
// order in which slider and chip search.
void VideoFilterSection::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kSpacing);

  // The looks.
  auto* looks = new QWidget;
  auto* grid = new QGridLayout(looks);
  grid->setContentsMargins(0, 0, 0, 0);
  LookTile::Columns::apply(*grid);
  grid->setVerticalSpacing(kSpacing);
  // Tiles are added in the order of allCases, and reflectModel pairs the two by index.
  for (const VideoFilterLook look : VideoFilterLook::allCases) {
    auto transform = [look](LookTile::Color c) {
      const RGBColor out = look.preview(RGBColor{c[0], c[1], c[2]});
      return LookTile::Color{out.red, out.green, out.blue};
    };
    // Both lambdas copy the look, since the loop variable is gone by the time of a click.
    auto* tile = new LookTile(lookTitle(look), false, transform, [this, look] {
      // The look receives the current filter, not a blank one, so its applied function decides
      // what is kept.
      write([&](VideoFilter& f) { f = look.applied(f); });
    });
    // The size before push_back is this tile's index: 0 for the first, 1 for the next.
    LookTile::Columns::place(*grid, tile, static_cast<int>(tiles_.size()));
    tiles_.push_back(tile);
  }
  column->addWidget(looks);

  reset_ = new LinkButton(QStringLiteral("Сбросить фильтры"), QStringLiteral("arrow.counterclockwise"));
  connect(reset_, &QAbstractButton::clicked, this, [this] {
    // model_ is a QPointer and turns null if the model is destroyed first, so handlers test it at
    // the time of the click.
    if (model_) model_->reset(display_);
  });
  resetBox_ = new TransitionBox(reset_, false, kFilteredMotion, false);
  column->addWidget(resetBox_, 0, Qt::AlignLeft);

  // Where the filter is shown.
  auto* windows = new QWidget;
  auto* flow = new FlowLayout(kChipSpacing, windows);
  const QString help = QString::fromUtf8(windowHelp);
  // The flag is the state the user asks for, the opposite of the one shown. Window options are not
  // fields of the filter, so they go to the model directly and not through write.
  auto* cover = makeChip(QStringLiteral("На весь экран"), "rectangle.inset.filled", [this](bool on) {
    if (model_) model_->setCovered(on, display_);
  });
  cover->setToolTip(help);
  auto* area = makeChip(QStringLiteral("Окно фильтра"), "macwindow", [this](bool on) {
    if (model_) model_->setArea(on, display_);
  });
  area->setToolTip(help);
  // Shown only while the area window is open; reflectModel sees to that.
  auto* clicks = makeChip(QStringLiteral("Закрепить: клики проходят насквозь"), "pin.fill", [this](bool on) {
    if (model_) model_->setAreaPassesClicks(on, display_);
  });
  flow->addWidget(cover);
  flow->addWidget(area);
  flow->addWidget(clicks);
  column->addWidget(windows);
  windowCaption_ = caption();
  windowCaptionBox_ = new TransitionBox(windowCaption_, false, kFilteredMotion, false);
  column->addWidget(windowCaptionBox_);

  // Fine tuning.
  using Track = TuneSlider::Track;
  auto* groups = new QWidget;
  auto* groupGrid = new TuneColumnsLayout(groups);
  // Wraps the rows into a titled group and adds it to the grid. It captures locals by reference,
  // so it must not outlive build.
  const auto group = [&](const QString& title, const char* symbol, QColor tint, std::vector<QWidget*> rows) {
    groupGrid->addWidget(new TuneGroup(title, QString::fromLatin1(symbol), tint, sliders(rows, TuneGroup::spacing)));
  };
  // Gamma's limits, 0.5 to 2, are written here; the other three take theirs from VideoFilter and
  // follow a change there.
  group(QStringLiteral("Свет и резкость"), "sun.max.fill", Panel::orange(),
        {makeSlider(QStringLiteral("Яркость"), &VideoFilter::brightness, VideoFilter::brightnessRange, 0.01,
                    Track::between({Qt::black, Qt::white})),
         makeSlider(QStringLiteral("Контраст"), &VideoFilter::contrast, VideoFilter::contrastRange, 0.01,
                    Track::fill(Panel::orange())),
         makeSlider(QStringLiteral("Гамма"), &VideoFilter::gamma, {0.5, 2}, 0.01,
                    Track::between({Qt::white, Qt::gray, Qt::black})),
         makeSlider(QStringLiteral("Резкость"), &VideoFilter::sharpness, VideoFilter::sharpnessRange, 0.01,
                    Track::fill(Panel::cyan()))});
  // Hue and temperature have whole steps, 1 and 50, so their readouts show no decimals.
  group(QStringLiteral("Цветокоррекция"), "paintpalette.fill", Panel::pink(),
        {makeSlider(QStringLiteral("Насыщенность"), &VideoFilter::saturation, VideoFilter::saturationRange, 0.01,
                    Track::between({Qt::gray, Panel::pink()})),
         makeSlider(QStringLiteral("Оттенок"), &VideoFilter::hue, VideoFilter::hueRange, 1, Track::hue(), 0),
         makeSlider(QStringLiteral("Температура"), &VideoFilter::kelvin, {1900, 10000}, 50, Track::temperature(), 0),
         makeSlider(QStringLiteral("Зелёный — пурпурный"), &VideoFilter::tint, VideoFilter::tintRange, 0.01,
                    Track::between({Panel::green(), Qt::gray, Panel::purple()}))});
  group(QStringLiteral("Каналы"), "slider.horizontal.3", Panel::blue(),
        {makeSlider(QStringLiteral("Красный"), &VideoFilter::gainRed, VideoFilter::gainRange, 0.01,
                    Track::between({Qt::black, Panel::red()})),
         makeSlider(QStringLiteral("Зелёный"), &VideoFilter::gainGreen, VideoFilter::gainRange, 0.01,
                    Track::between({Qt::black, Panel::green()})),
         makeSlider(QStringLiteral("Синий"), &VideoFilter::gainBlue, VideoFilter::gainRange, 0.01,
                    Track::between({Qt::black, Panel::blue()}))});
  group(QStringLiteral("Тени"), "moon.fill", Panel::indigo(),
        {makeSlider(QStringLiteral("Красный"), &VideoFilter::liftRed, VideoFilter::liftRange, 0.005,
                    Track::between({Panel::cyan(), Qt::gray, Panel::red()})),
         makeSlider(QStringLiteral("Зелёный"), &VideoFilter::liftGreen, VideoFilter::liftRange, 0.005,
                    Track::between({Panel::pink(), Qt::gray, Panel::green()})),
         makeSlider(QStringLiteral("Синий"), &VideoFilter::liftBlue, VideoFilter::liftRange, 0.005,
                    Track::between({Panel::yellow(), Qt::gray, Panel::blue()}))});

  // Geometry.
  auto* geometry = new QWidget;
  auto* geometryColumn = new QVBoxLayout(geometry);
  geometryColumn->setContentsMargins(0, 0, 0, 0);
  geometryColumn->setSpacing(TuneGroup::spacing);
  geometryColumn->addWidget(caption(QStringLiteral("В «Студии» геометрия не действует")));
  auto* geometrySliders = new QWidget;
  // Geometry's columns stand further apart than the groups'.
  auto* geometryGrid = new ColumnsLayout({int(TuneSlider::Columns::minimumWidth), 24, 10, false}, geometrySliders);
  // makeSlider takes the track by value, so this one constant can serve all six geometry sliders.
  const auto teal = Track::fill(Panel::teal());
  geometryGrid->addWidget(makeSlider(QStringLiteral("Масштаб"), &VideoFilter::zoom, VideoFilter::zoomRange, 0.01, teal));
  geometryGrid->addWidget(
      makeSlider(QStringLiteral("Поворот"), &VideoFilter::rotation, VideoFilter::rotationRange, 0.1, teal));
  geometryGrid->addWidget(
      makeSlider(QStringLiteral("Сдвиг вправо"), &VideoFilter::offsetX, VideoFilter::offsetRange, 0.002, teal));
  geometryGrid->addWidget(
      makeSlider(QStringLiteral("Сдвиг вверх"), &VideoFilter::offsetY, VideoFilter::offsetRange, 0.002, teal));
  geometryGrid->addWidget(
      makeSlider(QStringLiteral("Трапеция, верх"), &VideoFilter::keystoneX, VideoFilter::keystoneRange, 0.002, teal));
  geometryGrid->addWidget(makeSlider(QStringLiteral("Трапеция, правый край"), &VideoFilter::keystoneY,
                                     VideoFilter::keystoneRange, 0.002, teal));
  geometryColumn->addWidget(geometrySliders);
  auto* flips = new QWidget;
  auto* flipFlow = new FlowLayout(kChipSpacing, flips);
  // Flips are fields of the filter, so unlike the window chips they go through write.
  flipFlow->addWidget(makeChip(QStringLiteral("Отразить по горизонтали"),
                               "arrow.left.and.right.righttriangle.left.righttriangle.right",
                               [this](bool on) { write([&](VideoFilter& f) { f.flipsHorizontally = on; }); }));
  flipFlow->addWidget(makeChip(QStringLiteral("Отразить по вертикали"),
                               "arrow.up.and.down.righttriangle.up.righttriangle.down",
                               [this](bool on) { write([&](VideoFilter& f) { f.flipsVertically = on; }); }));
  geometryColumn->addWidget(flips);

  // The table and the white level.
  auto* lut = new QWidget;
  auto* lutColumn = new QVBoxLayout(lut);
  lutColumn->setContentsMargins(0, 0, 0, 0);
  lutColumn->setSpacing(TuneGroup::spacing);
  auto* lutRow = new QHBoxLayout;
  lutRow->setSpacing(kChipSpacing);
  // Made without makeChip because it starts an action and has no on state: it is not checkable and
  // chip() does not find it.
  auto* load = new PanelChip(QStringLiteral("Загрузить…"));
  load->setSymbol(QStringLiteral("square.and.arrow.down"));
  connect(load, &QAbstractButton::clicked, this, [this] {
    // chooseFile is public and can be replaced, and calling an empty std::function throws.
    if (!chooseFile) return;
    if (const auto file = chooseFile(this)) importLUT(*file);
  });
  lutRow->addWidget(load);
  lutName_ = caption();
  // reflectModel shortens the name to fit one line, so it must not wrap.
  lutName_->setWordWrap(false);
  lutRow->addWidget(lutName_, 1);
  removeLUT_ = new LinkButton(QStringLiteral("Убрать"), QString());
  connect(removeLUT_, &QAbstractButton::clicked, this, [this] {
    if (model_) model_->removeLUT(display_);
  });
  lutRow->addWidget(removeLUT_);
  lutColumn->addLayout(lutRow);
  // Refreshed through fine_ like the other sliders; the extra pointer lets reflectModel hide it
  // while no table is loaded.
  lutMix_ = makeSlider(QStringLiteral("Сила"), &VideoFilter::lutMix, {0, 1}, 0.01, Track::fill(Panel::purple()));
  lutColumn->addWidget(lutMix_);
  whiteChip_ = makeChip(QStringLiteral("Держать белый в нитах"), "sun.max", [this](bool on) {
    // currentNits is a callable that may be unset in the model, and it may also return no reading.
    // In either case the click changes nothing.
    if (!model_ || !model_->currentNits) return;
    const auto nits = model_->currentNits(display_);
    if (!nits) return;
    // Turning it on stores the present level as a whole number, 199.7 as 200; turning it off
    // clears the stored level.
    write([&](VideoFilter& f) { f.whiteNits = on ? std::optional<double>(wholeNits(*nits)) : std::nullopt; });
  });
  lutColumn->addWidget(whiteChip_, 0, Qt::AlignLeft);
  // Not made by makeSlider, since whiteNits is an optional and does not fit Field. The range 20 to
  // 21 is a start value that reflectModel replaces before the slider is shown.
  white_ = new TuneSlider(QStringLiteral("Белый"), 20, 21, std::nullopt, 1, Track::between({Qt::black, Qt::white}));
  connect(white_, &SliderBase::edited, this, [this](double value) { write([&](VideoFilter& f) { f.whiteNits = value; }); });
  lutColumn->addWidget(white_);
  whiteCaption_ = caption();
  lutColumn->addWidget(whiteCaption_);

  auto* fine = new QWidget;
  auto* fineColumn = new QVBoxLayout(fine);
  fineColumn->setContentsMargins(0, 6, 0, 0);
  fineColumn->setSpacing(kFineSpacing);
  fineColumn->addWidget(groups);
  fineColumn->addWidget(new TuneGroup(QStringLiteral("Геометрия"), QStringLiteral("perspective"), Panel::teal(), geometry));
  fineColumn->addWidget(new TuneGroup(QStringLiteral("3D LUT и белый"), QStringLiteral("cube.fill"), Panel::purple(), lut));
  auto* label = new QLabel(QStringLiteral("Точная настройка"));
  label->setTextFormat(Qt::PlainText);
  label->setFont(Panel::systemFont(kLabelPoints));
  fineTuning_ = new PanelDisclosureGroup(label, fine, this);
  fineTuning_->setExpanded(true);
  column->addWidget(fineTuning_);

  // The text is fixed; reflectModel changes only its visibility.
  permission_ = caption(QString::fromUtf8(permissionText));
  column->addWidget(permission_);
  error_ = caption();
  QPalette orange = error_->palette();
  orange.setColor(QPalette::WindowText, Panel::orange());
  error_->setPalette(orange);
  column->addWidget(error_);
  // Takes up spare height, so the controls stay together at the top.
  column->addStretch(1);
}

// The result of the model's import is dropped. What the section shows of it is what reflectModel
// reads later: the filter's table and the last error.
void VideoFilterSection::importLUT(std::filesystem::path file) {
  if (!model_) return;
  (void)model_->importLUT(std::move(file), display_);
}

// Sets everything again whichever signal came, so it may run at any time after build and as often
// as needed.
void VideoFilterSection::reflectModel() {
  if (!model_) return;
  const VideoFilter filter = model_->filter(display_);
  // Tiles are tested one by one against the filter, so after manual tuning it may be that none is
  // selected.
  for (std::size_t i = 0; i < tiles_.size(); ++i)
    tiles_[i]->setSelected(VideoFilterLook(VideoFilterLook::allCases[i]).matches(filter));
  resetBox_->setShown(!filter.isIdentity());

  const bool covered = model_->isCovered(display_);
  const bool inArea = model_->areas().contains(display_);
  // Kind and check mark must change together: the click handler in makeChip takes the kind as the
  // old state.
  const auto setOn = [](PanelChip* chip, bool on) {
    chip->setKind(on ? PanelChip::Kind::selected : PanelChip::Kind::plain);
    chip->setChecked(on);
  };
  setOn(chip(QStringLiteral("На весь экран")), covered);
  setOn(chip(QStringLiteral("Окно фильтра")), inArea);
  auto* clicks = chip(QStringLiteral("Закрепить: клики проходят насквозь"));
  clicks->setVisible(inArea);
  setOn(clicks, model_->passingClicks().contains(display_));
  setOn(chip(QStringLiteral("Отразить по горизонтали")), filter.flipsHorizontally);
  setOn(chip(QStringLiteral("Отразить по вертикали")), filter.flipsVertically);
  // The window help wins when the filter is also changed. With neither case true the old words
  // stay, so the caption does not go blank while it animates away.
  if (covered || inArea)
    windowCaption_->setText(QString::fromUtf8(windowHelp));
  else if (!filter.isIdentity())
    windowCaption_->setText(QString::fromUtf8(onlyInStudio));
  windowCaptionBox_->setShown(covered || inArea || !filter.isIdentity());

  for (const auto& [row, field, digits] : fine_) {
    row->setValue(filter.*field);
    // The default locale picks the decimal sign: 0.25 with two digits reads "0,25" in a Russian
    // one.
    row->setReadout(QLocale().toString(filter.*field, 'f', digits));
  }
  lutName_->setVisible(filter.lut.has_value());
  removeLUT_->setVisible(filter.lut.has_value());
  lutMix_->setVisible(filter.lut.has_value());
  // Before the first layout the label's width says little, so at least 120 pixels are assumed.
  // Eliding in the middle keeps the start and the end of the name.
  if (filter.lut)
    lutName_->setText(lutName_->fontMetrics().elidedText(QString::fromStdString(filter.lut->name), Qt::ElideMiddle,
                                                         std::max(lutName_->width(), 120)));

  const auto nits = model_->currentNits ? model_->currentNits(display_) : std::nullopt;
  whiteChip_->setVisible(nits.has_value());
  // Needs both a reading and a stored level. If the reading goes away, the slider hides but the
  // stored level stays in the filter.
  const bool keepsWhite = nits && filter.whiteNits;
  white_->setVisible(keepsWhite);
  whiteCaption_->setVisible(keepsWhite);
  setOn(whiteChip_, filter.whiteNits.has_value());
  if (keepsWhite) {
    // The upper end is the present reading, but at least 21, so the range never collapses or turns
    // over on a dim display: a reading of 15 gives 20 to 21, a reading of 350 gives 20 to 350.
    white_->setRange(20, std::max(*nits, 21.0));
    white_->setNeutral(wholeNits(*nits));
    white_->setValue(*filter.whiteNits);
    white_->setReadout(nitsText(*filter.whiteNits) + QStringLiteral(" нит"));
    whiteCaption_->setText(QStringLiteral("Сейчас экран даёт примерно ") + nitsText(*nits) +
                           QStringLiteral(" нит. Точность зависит от максимума экрана в «Синхронизации яркости»: "
                                          "впишите туда замер колориметра"));
  }

  permission_->setVisible(model_->needsPermission());
  error_->setVisible(model_->lastError().has_value());
  // Without an error the text is cleared too, so errorCaption() holds no stale message.
  error_->setText(model_->lastError() ? QString::fromStdString(*model_->lastError()) : QString());
}

}  // namespace tarnivox

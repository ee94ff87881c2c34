/*
 * Each control hands the model a complete ColorAdjustment: a tile its look's, the reset button the
 * neutral one, a slider or the invert chip the current one with one field changed. The model's
 * adjustmentsChanged leads to reflect, which updates tiles, sliders and chip and sends changed_
 * towards 0 or 1. As changed_ moves it calls reveal, which sizes the reset row and the caption
 * row. For a display that is not offered the constructor returns before build, so the methods that
 * use the model and these widgets are not reached from it.
 */
#include "Features/ColorAdjust/ColorAdjustControls.hpp"

#include <algorithm>
#include <cmath>

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "Entities/ColorAdjust/ChannelTables.hpp"
#include "Entities/ColorAdjust/ColorLook.hpp"
#include "Entities/ColorAdjust/ColorTransfer.hpp"
#include "Features/ColorAdjust/ColorAdjustModel.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Shared/Controls/LinkButton.hpp"
#include "Shared/Controls/LookTile.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/PanelDisclosureGroup.hpp"
#include "Shared/Controls/TuneGroup.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

constexpr int kPreviewEntries = 256;
constexpr double kLabelPoints = 12;

// There is no default case, so a compiler with switch warnings on can point out a look that has no
// title. A value not listed gets an empty string.
QString title(ColorLook look) {
  switch (look) {
    case ColorLook::normal: return QStringLiteral("Обычный");
    case ColorLook::evening: return QStringLiteral("Вечер");
    case ColorLook::night: return QStringLiteral("Ночь");
    case ColorLook::reading: return QStringLiteral("Чтение");
    case ColorLook::cool: return QStringLiteral("Холодный");
    case ColorLook::punchy: return QStringLiteral("Контрастный");
    case ColorLook::soft: return QStringLiteral("Мягкий");
    case ColorLook::inverted: return QStringLiteral("Инверсия");
  }
  return {};
}

// The white point as a whole number of kelvin, the fraction dropped; the same in every locale.
QString kelvinText(double kelvin) { return QString::number(std::trunc(kelvin), 'f', 0) + QStringLiteral(" K"); }
// Unlike the kelvin text this follows the default locale: 2.2 reads "2.20" in English and "2,20"
// in Russian.
QString gammaText(double gamma) { return QLocale().toString(gamma, 'f', 2); }
QString contrastText(double contrast) { return percentText(contrast); }

// A row that comes and goes: it fades with its share and takes that share of its height, so
// that the rows below slide instead of jumping. The fade exists only while the row moves: at
// rest the row draws itself directly (widget renders do not place graphics effects reliably).
class Reveal : public QWidget {
 public:
  // Adding the child to the layout makes this row its parent, so the child is deleted with the
  // row.
  Reveal(QWidget* child, Qt::Alignment alignment, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child, 0, alignment);
  }

  void setShare(double share) {
    // A spring can run past its target, so the share is clamped: 1.03 counts as 1 and takes the
    // branch for a row at rest.
    const double shown = std::clamp(share, 0.0, 1.0);
    if (shown > 0 && shown < 1) {
      // The effect made at the first moving step is used again for the following ones; the widget
      // owns it.
      auto* fade = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
      if (!fade) {
        fade = new QGraphicsOpacityEffect;
        setGraphicsEffect(fade);
      }
      fade->setOpacity(shown);
      // A word-wrapped child is as tall as its width makes it, so its height is asked for the
      // current width; before the row has a width the size hint stands in. With a natural height
      // of 41 and a share of 0.25 the limit is 10.25, rounded up to 11 pixels.
      const int natural = layout()->hasHeightForWidth() && width() > 0 ? layout()->totalHeightForWidth(width())
                                                                        : layout()->totalSizeHint().height();
      setMaximumHeight(int(std::ceil(natural * shown)));
    } else {
      // Passing null deletes the effect. The height limit goes too, so that a caption at rest can
      // wrap to more lines when the section gets narrower.
      setGraphicsEffect(nullptr);
      setMaximumHeight(QWIDGETSIZE_MAX);
    }
    // A hidden row is left out of the column, so at 0 the spacing around it disappears as well.
    setVisible(shown > 0);
  }
};

}  // namespace

ColorAdjustControls::ColorAdjustControls(DisplayID display, ColorAdjustModel* model, QWidget* nightShift,
                                         QWidget* more, QWidget* parent)
    : QWidget(parent), display_(display), model_(model), changed_([this] { reveal(); }) {
  // The null check comes first, since the model may be missing.
  offered_ = model_ && model_->supports(display_);
  if (!offered_) {
    // Nothing at all, not even the caller's content.
    for (QWidget* given : {nightShift, more}) {
      if (!given) continue;
      // The widgets are taken as children even though they stay hidden, so they are deleted with
      // the section.
      given->setParent(this);
      given->hide();
    }
    return;
  }
  build(nightShift, more);
  connect(model_, &ColorAdjustModel::adjustmentsChanged, this, &ColorAdjustControls::reflect);
  // The first state is taken without animation; left to reflect, a display with changed colours
  // would open with its rows still sliding in.
  changed_.jumpTo(model_->adjustment(display_).isIdentity() ? 0 : 1);
  // Called directly because the jump may change nothing: with neutral colours the rows would
  // otherwise stay visible, as new widgets in a shown parent are.
  reveal();
  reflect();
}

void ColorAdjustControls::build(QWidget* nightShift, QWidget* more) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);

  auto* looks = new QWidget(this);
  auto* grid = new QGridLayout(looks);
  grid->setContentsMargins(0, 0, 0, 0);
  LookTile::Columns::apply(*grid);
  grid->setVerticalSpacing(lookRowSpacing);
  for (const ColorLook look : ColorLook::allCases) {
    const ColorAdjustment adjustment = look.adjustment();
    // The preview runs a linear table of kPreviewEntries entries through the look's adjustment.
    // The click handler keeps its own copy of the adjustment, because the loop's variable is gone
    // by then.
    auto* tile = new LookTile(title(look), false,
                              LookTile::through(ColorTransfer::tables(1, 1, adjustment, ChannelTables::linear(kPreviewEntries))),
                              [this, adjustment] { model_->set(adjustment, display_); }, looks);
    // The size before push_back is the new tile's index, so tiles_ follows the order of
    // ColorLook::allCases. reflect relies on that when it pairs the two by index.
    LookTile::Columns::place(*grid, tile, int(tiles_.size()));
    tiles_.push_back(tile);
  }
  column->addWidget(looks);

  reset_ = new LinkButton(QStringLiteral("Сбросить цвет"), QStringLiteral("arrow.counterclockwise"));
  connect(reset_, &QAbstractButton::clicked, this, [this] { model_->set(ColorAdjustment{}, display_); });
  resetRow_ = new Reveal(reset_, Qt::AlignLeft, this);
  column->addWidget(resetRow_);

  if (nightShift) column->addWidget(nightShift);

  // "Точная настройка": the tone card, then the caller's card.
  auto* tone = new QWidget;
  auto* toneColumn = new QVBoxLayout(tone);
  toneColumn->setContentsMargins(0, 0, 0, 0);
  toneColumn->setSpacing(TuneGroup::spacing);
  // The order of these three calls matters: each appends to fine_, and temperatureSlider,
  // gammaSlider and contrastSlider read entries 0, 1 and 2.
  toneColumn->addWidget(slider(QStringLiteral("Температура"), &ColorAdjustment::kelvin, ColorAdjustment::kelvinRange, 50,
                               TuneSlider::Track::temperature(), kelvinText));
  toneColumn->addWidget(slider(QStringLiteral("Гамма"), &ColorAdjustment::gamma, ColorAdjustment::gammaRange, 0.01,
                               TuneSlider::Track::between({Qt::white, Qt::gray, Qt::black}), gammaText));
  toneColumn->addWidget(slider(QStringLiteral("Контраст"), &ColorAdjustment::contrast, ColorAdjustment::contrastRange,
                               0.01, TuneSlider::Track::fill(Panel::orange()), contrastText));
  invert_ = new PanelChip(QStringLiteral("Инвертировать цвета"));
  invert_->setSymbol(QStringLiteral("circle.righthalf.filled"));
  invert_->setToolTip(QStringLiteral("Белое становится чёрным и наоборот — только на этом экране"));
  invert_->setCheckable(true);  // read as "selected" by assistive technologies while inverted
  connect(invert_, &QAbstractButton::clicked, this, [this] {
    ColorAdjustment next = model_->adjustment(display_);
    next.inverted = !next.inverted;
    model_->set(next, display_);
    reflect();  // the click itself toggled the chip; the model decides
  });
  toneColumn->addWidget(invert_, 0, Qt::AlignLeft);

  auto* fine = new QWidget;
  auto* fineColumn = new QVBoxLayout(fine);
  fineColumn->setContentsMargins(0, 0, 0, 0);
  fineColumn->setSpacing(spacing);
  fineColumn->addWidget(new TuneGroup(QStringLiteral("Тон"), QStringLiteral("circle.lefthalf.filled"), Panel::orange(), tone));
  // Without the caller's content the group is not made, so no empty card appears.
  if (more)
    fineColumn->addWidget(
        new TuneGroup(QStringLiteral("Профиль экрана"), QStringLiteral("camera.filters"), Panel::purple(), more));

  auto* label = new QLabel(QStringLiteral("Точная настройка"));
  label->setTextFormat(Qt::PlainText);
  label->setFont(Panel::systemFont(kLabelPoints));
  fineTuning_ = new PanelDisclosureGroup(label, fine, this);
  fineTuning_->setExpanded(true);
  column->addWidget(fineTuning_);

  caption_ = new QLabel(QStringLiteral("Пока цвет изменён, ночной свет на этом экране может не действовать"));
  caption_->setTextFormat(Qt::PlainText);
  caption_->setWordWrap(true);
  Panel::styleAsCaption(*caption_);
  // No alignment is given, so the caption fills the row's width and wraps within it; the reset
  // button, aligned left, keeps its natural width.
  captionRow_ = new Reveal(caption_, {}, this);
  column->addWidget(captionRow_);
  // The stretch takes up spare height and keeps the rows together at the top.
  column->addStretch(1);
}

// The pointer to member lets one method serve all three sliders: an edit of the gamma slider calls
// write with &ColorAdjustment::gamma. The entry added to fine_ is what lets reflect find the
// slider, its field and its text format again.
TuneSlider* ColorAdjustControls::slider(const QString& title, Field field, ClosedRange<double> range, double step,
                                        TuneSlider::Track track, Readout readout) {
  // The neutral adjustment gives each slider its neutral mark, its snap and its reset.
  const double neutral = ColorAdjustment{}.*field;
  auto* row = new TuneSlider(title, range.lowerBound, range.upperBound, neutral, step, std::move(track));
  connect(row, &SliderBase::edited, this, [this, field](double value) { write(field, value); });
  fine_.push_back(Fine{row, field, readout});
  return row;
}

void ColorAdjustControls::write(Field field, double value) {
  // Only this slider's field changes; the other three stay as the model holds them.
  ColorAdjustment next = model_->adjustment(display_);
  next.*field = value;
  model_->set(next, display_);
}

void ColorAdjustControls::reflect() {
  const ColorAdjustment current = model_->adjustment(display_);
  for (std::size_t index = 0; index < tiles_.size(); ++index)
    tiles_[index]->setSelected(current == ColorLook(ColorLook::allCases[index]).adjustment());
  for (const auto& [row, field, readout] : fine_) {
    row->setValue(current.*field);
    row->setReadout(readout(current.*field));
  }
  invert_->setKind(current.inverted ? PanelChip::Kind::selected : PanelChip::Kind::plain);
  invert_->setChecked(current.inverted);
  const double changed = current.isIdentity() ? 0 : 1;
  // Dragging a slider brings many calls with the same target, 1. Only a new target starts the
  // spring, so an animation under way is not restarted at every step.
  if (changed_.target() != changed) changed_.animateTo(changed, Motion::spring(revealResponse, revealDamping));
}

// The value is returned as the animation has it; the clamp to 0 to 1 happens in Reveal::setShare.
double ColorAdjustControls::changedShare() const { return changed_.value(); }

void ColorAdjustControls::reveal() {
  const double share = changed_.value();
  // The members are declared as QWidget because Reveal is local to these definitions. The casts
  // hold because build puts a Reveal in both, so build has to run first.
  static_cast<Reveal*>(resetRow_)->setShare(share);
  static_cast<Reveal*>(captionRow_)->setShare(share);
}

}  // namespace tarnivox

/*
 * Builds the sync card of one display and keeps it equal to the sync model. The chip, slider and
 * number field write to the model, and recordChanged leads back to reflectModel, which sets all
 * three from it. The field is the exception on both ways: it is written only on commit and is not
 * refreshed while it has focus.
 */
#include "Features/Brightness/BrightnessSyncControls.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include "Features/Brightness/BrightnessSyncModel.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/TuneGroup.hpp"
#include "Shared/Controls/TuneSlider.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {
constexpr double nitsStep = 10;

QString sourceText(MaxNitsSource source) {
  switch (source) {
    case MaxNitsSource::manual:
      return QStringLiteral("вручную");
    case MaxNitsSource::model:
      return QStringLiteral("по модели");
    case MaxNitsSource::fallback:
      return QStringLiteral("по умолчанию");
  }
  // Reached only for a value outside the enumerators; the switch has no default.
  return {};
}

QLabel* caption(const QString& text) { return Panel::captionLabel(text); }
}  // namespace

// The parameter is moved into display_, so the body must read display_ and not display.
BrightnessSyncControls::BrightnessSyncControls(Display display, BrightnessSyncModel& model, QWidget* parent)
    : QWidget(parent), display_(std::move(display)), model_(model) {
  const QString title = QStringLiteral("Максимальная яркость экрана");
  // The estimate, not the stored maximum, is handed to the slider as its default. setMaxNits
  // compares with the same estimate, so choosing it drops the manual entry.
  const double defaultNits =
      LuminanceProfile::estimatedMaxNits(display_.systemName(), display_.isBuiltIn()).nits;

  switch_ = new PanelChip(QStringLiteral("Синхронизировать этот экран"));
  switch_->setSymbol(QStringLiteral("link"));
  switch_->setCheckable(true);  // read as "selected" by assistive technologies while synced
  connect(switch_, &PanelChip::clicked, this, [this] {
    // The new state is derived from the model and not from the chip, whose checked state the click
    // has already flipped.
    model_.setSynced(!model_.isSynced(display_.id()), display_.id());
    reflectModel();  // the click itself toggled the chip; the model decides
  });

  const auto range = BrightnessSyncModel::maxNitsRange;
  slider_ = new TuneSlider(title, range.lowerBound, range.upperBound, defaultNits, nitsStep,
                           TuneSlider::Track::between({QColor(Qt::gray), QColor(Qt::white)}));
  connect(slider_, &SliderBase::edited, this, [this](double nits) { model_.setMaxNits(nits, display_); });

  field_ = new QLineEdit;
  field_->setAccessibleName(title);
  field_->setFixedWidth(fieldWidth);
  field_->setAlignment(Qt::AlignRight);
  field_->setFont(Panel::systemFont(12));
  // Qt emits this on Return and on loss of focus, so a typed number is taken either way.
  connect(field_, &QLineEdit::editingFinished, this, &BrightnessSyncControls::commitField);

  auto* unit = caption(QStringLiteral("нит"));
  unit->setContentsMargins(0, 0, 0, 3);

  auto* maxRow = new QWidget;
  maxRow->setToolTip(QStringLiteral("Яркость измеряют в нитах; узнать можно в характеристиках монитора"));
  auto* row = new QHBoxLayout(maxRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(rowSpacing);
  row->addWidget(slider_, 1, Qt::AlignBottom);
  row->addWidget(field_, 0, Qt::AlignBottom);
  row->addWidget(unit, 0, Qt::AlignBottom);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(TuneGroup::spacing);
  column->addWidget(caption(QStringLiteral("Включите на нескольких экранах — они станут одинаково яркими на вид, даже "
                                           "если их максимальная яркость разная")));
  column->addWidget(switch_, 0, Qt::AlignLeft);
  column->addWidget(maxRow);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new TuneGroup(QStringLiteral("Синхронизация яркости"), QStringLiteral("link"), Panel::blue(), content));

  connect(&model_, &BrightnessSyncModel::recordChanged, this, &BrightnessSyncControls::reflectModel);
  reflectModel();
}

void BrightnessSyncControls::reflectModel() {
  const bool synced = model_.isSynced(display_.id());
  switch_->setKind(synced ? PanelChip::Kind::selected : PanelChip::Kind::plain);
  switch_->setChecked(synced);

  // The value and its source come from one call, so the readout names the origin of the very
  // number shown.
  const auto [nits, source] = model_.maxNits(display_);
  slider_->setValue(nits);
  slider_->setReadout(sourceText(source));
  // A record change from elsewhere must not overwrite a number the user is still typing.
  if (!field_->hasFocus()) field_->setText(QLocale().toString(nits, 'f', 0));
}

// The text is rewritten here directly because after Return the field still has focus and
// reflectModel skips it. Typing 5000 stores 2000, the upper limit, and the field then shows 2000;
// text that is not a number brings back the current value.
void BrightnessSyncControls::commitField() {
  bool ok = false;
  // Reading and writing both use QLocale(), so the separators it writes can be read back.
  const double nits = QLocale().toDouble(field_->text().trimmed(), &ok);
  if (ok) model_.setMaxNits(nits, display_);
  // A value the model did not take (or could not read) shows what it holds.
  field_->setText(QLocale().toString(model_.maxNits(display_).nits, 'f', 0));
}

}  // namespace tarnivox

/*
 * Lays out the Night Shift switch, schedule line and warmth slider, and fills them from the model.
 * User input goes straight to the model, whose signals bring the resulting state back through
 * reflectModel. Only the Night Shift and failure signals are followed, as nothing else is
 * displayed here. Each time the block is shown, it has the model read the system again.
 */
#include "Features/SystemColor/NightShiftControls.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Features/SystemColor/SystemColorFailureNote.hpp"
#include "Features/SystemColor/SystemColorModel.hpp"
#include "Shared/Common/NumberText.hpp"
#include "Shared/Controls/PanelSwitch.hpp"
#include "Shared/Controls/SymbolCaption.hpp"
#include "Shared/Controls/TuneSlider.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {

constexpr double warmthStep = 0.01;
constexpr double neutralWarmth = 0.5;

QString clockTime(int minutes) {
  // Takes minutes since midnight: 1320 gives 22:00 and 425 gives 7:05, with the hour left
  // unpadded.
  return QString::asprintf("%d:%02d", minutes / 60, minutes % 60);
}

using Panel::captionLabel;

}  // namespace

QString NightShiftControls::scheduleText(const NightShiftState::Schedule& schedule) {
  using Schedule = NightShiftState::Schedule;
  // get_if yields null unless the schedule holds custom times, so the other kinds fall through to
  // the checks below.
  if (const auto* custom = std::get_if<Schedule::Custom>(&schedule.value))
    return QStringLiteral("По расписанию: с ") + clockTime(custom->from) + QStringLiteral(" до ") +
           clockTime(custom->to);
  if (std::holds_alternative<Schedule::SunsetToSunrise>(schedule.value))
    return QStringLiteral("По расписанию: от заката до рассвета");
  return QStringLiteral("Без расписания, только вручную");
}

NightShiftControls::NightShiftControls(SystemColorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setForegroundRole(QPalette::Mid);

  auto* title = new QLabel(QStringLiteral("Ночной свет"));
  schedule_ = captionLabel({});
  auto* titles = new QVBoxLayout;
  titles->setContentsMargins(0, 0, 0, 0);
  titles->setSpacing(2);
  titles->addWidget(title);
  titles->addWidget(schedule_);

  switch_ = new PanelSwitch(QStringLiteral("Ночной свет"));
  connect(switch_, &QAbstractButton::clicked, this, [this](bool on) {
    model_.setNightShift(on);
    reflectModel();  // the click moved the switch itself; the model decides
  });

  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 0);
  header->setSpacing(0);
  // The stretch gives the titles all spare width and keeps the switch at the far edge.
  header->addLayout(titles, 1);
  header->addSpacing(minimumGap);
  header->addWidget(switch_, 0, Qt::AlignTop);

  warmth_ = new TuneSlider(QStringLiteral("Теплота"), 0, 1, neutralWarmth, warmthStep,
                           TuneSlider::Track::between({QColor(Qt::white), Panel::orange()}));
  connect(warmth_, &SliderBase::edited, this, [this](double value) { model_.setNightShiftStrength(value); });
  warmthCaption_ = captionLabel(QStringLiteral(
      "Действует на всех экранах, но заметнее всего на этом. Расписание задаётся в настройках системы"));

  failure_ = new SymbolCaption(QStringLiteral("exclamationmark.triangle"), SystemColorFailureNote::text());

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  column->addWidget(divider);
  column->addLayout(header);
  column->addWidget(warmth_);
  column->addWidget(warmthCaption_);
  column->addWidget(failure_);
  column->addStretch(1);  // extra height goes below the rows

  connect(&model_, &SystemColorModel::nightShiftChanged, this, &NightShiftControls::reflectModel);
  connect(&model_, &SystemColorModel::failedChanged, this, &NightShiftControls::reflectModel);
  reflectModel();
}

void NightShiftControls::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Picks up changes made outside the application while the block was not visible.
  model_.refresh();
}

void NightShiftControls::reflectModel() {
  const auto& state = model_.nightShift();
  hiding_.offer(state.has_value());
  // Without a state there is nothing to read below. The rows keep their last contents.
  if (!state) return;
  schedule_->setText(scheduleText(state->schedule));
  // setChecked does not emit clicked, so mirroring the model sends no new request.
  switch_->setChecked(state->isOn);
  warmth_->setVisible(state->isOn);
  warmthCaption_->setVisible(state->isOn);
  // During a drag this runs inside the edited handler. The model stored the new strength before
  // signalling, so the slider gets back the value it just reported.
  warmth_->setValue(state->strength);
  warmth_->setReadout(percentText(state->strength));
  // The model has one failure flag for all its settings, so a refused True Tone or grayscale
  // switch shows here too.
  failure_->setVisible(model_.failed());
}

}  // namespace tarnivox

/*
 * Shows one chip whose look is worked out afresh in reflectModel() from the model's state and the
 * local working_ flag. A press raises the flag and starts the model's asynchronous switch; the
 * flag drops when that switch ends. Model signals and setDisplay() lead to the same refresh, so
 * the chip follows the model rather than the click.
 */
#include "Features/ToggleHiDPI/HiDPIToggle.hpp"

#include <QHBoxLayout>

#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/WorkingSpinner.hpp"

namespace tarnivox {

namespace {
const QString label = QStringLiteral("HiDPI");
}

HiDPIToggle::HiDPIToggle(HiDPIModel* model, Display display, std::vector<ResolutionGroup> groups, QWidget* parent)
    : QWidget(parent), model_(model), display_(std::move(display)), groups_(std::move(groups)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  chip_ = new PanelChip(label, PanelChip::Kind::plain, this);
  chip_->setAccessibleName(label);
  chip_->setCheckable(true);
  // The label's width stays while the spinner takes its place.
  chip_->setMinimumWidth(chip_->sizeHint().width());
  row->addWidget(chip_);
  spinner_ = new WorkingSpinner(chip_);
  spinner_->hide();
  // A checkable button flips its own checked state before clicked is emitted. The refresh inside
  // press() sets it back to what the model reports, so the chip doesn't show HiDPI as on before it
  // is.
  connect(chip_, &QAbstractButton::clicked, this, [this] { press(); });
  if (model_) {
    connect(model_, &HiDPIModel::activeChanged, this, [this] { reflectModel(); });
    connect(model_, &HiDPIModel::backingDisplaysChanged, this, [this] { reflectModel(); });
  }
  reflectModel();
}

void HiDPIToggle::setDisplay(Display display, std::vector<ResolutionGroup> groups) {
  display_ = std::move(display);
  groups_ = std::move(groups);
  reflectModel();
}

void HiDPIToggle::reflectModel() {
  const bool offered = model_ && model_->offers(display_, groups_);
  hiding_.offer(offered);
  if (!model_) return;
  const bool on = model_->isOn(display_.id());
  chip_->setKind(on ? PanelChip::Kind::selected : PanelChip::Kind::plain);
  // Checked is what assistive technologies read as the selected state.
  chip_->setChecked(on);
  chip_->setText(working_ ? QString() : label);
  chip_->setEnabled(!working_);
  spinner_->setVisible(working_);
  spinner_->setSpinning(working_);
  placeSpinner();
}

void HiDPIToggle::press() {
  if (!model_ || working_) return;
  const bool on = model_->isOn(display_.id());
  setWorking(true);
  (void)toggle(this, model_, !on, display_);
}

// Static, with its own copy of the display, because the widget can be destroyed while set() is
// suspended. The QPointer is then null and the flag is left alone.
QCoro::Task<> HiDPIToggle::toggle(QPointer<HiDPIToggle> self, HiDPIModel* model, bool on, Display display) {
  co_await model->set(on, std::move(display));
  if (self) self->setWorking(false);
}

void HiDPIToggle::setWorking(bool working) {
  working_ = working;
  reflectModel();
}

void HiDPIToggle::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeSpinner();
}

void HiDPIToggle::placeSpinner() {
  const QSize size = spinner_->sizeHint();
  // Centred by halving the leftover space: a 16 wide spinner in an 80 wide chip starts at x = 32.
  spinner_->setGeometry(QRect(QPoint((chip_->width() - size.width()) / 2, (chip_->height() - size.height()) / 2), size));
}

}  // namespace tarnivox

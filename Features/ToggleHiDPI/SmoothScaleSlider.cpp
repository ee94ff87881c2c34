/*
 * Lets the user pick a scaled width by dragging, and hands it to the model on release. Drags,
 * model signals and setDisplay() all end in reflectModel(), which asks the model for the range,
 * builds the slider when that range changes and refreshes the readout, preview and spinner. While
 * dragged_ is set it overrides the display's current width, from the first movement until the
 * model's asynchronous change has finished. The keep-or-revert banner follows the model's pending
 * change through reflectPending(), which also runs by itself on countdown updates.
 */
#include "Features/ToggleHiDPI/SmoothScaleSlider.hpp"

#include <algorithm>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Entities/Services/Haptics/HapticFeedback.hpp"
#include "Shared/Controls/TransitionBox.hpp"
#include "Features/ToggleHiDPI/HiDPIModel.hpp"
#include "Shared/Controls/WorkingSpinner.hpp"
#include "Shared/Animation/AnimationDriver.hpp"
#include "Shared/Animation/Motion.hpp"
#include "Shared/Controls/ConfirmChange.hpp"
#include "Shared/Controls/MiniDesktop.hpp"
#include "Shared/Controls/ReleaseTuneSlider.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"

namespace tarnivox {

namespace {

const QString keepTitle = QStringLiteral("Оставить масштаб?");
const QString onHelp = QStringLiteral(
    "Любой размер между крупным и мелким. Применится, когда отпустите ползунок; через 15 с вернётся, если не "
    "подтвердить");
const QString offHelp = QStringLiteral(
    "Любой размер между крупным и мелким. Сначала включится чёткий режим (HiDPI): масштаб работает через его "
    "виртуальный экран");

// The faint outline inside the preview's rounded frame, drawn over the miniature.
class PreviewOutline : public QWidget {
 public:
  explicit PreviewOutline(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.1);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the half-unit inset keeps the whole stroke inside the
    // widget: at width 96 the path runs from 0.5 to 95.5 and the line covers 0 to 96.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), SmoothScaleSlider::previewRadius,
                            SmoothScaleSlider::previewRadius);
  }
};

// The preview's frame: the miniature clipped to rounded corners, with the outline over it.
class PreviewFrame : public QWidget {
 public:
  explicit PreviewFrame(QWidget* parent) : QWidget(parent), outline_(new PreviewOutline(this)) {}

 protected:
  void resizeEvent(QResizeEvent*) override {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), SmoothScaleSlider::previewRadius, SmoothScaleSlider::previewRadius);
    // The mask also clips child widgets, which is what rounds the miniature's corners. It is fixed
    // to one size, so it has to be rebuilt on each resize.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    outline_->setGeometry(rect());
    // The outline is created before the miniature is added to the frame, and later siblings stack
    // on top, so it has to be raised to stay visible.
    outline_->raise();
  }

 private:
  PreviewOutline* outline_;
};

QString sizeLabel(std::int64_t width, std::int64_t height) {
  return QString::number(width) + QStringLiteral(" × ") + QString::number(height);
}

}  // namespace

SmoothScaleSlider::SmoothScaleSlider(HiDPIModel* model, HapticFeedback* haptics, Display display,
                                     std::vector<ResolutionGroup> groups, std::optional<std::int64_t> currentWidth,
                                     QWidget* parent)
    : QWidget(parent),
      model_(model),
      haptics_(haptics),
      display_(std::move(display)),
      groups_(std::move(groups)),
      currentWidth_(currentWidth) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  row_ = new QWidget(this);
  auto* row = new QHBoxLayout(row_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(rowSpacing);
  previewFrame_ = new PreviewFrame(row_);
  auto* frameLayout = new QVBoxLayout(previewFrame_);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  preview_ = new MiniDesktop(QSizeF(1, 1), previewFrame_);
  frameLayout->addWidget(preview_);
  row->addWidget(previewFrame_, 0, Qt::AlignVCenter);
  column->addWidget(row_);

  banner_ = new ConfirmChange(
      keepTitle, HiDPIModel::confirmSeconds,
      [this] {
        if (model_) model_->keepScale();
      },
      [this] {
        if (model_) (void)model_->revertScale();
      });
  const bool still = AnimationDriver::shared().reducedMotion();
  bannerBox_ = new TransitionBox(banner_, !still, Motion::spring(0.5, 0.85), false, this);
  column->addWidget(bannerBox_);

  if (model_) {
    connect(model_, &HiDPIModel::activeChanged, this, [this] { reflectModel(); });
    connect(model_, &HiDPIModel::savedChanged, this, [this] { reflectModel(); });
    // Countdown changes refresh the banner alone; the range and the slider don't depend on them.
    connect(model_, &HiDPIModel::pendingScaleChanged, this, [this] { reflectPending(); });
  }
  // Has to come last: it reaches the row, the preview, the banner and its box, which must exist by
  // then. The slider itself is first built in here, once the model offers a scale.
  reflectModel();
}

void SmoothScaleSlider::setDisplay(Display display, std::vector<ResolutionGroup> groups,
                                   std::optional<std::int64_t> currentWidth) {
  display_ = std::move(display);
  groups_ = std::move(groups);
  currentWidth_ = currentWidth;
  reflectModel();
}

// A drag wins, then the current width, then the native width when the current one is unknown. The
// current width is clamped but not snapped: with a range of 1280 to 2560, a display at 3008 shows
// as 2560. Without a scale the result is 0.
std::int64_t SmoothScaleSlider::shownWidth() const {
  if (!scale_) return 0;
  if (dragged_) return scale_->snapped(*dragged_);
  if (!currentWidth_) return scale_->native.width;
  return scale_->range().clamped(*currentWidth_);
}

std::int64_t SmoothScaleSlider::shownHeight() const { return scale_ ? scale_->height(shownWidth()) : 0; }

void SmoothScaleSlider::reflectModel() {
  const auto scale = model_ ? model_->smoothScale(display_, groups_) : std::nullopt;
  hiding_.offer(scale.has_value());
  if (!scale) {
    // The old slider stays in place while hidden. Clearing scale_ makes the next offered scale
    // compare as different, so the slider is then rebuilt.
    scale_.reset();
    reflectPending();
    return;
  }
  // Rebuilds only for a new range. drag() comes through here on each movement, and replacing the
  // slider then would break off the drag in progress.
  if (scale != scale_ || !slider_) {
    scale_ = scale;
    // The slider's own release may have led here.
    retireWidget(std::exchange(slider_, nullptr));
    const auto range = scale_->range();
    std::vector<double> marks;
    for (const auto anchor : scale_->anchors()) marks.push_back(static_cast<double>(anchor));
    slider_ = new ReleaseTuneSlider(QStringLiteral("Плавный масштаб"), static_cast<double>(range.lowerBound),
                                    static_cast<double>(range.upperBound), static_cast<double>(scale_->native.width),
                                    QStringLiteral("родное"), marks, row_);
    slider_->onRelease = [this] { commit(); };
    connect(slider_, &ReleaseTuneSlider::edited, this, [this](double position) { drag(position); });
    static_cast<QHBoxLayout*>(row_->layout())->addWidget(slider_, 1);
    spinner_ = new WorkingSpinner(slider_);
    const double aspect = static_cast<double>(std::max<std::int64_t>(scale_->native.height, 1)) /
                          static_cast<double>(scale_->native.width);
    // The preview keeps the native proportions: for 2560 × 1440 the aspect is 0.5625, giving 96 ×
    // 54. The lower limit of 1 keeps a very flat shape from losing its height.
    previewFrame_->setFixedSize(static_cast<int>(previewWidth), std::max(1, static_cast<int>(previewWidth * aspect)));
  }
  const std::int64_t w = shownWidth();
  const std::int64_t h = shownHeight();
  // During a drag this is the snapped width, so the handle, the readout and the preview agree on
  // the value that a release would apply.
  slider_->setValue(static_cast<double>(w));
  slider_->setReadout(QStringLiteral("Выглядит как ") + sizeLabel(w, h));
  slider_->setEnabled(!working_);
  spinner_->setVisible(working_);
  spinner_->setSpinning(working_);
  placeSpinner();
  preview_->setDesktopSize(QSizeF(static_cast<double>(w), static_cast<double>(h)));
  row_->setToolTip(model_->isOn(display_.id()) ? onHelp : offHelp);
  reflectPending();
}

void SmoothScaleSlider::reflectPending() {
  // The model holds a single pending change for all displays, so the display id decides whether
  // this slider shows the banner.
  const bool mine = model_ && scale_ && model_->pendingScale() && model_->pendingScale()->display == display_.id();
  if (mine) banner_->setSecondsLeft(model_->pendingScale()->secondsLeft);
  bannerBox_->setShown(mine);
}

void SmoothScaleSlider::drag(double position) {
  if (!scale_ || working_) return;
  const auto old = dragged_;
  dragged_ = position;
  const std::int64_t width = scale_->snapped(position);
  // Compares snapped widths rather than raw positions, so moving about within one snapped width
  // gives no repeated tick. The first movement of a drag has nothing to compare with and counts as
  // a move.
  const bool moved = !old || scale_->snapped(*old) != width;
  if (moved) {
    const auto anchors = scale_->anchors();
    // The binary search relies on the anchors being in ascending order.
    if (haptics_ && std::binary_search(anchors.begin(), anchors.end(), width))
      haptics_->perform(HapticFeedback::Pattern::alignment);
  }
  reflectModel();
}

// A release without a preceding drag does nothing, and neither does one during a running change.
// dragged_ is kept on purpose, so the slider goes on showing the chosen width while the model
// works.
void SmoothScaleSlider::commit() {
  if (!dragged_ || !scale_ || !model_ || working_) return;
  const std::int64_t target = scale_->snapped(*dragged_);
  working_ = true;
  reflectModel();
  (void)apply(this, model_, target, display_, groups_);
}

QCoro::Task<> SmoothScaleSlider::apply(QPointer<SmoothScaleSlider> self, HiDPIModel* model, std::int64_t width,
                                       Display display, std::vector<ResolutionGroup> groups) {
  // Passing false leaves the change unconfirmed, which is what starts the model's countdown and
  // brings up the banner.
  co_await model->setScale(width, std::move(display), std::move(groups), false);
  if (!self) co_return;
  // From here the slider shows the width last given to setDisplay() again, so after a failed
  // change it falls back to the display's current width.
  self->dragged_.reset();
  self->working_ = false;
  self->reflectModel();
}

void SmoothScaleSlider::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeSpinner();
}

void SmoothScaleSlider::placeSpinner() {
  // A resize can arrive before any scale was offered, when neither the slider nor its spinner
  // exists yet.
  if (!slider_ || !spinner_) return;
  const QSize size = spinner_->sizeHint();
  // Over the top edge of the slider, centred.
  spinner_->setGeometry(QRect(QPoint((slider_->width() - size.width()) / 2, 0), size));
}

}  // namespace tarnivox

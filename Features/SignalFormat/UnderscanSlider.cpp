/*
 * Shows a display's underscan as a shrink that grows from 0, the reverse of the model's value,
 * which falls from its upper bound. While the user drags, the shrink lives in `dragged_` and moves
 * only the slider, the readout and the preview. Letting go turns it back into an underscan value
 * and hands it to the model. Every change, from the user or the model, ends in `reflectModel`,
 * which redraws from `shownShrink`.
 */
#include "Features/SignalFormat/UnderscanSlider.hpp"

#include <cmath>

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Features/SignalFormat/SignalFormatModel.hpp"
#include "Shared/Controls/ReleaseTuneSlider.hpp"
#include "Shared/Controls/TuneGroup.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Controls/ReflectionGuard.hpp"

namespace tarnivox {

// The preview: a black screen with a colourful picture scaled about its centre.
class UnderscanSlider::Television : public QWidget {
 public:
  Television() {
    setFixedSize(televisionSize.toSize());
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setPicture(double scale) {
    if (scale == picture_) return;
    picture_ = scale;
    update();
  }
  double picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(QPointF(0, 0), televisionSize);
    QPainterPath shape;
    shape.addRoundedRect(frame, televisionRadius, televisionRadius);
    painter.setClipPath(shape);
    painter.fillRect(frame, Qt::black);
    const double w = frame.width() * picture_;
    const double h = frame.height() * picture_;
    // Centred on the frame, so the black margin is equal on opposite sides: a scale of 0.9 leaves
    // 3.2 points left and right of the 64-point screen.
    const QRectF picture(frame.center().x() - w / 2, frame.center().y() - h / 2, w, h);
    // The gradient spans the picture and not the screen, so its colours shrink along with it
    // instead of being cut off.
    QLinearGradient gradient(picture.topLeft(), picture.bottomRight());
    gradient.setColorAt(0, Panel::indigo());
    gradient.setColorAt(0.5, Panel::pink());
    gradient.setColorAt(1, Panel::orange());
    painter.fillRect(picture, gradient);
    painter.setClipping(false);
    painter.setPen(QPen(Panel::withOpacity(Panel::primary(palette()), outlineOpacity), televisionOutline));
    painter.setBrush(Qt::NoBrush);
    // A pen straddles its path. Moving the path in by half the width, 0.75 here, keeps the whole
    // 1.5-point outline inside the widget.
    const double inset = televisionOutline / 2;
    painter.drawRoundedRect(frame.adjusted(inset, inset, -inset, -inset), televisionRadius, televisionRadius);
  }

 private:
  double picture_ = 1;
};

QString UnderscanSlider::readout(double shrink) {
  // A shrink of 0.05 reads as 5 and one of 0.125 as 13, since 12.5 rounds up.
  const auto percent = static_cast<long long>(std::round(shrink * 100));  // half away from zero
  return QStringLiteral("\u2212") + QString::number(percent) + QStringLiteral(" %");
}

UnderscanSlider::UnderscanSlider(DisplayID display, SignalFormatModel* model, QWidget* parent)
    : QWidget(parent), display_(display), model_(model) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  if (!model_) {
    // The slider and the television stay null from here on, and `pictureScale` then answers 1.
    hiding_.offer(false);
    return;
  }
  auto* content = new QWidget;
  row_ = new QHBoxLayout(content);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(spacing);
  television_ = new Television;
  row_->addWidget(television_, 0, Qt::AlignVCenter);
  auto* group = new TuneGroup(QStringLiteral("Подгонка под экран"), QStringLiteral("arrow.down.right.and.arrow.up.left"),
                              Panel::teal(), content);
  group->setToolTip(QStringLiteral("Если телевизор обрезает края картинки, уменьшите её, чтобы панели и меню поместились"));
  outer->addWidget(group);
  connect(model_, &SignalFormatModel::underscansChanged, this, &UnderscanSlider::reflectModel);
  reflectModel();
}

double UnderscanSlider::shownShrink() const {
  // A running drag wins over the model, so an underscan change arriving meanwhile does not pull
  // the slider from under the user.
  if (dragged_) return *dragged_;
  const auto underscan = model_ ? model_->underscan(display_) : std::nullopt;
  // With an upper bound of 1 and a value of 0.95 the shrink is 0.05.
  return underscan ? underscan->range.upperBound - underscan->value : 0;
}

double UnderscanSlider::pictureScale() const { return television_ ? television_->picture() : 1; }

void UnderscanSlider::reflectModel() {
  const auto underscan = model_ ? model_->underscan(display_) : std::nullopt;
  hiding_.offer(underscan.has_value());
  if (!underscan) return;
  // The bounds are given to the slider when it is made, so another range needs a new slider. An
  // unchanged range keeps the present one, which matters because this also runs on each step of a
  // drag.
  if (!slider_ || sliderRange_ != underscan->range) {
    retireWidget(std::exchange(slider_, nullptr));
    sliderRange_ = underscan->range;
    slider_ = new ReleaseTuneSlider(QStringLiteral("Уменьшить картинку"), 0,
                                    underscan->range.upperBound - underscan->range.lowerBound, 0, std::nullopt, {});
    connect(slider_, &ReleaseTuneSlider::edited, this, [this](double shrink) {
      dragged_ = shrink;
      reflectModel();
    });
    slider_->onRelease = [this] {
      if (!dragged_ || !model_) return;
      const auto now = model_->underscan(display_);
      const double shrink = *dragged_;
      // Cleared before the model is told: its signal runs `reflectModel` during the call, which
      // must already show the stored value.
      dragged_.reset();
      // The range is read afresh at release, and the shrink is taken from its upper bound to get
      // the value back. If the display no longer reports an underscan, the drag is simply dropped.
      if (now) model_->setUnderscan(now->range.upperBound - shrink, display_);
      reflectModel();  // back to the stored value when the change was refused
    };
    row_->addWidget(slider_, 1);
  }
  const double shrink = shownShrink();
  slider_->setValue(shrink);
  slider_->setReadout(readout(shrink));
  television_->setPicture(1 - shrink);
}

}  // namespace tarnivox

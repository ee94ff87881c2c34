/*
 * Lets the user turn one display by clicking a segment, and shows what the model says about it. A
 * click goes to RotationModel::rotate() and changes nothing here directly; the model's three
 * signals lead back to reflectModel(), which sets the selection and the confirmation lines from
 * the model's state. segments_ follows the order of DisplayRotation::all, and reflectModel()
 * relies on that to pair them by index.
 */
#include "Features/RotateDisplay/RotationPicker.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Entities/Rotation/DisplayRotation.hpp"
#include "Features/RotateDisplay/RotationModel.hpp"
#include "Shared/Controls/ConfirmChangeLines.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

RotationPicker::RotationPicker(DisplayID display, RotationModel* model, QWidget* parent, ConfirmChange::Shape banner)
    : QWidget(parent), display_(display), model_(model) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  // Without a model track_ stays null and segments_ empty, which is why paintEvent() tests track_
  // first.
  if (!model_) {
    hiding_.offer(false);
    return;
  }

  track_ = new QWidget;
  auto* row = new QHBoxLayout(track_);
  row->setContentsMargins(segmentInset, segmentInset, segmentInset, segmentInset);
  row->setSpacing(segmentSpacing);
  for (const auto degrees : DisplayRotation::all) {
    auto* segment = new PanelChip(QString());
    segment->setSymbol(QStringLiteral("display"));
    segment->setSymbolRotation(double(degrees));
    const QString label = QString::number(degrees) + QStringLiteral("°");
    segment->setToolTip(label);
    segment->setAccessibleName(label);
    segment->setCursor(Qt::PointingHandCursor);
    // Passing false leaves the rotation unconfirmed, so the model starts its countdown unless this
    // goes back to the previous degrees.
    connect(segment, &PanelChip::clicked, this, [this, degrees] {
      if (model_) model_->rotate(display_, degrees, false);
    });
    row->addWidget(segment);
    segments_.push_back(segment);
  }
  column->addWidget(track_, 0, Qt::AlignLeft);

  confirm_ =
      ConfirmChangeLines::addTo(*column, QStringLiteral("Оставить поворот?"), RotationModel::confirmSeconds, model_, banner);

  connect(model_, &RotationModel::rotationsChanged, this, &RotationPicker::reflectModel);
  connect(model_, &RotationModel::pendingChanged, this, &RotationPicker::reflectModel);
  connect(model_, &RotationModel::errorsChanged, this, &RotationPicker::reflectModel);
  reflectModel();
}

void RotationPicker::reflectModel() {
  const bool offered = model_ && model_->isSupported(display_);
  hiding_.offer(offered);
  if (!offered) return;
  const auto current = model_->rotation(display_);
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    // A rotation outside DisplayRotation::all matches no segment, so none is marked.
    const bool selected = DisplayRotation::all[i] == current;
    segments_[i]->setKind(selected ? PanelChip::Kind::selected : PanelChip::Kind::plain);
    segments_[i]->setAccessibleDescription(selected ? QStringLiteral("выбрано") : QString());
  }
  confirm_.reflect(model_->pending(), model_->errors(), display_);
}

void RotationPicker::paintEvent(QPaintEvent*) {
  if (!track_) return;
  // The segments' shared capsule track.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Panel::withOpacity(Panel::primary(palette()), trackOpacity));
  // The track is a plain widget, so what the picker draws at its geometry shows through behind the
  // segments. Half the height as radius rounds the ends fully: a height of 30 gives 15.
  const QRectF track = track_->geometry();
  painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
}

}  // namespace tarnivox

#include "Features/RestoreConfiguration/RestoreToast.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <memory>

#include "Shared/Controls/TransitionBox.hpp"
#include "Features/RestoreConfiguration/RestoreModel.hpp"
#include "Shared/Animation/AnimationDriver.hpp"
#include "Shared/Controls/LinkPointer.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Shadow.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

// The capsule itself: background, border and the restore symbol, behind the row's controls.
class Capsule : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(shape, RestoreToast::cornerRadius, RestoreToast::cornerRadius);
    painter.fillPath(path, palette().color(QPalette::Base));
    painter.setPen(QPen(Panel::withOpacity(Panel::primary(palette()), RestoreToast::borderOpacity), 1));
    painter.drawPath(path);
    const QPointF centre(RestoreToast::leadingInset + RestoreToast::symbolPoints / 2, height() / 2.0);
    Symbols::paint(painter, "clock.arrow.circlepath", centre, RestoreToast::symbolPoints, Panel::accent(),
                   QFont::Medium);
  }
};

// The room around the capsule, where its shadow is painted. The shadow is painted here rather
// than by a graphics effect on the capsule: the transition fades this holder through an effect
// of its own, and an effect inside another one paints its source with a second painter on the
// device the first one holds.
class ShadowRoom : public QWidget {
 public:
  explicit ShadowRoom(QWidget* capsule) : capsule_(capsule) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (capsule_->geometry().isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(capsule_->geometry()), RestoreToast::cornerRadius, RestoreToast::cornerRadius);
    paintShadow(painter, path, QColor::fromRgbF(0, 0, 0, static_cast<float>(RestoreToast::shadowOpacity)),
                RestoreToast::shadowRadius, QPointF(0, RestoreToast::shadowOffset));
  }

 private:
  QWidget* capsule_;
};

}  // namespace

RestoreToast::RestoreToast(RestoreModel& model, QWidget* parent, Start start) : QWidget(parent), model_(model) {
  const QFont font = Panel::systemFont(fontPoints, QFont::Medium);
  auto* capsule = new Capsule;
  capsule->setMinimumHeight(minimumRowHeight);
  auto* row = new QHBoxLayout(capsule);
  // The close button keeps 6 points of its own before the row's trailing inset.
  row->setContentsMargins(leadingInset + static_cast<int>(symbolPoints) + itemSpacing, verticalInset,
                          trailingInset + closeSpacing, verticalInset);
  row->setSpacing(itemSpacing);
  message_ = new QLabel;
  message_->setFont(font);
  message_->setWordWrap(true);
  message_->setMaximumHeight(2 * QFontMetrics(font).lineSpacing() + 2);
  message_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  row->addWidget(message_, 1);
  undo_ = new PanelChip(QStringLiteral("Отменить"), PanelChip::Kind::selected);
  row->addWidget(undo_, 0, Qt::AlignVCenter);
  close_ = new SymbolButton(QStringLiteral("xmark"), QStringLiteral("Закрыть"), fontPoints, QFont::Medium);
  close_->setColour(Panel::secondary(palette()));
  usePointingHandWhileEnabled(*close_);
  row->addWidget(close_, 0, Qt::AlignVCenter);

  // The shadow needs room around the capsule; the transition fades this holder.
  auto* holder = new ShadowRoom(capsule);
  auto* margins = new QHBoxLayout(holder);
  const int room = static_cast<int>(shadowRadius);
  margins->setContentsMargins(room, room, room, room + static_cast<int>(shadowOffset));
  margins->addWidget(capsule);

  const bool still = AnimationDriver::shared().reducedMotion();
  const bool shownAtOnce = start == Start::asTheModelStands && model_.restored().has_value();
  box_ = new TransitionBox(holder, !still, Motion::spring(0.45, 0.9), shownAtOnce, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(box_);

  connect(undo_, &PanelChip::clicked, this, [this] { model_.undo(); });
  connect(close_, &SymbolButton::clicked, this, [this] { model_.dismiss(); });
  connect(box_, &TransitionBox::wentOut, this, [this] {
    if (!model_.restored()) hiding_.offer(false);
  });
  connect(&model_, &RestoreModel::restoredChanged, this, &RestoreToast::reflectModel);
  reflectModel();
}

void RestoreToast::makeWhenRestored(RestoreModel& model, QWidget& parent, std::function<void(RestoreToast&)> made) {
  // Made in a parent that may be on screen already, where a new child stays hidden until shown.
  const auto make = [&model, &parent, made](Start start) {
    auto* toast = new RestoreToast(model, &parent, start);
    toast->show();
    made(*toast);
  };
  if (model.restored()) return make(Start::asTheModelStands);
  // The first restore makes it; the connection goes with that, or with the parent.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = connect(&model, &RestoreModel::restoredChanged, &parent, [&model, make, connection] {
    if (!model.restored()) return;
    QObject::disconnect(*connection);
    make(Start::comingIn);
  });
}

void RestoreToast::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) close_->setColour(Panel::secondary(palette()));
}

void RestoreToast::reflectModel() {
  const auto& restored = model_.restored();
  if (restored) {
    message_->setText(text(QString::fromStdString(restored->summary)));
    hiding_.offer(true);
  } else if (!box_->isPresent()) {
    hiding_.offer(false);
  }
  box_->setShown(restored.has_value());
}

}  // namespace tarnivox

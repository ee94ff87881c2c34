/*
 * Draws a rounded chip with a symbol, a label and an install button, and keeps it in step with the
 * model. Each availableVersionChanged runs reflectModel, which rebuilds the text, tells the hiding
 * helper whether there is a version and repaints. The symbol is no child widget: the layout only
 * reserves room for it, so the constructor's spacing and symbolRect have to agree.
 */
#include "Features/UpdateApp/UpdateNotice.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "Features/UpdateApp/UpdatesModel.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

// A label of at most two lines: what does not fit ends the second line with an ellipsis.
class TwoLineLabel : public QLabel {
 public:
  void setFullText(const QString& text) {
    full_ = text;
    elide();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    elide();
  }

 private:
  // Lays the full text out at the current width and asks for a third line: if there is one,
  // everything from the start of the second line is squeezed into one elided line. It starts from
  // full_, not from the shown text, so a label that grows wider gets its words back.
  void elide() {
    const double width = contentsRect().width();
    QTextLayout layout(full_, font());
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (first.isValid()) first.setLineWidth(width);
    QTextLine second = layout.createLine();
    if (second.isValid()) second.setLineWidth(width);
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    const QString shown = !more || !second.isValid()
                              ? full_
                              : full_.left(second.textStart()) +
                                    fontMetrics().elidedText(full_.mid(second.textStart()), Qt::ElideRight,
                                                             static_cast<int>(width));
    // Setting text can trigger a new layout and another resize, so unchanged text is not set
    // again.
    if (shown != text()) setText(shown);
  }

  QString full_;
};

}  // namespace

UpdateNotice::UpdateNotice(UpdatesModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setMinimumHeight(static_cast<int>(minimumHeight));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(static_cast<int>(leadingInset), static_cast<int>(verticalInset),
                          static_cast<int>(trailingInset), static_cast<int>(verticalInset));
  row->setSpacing(static_cast<int>(spacing));
  // The symbol is painted into this space (a layout puts no spacing beside a spacer).
  row->addSpacing(static_cast<int>(symbolPoints + spacing));

  label_ = new TwoLineLabel;
  label_->setFont(Panel::systemFont(fontPoints, QFont::Medium));
  label_->setWordWrap(true);
  label_->setTextFormat(Qt::PlainText);
  label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(label_, 1, Qt::AlignVCenter);

  install_ = new PanelChip(QStringLiteral("Установить"), PanelChip::Kind::selected);
  install_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  row->addWidget(install_, 0, Qt::AlignVCenter);
  connect(install_, &PanelChip::clicked, this, [this] { model_.check(); });

  connect(&model_, &UpdatesModel::availableVersionChanged, this, &UpdateNotice::reflectModel);
  // The signal reports only later changes; a version already waiting is picked up here.
  reflectModel();
}

// In a widget 38 high the square starts at x 14 and y 19 - 8.5 = 10.5. It ends at x 31, and the
// label begins at 14 + 17 + 12 = 43.
QRectF UpdateNotice::symbolRect(const QRectF& bounds) {
  return {bounds.left() + leadingInset, bounds.center().y() - symbolPoints / 2, symbolPoints, symbolPoints};
}

void UpdateNotice::reflectModel() {
  const auto& version = model_.availableVersion();
  const QString text = version ? QStringLiteral("Доступно обновление ") + QString::fromStdString(*version) : QString();
  static_cast<TwoLineLabel*>(label_)->setFullText(text);
  setAccessibleName(text);
  hiding_.offer(version.has_value());
  update();
}

void UpdateNotice::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The pen is centred on the path, so half its width, 0.5, comes off each side to keep the
  // outline inside the widget.
  const QRectF bounds = QRectF(rect()).adjusted(outlineWidth / 2, outlineWidth / 2, -outlineWidth / 2, -outlineWidth / 2);
  QColor outline = Panel::primary(palette());
  outline.setAlphaF(static_cast<float>(outlineOpacity));
  painter.setPen(QPen(outline, outlineWidth));
  painter.setBrush(palette().color(QPalette::Base));
  painter.drawRoundedRect(bounds, cornerRadius, cornerRadius);
  const QRectF symbol = symbolRect(rect());
  Symbols::paint(painter, "arrow.down.circle.fill", symbol.center(), symbolPoints, Panel::accent());
}

}  // namespace tarnivox

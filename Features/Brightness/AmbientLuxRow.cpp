/*
 * Shows the light reading of one display's own sensor and polls for it only while the row is
 * visible. Polling starts from the show event or from a change of sensor, and hiding the row drops
 * both timers. Each read() keeps the value in lux_ and requests a repaint; paintEvent() draws that
 * stored value and does not ask the model.
 */
#include "Features/Brightness/AmbientLuxRow.hpp"

#include <cmath>

#include <QLocale>
#include <QPainter>

#include "Features/Brightness/BrightnessSyncModel.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {
const QString title = QStringLiteral("Датчик освещённости");
}

AmbientLuxRow::AmbientLuxRow(DisplayID display, BrightnessSyncModel& model, Clock& clock, QWidget* parent)
    : QWidget(parent), display_(display), model_(model), clock_(clock) {
  setAccessibleName(title);
  connect(&model_, &BrightnessSyncModel::sensorsChanged, this, &AmbientLuxRow::reflectSensors);
  reflectSensors();
}

void AmbientLuxRow::reflectSensors() {
  const auto sensor = model_.sensor(display_);
  const std::optional<std::string> id = sensor ? std::optional(sensor->id) : std::nullopt;
  hiding_.offer(id.has_value());  // no sensor of its own: no row
  // A signal that leaves this display's sensor as it was must not restart the running timers.
  if (id == sensorID_) return;
  sensorID_ = id;
  // Another sensor: the reading starts over.
  poll_.reset();
  firstRead_.reset();
  // A row that is still hidden begins reading in showEvent() instead.
  if (isVisible()) startReading();
}

void AmbientLuxRow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A running poll means reflectSensors() has already started the reading.
  if (!poll_) startReading();
}

void AmbientLuxRow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  poll_.reset();
  firstRead_.reset();
}

void AmbientLuxRow::startReading() {
  if (!sensorID_) return;
  // The immediate read fills the row at once; the repeating timer alone would leave it waiting for
  // a whole interval.
  firstRead_ = clock_.schedule(Duration::zero(), [this] { read(); });
  poll_ = clock_.repeat(interval, [this] { read(); });
}

void AmbientLuxRow::read() {
  const auto now = sensorID_ ? model_.lux(*sensorID_) : std::nullopt;
  // Repaints only when the value differs, including a change to or from no reading, which is drawn
  // as a dash.
  if (now == lux_) return;
  lux_ = now;
  update();
}

QString AmbientLuxRow::luxUnit(const QLocale& locale) {
  return locale.language() == QLocale::Russian ? QStringLiteral("лк") : QStringLiteral("lx");
}

QString AmbientLuxRow::readingText() const {
  if (!lux_) return QStringLiteral("—");
  // Halves round away from zero, so 2.5 shows as 3. The no-break space keeps number and unit
  // together.
  return QLocale().toString(std::round(*lux_), 'f', 0) + QChar(0x00A0) + luxUnit(QLocale());
}

QSize AmbientLuxRow::sizeHint() const {
  const QFontMetricsF metrics(Panel::captionFont());
  // Reserves room for a five-digit reading whatever the current value is, so the hint does not
  // change as the light does. The 12 keeps title and reading apart.
  const double width = symbolPoints + symbolGap + metrics.horizontalAdvance(title) + 12 +
                       metrics.horizontalAdvance(QStringLiteral("00000\u00a0") + luxUnit(QLocale()));
  return QSize(int(std::ceil(width)), int(std::ceil(std::max(metrics.height(), symbolPoints))));
}

void AmbientLuxRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = Panel::secondary(palette());
  const QRectF bounds = rect();
  Symbols::paint(painter, "sun.max", QPointF(symbolPoints / 2, bounds.center().y()), symbolPoints, colour);
  painter.setFont(Panel::captionFont());
  painter.setPen(colour);
  const QRectF text = bounds.adjusted(symbolPoints + symbolGap, 0, 0, 0);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, title);
  // Shares one rectangle with the title, aligned to the opposite edge.
  painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, readingText());
}

}  // namespace tarnivox

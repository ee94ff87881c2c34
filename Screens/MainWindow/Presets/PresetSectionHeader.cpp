/*
 * Draws a display's section header and reports its inclusion to accessibility. setSettings is the
 * one way in for state: it stores the settings, refreshes the summary and asks for a repaint, and
 * painting then derives the cover, badge, border and mark from what is stored. The layout only
 * reserves room for the miniature and the mark, and the header paints both itself. The wording of
 * the summary and the darkness of the cover come from PresetEditorState.
 */
#include "Screens/MainWindow/Presets/PresetSectionHeader.hpp"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "Screens/MainWindow/Presets/PresetEditorState.hpp"
#include "Shared/Controls/SelectableAccessible.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

constexpr double greyOpacity = 0.35;
constexpr double badgeOpacity = 0.55;
constexpr double badgePoints = 9;
constexpr double boostBorder = 2;
constexpr double sectionMarkOpacity = 0.3;

// Qt offers objects of other classes to this factory too, and null leaves those to the other
// factories. The class name is compared as text, so it must follow any renaming of the class or
// its namespace. The lambda reads the inclusion when it is called, so it can't go stale.
QAccessibleInterface* sectionHeaderAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String("tarnivox::PresetSectionHeader") || !object->isWidgetType()) return nullptr;
  auto* header = static_cast<PresetSectionHeader*>(object);
  return new SelectableAccessible(header, QAccessible::Button, [header] { return std::optional(header->isIncluded()); });
}

}  // namespace

PresetSectionHeader::PresetSectionHeader(const QString& title, bool hasDisplay, QWidget* parent)
    : QAbstractButton(parent),
      hasDisplay_(hasDisplay),
      preview_(new QWidget),
      title_(new QLabel(title)),
      summary_(Panel::captionLabel(QString())) {
  // A static local is initialised once, so the factory is installed along with the first header
  // and not again for later ones.
  static const bool installed = [] {
    QAccessible::installFactory(sectionHeaderAccessible);
    return true;
  }();
  (void)installed;
  setAccessibleName(title);
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  // 104 × 37 / 58 is about 66.3, so the height is rounded up to 67 to keep the fractional frame
  // inside the reserved area.
  preview_->setFixedSize(int(previewWidth), int(std::ceil(previewHeight)));
  preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(preview_, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_->setFont(Panel::titleFont());
  summary_->setWordWrap(false);
  texts->addStretch(1);
  texts->addWidget(title_);
  texts->addWidget(summary_);
  texts->addStretch(1);
  row->addLayout(texts, 1);
  // Keeps 18 + 8 = 26 pixels free at the right end, so that long texts don't run under the mark.
  row->addSpacing(int(markPoints) + 8);
  // Starts as left out, which also fills the summary. Inclusion doesn't change here, so nothing is
  // announced.
  setSettings(std::nullopt);
}

void PresetSectionHeader::setSettings(std::optional<DisplaySettings> settings) {
  // Read before settings_ is replaced. Editing a value of an included display changes the summary
  // but is not announced as a selection change.
  const bool was = isIncluded();
  settings_ = std::move(settings);
  summary_->setText(PresetEditorState::summary(hasDisplay_, settings_ ? &*settings_ : nullptr));
  setAccessibleDescription(summary_->text());
  if (was != isIncluded()) announceSelectionChange(*this);
  update();
}

double PresetSectionHeader::dim() const { return PresetEditorState::dim(settings_ ? &*settings_ : nullptr); }

std::optional<QString> PresetSectionHeader::badge() const {
  // No badge when the display is left out, nor when it is included without a mode. A stored 2560
  // by 1440 mode reads "2560×1440".
  if (!settings_ || !settings_->mode) return std::nullopt;
  return QStringLiteral("%1×%2").arg(settings_->mode->width).arg(settings_->mode->height);
}

void PresetSectionHeader::paintPreview(QPainter& painter, const QRectF& frame) const {
  painter.save();
  painter.setOpacity(previewOpacity());
  QPainterPath shape;
  shape.addRoundedRect(frame, previewRadius, previewRadius);
  QLinearGradient grey(frame.topLeft(), frame.bottomLeft());
  grey.setColorAt(0, Panel::withOpacity(QColor(150, 150, 156), greyOpacity));
  grey.setColorAt(1, Panel::withOpacity(QColor(100, 100, 106), greyOpacity));
  painter.fillPath(shape, grey);
  Symbols::paint(painter, "display", frame.center(), 22, Panel::secondary(palette()));
  // The order matters: the cover goes over the grey and the symbol to darken them, while the badge
  // and the border come after it and stay readable even under a blackout's full black.
  painter.fillPath(shape, Panel::withOpacity(Qt::black, dim()));
  if (const auto text = badge()) {
    QFont font = Panel::systemFont(badgePoints, QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    const QFontMetricsF metrics(font);
    // The extra 10 and 4 leave 5 pixels at each side of the text and 2 above and below.
    const QSizeF size(metrics.horizontalAdvance(*text) + 10, metrics.height() + 4);
    const QRectF capsule(frame.left() + 4, frame.bottom() - 4 - size.height(), size.width(), size.height());
    Panel::fillCapsule(painter, capsule, Panel::withOpacity(Qt::black, badgeOpacity));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(capsule, Qt::AlignCenter, *text);
  }
  if (hasBoostBorder()) {
    QPainterPath border;
    // A pen is centred on its path, so moving the path in by half of the 2-pixel width keeps the
    // whole stroke inside the frame. The radius shrinks alike, from 7 to 6, to follow the
    // miniature's corners.
    const double inset = boostBorder / 2;
    border.addRoundedRect(frame.adjusted(inset, inset, -inset, -inset), previewRadius - inset, previewRadius - inset);
    painter.setPen(QPen(Panel::orange(), boostBorder));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);
  }
  painter.restore();
}

void PresetSectionHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Takes the position from the laid-out placeholder but the size from the exact constants, not
  // the rounded-up widget height.
  const QRectF frame(preview_->geometry().left(), preview_->geometry().top(), previewWidth, previewHeight);
  paintPreview(painter, frame);
  const bool included = isIncluded();
  Symbols::paint(painter, included ? "checkmark.circle.fill" : "circle",
                 QPointF(width() - markPoints / 2 - 2, height() / 2.0), markPoints,
                 included ? Panel::accent() : Panel::withOpacity(Panel::primary(palette()), sectionMarkOpacity));
}

}  // namespace tarnivox

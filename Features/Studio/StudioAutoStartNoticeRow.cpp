/*
 * Lays out one notice about the studio's automatic start as a row: a painted bolt, a wrapping
 * sentence, an action chip and a close button. The notice is copied in at construction and
 * everything is derived from it once, so a different notice needs a new row. The row changes
 * nothing itself: clicks go to the model or the opener, both held by reference, which must
 * therefore outlive it.
 */
#include "Features/Studio/StudioAutoStartNoticeRow.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "Entities/Services/Common/URLOpener.hpp"
#include "Features/Studio/StudioSection.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Controls/SymbolButton.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {

constexpr double boltPoints = 11;

// The accent bolt before the text; decorative.
class Bolt : public QWidget {
 public:
  // The fixed 14-point box leaves room around the 11-point symbol, which is painted about the
  // box's centre.
  explicit Bolt(QWidget* parent) : QWidget(parent) { setFixedSize(14, 14); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, "bolt.fill", QRectF(rect()).center(), boltPoints, Panel::accent());
  }
};

}  // namespace

// The permission case is tested first and uses neither name nor mode. Otherwise a notice without a
// mode names just the display, and one with a mode adds its title.
QString StudioAutoStartNoticeRow::text(const StudioModel::AutoStartNotice& notice) {
  const QString name = QString::fromStdString(notice.display);
  if (notice.kind == StudioModel::AutoStartNotice::Kind::needsPermission)
    return QStringLiteral("Не запустилась: нужна «Запись экрана»");
  if (!notice.mode) return QStringLiteral("Включилась автоматически — подключён «") + name + QStringLiteral("»");
  return QStringLiteral("Включилась автоматически — «") + name + QStringLiteral("» в режиме ") +
         QString::fromStdString(notice.mode->title());
}

StudioAutoStartNoticeRow::StudioAutoStartNoticeRow(StudioModel::AutoStartNotice notice, StudioModel& model,
                                                   URLOpener& opener, QWidget* parent)
    : QWidget(parent), notice_(std::move(notice)), model_(model), opener_(opener) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 5, 8, 5);
  row->setSpacing(8);
  row->addWidget(new Bolt(this));
  // Reads the member, because the constructor's parameter has already been moved from.
  text_ = new QLabel(text(notice_), this);
  // A display name containing markup must appear literally; a label's default format would try to
  // detect rich text.
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  text_->setFont(Panel::captionFont());
  // The stretch gives spare width to the text, so the chip and the close button stay at the
  // trailing edge.
  row->addWidget(text_, 1);
  row->addSpacing(4);
  // The kind is fixed for the row's life, so the chip's title and its click handler are chosen
  // once here.
  const bool permission = notice_.kind == StudioModel::AutoStartNotice::Kind::needsPermission;
  action_ = new PanelChip(permission ? QStringLiteral("Настройки") : QStringLiteral("Выключить"),
                          PanelChip::Kind::selected, this);
  if (permission) {
    action_->setToolTip(QStringLiteral("Открыть разрешение «Запись экрана» в настройках системы"));
    connect(action_, &QAbstractButton::clicked, this,
            [this] { opener_.open(StudioSection::screenRecordingSettings().toStdString()); });
    action_->hide();  // No settings page of this desktop grants screen recording: nothing to open.
  } else {
    connect(action_, &QAbstractButton::clicked, this, [this] { model_.stop(); });
  }
  row->addWidget(action_);
  close_ = new SymbolButton(QStringLiteral("xmark"), QStringLiteral("Закрыть"), 10, QFont::DemiBold, this);
  close_->setColour(Panel::secondary(palette()));
  close_->setCursor(Qt::PointingHandCursor);
  connect(close_, &QAbstractButton::clicked, this, [this] { model_.dismissAutoStartNotice(); });
  row->addWidget(close_);
}

// Fills just the rounded shape, so the corners keep showing whatever lies behind the row. The
// colour is resolved against the current palette at each paint.
void StudioAutoStartNoticeRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  painter.fillPath(shape, Panel::chip.resolved(palette()));
}

}  // namespace tarnivox

#include "Features/Blackout/BlackoutCountdown.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "Features/Blackout/BlackoutModel.hpp"
#include "Shared/Controls/NumericText.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

namespace {
const QString before = QStringLiteral("Экран погаснет через ");
const QString after = QStringLiteral(" с");

QLabel* nameLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setFont(Panel::nameFont());
  return label;
}
}  // namespace

BlackoutCountdown::BlackoutCountdown(DisplayID display, BlackoutModel* model, QWidget* parent)
    : QWidget(parent), display_(display), model_(model) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  if (!model_) return;

  // "Экран погаснет через 3 с", with only the number rolling as it counts down.
  seconds_ = new NumericText;
  seconds_->setFont(Panel::nameFont());
  seconds_->setMotion(Motion::spring(0.2, 0.85));
  warning_ = new QWidget;
  auto* warningLine = new QHBoxLayout(warning_);
  warningLine->setContentsMargins(0, 0, 0, 0);
  warningLine->setSpacing(0);
  warningLine->addWidget(nameLabel(before));
  warningLine->addWidget(seconds_);
  warningLine->addWidget(nameLabel(after));
  warningLine->addStretch(1);

  auto* caption = new QLabel(
      QStringLiteral("Монитор не выключится, экран просто станет чёрным. Вернуть — любая клавиша или эта же кнопка"));
  caption->setTextFormat(Qt::PlainText);
  caption->setWordWrap(true);
  Panel::styleAsCaption(*caption);

  auto* text = new QVBoxLayout;
  text->setContentsMargins(0, 0, 0, 0);
  text->setSpacing(lineSpacing);
  text->addWidget(warning_);
  text->addWidget(caption);

  cancel_ = new PanelChip(QStringLiteral("Отмена"), PanelChip::Kind::hot);
  connect(cancel_, &PanelChip::clicked, this, [this] {
    if (model_) model_->cancelCountdown();
  });

  content_ = new QWidget;
  auto* row = new QHBoxLayout(content_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  row->addLayout(text, 1);  // takes the width left, so the button keeps to the trailing edge
  row->addWidget(cancel_, 0, Qt::AlignTop);
  outer->addWidget(content_);

  connect(model_, &BlackoutModel::countdownChanged, this, &BlackoutCountdown::reflectModel);
  reflectModel();
}

bool BlackoutCountdown::isShowingCountdown() const { return content_ && !content_->isHidden(); }

QString BlackoutCountdown::warningText() const {
  if (!isShowingCountdown()) return {};
  return before + seconds_->text() + after;
}

void BlackoutCountdown::reflectModel() {
  const bool counting = model_ && model_->isCountingDown(display_);
  if (counting) {
    const int left = model_->countdown()->secondsLeft;
    seconds_->setText(QLocale().toString(left), left);
    warning_->setAccessibleName(before + QLocale().toString(left) + after);
  }
  content_->setHidden(!counting);
}

}  // namespace tarnivox

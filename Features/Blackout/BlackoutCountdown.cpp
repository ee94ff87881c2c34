/*
 * Builds a warning row with a cancel button and shows or hides it as the model's countdown
 * changes. The widget itself stays in place; what appears and disappears is content_, which holds
 * the whole row. Each countdownChanged signal leads to reflectModel(), and the button only asks
 * the model to cancel, so the row disappears through that same signal.
 */
#include "Features/Blackout/BlackoutCountdown.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Features/Blackout/BlackoutModel.hpp"
#include "Shared/Controls/CountdownLine.hpp"
#include "Shared/Controls/NumericText.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/Panel.hpp"

namespace tarnivox {

BlackoutCountdown::BlackoutCountdown(DisplayID display, BlackoutModel* model, QWidget* parent)
    : QWidget(parent), display_(display), model_(model) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // Without a model, content_, warning_ and cancel_ stay null and nothing is connected, so
  // reflectModel() never runs on them.
  if (!model_) return;

  // "Экран погаснет через 3 с", with only the number rolling as it counts down.
  warning_ = new CountdownLine(QStringLiteral("Экран погаснет через "), QStringLiteral(" с"), Panel::nameFont());
  warning_->number()->setMotion(Motion::spring(0.2, 0.85));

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
  // Comes after content_ has been added to the layout and so has a parent; showing it earlier
  // would open it as a window of its own.
  reflectModel();
}

// isHidden() reads the widget's own flag, so the answer is right even while the surrounding window
// is not on screen.
bool BlackoutCountdown::isShowingCountdown() const { return content_ && !content_->isHidden(); }

NumericText* BlackoutCountdown::seconds() const { return warning_ ? warning_->number() : nullptr; }

QString BlackoutCountdown::warningText() const {
  if (!isShowingCountdown()) return {};
  return warning_->text();
}

void BlackoutCountdown::reflectModel() {
  const bool counting = model_ && model_->isCountingDown(display_);
  // countdown() holds a value here because isCountingDown() was true. The number is set before the
  // row is shown, so it never appears with an old one.
  if (counting) warning_->setSeconds(model_->countdown()->secondsLeft);
  content_->setHidden(!counting);
}

}  // namespace tarnivox

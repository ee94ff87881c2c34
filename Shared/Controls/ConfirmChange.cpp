#include "Shared/Controls/ConfirmChange.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include "Shared/Controls/CountdownLine.hpp"
#include "Shared/Controls/NumericText.hpp"
#include "Shared/Controls/PanelChip.hpp"
#include "Shared/Style/Panel.hpp"
#include "Shared/Style/Symbols.hpp"

namespace tarnivox {

namespace {
// A blank stretch of the row that counts as one of its elements, so that the row's spacing lies
// on both of its sides (the layout puts none beside an empty item).
class Blank : public QSpacerItem {
 public:
  using QSpacerItem::QSpacerItem;
  bool isEmpty() const override { return false; }
};
}  // namespace

ConfirmChange::ConfirmChange(const QString& title, int secondsLeft, std::function<void()> keep,
                             std::function<void()> revert, QWidget* parent, Shape shape)
    : QWidget(parent), keepAction_(std::move(keep)), revertAction_(std::move(revert)) {
  setAccessibleName(title);

  title_ = new QLabel(title);
  title_->setTextFormat(Qt::PlainText);
  title_->setWordWrap(true);  // a long title stays in its column
  title_->setFont(Panel::systemFont(titlePoints, QFont::DemiBold));

  // "Вернётся через 15 с" in the caption style, with only the number rolling downwards.
  countdown_ = new CountdownLine(QStringLiteral("Вернётся через "), QStringLiteral(" с"), Panel::captionFont(),
                                 QPalette::PlaceholderText);
  countdown_->number()->setCountsDown(true);

  auto* text = new QVBoxLayout;
  text->setContentsMargins(0, 0, 0, 0);
  text->setSpacing(lineSpacing);
  text->addWidget(title_);
  text->addWidget(countdown_);

  revert_ = new PanelChip(QStringLiteral("Вернуть"), PanelChip::Kind::plain);
  keep_ = new PanelChip(QStringLiteral("Оставить"), PanelChip::Kind::selected);
  connect(revert_, &PanelChip::clicked, this, [this] {
    if (revertAction_) revertAction_();
  });
  connect(keep_, &PanelChip::clicked, this, [this] {
    if (keepAction_) keepAction_();
  });
  // "Оставить" is the default answer: Return presses it wherever the focus is in the window.
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, keep_, &PanelChip::click);
  }

  // The symbol is painted, not a widget, so assistive technologies do not reach it.
  symbol_ = new Blank(symbolBox, symbolBox, QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout;
  row->setSpacing(spacing);
  row->addItem(symbol_);
  row->addLayout(text, 1);  // takes the width left, so the buttons keep to the trailing edge
  auto* answers = row;
  if (shape == Shape::stacked) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(stackedPadding, padding, stackedPadding, padding);
    column->setSpacing(spacing);
    column->addLayout(row);
    answers = new QHBoxLayout;
    answers->setSpacing(stackedAnswerSpacing);
    answers->addStretch(1);
    column->addLayout(answers);
  } else {
    row->setContentsMargins(padding, padding, padding, padding);
    setLayout(row);
    row->addItem(new Blank(flexibleMinimum, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
  }
  answers->addWidget(revert_, 0, Qt::AlignVCenter);
  answers->addWidget(keep_, 0, Qt::AlignVCenter);

  setSecondsLeft(secondsLeft);
}

void ConfirmChange::setSecondsLeft(int secondsLeft) { countdown_->setSeconds(secondsLeft); }

int ConfirmChange::secondsLeft() const { return countdown_->seconds(); }

QString ConfirmChange::title() const { return title_->text(); }

QString ConfirmChange::countdownText() const { return countdown_->text(); }

NumericText* ConfirmChange::seconds() const { return countdown_->number(); }

QRectF ConfirmChange::symbolRect() const { return QRectF(symbol_->geometry()); }

void ConfirmChange::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Panel::withOpacity(Panel::accent(), backgroundOpacity));
  painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
  Symbols::paint(painter, "timer", symbolRect().center(), symbolPoints, Panel::accent(), QFont::Medium);
}

}  // namespace tarnivox

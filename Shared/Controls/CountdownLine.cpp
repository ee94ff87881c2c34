/*
 * Builds one line from two fixed labels with the number between them, so a new value changes only
 * the number. The pieces have no spacing of their own; any space around the number comes from the
 * texts given.
 */
#include "Shared/Controls/CountdownLine.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

#include "Shared/Controls/NumericText.hpp"

namespace tarnivox {

CountdownLine::CountdownLine(const QString& before, const QString& after, const QFont& font,
                             QPalette::ColorRole role, QWidget* parent)
    : QWidget(parent), before_(before), after_(after), number_(new NumericText) {
  const auto style = [&](QWidget& piece) {
    piece.setFont(font);
    piece.setForegroundRole(role);
  };
  const auto label = [&](const QString& text) {
    auto* piece = new QLabel(text);
    piece->setTextFormat(Qt::PlainText);
    style(*piece);
    return piece;
  };
  style(*number_);
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  line->addWidget(label(before_));
  line->addWidget(number_);
  line->addWidget(label(after_));
  // Takes the spare width, so the three pieces stay together at the leading edge.
  line->addStretch(1);
}

void CountdownLine::setSeconds(int seconds) {
  seconds_ = seconds;
  number_->setText(QLocale().toString(seconds), seconds);
  // Comes after the number is set, since text() reads it back from there.
  setAccessibleName(text());
}

QString CountdownLine::text() const { return before_ + number_->text() + after_; }

}  // namespace tarnivox

/*
 * Sets up a line edit for a whole number from 0 to `largest`. The text is the only store, so an
 * empty field means no value, not 0. valueEdited hangs on textEdited, which Qt emits for the
 * user's edits but not for setText, so setValue does not trigger it.
 */
#include "Shared/Controls/NumberField.hpp"

#include <QIntValidator>
#include <QLabel>

#include "Shared/Style/Panel.hpp"

namespace tarnivox {

NumberField::NumberField(const QString& label, QWidget* parent) : QLineEdit(parent) {
  setAccessibleName(label);
  setValidator(new QIntValidator(0, largest, this));
  setFixedWidth(width);
  auto font = Panel::captionFont();
  font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
  setFont(font);
  setAlignment(Qt::AlignRight);
  connect(this, &QLineEdit::textEdited, this, &NumberField::valueEdited);
}

std::optional<int> NumberField::value() const {
  bool ok = false;
  const int number = text().trimmed().toInt(&ok);
  // Also fails for a number too large for an int.
  if (!ok) return std::nullopt;
  return number;
}

void NumberField::setValue(std::optional<int> value) { setText(value ? QString::number(*value) : QString()); }

QLabel* NumberField::sign(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(Panel::captionFont());
  return label;
}

void NumberField::setHint(std::optional<long long> hint) {
  setPlaceholderText(hint ? QString::number(*hint) : QString());
}

}  // namespace tarnivox

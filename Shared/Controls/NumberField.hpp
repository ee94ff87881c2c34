#pragma once
// A small field for one whole number in the caption font: empty means no number. Its hint is
// shown as plain digits while it is empty and is never taken as its value. Numbers are written
// without digit grouping, in monospaced digits.

#include <optional>

#include <QLineEdit>

class QLabel;

namespace tarnivox {

class NumberField : public QLineEdit {
  Q_OBJECT

 public:
  // `label` names the field for assistive technologies; it is not shown.
  explicit NumberField(const QString& label, QWidget* parent = nullptr);

  std::optional<int> value() const;
  void setValue(std::optional<int> value);
  void setHint(std::optional<long long> hint);
  // The text between fields of one row ("×", "@", "Гц"), in the same font.
  static QLabel* sign(const QString& text, QWidget* parent);

  static constexpr int width = 52;
  static constexpr int largest = 99999;

 signals:
  void valueEdited();
};

}  // namespace tarnivox

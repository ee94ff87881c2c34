#pragma once
// An icon-only button: one symbol of our table, with its name for assistive technologies and
// as a tooltip. Drawn at 0.45 opacity when disabled, like every control.

#include "Shared/Controls/LiteralButton.hpp"

namespace tarnivox {

class SymbolButton : public LiteralButton {
  Q_OBJECT

 public:
  SymbolButton(QString symbol, const QString& name, double points, QFont::Weight weight, QWidget* parent = nullptr);

  void setColour(const QColor& colour);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString symbol_;
  double points_;
  QFont::Weight weight_;
  QColor colour_;
};

}  // namespace tarnivox

#pragma once
// A button drawn as a link: a symbol and a one-line label in the accent colour, without a
// background, with the pointing hand over it; another tint can be set.

#include <QColor>

#include "Shared/Style/Panel.hpp"
#include "Shared/Controls/LiteralButton.hpp"

namespace tarnivox {

class LinkButton : public LiteralButton {
  Q_OBJECT

 public:
  LinkButton(const QString& text, QString symbol, QWidget* parent = nullptr);

  QString symbol() const { return symbol_; }
  // The colour of the symbol and label; the accent colour until set.
  QColor tint() const { return tint_.isValid() ? tint_ : Panel::accent(); }
  void setTint(const QColor& tint);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  static constexpr double fontPoints = 12;
  static constexpr double symbolPoints = 11;
  static constexpr double symbolSpacing = 4;
  static constexpr double pressedOpacity = 0.7;
  static constexpr double disabledOpacity = 0.45;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString symbol_;
  QColor tint_;
};

}  // namespace tarnivox

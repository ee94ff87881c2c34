#pragma once
// A symbol of our table centred in a small disc of the chip colour: the section's header and
// the onboarding's reasons lead with one.

#include <QString>
#include <QWidget>

namespace tarnivox {

class SymbolDisc : public QWidget {
  Q_OBJECT

 public:
  static constexpr double diameter = 26;
  static constexpr double symbolPoints = 13;

  explicit SymbolDisc(QString symbol, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString symbol_;
};

}  // namespace tarnivox

#pragma once
// The HiDPI model's error line for one display, with the warning symbol, wrapping onto further
// lines. It shows nothing while there is no line, and without a model.

#include <QWidget>

#include "Entities/Display/Display.hpp"
#include "Shared/Controls/SelfHiding.hpp"

namespace tarnivox {

class HiDPIModel;
class SymbolCaption;

class HiDPIErrorText : public QWidget {
  Q_OBJECT

 public:
  HiDPIErrorText(HiDPIModel* model, DisplayID display, QWidget* parent = nullptr);

  void setDisplay(DisplayID display);
  // The line shown; empty while there is none.
  QString text() const;

 private:
  void reflectModel();

  HiDPIModel* model_;
  DisplayID display_;
  SymbolCaption* caption_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox

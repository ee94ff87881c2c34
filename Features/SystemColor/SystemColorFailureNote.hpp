#pragma once
// The line under the control panel's widgets that tells the user the system refused to switch
// Night Shift, True Tone or grayscale. Shown only while the last change was refused.

#include <QString>
#include <QWidget>

#include "Shared/Controls/SelfHiding.hpp"

namespace tarnivox {

class SymbolCaption;
class SystemColorModel;

class SystemColorFailureNote : public QWidget {
  Q_OBJECT

 public:
  explicit SystemColorFailureNote(SystemColorModel& model, QWidget* parent = nullptr);

  // Shared with the Night Shift block.
  static QString text() { return QStringLiteral("Система не дала переключить, попробуйте ещё раз"); }

  SymbolCaption* line() const { return line_; }

  static constexpr int horizontalInset = 4;

 private:
  void reflectModel();

  SystemColorModel& model_;
  SymbolCaption* line_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox

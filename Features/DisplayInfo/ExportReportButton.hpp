#pragma once
// "Экспорт отчёта…": saves the support report of every display to a text file the user
// chooses, written whole or not at all; a failed write shows the system's alert.

#include <functional>

#include <QString>

#include "Features/DisplayInfo/DisplayInfoModel.hpp"
#include "Shared/Controls/PanelChip.hpp"

namespace tarnivox {

class ExportReportButton : public PanelChip {
  Q_OBJECT

 public:
  explicit ExportReportButton(DisplayInfoModel& model, QWidget* parent = nullptr);

  // Where to save; empty when the user cancels. A save dialog unless replaced.
  std::function<QString()> chooseFile;
  // Tells the user that the write failed. A message box unless replaced.
  std::function<void(const QString& reason)> showFailure;

  // Runs the export at once.
  void exportReport();

  static const QString suggestedName;

 private:
  DisplayInfoModel& model_;
};

}  // namespace tarnivox

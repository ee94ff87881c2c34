/*
 * Connects the button's click to exportReport, which gets a path from chooseFile and the text from
 * model_, writes the file and hands any error text to showFailure. The constructor gives both
 * hooks their dialogs.
 */
#include "Features/DisplayInfo/ExportReportButton.hpp"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>

namespace tarnivox {

const QString ExportReportButton::suggestedName = QStringLiteral("Tarnivox report.txt");

ExportReportButton::ExportReportButton(DisplayInfoModel& model, QWidget* parent)
    : PanelChip(QStringLiteral("Экспорт отчёта…"), PanelChip::Kind::plain, parent), model_(model) {
  setSymbol(QStringLiteral("square.and.arrow.up"));
  setToolTip(QStringLiteral("Сохранить сведения обо всех экранах в текстовый файл — для поддержки"));
  chooseFile = [this] {
    return QFileDialog::getSaveFileName(this, QString(), QDir::home().filePath(suggestedName),
                                        QStringLiteral("Text (*.txt)"));
  };
  showFailure = [this](const QString& reason) { QMessageBox::warning(this, QString(), reason); };
  connect(this, &QAbstractButton::clicked, this, &ExportReportButton::exportReport);
}

void ExportReportButton::exportReport() {
  const auto path = chooseFile();
  if (path.isEmpty()) return;
  // Built only once a path is chosen, so cancelling costs no display reads.
  const auto text = model_.report();
  // A temporary file beside the target, renamed over it once complete.
  QSaveFile file(path);
  // The chain stops at the first step that fails, and a short write counts as a failure. Unless
  // commit succeeds, the target keeps its old content.
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) || !file.commit()) {
    showFailure(file.errorString());
  }
}

}  // namespace tarnivox

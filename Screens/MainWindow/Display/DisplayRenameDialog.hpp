#pragma once
// The question that names a display: a field holding the current name (its hint the system's
// name), "Сохранить", "Вернуть системное имя" only while the display has a name of the user's,
// and "Отмена". Every button closes it; Return saves.

#include <functional>
#include <optional>
#include <string>

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tarnivox {

class DisplayRenameDialog : public QDialog {
  Q_OBJECT

 public:
  // `onRename` gets the new name, or none to go back to the system's.
  DisplayRenameDialog(const QString& name, const QString& systemName,
                      std::function<void(std::optional<QString>)> onRename, QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }
  QPushButton* saveButton() const { return save_; }
  // Null when the display carries its system name.
  QPushButton* systemNameButton() const { return systemName_; }
  QPushButton* cancelButton() const { return cancel_; }
  // The buttons' titles in their order.
  QStringList buttonTitles() const;

 private:
  QLineEdit* field_;
  QPushButton* save_;
  QPushButton* systemName_ = nullptr;
  QPushButton* cancel_;
};

}  // namespace tarnivox

#pragma once
// The small form that names a new preset made from the current settings of every connected
// display: a name field (starting at "Пресет N", N one more than the presets there are),
// "Отмена" and "Сохранить", which stays disabled while the name is only white space.

#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

namespace tarnivox {

class PresetsModel;

class SavePresetForm : public QWidget {
  Q_OBJECT

 public:
  // `onDone` closes the form.
  SavePresetForm(PresetsModel& model, std::function<void()> onDone, QWidget* parent = nullptr);

  QLineEdit* nameField() const { return name_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* saveButton() const { return save_; }

  // Saves under the trimmed name and closes; a name of only white space does nothing.
  void save();

  // Opens the form in a popover of its own hanging under `anchor`, its name selected; the
  // popover deletes itself when the form is done or it is dismissed. Returns the form.
  static SavePresetForm* popUnder(PresetsModel& model, QWidget& anchor);
  // The form's title, also the popover's name for assistive technologies.
  static QString title() { return QStringLiteral("Новый пресет"); }

  static constexpr int padding = 14;
  static constexpr int spacing = 10;
  static constexpr int fieldWidth = 220;

 private:
  void reflectName();

  PresetsModel& model_;
  std::function<void()> onDone_;
  QLineEdit* name_;
  QPushButton* cancel_;
  QPushButton* save_;
};

}  // namespace tarnivox

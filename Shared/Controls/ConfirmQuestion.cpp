/*
 * Asks a modal question and turns the answer into a bool: only the action button gives true, while
 * Cancel or closing the box gives false.
 */
#include "Shared/Controls/ConfirmQuestion.hpp"

#include <QMessageBox>
#include <QPushButton>

namespace tarnivox {

bool askToConfirm(QWidget* parent, const QString& title, const QString& message, const QString& action) {
  QMessageBox box(QMessageBox::Question, title, message, QMessageBox::Cancel, parent);
  auto* chosen = box.addButton(action, QMessageBox::AcceptRole);
  box.setDefaultButton(chosen);
  box.exec();
  return box.clickedButton() == chosen;
}

}  // namespace tarnivox

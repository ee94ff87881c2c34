#pragma once
// A question before a change that is hard to take back: the title, the message, one action
// button (the default) and the platform's cancel. True when the user chose the action.

#include <QString>

class QWidget;

namespace tarnivox {

bool askToConfirm(QWidget* parent, const QString& title, const QString& message, const QString& action);

}  // namespace tarnivox

#pragma once
// The base of our own buttons. Their text is a label painted and read out as it is: a preset or
// a display named «Rock & Roll» shows its "&", and the button binds no key for it. (Qt's button
// takes the letter after an "&" in its text as a keyboard mnemonic and binds Alt with it.) A
// shortcut the code sets on purpose with setShortcut stays through later texts.
//
// QAbstractButton::setText is not virtual: set the text through this class or the control's
// own type, never through a QAbstractButton pointer.

#include <QAbstractButton>

namespace tarnivox {

class LiteralButton : public QAbstractButton {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText)

 public:
  explicit LiteralButton(QWidget* parent = nullptr) : QAbstractButton(parent) {}

  void setText(const QString& text);
};

}  // namespace tarnivox

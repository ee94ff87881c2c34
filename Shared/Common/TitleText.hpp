#pragma once
// Texts the user made or the system named (a preset, a renamed display, a rule's command, an
// application) shown as the title of a menu item, a menu, a button or a tab. Qt reads an "&" in
// such a title as the mark of a keyboard mnemonic: it hides the "&", underlines the next letter
// and binds Alt with that letter. A name is shown as it was typed and binds nothing.

#include <string>

#include <QString>

namespace tarnivox {

// `text` with every "&" doubled, which Qt shows as one "&". Only for texts that go into a title
// as a whole or in part; never for one painted by our own controls, which show text as it is.
QString literalTitle(const QString& text);
QString literalTitle(const std::string& utf8);

}  // namespace tarnivox

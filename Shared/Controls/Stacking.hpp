#pragma once
// Keeps overlays over their siblings, in the order given (the last on top), raising only where the
// order is not already so: every raise has the widget's area drawn again, so a page that raised
// its overlays on each layout would draw them again each time anything in them moved.
//
//   stackOnTop({notice, inspector, header});   // null entries are skipped; one parent for all

#include <initializer_list>

class QWidget;

namespace tarnivox {

void stackOnTop(std::initializer_list<QWidget*> overlays);

}  // namespace tarnivox

#pragma once
// A page's blocks stacked top to bottom with the given spacing and no margins of their own.

#include <initializer_list>

class QWidget;

namespace tarnivox {

// Absent parts are left out.
QWidget* pageColumn(std::initializer_list<QWidget*> parts, int spacing);

}  // namespace tarnivox

#pragma once
// How assistive technologies see a group of views: as one element that speaks its labels' texts
// (a card's title with its text), or not at all (a drawing that only illustrates).

#include <QAccessible>

class QWidget;

namespace tarnivox {

// `widget` becomes one element of `role` without children; its name is the texts of the labels
// inside it, in their order, joined by ", ". Call right after creating the widget, before it is
// named or shown: the first announcement about a widget settles how it is seen.
void combineForAccessibility(QWidget& widget, QAccessible::Role role = QAccessible::StaticText);
// `widget` and everything in it are left out (called as early).
void hideFromAccessibility(QWidget& widget);

}  // namespace tarnivox

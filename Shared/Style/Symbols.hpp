#pragma once
// Our one table of symbols: each symbol name that a view uses is drawn here as a vector glyph,
// so it is crisp at any device pixel ratio and takes any colour. Add a symbol by adding one
// entry to the table in Symbols.cpp.

#include <string_view>

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPointF>

class QPainter;

namespace tarnivox::Symbols {

// Whether the table holds `name`.
bool has(std::string_view name);

// Draws `name` centred on `centre` at the size it would have in a font of `points`, with a
// stroke as heavy as `weight`. A name missing from the table draws a dashed square, so the
// gap shows in every render.
void paint(QPainter& painter, std::string_view name, QPointF centre, double points, const QColor& colour,
           QFont::Weight weight = QFont::Normal);

// `name` as a menu item's icon of `points`, drawn at twice its size for sharp screens.
QIcon icon(std::string_view name, double points, const QColor& colour, QFont::Weight weight = QFont::Medium);
}  // namespace tarnivox::Symbols

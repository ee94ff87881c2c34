#pragma once
// Numbers as the views show them, in the user's locale (QLocale() follows the system's).

#include <QLocale>
#include <QString>

namespace tarnivox {

// A refresh rate without unit: up to three fraction digits, trailing zeros dropped, no
// grouping ("60", "59,94", "1000,5"). Callers append " Гц".
QString hertzText(double rate, const QLocale& locale = QLocale());

// A level in 0...1 as whole percent with the unit after a no-break space ("50 %").
QString percentText(double level, const QLocale& locale = QLocale());

}  // namespace tarnivox

#pragma once
#include <QByteArray>
#include <QString>

namespace tarnivox {

// Writes the whole file or nothing: a temporary file beside it, flushed, then renamed over it,
// so that a reader never sees half a file. Creates the folder when missing. On failure returns
// false and, when `error` is given, says why in English.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace tarnivox

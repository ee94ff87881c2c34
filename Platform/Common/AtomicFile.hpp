#pragma once
#include <QByteArray>
#include <QString>

namespace tarnivox {

// Writes the whole file or nothing: a temporary file beside it, flushed to disk, then renamed over
// it, so that a reader never sees half a file. Creates the folder when missing. The file keeps
// the permissions of the one it replaces, and one that is not writable is not replaced; a
// symbolic link at `path` stays, and the file it points to is replaced. On failure returns false
// and, when `error` is given, says why in English.
//
// The temporary file is ".<name>.XXXXXX.tmp" (six letters or digits) in the same folder. A write
// that was killed half-way leaves it behind; removeAtomicWriteLeftovers clears such files, and
// every write does so first.
//
// A file that means nothing after a restart of the machine (state of a running server, kept in the
// runtime folder) may be written for `FileLifetime::thisBoot`: renamed over the old one without
// waiting for the disk, which keeps it whole for every reader while the system runs.
enum class FileLifetime { survivesPowerLoss, thisBoot };
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         FileLifetime lifetime = FileLifetime::survivesPowerLoss);

// Removes what killed writes of `path` left: regular files of ours named exactly like the
// temporary files of writeFileAtomically, not in use by a running write. Symbolic links and
// anything else are left alone. Returns how many it removed.
int removeAtomicWriteLeftovers(const QString& path);

}  // namespace tarnivox

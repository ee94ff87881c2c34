#pragma once
#include <QString>

#include <cstddef>
#include <string>

namespace tarnivox {

// The whole of a regular file (through symbolic links) of at most `limit` bytes. Throws
// std::runtime_error saying why otherwise: a pipe, a device or a folder is refused without
// waiting on it, a file larger than the limit is refused before it is read, and nothing past the
// limit is read from one that grows meanwhile.
std::string readRegularFile(const QString& path, std::size_t limit);
// The same for a file only this user can have put there: a symbolic link is refused, not
// followed, and so is a file of another owner.
std::string readOwnRegularFile(const QString& path, std::size_t limit);

}  // namespace tarnivox

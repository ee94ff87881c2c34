/*
 * Reads and writes the settings archive through the shared file helpers, turning a write that
 * reports failure into an exception.
 */
#include "Platform/Settings/LocalSettingsFiles.hpp"

#include <stdexcept>

#include "Platform/Common/AtomicFile.hpp"
#include "Entities/Services/Common/RegularFile.hpp"

namespace tarnivox {

std::string LocalSettingsFiles::read(const QString& path, std::size_t limit) { return readRegularFile(path, limit); }

void LocalSettingsFiles::write(const QString& path, const std::string& bytes) {
  QString error;
  // The helper reports failure by its result and an error text; callers get std::runtime_error
  // with both path and text.
  if (!writeFileAtomically(path, QByteArray::fromStdString(bytes), &error))
    throw std::runtime_error("Cannot write " + path.toStdString() + ": " + error.toStdString());
}

}  // namespace tarnivox

/*
 * Works out the user's base folders as path strings: an environment variable's value when it is an
 * absolute path, otherwise a fixed folder below home. Nothing is cached, created or checked for
 * existence, so a path returned here may not exist yet.
 */
#include "Platform/Common/AppPaths.hpp"

#include <QDir>

#include "Entities/Common/AppIdentity.hpp"

namespace tarnivox {

namespace {
QString fromEnvironment(const char* variable, const char* fallbackBelowHome) {
  const QString value = qEnvironmentVariable(variable);
  // The base-directory rules ignore relative paths.
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
  return QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackBelowHome);
}

// The length goes along because a string_view need not end in a null byte.
QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

QString AppPaths::supportDirectory() { return fromEnvironment("XDG_DATA_HOME", ".local/share"); }

QString AppPaths::appSupportDirectory() { return supportDirectory() + QLatin1Char('/') + text(AppIdentity::name); }

QString AppPaths::configDirectory() { return fromEnvironment("XDG_CONFIG_HOME", ".config"); }

QString AppPaths::settingsFile() {
  return configDirectory() + QLatin1Char('/') + text(AppIdentity::identifier) + QStringLiteral("/settings.json");
}

QString AppPaths::stateDirectory() { return fromEnvironment("XDG_STATE_HOME", ".local/state"); }

}  // namespace tarnivox

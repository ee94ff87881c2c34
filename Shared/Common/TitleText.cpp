/*
 * Doubles each "&"; the std::string overload decodes UTF-8 first and then shares the QString one.
 */
#include "Shared/Common/TitleText.hpp"

#include <string>

namespace tarnivox {

QString literalTitle(const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return escaped;
}

QString literalTitle(const std::string& utf8) { return literalTitle(QString::fromStdString(utf8)); }

}  // namespace tarnivox

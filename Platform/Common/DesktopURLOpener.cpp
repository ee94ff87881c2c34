#include "Platform/Common/DesktopURLOpener.hpp"

#include <QDesktopServices>
#include <QUrl>

namespace tarnivox {

void DesktopURLOpener::open(const std::string& url) {
  if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(url)))) logger_.error("Cannot open {}", url);
}

}  // namespace tarnivox

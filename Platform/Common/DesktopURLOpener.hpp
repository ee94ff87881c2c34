#pragma once
// Addresses handed to the desktop, which opens each in the application it chose for it.

#include <QString>
#include <QStringList>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Common/URLOpener.hpp"

namespace tarnivox {

class DesktopURLOpener : public URLOpener {
 public:
  void open(const std::string& url) override;
  // Web, mail and file addresses: whenever the desktop has its opener ("xdg-open"). Any other
  // scheme: only where an application also declares it takes "x-scheme-handler/<scheme>", in a
  // desktop entry or the associations of the XDG folders (mimeapps.list, mimeinfo.cache).
  bool canOpen(const std::string& url) const override;

  // The folders of the XDG rules that hold "applications/" (data) and "mimeapps.list" (config),
  // from the environment, user's first.
  static QStringList dataFolders();
  static QStringList configFolders();
  // Whether an application in those folders declares `mimeType`.
  static bool isDeclared(const QString& mimeType);

 private:
  Logger logger_{"App"};
};

}  // namespace tarnivox

#pragma once
// The hardware facts and the link of each display for the display page, read once per display
// and kept until the displays change, and the plain-text support report of every online
// display, always built from fresh reads.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QObject>

#include "Entities/Display/DisplayHardwareInfo.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Display/DisplayLink.hpp"
#include "Entities/Services/Display/DisplayInfoService.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "Entities/SignalFormat/DisplayColorMode.hpp"

namespace tarnivox {

class DisplayInfoModel : public QObject {
  Q_OBJECT

 public:
  // What the report's first lines name: this application and the host system.
  struct Host {
    std::optional<std::string> version;  // "0.1.0"
    std::optional<std::string> build;    // "42"
    std::string systemName;              // "Linux"
    std::string systemVersion;           // "6.1.0"
  };

  DisplayInfoModel(DisplayInfoService& service, DisplayRepository& repository, Host host, QObject* parent = nullptr);

  // The colour mode the display's signal uses now; set by the composition root, unset until then.
  std::function<std::optional<DisplayColorMode>(DisplayID)> colorMode;

  // What was read for the display; nothing before `load` or when nothing was found.
  std::optional<DisplayHardwareInfo> info(DisplayID display) const;
  std::optional<DisplayLink> link(DisplayID display) const;
  // Reads the display unless it was read since the last display change.
  void load(DisplayID display);
  // Forgets every reading and reads again the displays read before that are still online.
  void displaysChanged();
  // The support report of every online display.
  std::string report() const;

  // "<version> build <build>", or whichever of the two is known.
  static std::string applicationLine(const std::optional<std::string>& version, const std::optional<std::string>& build);

 signals:
  void changed();

 private:
  std::optional<DisplayLink> readLink(DisplayID display) const;
  void read(DisplayID display);

  DisplayInfoService& service_;
  DisplayRepository& repository_;
  Host host_;
  std::map<DisplayID, std::optional<DisplayHardwareInfo>> cache_;
  std::map<DisplayID, std::optional<DisplayLink>> links_;
};

}  // namespace tarnivox

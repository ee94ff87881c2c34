#pragma once
// On Linux: the simulated desk's; a real display's facts come from its EDID (EDIDDisplayInfo, App/Composition).
// Hardware facts, link and EDID of a display from the I/O registry and the display's AV
// service. Every call walks the registry afresh; main thread only.

#include <optional>
#include <set>
#include <string>
#include <utility>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/DisplayInfoService.hpp"
#include "Entities/Services/Display/EDIDOverrideService.hpp"
#include "System/AVService/AVServiceLibrary.hpp"
#include "System/DisplayServer/DisplayServer.hpp"

namespace tarnivox {

// The description an override failure is shown and logged with:
// "IOAVServiceSetVirtualEDIDMode: 0xe00002c7".
std::string overrideErrorText(const OverrideError& error);

class IORegistryDisplayInfo : public DisplayInfoService, public EDIDOverrideService {
 public:
  explicit IORegistryDisplayInfo(DeskState& desk);

  std::optional<DisplayHardwareInfo> info(DisplayID display) const override;
  std::optional<DisplayLink> link(DisplayID display) const override;

  bool isSupported() const override;
  std::optional<Bytes> currentEDID(DisplayID display) const override;
  void setOverride(const std::optional<Bytes>& edid, DisplayID display) override;

 private:
  struct Match {
    std::string port;
    Json attributes;
  };
  struct Transport {
    DisplayLink::Connector connector = DisplayLink::Connector::displayPort;
    std::optional<double> laneRate;
    std::optional<std::int64_t> laneCount;
  };
  struct CurrentTiming {
    DisplayLink::Timing timing;
    std::optional<bool> dsc;
  };

  std::optional<Match> match(DisplayID display) const;
  std::optional<Bytes> edid(const std::string& port, bool fresh) const;
  std::optional<Transport> transport(const Json& attributes) const;
  static std::optional<CurrentTiming> currentTiming(const RegistryPlane::Entry& framebuffer);
  std::optional<bool> tiled(const std::string& port) const;

  Logger logger_{"DisplayInfo"};
  DisplayServer server_;
  RegistryPlane registry_;
  std::optional<AVServiceLibrary> library_;
  bool createWithService_ = false;
  bool copyEDID_ = false;
  bool setVirtualEDID_ = false;
  mutable std::set<std::pair<std::string, std::int32_t>> reportedEDIDFailures_;  // port and status
};

}  // namespace tarnivox

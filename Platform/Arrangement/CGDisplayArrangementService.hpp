#pragma once
// On Linux: the simulated desk's arrangement; an X server's is RandRArrangementService (Linux/RandR).
// Where every online display sits, with its physical size, mirroring, rotation and camera
// housing; moves displays and mirrors one onto another in configuration transactions.

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Entities/Services/Display/DisplayRepository.hpp"
#include "System/DisplayServer/DisplayServer.hpp"
#include "System/Screens/ScreenList.hpp"

namespace tarnivox {

class CGDisplayArrangementService : public DisplayArrangementService {
 public:
  CGDisplayArrangementService(DeskState& desk, DisplayRepository& repository);

  std::vector<DisplayPlacement> placements() const override;
  void apply(const std::map<DisplayID, Point>& origins, bool permanently) override;
  void setMirror(DisplayID display, std::optional<DisplayID> master) override;
  using DisplayArrangementService::apply;

 private:
  void report(std::int32_t code, const std::string& action) const;

  DisplayServer server_;
  ScreenList screens_;
  DisplayRepository& repository_;
  Logger logger_{"Arrangement"};
};

}  // namespace tarnivox

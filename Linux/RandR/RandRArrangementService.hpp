#pragma once
// Where the displays of an X screen sit and how they mirror, through RandR. Frames are the
// CRTCs' places with the main display's top-left corner as the origin (X's own coordinates start
// at the screen's corner instead). Moving displays shifts every place so that the screen starts
// at 0, 0 again, carries mirrors along with their master, and makes the display that ends at the
// origin the primary output. A display mirrors another by showing the same place with a mode of
// the master's size where its output has one (displays at one place form a mirror set, whose
// master is the one mirrored here, else the primary, else the largest); it stops by moving to
// the right of the others. X keeps no configuration past the session, so `permanently` changes
// nothing. On XWayland every change is refused.

#include <map>
#include <optional>

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/DisplayArrangementService.hpp"
#include "Linux/RandR/RandRDisplayRepository.hpp"

namespace tarnivox {

class RandRArrangementService : public DisplayArrangementService {
 public:
  explicit RandRArrangementService(RandRDisplayRepository& repository) : repository_(repository) {}

  std::vector<DisplayPlacement> placements() const override;
  // Throws DisplayArrangementError with the refused step's status (RandRStatus).
  void apply(const std::map<DisplayID, Point>& origins, bool permanently) override;
  void setMirror(DisplayID display, std::optional<DisplayID> master) override;
  using DisplayArrangementService::apply;

  // The master each display of a mirror set mirrors, in one reading.
  std::map<DisplayID, DisplayID> mirrorMasters(const RandRDisplayRepository::Screen& screen) const;

 private:
  void report(std::int32_t code, const std::string& action) const;

  RandRDisplayRepository& repository_;
  std::map<DisplayID, DisplayID> mirrored_;  // the mirrors made here, with their masters
  Logger logger_{"Arrangement"};
};

}  // namespace tarnivox

#pragma once
// Where the displays of an X screen sit and how they mirror, through RandR. Frames are the
// CRTCs' places with the main display's top-left corner as the origin (X's own coordinates start
// at the screen's corner instead). Moving displays shifts every place so that the screen starts
// at 0, 0 again, carries mirrors along with their master, and makes the display that ends at the
// origin the primary output. A display mirrors another by showing the same place at the same
// size, so that it shows the master's whole picture (RandRMirrorModes: the master's size where
// every mirror offers it, else the largest size they share, the master's own mode put back when
// nothing mirrors it any more); displays at one place form a mirror set, whose master is the one
// mirrored here, else the primary, else the largest. It stops by going back to the mode and the
// place beside its master it had when it began to mirror here (a mirror made elsewhere goes right
// of the others). Every change leaves the desktop settled (RandRDesktopLayout). X keeps no
// configuration past the session, so `permanently` changes nothing. On XWayland every change is
// refused.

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
  void startMirror(const RandRDisplayRepository::Screen& screen, DisplayID display, DisplayID master,
                   const std::string& action);
  void stopMirror(const RandRDisplayRepository::Screen& screen, DisplayID display, const std::string& action);
  void report(std::int32_t code, const std::string& action) const;

  // A mirror made here: its master, and the mode and place beside the master it had before.
  struct Mirrored {
    DisplayID master = 0;
    std::uint32_t mode = 0;
    std::int64_t fromMasterX = 0;
    std::int64_t fromMasterY = 0;
  };
  // A master that shows a size its mirrors share instead of its own mode.
  struct Resized {
    std::uint32_t own = 0;
    std::uint32_t shown = 0;
  };

  RandRDisplayRepository& repository_;
  std::map<DisplayID, Mirrored> mirrored_;
  std::map<DisplayID, Resized> resizedMasters_;
  Logger logger_{"Arrangement"};
};

}  // namespace tarnivox

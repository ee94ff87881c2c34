#pragma once
#include <map>
#include <optional>
#include <vector>

#include "Entities/Arrangement/DisplayPlacement.hpp"
#include "Entities/Display/DisplayServiceErrors.hpp"

namespace tarnivox {

// Arrangement and mirroring.
class DisplayArrangementService {
 public:
  virtual ~DisplayArrangementService() = default;

  virtual std::vector<DisplayPlacement> placements() const = 0;
  // Moves every listed display in one transaction; for this login session only unless
  // `permanently`. Throws DisplayArrangementError; a failure changes nothing.
  virtual void apply(const std::map<DisplayID, Point>& origins, bool permanently) = 0;
  // Mirrors `display` onto `master`, or stops its mirroring. Permanent, except onto one of our
  // own virtual displays (session only). Throws DisplayArrangementError.
  virtual void setMirror(DisplayID display, std::optional<DisplayID> master) = 0;

  void apply(const std::map<DisplayID, Point>& origins) { apply(origins, true); }
};

}  // namespace tarnivox

#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Entities/Common/Uuid.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/Display/DisplayServiceErrors.hpp"
#include "Entities/VirtualScreen/MirrorState.hpp"
#include "Entities/VirtualScreen/VirtualScreenConfig.hpp"

namespace tarnivox {

// Virtual displays: virtual screens, HiDPI backings, studio tiles.
class VirtualDisplayService {
 public:
  virtual ~VirtualDisplayService() = default;

  virtual bool isSupported() const = 0;
  // Why virtual displays cannot be made here, in the user's words, while `isSupported()` is
  // false: the world's own reason, else the general one. Empty while they can be made.
  virtual std::string unavailableReason() const {
    return isSupported() ? std::string() : std::string(generalUnavailableReason);
  }
  static constexpr std::string_view generalUnavailableReason = "Виртуальные экраны в этом сеансе недоступны";
  // Whether HiDPI backings (virtual displays mirrored by a real one) can be made here; a system
  // may make only the user's virtual screens.
  virtual bool makesBackings() const { return isSupported(); }
  // Creates (or finds, for a known config id) the display; kept alive until destroy().
  // Throws VirtualDisplayError.
  virtual DisplayID create(const VirtualScreenConfig& config) = 0;
  virtual void destroy(const Uuid& configID) = 0;
  // Throws VirtualDisplayError.
  virtual void updateModes(const VirtualScreenConfig& config) = 0;
  virtual bool isVirtual(DisplayID display) const = 0;
  virtual MirrorState mirrorState(DisplayID display) const = 0;
  // Mirrors onto `master` for this session, or stops mirroring permanently.
  // Throws VirtualDisplayError::configurationFailed.
  virtual void mirror(DisplayID display, std::optional<DisplayID> master) = 0;

  // Where the system makes a display only after `create` answered (a compositor's virtual
  // monitor), called on the main thread when it could not be made after all or was lost: the
  // configuration id and why, in English. The display is no longer live then.
  std::function<void(const Uuid& configID, const std::string& reason)> onDisplayFailed;
};

}  // namespace tarnivox

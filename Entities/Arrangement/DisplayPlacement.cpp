/*
 * Assembles a placement from its parts, moving the strings in and copying the rest.
 */
#include "Entities/Arrangement/DisplayPlacement.hpp"

#include <utility>

namespace tarnivox {

// `systemName` falls back to the member `name`, not to `name_`, which is moved from by then; this
// works because `name` is declared, and so initialised, before `systemName`.
DisplayPlacement::DisplayPlacement(DisplayID id_, std::string hardwareKey_, std::string name_, bool isBuiltIn_,
                                   bool isMain_, Rect frame_, std::optional<Size> physicalSizeMM_,
                                   std::optional<DisplayID> mirrorOf_, std::int64_t rotation_, bool isVirtual_,
                                   std::optional<Rect> notch_, std::optional<std::string> systemName_)
    : id(id_),
      hardwareKey(std::move(hardwareKey_)),
      name(std::move(name_)),
      isBuiltIn(isBuiltIn_),
      isMain(isMain_),
      frame(frame_),
      physicalSizeMM(physicalSizeMM_),
      mirrorOf(mirrorOf_),
      rotation(rotation_),
      isVirtual(isVirtual_),
      notch(notch_),
      systemName(systemName_ ? std::move(*systemName_) : name) {}

}  // namespace tarnivox

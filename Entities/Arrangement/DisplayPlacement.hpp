#pragma once
// One online display's place in the arrangement: where it sits in the global display space
// (points, origin at the main display's top-left corner, y downward), its physical size,
// whether it is main and which display it mirrors.

#include <cstdint>
#include <optional>
#include <string>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

struct DisplayPlacement {
  DisplayID id = 0;
  std::string hardwareKey;
  std::string name;  // as the application shows it (the user's name when one is set)
  bool isBuiltIn = false;
  bool isMain = false;
  Rect frame;
  std::optional<Size> physicalSizeMM;  // image area in millimetres
  std::optional<DisplayID> mirrorOf;   // the master this display mirrors
  std::int64_t rotation = 0;           // whole degrees: 0, 90, 180 or 270
  bool isVirtual = false;              // a virtual display made by this application
  // Camera housing as fractions of the screen: x and width of the width, y 0, height of the height.
  std::optional<Rect> notch;
  std::string systemName;  // the name the system gives the display

  DisplayPlacement() = default;
  // Without a system name, the shown name stands for it.
  DisplayPlacement(DisplayID id, std::string hardwareKey, std::string name, bool isBuiltIn, bool isMain, Rect frame,
                   std::optional<Size> physicalSizeMM, std::optional<DisplayID> mirrorOf, std::int64_t rotation,
                   bool isVirtual, std::optional<Rect> notch, std::optional<std::string> systemName = std::nullopt);

  // Mirrors some display (possibly one that is not online).
  bool mirrors() const { return mirrorOf.has_value(); }

  friend bool operator==(const DisplayPlacement&, const DisplayPlacement&) = default;
};

}  // namespace tarnivox

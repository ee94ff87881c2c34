#pragma once
#include <string>
#include <string_view>

#include "Entities/Common/Json.hpp"

namespace tarnivox {

// An imported 3D colour table that a video filter applies: the name of its copy in the LUT
// folder and the name shown to the user.
struct LUTReference {
  std::string file;
  std::string name;

  friend bool operator==(const LUTReference&, const LUTReference&) = default;

  // Imported copies are named "<UUID>.cube"; only such a bare name may be joined to the LUT
  // folder, so a stored reference can never point outside it.
  static bool isValidFileName(std::string_view file);

  // JSON: {"file": text, "name": text}; a file name of any other form is refused.
  Json toJson() const;
  static LUTReference fromJson(const Json& value);
};

}  // namespace tarnivox

#pragma once
// Reading desk files (format in docs/DESK.md) and the desk Tarnivox uses when none is named.

#include <string>
#include <string_view>
#include <vector>

#include "Entities/Common/Json.hpp"
#include "System/Desk/Desk.hpp"

namespace tarnivox {

class DeskFile {
 public:
  // The environment variable that names a desk file.
  static constexpr std::string_view environmentVariable = "TARNIVOX_DESK";

  // Reads a desk from JSON text. Throws DecodingError when the text is not a JSON object or a
  // top-level member has the wrong type; a bad display, mode, preset or device is skipped and
  // described in `problems`. Relative override folders are taken from `baseFolder`, and a desk
  // without them gets "Overrides" and "SystemOverrides" there.
  static Desk parse(std::string_view text, const std::string& baseFolder,
                    std::vector<std::string>* problems = nullptr);
  // Reads the file at `path` (its folder is the base folder); throws DecodingError when it
  // cannot be read or parsed.
  static Desk load(const std::string& path, std::vector<std::string>* problems = nullptr);
  // The built-in desk: a notched 14-inch built-in panel, a 27-inch 4K monitor and a
  // 1920 × 1080 monitor, with its override folders in `baseFolder`.
  static Desk builtIn(const std::string& baseFolder);
  // Its JSON text.
  static std::string_view builtInText();
};

}  // namespace tarnivox

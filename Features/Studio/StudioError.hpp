#pragma once
#include <stdexcept>
#include <string>

#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

// Why a studio start failed on its own account (the services throw their own errors). No user
// text: what() is for the log.
class StudioError : public std::runtime_error {
 public:
  enum class Case { modeMissing };

  // A tile display lists no mode of exactly the tile's size.
  static StudioError modeMissing(DisplayID tile) {
    return StudioError(Case::modeMissing, tile, "modeMissing(" + std::to_string(tile) + ")");
  }

  Case kind() const { return case_; }
  DisplayID display() const { return display_; }

 private:
  StudioError(Case kind, DisplayID display, const std::string& text)
      : std::runtime_error(text), case_(kind), display_(display) {}

  Case case_;
  DisplayID display_;
};

}  // namespace tarnivox

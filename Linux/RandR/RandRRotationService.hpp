#pragma once
// Display rotation through RandR: a display turns when its CRTC offers the angle (RandR's
// angles, counter-clockwise). Its place keeps its top-left corner; reflections stay as they are.
// The built-in panel never rotates here, and on XWayland nothing does.

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Display/DisplayRotationService.hpp"
#include "Linux/RandR/RandRDisplayRepository.hpp"

namespace tarnivox {

class RandRRotationService : public DisplayRotationService {
 public:
  explicit RandRRotationService(RandRDisplayRepository& repository) : repository_(repository) {}

  bool isSupported(DisplayID display) const override;
  std::int64_t rotation(DisplayID display) const override;
  // Throws DisplayRotationError.unsupported for an angle the CRTC does not offer, and when the
  // server refuses the change (logged with its status).
  void setRotation(std::int64_t degrees, DisplayID display) override;

 private:
  RandRDisplayRepository& repository_;
  Logger logger_{"Rotation"};
};

}  // namespace tarnivox

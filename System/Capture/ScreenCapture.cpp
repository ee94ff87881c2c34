#include "System/Capture/ScreenCapture.hpp"

#include <unistd.h>

namespace tarnivox {

std::int32_t ScreenCapture::processID() { return static_cast<std::int32_t>(::getpid()); }

}  // namespace tarnivox

#pragma once
// udev's "drm" events as a test hands them in, in place of libudev's monitor.
#include "Linux/DRM/DRMHotplug.hpp"

namespace tarnivox::testing {

class TestUdevEventSource : public UdevEventSource {
 public:
  bool isWatching() const override { return true; }
  void deliver(const UdevEvent& event) {
    if (onEvent) onEvent(event);
  }
};

}  // namespace tarnivox::testing

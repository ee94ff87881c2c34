#pragma once
// The filter windows as the video-filter model reaches them: one render pass per display,
// full-screen covers and movable area windows. Called on the main thread; callbacks run on it.

#include <functional>
#include <map>
#include <set>
#include <string>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/VideoFilter/VideoFilterPass.hpp"

namespace tarnivox {

class VideoFilterService {
 public:
  virtual ~VideoFilterService() = default;

  // Whether the process may capture the screen; never prompts.
  virtual bool hasCapturePermission() const = 0;
  // Asks the system (which may prompt) and tells whether capture is granted.
  virtual bool requestCapturePermission() = 0;

  // A display's filter window stopped on an error (it is gone by then): its description.
  std::function<void(DisplayID, const std::string&)> onFailure;
  // The user closed a display's area window.
  std::function<void(DisplayID)> onAreaClosed;

  // Replaces every pass; a display without one shows no filter.
  virtual void setPasses(std::map<DisplayID, VideoFilterPass> passes) = 0;
  // The displays covered by a full-screen filter window; the others lose theirs.
  virtual void cover(std::set<DisplayID> displays) = 0;
  virtual void showArea(DisplayID display) = 0;
  virtual void closeArea(DisplayID display) = 0;
  virtual void setAreaPassesClicks(bool passesClicks, DisplayID display) = 0;
};

}  // namespace tarnivox

#pragma once
// The picture-in-picture windows as the picture-in-picture model reaches them: pictures of
// displays, single windows and applications' windows. Called on the main thread; callbacks
// run on the main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/PictureInPicture/CaptureApp.hpp"
#include "Entities/PictureInPicture/CaptureWindow.hpp"

namespace tarnivox {

class PictureInPictureService {
 public:
  virtual ~PictureInPictureService() = default;

  // Whether the process may capture the screen; never prompts.
  virtual bool hasCapturePermission() const = 0;
  // Asks the system (which may prompt) and tells whether capture is granted.
  virtual bool requestCapturePermission() = 0;

  // A display's picture window closed: with the failure's description, or none when the user
  // closed it.
  std::function<void(DisplayID, std::optional<std::string>)> onClosed;
  // Shows the display's picture under `title`, in full screen on `fullScreenOn` when given.
  // Throws when the capture cannot start.
  virtual QCoro::Task<void> show(DisplayID display, std::string title, std::optional<DisplayID> fullScreenOn) = 0;
  virtual void close(DisplayID display) = 0;
  virtual bool isShown(DisplayID display) const = 0;

  // A window's picture closed; the argument is the window number.
  std::function<void(std::uint32_t)> onWindowClosed;
  virtual QCoro::Task<std::vector<CaptureWindow>> shareableWindows() = 0;
  virtual QCoro::Task<void> showWindow(CaptureWindow window) = 0;
  virtual void closeWindow(std::uint32_t windowNumber) = 0;

  // An application's picture closed, also when the application has no window left there.
  std::function<void(const CaptureApp&)> onAppClosed;
  // Shows the application's windows on its display, following them as they move.
  virtual QCoro::Task<void> showApp(CaptureApp app) = 0;
  virtual void closeApp(const CaptureApp& app) = 0;

  // Capture rate for every picture, running ones included (none: the display's own rate), and
  // whether the pointer is drawn into the captures.
  virtual void setCapture(std::optional<int> frameRate, bool showsCursor) = 0;
};

}  // namespace tarnivox

#pragma once
// One picture-in-picture window: a titled tool window (the panel) showing a captured source
// (a display, a window, or an application's windows) under its overlay, or the same picture full
// screen on another display. It carries out every command of its state, keeps its options per
// source under "pictureInPicture.settings.<key>" and its frame under
// "NSWindow Frame PictureInPicture.<key>", keeps the panel's shape to what it shows, snaps it to
// the screen's edges after a move, hides the controls after a pause and handles a few keys.
// Main thread only; every wait is on the injected clock.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Entities/Common/Geometry.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/Clock.hpp"
#include "Platform/Capture/DisplayStream.hpp"
#include "Platform/Capture/FrameLayer.hpp"
#include "Platform/PictureInPicture/PictureInPictureState.hpp"
#include "System/WindowServer/ServerWindow.hpp"

namespace tarnivox {

class URLOpener;
class PictureInPictureContentView;
class PictureInPicturePanel;
class PictureInPictureFullScreen;
class PictureInPictureBadge;

class PictureInPictureWindow {
 public:
  static constexpr double titleBarHeight = 28;
  static constexpr Size minimumContentSize{160, 90};
  static constexpr std::int32_t floatingLevel = 3;
  static constexpr std::int32_t fullScreenLevel = 25;
  static constexpr std::uint32_t fullScreenBehaviour = 273;
  static constexpr Duration hideDelay = std::chrono::seconds(2);
  static constexpr Duration snapDelay = std::chrono::milliseconds(150);
  static constexpr double snapThreshold = 32;
  static constexpr double snapMargin = 12;

  struct Services {
    WindowServer& server;
    SettingsStore& settings;
    Clock& clock;
    URLOpener* urlOpener = nullptr;  // the failure notice's link to the capture settings
  };

  // `size` in points and `pixelSize` in pixels of the source; `display` the captured display,
  // none for windows and applications.
  PictureInPictureWindow(Services services, std::optional<DisplayID> display, Size size, Size pixelSize,
                         std::string title, const std::string& autosaveKey);
  ~PictureInPictureWindow();
  PictureInPictureWindow(const PictureInPictureWindow&) = delete;
  PictureInPictureWindow& operator=(const PictureInPictureWindow&) = delete;

  ServerWindow& panel() const;
  const std::shared_ptr<FrameLayer>& layer() const { return layer_; }
  PictureInPictureState& state() { return state_; }
  const std::string& settingsKey() const { return settingsKey_; }
  const std::string& frameKey() const { return frameKey_; }
  std::optional<DisplayID> display() const { return display_; }
  Size displaySize() const { return displaySize_; }
  PictureInPictureContentView& content() const { return *content_; }
  ServerWindow* fullScreenWindow() const;
  ServerWindow* clicksBadge() const;
  bool isTornDown() const { return isTornDown_; }

  std::unique_ptr<DisplayStream> stream;
  std::function<void(std::optional<std::string>)> onClose;
  std::optional<std::string> failure;
  bool notifies = true;

  // Shows the panel in front as the key window.
  void makeKeyAndOrderFront();
  void enterFullScreen(DisplayID display);
  void exitFullScreen(bool showingPanel);
  void sourceResized(Size size, Size pixelSize);
  // Stops the capture, clears the picture, leaves full screen and reports (when `notifies`).
  // A second call does nothing.
  void teardown();
  // Tears down and closes the panel (the close button does the same).
  void closePanel();

  // What a key press does; true when handled.
  bool handleKey(const KeyPress& press);
  void perform(const PictureInPictureState::Command& command);
  void revealControls();
  // The panel's content area in global points (below the title bar).
  Rect contentRect() const;
  // The panel moved or was resized by the user.
  void panelDidMove();
  // The screens changed: full-screen targets again, full screen left when its screen went.
  void screensChanged();

 private:
  void apply(bool resize);
  void setClicksBadge(bool show);
  void placeBadge();
  void saveFrame();
  PictureInPictureSettings shownSettings() const;
  std::optional<Screen> screenOfPanel() const;

  struct ScreensObserver;

  Services services_;
  std::shared_ptr<FrameLayer> layer_ = std::make_shared<FrameLayer>();
  PictureInPictureState state_;
  std::optional<DisplayID> display_;
  Size displaySize_;
  std::string settingsKey_;
  std::string frameKey_;
  std::unique_ptr<PictureInPicturePanel> panel_;
  PictureInPictureContentView* content_ = nullptr;  // in the panel or the full-screen window
  std::unique_ptr<PictureInPictureFullScreen> fullScreen_;
  std::unique_ptr<PictureInPictureBadge> badge_;
  std::unique_ptr<ScreensObserver> screensObserver_;
  Timer hideTimer_;
  Timer snapTimer_;
  bool isTornDown_ = false;
  bool pointerHidden_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnivox

#pragma once
// One display's picture shown again over the display, through its video filter: a capture of
// the display without this window, drawn into a layer that fills the window's content.
//
// A cover is a click-through window exactly over the screen. An area is a small titled panel
// ("Окно фильтра") the user moves by its title bar, resizes by its lower right corner and closes
// by its close button; it shows the part of the display under its content, like a lens, and
// stays on its screen. Main thread only.

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Platform/Capture/DisplayStream.hpp"
#include "Platform/Capture/LayerWindow.hpp"
#include "Platform/Common/TitledPanelDrag.hpp"

namespace tarnivox {

class RowWorkers;

class FilterWindow : public LayerWindow {
 public:
  static constexpr std::int32_t coverLevel = 1001;
  static constexpr std::int32_t areaLevel = 25;
  static constexpr std::uint32_t collectionBehaviour = 337;
  static constexpr double titleBarHeight = 28;
  static constexpr Size minimumContentSize{120, 80};
  static constexpr Rect closeButtonRect{8, 8, 12, 12};
  static constexpr double gripSize = 16;  // the resizing corner

  // None when no screen shows the display. An area remembers its frame in `frames` under
  // "VideoFilter." followed by `autosaveKey` and opens where it was left (pulled onto its screen).
  static std::unique_ptr<FilterWindow> make(WindowServer& server, ScreenCapture& capture, DisplayID display,
                                            bool isArea, const std::string& autosaveKey = {},
                                            SettingsStore* frames = nullptr, RowWorkers* workers = nullptr);
  ~FilterWindow() override;

  DisplayID display() const { return display_; }
  bool isArea() const { return isArea_; }
  bool isClosed() const { return isClosed_; }
  // The user closed the window (areas).
  std::function<void()> onClose;
  // The capture ended by itself: the reason.
  std::function<void(const std::string&)> onFailure;

  // Fronts the window and starts capturing; `attach` receives the stream before it starts.
  // Returns without a stream when the window was closed meanwhile.
  QCoro::Task<void> start(std::function<void(DisplayStream&)> attach);
  // Tears down and closes the window (the service's close: no onClose).
  void close();
  void setPassesClicks(bool passes) { setIgnoresMouseEvents(passes); }
  // The screen still has the frame and pixel width the window was made for.
  bool fitsScreen() const;

  // The content area in global points, and relative to the screen's top left (areas only).
  Rect contentRect() const;
  std::optional<Rect> sourceRect() const;
  DisplayStream* stream() const { return stream_.get(); }
  const std::shared_ptr<FrameLayer>& layer() const { return layer_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintOverLayers(QPainter& painter) override;

 private:
  FilterWindow(WindowServer& server, ScreenCapture& capture, DisplayID display, bool isArea, const Rect& screenFrame,
               std::optional<std::int64_t> pixelWidth, std::string autosaveName, SettingsStore* frames,
               RowWorkers* workers);
  void teardown();
  void clampToScreen();
  void windowDidChange();
  void userCloses();
  void placeLayer();
  Rect closeButton() const;

  ScreenCapture& capture_;
  std::string autosaveName_;
  SettingsStore* frames_;
  RowWorkers* workers_;
  DisplayID display_;
  bool isArea_;
  Rect screenFrame_;
  std::optional<std::int64_t> pixelWidth_;
  std::shared_ptr<FrameLayer> layer_ = std::make_shared<FrameLayer>();
  std::unique_ptr<DisplayStream> stream_;
  bool isClosed_ = false;
  // A drag in progress: moving by the title bar or resizing by the corner.
  TitledPanelDrag drag_{{titleBarHeight, closeButtonRect, gripSize, minimumContentSize}};
};

}  // namespace tarnivox

#pragma once
// Screen capture through the desktop portal (org.freedesktop.portal.ScreenCast) and PipeWire, for
// a Wayland desktop whose compositor offers no capture of its own to us. Each stream starts a
// portal session of its own: the user chooses the displays to share once, and the grant's restore
// token, kept in the settings under `restoreTokenKey` (never written to the log), starts later
// sessions without asking. Sessions start one after another, since a token serves once and each
// start gives the next one. The stream of the portal whose place and size in the compositor's
// layout are the display's is then consumed over the socket the portal hands over
// (PipeWireStreamConsumer), and its frames reach the output as BGRA (PortalCaptureStream).
//
// The portal shows whole monitors: a stream that leaves windows out, or keeps only some, cannot
// be had and is refused with the reason. A refusal in the portal's dialog, a display the user did
// not share and a PipeWire stream that fails end the stream through its error path, with a reason
// in the user's words. Access is asked for by the portal when a stream starts. Main thread only.

#include <QDBusConnection>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Linux/Portal/PortalScreenCast.hpp"
#include "System/Capture/ScreenCapture.hpp"

namespace tarnivox {

class SettingsStore;
class WindowServer;

class PortalScreenCapture final : public ScreenCapture {
 public:
  static constexpr std::string_view restoreTokenKey = "screenCastRestoreToken";

  // One display as the compositor lays it out, which the portal's streams are matched against.
  struct Display {
    DisplayID id = 0;
    Rect frame;  // the compositor's layout (logical pixels)
    std::optional<std::pair<std::int64_t, std::int64_t>> pixels;
  };
  using Displays = std::function<std::vector<Display>()>;

  // `settings` keeps the restore token and must outlive the facility and its streams; `windows`
  // (may be null) lists our own windows, which the features name to leave out.
  PortalScreenCapture(QDBusConnection bus, SettingsStore& settings, Displays displays, WindowServer* windows = nullptr);
  ~PortalScreenCapture() override;

  bool hasAccess() const override { return true; }
  bool requestAccess() override { return true; }
  ShareableContent shareableContent(bool onScreenOnly) const override;
  // Our own windows only: the portal lists no others.
  std::vector<WindowListEntry> windowList(bool onScreenOnly) const override;
  std::optional<std::pair<std::int64_t, std::int64_t>> pixelSize(DisplayID display) const override;
  // Throws CaptureRefusal for a stream that leaves windows out or keeps only some.
  std::unique_ptr<CaptureStream> makeStream(const CaptureContentFilter& filter,
                                            const CaptureConfiguration& configuration) override;

  // The portal's stream of `display`, among the displays laid out as `layout` (their places in
  // the compositor's layout): the one at its place with its size, the places taken in the
  // portal's coordinates, which may be the layout's shifted (the list puts the main display at
  // the origin); else the only one of its size when the portal names no places; nothing when the
  // user did not share it.
  static std::optional<std::uint32_t> streamOf(const std::vector<PortalScreenCast::Stream>& streams,
                                               const Display& display, const std::vector<QRect>& layout);
  static std::vector<QRect> layoutOf(const std::vector<Display>& displays);

  // What the user reads when a stream cannot be had.
  static const std::string refusedText;
  static const std::string notSharedText;
  static const std::string windowsText;
  static const std::string failedText;

  // Shared with the streams, which may outlive the facility.
  struct Grants;

 private:
  Displays displays_;
  WindowServer* windows_;
  std::shared_ptr<Grants> grants_;
};

}  // namespace tarnivox

/*
 * Answers capture queries from the desk's state and the window server's screens and windows,
 * working each answer out anew on the call. The shareable content needs the access flag and takes
 * its windows from windowList, which puts the application's own windows first. scene() instead
 * gathers what a stream's filter lets through as plain rectangles and colours, back to front.
 * Streams belong to whoever asked for them; only raw pointers to them are kept here.
 */
#include "System/Capture/DeskScreenCapture.hpp"

#include <algorithm>

#include "System/Capture/DeskCaptureStream.hpp"
#include "System/Screens/ScreenList.hpp"
#include "System/WindowServer/ServerWindow.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace tarnivox {

namespace {

// Other applications' windows get a steady colour of their own.
std::uint32_t colourOf(std::uint32_t windowID) {
  static constexpr std::uint32_t palette[] = {0xFFE8E4DA, 0xFF3A6EA5, 0xFFC0504D, 0xFF9BBB59, 0xFF8064A2, 0xFFF79646};
  // Depends on the ID alone, so an unchanged window keeps its colour and two scenes with it can
  // compare equal. ID 8 gives 8 % 6 = 2, the entry 0xFFC0504D.
  return palette[windowID % std::size(palette)];
}

}  // namespace

// Both references are kept, so the desk state and the window server must outlive this object.
DeskScreenCapture::DeskScreenCapture(DeskState& desk, WindowServer& server, FrameDelivery delivery)
    : desk_(desk), server_(server), delivery_(delivery) {}

DeskScreenCapture::~DeskScreenCapture() = default;

bool DeskScreenCapture::hasAccess() const {
  return desk_.read([](const Desk& desk) { return desk.capture.access; });
}

// Access is only switched on here, never off: once granted, the answer stays true even if the desk
// would not grant it now.
bool DeskScreenCapture::requestAccess() {
  return desk_.modify([&](Desk& desk, auto&) {
    if (desk.capture.grantsOnRequest) desk.capture.access = true;
    return desk.capture.access;
  });
}

ShareableContent DeskScreenCapture::shareableContent(bool onScreenOnly) const {
  if (!hasAccess()) throw CaptureRefusal("The user declined screen capture for this application");
  ShareableContent content;
  for (const auto& screen : server_.screens()) {
    // Filters name a display by its ID, so a screen without one cannot be offered.
    if (!screen.displayID) continue;
    content.displays.push_back({*screen.displayID, static_cast<std::int64_t>(screen.frame.width()),
                                static_cast<std::int64_t>(screen.frame.height()), screen.frame});
  }
  content.windows = shareableWindows(windowList(onScreenOnly));
  return content;
}

std::vector<WindowListEntry> DeskScreenCapture::windowList(bool onScreenOnly) const {
  auto list = ownWindows(server_, onScreenOnly);
  desk_.read([&](const Desk& desk) {
    auto others = desk.capture.windows;
    // Sorts a copy, highest layer first; the desk's own order is left alone.
    std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.layer > b.layer; });
    // The Dock needs both a process and a bar to be listed, and then counts as on screen whatever
    // `onScreenOnly` says.
    if (desk.capture.dock.pid && desk.capture.dock.bar)
      list.push_back({1, *desk.capture.dock.pid, "Dock", dockWindowLevel, *desk.capture.dock.bar, true});
    for (const auto& window : others)
      if (window.onScreen || !onScreenOnly)
        list.push_back({window.id, window.pid, window.app, window.layer, window.frame, window.onScreen, window.title,
                        window.bundleID});
  });
  return list;
}

std::optional<std::pair<std::int64_t, std::int64_t>> DeskScreenCapture::pixelSize(DisplayID display) const {
  // A desk without this call answers just like an unknown display, an offline one or one without a
  // current mode. The size is in pixels, while shareableContent gives points.
  if (desk_.isMissing("CGDisplayCopyDisplayMode")) return std::nullopt;
  return desk_.read([&](const Desk& desk) -> std::optional<std::pair<std::int64_t, std::int64_t>> {
    const auto* found = desk.display(display);
    if (found == nullptr || !desk.isOnline(*found)) return std::nullopt;
    const auto* mode = found->current();
    if (mode == nullptr) return std::nullopt;
    return std::pair{mode->pixelWidth, mode->pixelHeight};
  });
}

std::unique_ptr<CaptureStream> DeskScreenCapture::makeStream(const CaptureContentFilter& filter,
                                                             const CaptureConfiguration& configuration) {
  return makeDeskStream(filter, configuration);
}

std::unique_ptr<DeskCaptureStream> DeskScreenCapture::makeDeskStream(const CaptureContentFilter& filter,
                                                                     const CaptureConfiguration& configuration) {
  auto stream = std::make_unique<DeskCaptureStream>(*this, filter, configuration);
  // The caller owns the stream and this is a bare pointer, so forget() must remove it before the
  // stream is gone. The stream in turn holds a reference to this object.
  streams_.push_back(stream.get());
  return stream;
}

void DeskScreenCapture::forget(DeskCaptureStream* stream) { std::erase(streams_, stream); }

CaptureScene DeskScreenCapture::scene(const CaptureContentFilter& filter, bool showsCursor) const {
  CaptureScene scene;
  scene.display = filter.display;
  const auto screen = server_.screen(filter.display);
  // An unknown display gives a scene with its ID but no windows and no pointer.
  if (!screen) return scene;
  scene.displayFrame = screen->frame;
  // An inclusion list, when set, decides alone, even when it is empty; the exclusions count only
  // without one.
  const auto shown = [&](std::uint32_t id) {
    if (filter.includedWindows)
      return std::find(filter.includedWindows->begin(), filter.includedWindows->end(), id) != filter.includedWindows->end();
    return std::find(filter.excludedWindows.begin(), filter.excludedWindows.end(), id) == filter.excludedWindows.end();
  };
  desk_.read([&](const Desk& desk) {
    auto others = desk.capture.windows;
    // Lowest layer first, the reverse of windowList, because the scene runs back to front.
    std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.layer < b.layer; });
    for (const auto& window : others)
      if (window.onScreen && shown(window.id) && window.frame.intersects(scene.displayFrame))
        scene.windows.push_back({window.frame, colourOf(window.id)});
  });
  // The application's windows are added after all others, so they lie on top whatever their level.
  // They arrive front to back and are therefore walked in reverse.
  const auto ours = server_.capturedWindows(scene.displayFrame);  // front to back
  for (auto it = ours.rbegin(); it != ours.rend(); ++it)
    if (shown((*it)->windowNumber()))
      scene.windows.push_back({(*it)->frame(), static_cast<std::uint32_t>((*it)->backgroundColor().rgba())});
  // A pointer on another display is left out, so moving it there does not make this scene differ.
  if (showsCursor && scene.displayFrame.contains(server_.mouseLocation())) scene.pointer = server_.mouseLocation();
  return scene;
}

}  // namespace tarnivox

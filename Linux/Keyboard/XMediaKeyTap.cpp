/*
 * Grabs the media keys synchronously, hands each press to the brightness or the volume handler and
 * tells the X server whether it was taken. The keyboard is frozen from the press until that
 * answer, so the handlers run while the whole session waits for them and should return quickly.
 */
#include "Linux/Keyboard/XMediaKeyTap.hpp"

#include <array>
#include <utility>

#include "Linux/Keyboard/XKeySymbols.hpp"

namespace tarnivox {

namespace {
// The second number is the code that handle() branches on.
constexpr std::array<std::pair<std::uint32_t, std::int64_t>, 5> kMediaKeys{{{XKeySymbols::audioRaiseVolume, 0},
                                                                            {XKeySymbols::audioLowerVolume, 1},
                                                                            {XKeySymbols::monBrightnessUp, 2},
                                                                            {XKeySymbols::monBrightnessDown, 3},
                                                                            {XKeySymbols::audioMute, 7}}};
}  // namespace

XMediaKeyTap::XMediaKeyTap(std::function<std::vector<DisplayID>()> candidates, const std::string& display)
    : XMediaKeyTap(std::move(candidates), XcbConnection::open(display)) {}

XMediaKeyTap::XMediaKeyTap(std::function<std::vector<DisplayID>()> candidates, std::shared_ptr<XcbConnection> server)
    : candidates_(std::move(candidates)), grabs_(std::move(server)) {
  grabs_.onKey = [this](const XKeyGrabs::KeyEvent& event) { handle(event); };
}

XMediaKeyTap::~XMediaKeyTap() { ungrabAll(); }

bool XMediaKeyTap::start(BrightnessHandler handler) {
  handler_ = std::move(handler);
  // Dropping the old grabs first lets start() be called again with another handler.
  ungrabAll();
  // A symbol may sit on several key codes, and each is grabbed. One success is enough to start, so
  // some keys can stay with another client.
  for (const auto& [symbol, code] : kMediaKeys)
    for (const auto keycode : grabs_.keycodes(symbol))
      if (grabs_.grab(keycode, XKeyGrabs::anyModifier, true)) grabbed_.emplace(keycode, code);
  if (grabbed_.empty()) {
    logger_.error("The brightness and volume keys could not be grabbed");
    return false;
  }
  return true;
}

void XMediaKeyTap::stop() {
  ungrabAll();
  handler_ = nullptr;
  logger_.notice("Brightness key tap removed");
}

void XMediaKeyTap::ungrabAll() {
  for (const auto& [keycode, code] : grabbed_) grabs_.ungrab(keycode, XKeyGrabs::anyModifier);
  grabbed_.clear();
}

void XMediaKeyTap::handle(const XKeyGrabs::KeyEvent& event) {
  const auto it = grabbed_.find(event.keycode);
  if (it == grabbed_.end()) return;
  if (!event.isPress) {
    // Auto-repeat arrives as a release and a press with the same time: a release at 5000 followed
    // by a press at 5000 is a repeat, one at 5180 a new press.
    lastRelease_[event.keycode] = event.time;
    return;
  }
  const auto code = it->second;
  // Both Shift and Alt must be down; other modifiers make no difference.
  const bool isFine = (event.state & (XKeyGrabs::shiftMask | XKeyGrabs::altMask)) ==
                      (XKeyGrabs::shiftMask | XKeyGrabs::altMask);
  bool handled = false;
  if (code == 2 || code == 3) {
    if (handler_) handled = handler_({code == 2, isFine, candidates_()});
  } else if (volumeHandler) {
    const auto key = code == 0 ? VolumeKeyPress::Key::up : code == 1 ? VolumeKeyPress::Key::down : VolumeKeyPress::Key::mute;
    const auto release = lastRelease_.find(event.keycode);
    handled = volumeHandler({key, isFine, release != lastRelease_.end() && release->second == event.time});
  }
  // Without a handler the press counts as not taken, so it is replayed.
  grabs_.release(handled, event.time);
}

}  // namespace tarnivox

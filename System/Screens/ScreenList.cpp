/*
 * Derives the list of screens from the desk's displays on each call, inside one read of the shared
 * state, so a list is a consistent snapshot and nothing is cached. Looking up one screen builds
 * the whole list and picks from it.
 */
#include "System/Screens/ScreenList.hpp"

#include <algorithm>

namespace tarnivox {

std::vector<Screen> ScreenList::screens() const {
  return desk_.read([](const Desk& desk) {
    std::vector<Screen> screens;
    for (const auto& display : desk.displays) {
      // A mirroring display is left out because its picture belongs to the display it mirrors; one
      // without a screen name is left out too.
      if (!desk.isOnline(display) || display.asleep || display.mirrorOf != 0 || !display.screenName) continue;
      Screen screen;
      screen.displayID = display.id;
      screen.localizedName = *display.screenName;
      screen.frame = display.bounds();
      screen.maximumExtendedDynamicRangeColorComponentValue = display.edr.current;
      screen.maximumPotentialExtendedDynamicRangeColorComponentValue = display.edr.potential;
      const Rect& frame = screen.frame;
      double menuBarHeight = desk.menuBar.height;
      // The shorter mode of the notch pair leaves the housing outside the picture: no inset.
      if (display.notch && !display.hidesNotch()) {
        const auto& notch = *display.notch;
        screen.auxiliaryTopLeftArea = Rect(frame.minX(), frame.minY(), notch.leftAreaWidth, notch.safeAreaTop);
        screen.auxiliaryTopRightArea = Rect(frame.maxX() - notch.rightAreaWidth, frame.minY(), notch.rightAreaWidth,
                                            notch.safeAreaTop);
        // With a frame 1512 wide and side areas of 660 each, the housing gets 192 and the right
        // area starts at 852 from the left edge. Areas that meet or overlap leave no housing.
        const double notchWidth = frame.width() - notch.leftAreaWidth - notch.rightAreaWidth;
        if (notchWidth > 0 && notch.safeAreaTop > 0)
          screen.notchArea = Rect(frame.minX() + notch.leftAreaWidth, frame.minY(), notchWidth, notch.safeAreaTop);
        screen.safeAreaInsets.top = notch.safeAreaTop;
        if (notch.safeAreaTop > 0) menuBarHeight = notch.safeAreaTop;
      }
      // Capped at the frame's height so the visible height cannot go negative. A 1920 by 1080
      // frame with a bar of 24 gives a visible frame starting 24 lower and 1056 high.
      const double hidden = desk.menuBar.hidden ? 0 : std::min(menuBarHeight, frame.height());
      screen.visibleFrame = Rect(frame.minX(), frame.minY() + hidden, frame.width(), frame.height() - hidden);
      screens.push_back(std::move(screen));
    }
    return screens;
  });
}

std::optional<Screen> ScreenList::screen(DisplayID display) const {
  // The list is this call's own copy, so moving a screen out of it harms nobody.
  for (auto& screen : screens())
    if (screen.displayID == display) return std::move(screen);
  return std::nullopt;
}

}  // namespace tarnivox

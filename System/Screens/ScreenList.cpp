#include "System/Screens/ScreenList.hpp"

namespace tarnivox {

std::vector<Screen> ScreenList::screens() const {
  return desk_.read([](const Desk& desk) {
    std::vector<Screen> screens;
    for (const auto& display : desk.displays) {
      if (!desk.isOnline(display) || display.asleep || display.mirrorOf != 0 || !display.screenName) continue;
      Screen screen;
      screen.displayID = display.id;
      screen.localizedName = *display.screenName;
      screen.frame = display.bounds();
      screen.maximumExtendedDynamicRangeColorComponentValue = display.edr.current;
      screen.maximumPotentialExtendedDynamicRangeColorComponentValue = display.edr.potential;
      if (display.notch) {
        const auto& notch = *display.notch;
        const Rect& frame = screen.frame;
        screen.auxiliaryTopLeftArea = Rect(frame.minX(), frame.minY(), notch.leftAreaWidth, notch.safeAreaTop);
        screen.auxiliaryTopRightArea = Rect(frame.maxX() - notch.rightAreaWidth, frame.minY(), notch.rightAreaWidth,
                                            notch.safeAreaTop);
        screen.safeAreaTop = notch.safeAreaTop;
      }
      screens.push_back(std::move(screen));
    }
    return screens;
  });
}

}  // namespace tarnivox

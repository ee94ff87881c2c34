#pragma once
// The application's own icon: the status item's display symbol in white on an accent square with
// rounded corners. It is the windows' icon and stands for the application in the miniature Docks
// of the settings.

#include <QIcon>
#include <QRectF>

class QPainter;

namespace tarnivox::AppIcon {

inline constexpr double cornerShare = 0.225;  // of the side
inline constexpr double symbolShare = 0.62;   // of the side

void paint(QPainter& painter, const QRectF& rect);
// The icon at the usual window-icon sizes.
QIcon icon();

}  // namespace tarnivox::AppIcon

#pragma once
// Why features the world cannot offer are missing, in the user's words, for the pages, tabs and
// tour that would show them. The studio, the video filters and picture-in-picture show a
// screen's picture again, which needs screen capture; a filter window over the display it
// filters also needs a capture that leaves it out (`videoFilters`, where that alone is missing).
// The composition root fills it from the world once; an empty reason means the world offers the
// facility.

#include <QString>

namespace tarnivox {

struct UnavailableFeatures {
  QString screenCapture;
  QString videoFilters;

  // Why a display's filters are missing.
  const QString& filters() const { return videoFilters.isEmpty() ? screenCapture : videoFilters; }
};

}  // namespace tarnivox

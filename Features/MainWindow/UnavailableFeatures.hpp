#pragma once
// Why features the world cannot offer are missing, in the user's words, for the pages, tabs and
// tour that would show them. The studio, the video filters and picture-in-picture show a
// screen's picture again, which needs screen capture. The composition root fills it from the
// world once; an empty reason means the world offers the facility.

#include <QString>

namespace tarnivox {

struct UnavailableFeatures {
  QString screenCapture;
  // Why the video filters alone are missing where the others are offered (a capture that cannot
  // leave the filters' own windows out); empty: as `screenCapture` says.
  QString videoFilters;

  const QString& videoFiltersReason() const { return videoFilters.isEmpty() ? screenCapture : videoFilters; }
};

}  // namespace tarnivox

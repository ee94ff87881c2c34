#pragma once
// The desk page's tests: an arrangement model over placements the test sets, or over the
// built-in desk, and pointer events with the left button held.

#include <memory>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "Entities/Common/LogStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Features/ArrangeDisplays/ArrangementModel.hpp"
#include "Support/Doubles/FakeDisplayServices.hpp"
#include "Support/Doubles/FakeDisplayRepository.hpp"

namespace tarnivox::testing {

inline DisplayPlacement placed(DisplayID id, const std::string& name, Rect frame, bool main = false,
                               std::optional<DisplayID> mirrorOf = std::nullopt) {
  return DisplayPlacement(id, "key-" + std::to_string(id), name, id == 1, main, frame, std::nullopt, mirrorOf, 0,
                          false, std::nullopt);
}

// Sends a pointer event at `at` (map points) with the left button as given.
inline void pointer(QWidget& widget, QEvent::Type type, QPointF at) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

// Presses at `from`, moves in steps to `to` and, unless told otherwise, releases there.
inline void dragOn(QWidget& widget, QPointF from, QPointF to, bool release = true) {
  pointer(widget, QEvent::MouseButtonPress, from);
  constexpr int steps = 4;
  for (int i = 1; i <= steps; ++i) pointer(widget, QEvent::MouseMove, from + (to - from) * i / steps);
  if (release) pointer(widget, QEvent::MouseButtonRelease, to);
}

inline QPointF centre(const Rect& r) { return {r.midX(), r.midY()}; }

}  // namespace tarnivox::testing

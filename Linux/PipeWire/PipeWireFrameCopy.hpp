#pragma once
// A PipeWire frame's picture, or a rectangle of it, copied into a frame buffer of the rectangle's
// size: the one copy a frame takes on its way from the producer's buffer to the picture shown. The
// rows are `stride` bytes apart in the producer's buffer (width × 4 where it left that unsaid);
// BGRx's fourth byte, which the producer leaves undefined, becomes opaque alpha.

#include <QRect>

#include <cstddef>

#include "Linux/PipeWire/PipeWireStreamConsumer.hpp"
#include "System/Capture/FrameBuffer.hpp"

namespace tarnivox {

// The distance between the frame's rows in bytes; 0 when the plane cannot hold the picture so
// (a stride shorter than a row or negative, fewer bytes than the rows need).
std::size_t pipeWireRowBytes(const PipeWireVideoFrame& frame);

// Copies `area` (pixels of the picture; it must lie inside it) into `into`, whose size is the
// area's. False, and nothing copied, when the frame has no picture or its plane cannot hold it.
bool copyPipeWirePicture(const PipeWireVideoFrame& frame, const QRect& area, FrameBuffer& into);

}  // namespace tarnivox

#pragma once
// The functions of libpipewire-0.3 that the PipeWire consumer calls, as a table resolved when the
// first connection is made (Platform/Common/RuntimeLibrary.hpp): a start that makes no virtual
// screen loads neither the library nor what it brings, and a machine without it gets a clear
// error instead of a failed start. PipeWire's headers give only the types, and spa's inline
// functions (the pod builder, the format parsers, the hooks). Included by Linux/PipeWire/'s and
// its users' sources only; headers name the table through PipeWireConnection.hpp's declarations.

#include <pipewire/pipewire.h>

#include "Linux/PipeWire/PipeWireConnection.hpp"
#include "Platform/Common/RuntimeLibrary.hpp"

#define TARNIVOX_PIPEWIRE_FUNCTIONS(X) \
  X(pw_, context_connect_fd)           \
  X(pw_, context_destroy)              \
  X(pw_, context_new)                  \
  X(pw_, core_disconnect)              \
  X(pw_, init)                         \
  X(pw_, properties_new)               \
  X(pw_, stream_add_listener)          \
  X(pw_, stream_connect)               \
  X(pw_, stream_dequeue_buffer)        \
  X(pw_, stream_destroy)               \
  X(pw_, stream_new)                   \
  X(pw_, stream_queue_buffer)          \
  X(pw_, stream_update_params)         \
  X(pw_, thread_loop_destroy)          \
  X(pw_, thread_loop_get_loop)         \
  X(pw_, thread_loop_new)              \
  X(pw_, thread_loop_start)            \
  X(pw_, thread_loop_stop)

namespace tarnivox {

TARNIVOX_RUNTIME_FUNCTIONS(PipeWireFunctions, "libpipewire-0.3.so.0", TARNIVOX_PIPEWIRE_FUNCTIONS);

}  // namespace tarnivox

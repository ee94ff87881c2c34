#pragma once
// The functions of GIO (libgio-2.0) that GNOME's settings are read and written through, as a table
// resolved when they are first needed (Platform/Common/RuntimeLibrary.hpp): a start outside GNOME
// loads neither GIO nor the settings back end it brings. GLib's and GObject's few functions come
// through GIO's own handle (the loader searches the libraries it depends on). Included by
// Linux/Gnome/'s sources only: GIO's headers use `signals` as a member name, which Qt defines as a
// macro, so they are read with that macro set aside.

#pragma push_macro("signals")
#undef signals
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#pragma pop_macro("signals")

#include "Platform/Common/RuntimeLibrary.hpp"

#define TARNIVOX_GIO_FUNCTIONS(X)             \
  X(g_settings_, backend_get_default)         \
  X(g_settings_, schema_source_get_default)   \
  X(g_settings_, schema_source_lookup)        \
  X(g_settings_, schema_has_key)              \
  X(g_settings_, schema_unref)                \
  X(g_settings_, new_full)                    \
  X(g_settings_, get_value)                   \
  X(g_settings_, set_value)                   \
  X(g_settings_, sync)                        \
  X(g_, bus_get_sync)                         \
  X(g_, dbus_connection_set_exit_on_close)    \
  X(g_variant_, classify)                     \
  X(g_variant_, get_boolean)                  \
  X(g_variant_, get_uint32)                   \
  X(g_variant_, get_double)                   \
  X(g_variant_, new_boolean)                  \
  X(g_variant_, new_uint32)                   \
  X(g_variant_, unref)                        \
  X(g_, main_context_new)                     \
  X(g_, main_context_push_thread_default)     \
  X(g_, main_context_pop_thread_default)      \
  X(g_, main_context_iteration)               \
  X(g_, main_context_unref)                   \
  X(g_, object_unref)                         \
  X(g_, type_name_from_instance)

namespace tarnivox {

TARNIVOX_RUNTIME_FUNCTIONS(GioFunctions, "libgio-2.0.so.0", TARNIVOX_GIO_FUNCTIONS);

}  // namespace tarnivox

/*
 * Goes through the whole xdg-shell handshake in the constructor: bind the globals, give a surface
 * the toplevel role, commit it empty, wait for the configure event, then attach a painted buffer.
 * The static callbacks run only while a waiting call dispatches events, and hand their results
 * over through the members, so no lock is needed. A step that fails returns early with `shown_`
 * still false, and the destructor releases the handles made by then. isShown() has to be true
 * before paint() is called.
 */
#pragma once
// A window of the test's own on a Wayland compositor: an xdg-shell toplevel with an app id, shown
// at a fixed size in one colour, whose pixels the test repaints rectangle by rectangle, telling
// the compositor only that rectangle as damaged. On a connection of its own, driven from the test
// thread (every call waits, bounded, for the compositor's answer).

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "xdg-shell-client.h"

namespace tarnivox::testing {

class WaylandTestWindow {
 public:
  // Connects to `socket` and maps a `width` × `height` window of `colour` (0xRRGGBB).
  WaylandTestWindow(const std::string& socket, const char* appID, int width, int height, std::uint32_t colour)
      : width_(width), height_(height) {
    display_ = wl_display_connect(socket.c_str());
    if (display_ == nullptr) return;
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registryListener, this);
    // One round trip is enough: the compositor announces its globals before it answers the sync,
    // and announced() binds them meanwhile.
    if (!roundTrip() || compositor_ == nullptr || shm_ == nullptr || shell_ == nullptr) return;
    xdg_wm_base_add_listener(shell_, &shellListener, nullptr);
    surface_ = wl_compositor_create_surface(compositor_);
    xdgSurface_ = xdg_wm_base_get_xdg_surface(shell_, surface_);
    xdg_surface_add_listener(xdgSurface_, &xdgSurfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    // Set before the first commit, so the compositor can match its rules by app id when the window
    // appears. Equal minimum and maximum sizes ask it to keep that size.
    xdg_toplevel_set_app_id(toplevel_, appID);
    xdg_toplevel_set_min_size(toplevel_, width, height);
    xdg_toplevel_set_max_size(toplevel_, width, height);
    // xdg-shell wants a first commit without a buffer; the configure event answers it, and
    // attaching a buffer before acknowledging that event is a protocol error.
    wl_surface_commit(surface_);
    if (!waitFor([this] { return configured_; })) return;
    if (!makeBuffer()) return;
    auto* pixels = reinterpret_cast<std::uint32_t*>(pixels_);
    for (int i = 0; i < width_ * height_; ++i) pixels[i] = 0xFF000000u | colour;
    wl_surface_attach(surface_, buffer_, 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, width_, height_);
    wl_surface_commit(surface_);
    shown_ = roundTrip();
  }
  ~WaylandTestWindow() {
    // Role objects go before the surface they belong to, as xdg-shell demands, and the connection
    // goes last because the other destroy requests are sent on it.
    if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
    if (xdgSurface_ != nullptr) xdg_surface_destroy(xdgSurface_);
    if (surface_ != nullptr) wl_surface_destroy(surface_);
    if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
    if (pixels_ != nullptr) ::munmap(pixels_, size_);
    if (shell_ != nullptr) xdg_wm_base_destroy(shell_);
    if (shm_ != nullptr) wl_shm_destroy(shm_);
    if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    if (display_ != nullptr) wl_display_disconnect(display_);
  }
  WaylandTestWindow(const WaylandTestWindow&) = delete;
  WaylandTestWindow& operator=(const WaylandTestWindow&) = delete;

  bool isShown() const { return shown_; }

  // Paints a rectangle of the window in `colour` and tells only it as damaged; whether the
  // compositor took it.
  bool paint(int x, int y, int width, int height, std::uint32_t colour) {
    // The compositor keeps the shown buffer: the picture goes on in a new one.
    std::vector<std::uint32_t> picture(reinterpret_cast<std::uint32_t*>(pixels_),
                                       reinterpret_cast<std::uint32_t*>(pixels_) + width_ * height_);
    wl_buffer_destroy(buffer_);
    ::munmap(pixels_, size_);
    // Cleared so that the destructor does not release them a second time when makeBuffer() fails.
    buffer_ = nullptr;
    pixels_ = nullptr;
    if (!makeBuffer()) return false;
    auto* pixels = reinterpret_cast<std::uint32_t*>(pixels_);
    std::memcpy(pixels, picture.data(), size_);
    // Nothing is clipped: the rectangle must lie inside the window. In a window 64 pixels wide, 8
    // × 8 at 40, 40 writes the indices from 40 × 64 + 40 = 2600 to 47 × 64 + 47 = 3055.
    for (int row = y; row < y + height; ++row)
      for (int column = x; column < x + width; ++column) pixels[row * width_ + column] = 0xFF000000u | colour;
    wl_surface_attach(surface_, buffer_, 0, 0);
    wl_surface_damage_buffer(surface_, x, y, width, height);
    wl_surface_commit(surface_);
    return roundTrip();
  }

 private:
  bool makeBuffer() {
    const int stride = width_ * 4;
    size_ = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height_);
    const int fd = ::memfd_create("tarnivox-test-window", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size_)) != 0) return false;
    // Shared, so that the compositor, which maps the same file, sees what is written here.
    void* mapped = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
      ::close(fd);
      return false;
    }
    pixels_ = static_cast<std::uint8_t*>(mapped);
    auto* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(size_));
    buffer_ = wl_shm_pool_create_buffer(pool, 0, width_, height_, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive and the mapping outlives the descriptor, so both
    // can go at once.
    wl_shm_pool_destroy(pool);
    ::close(fd);
    return true;
  }

  template <class Done>
  bool waitFor(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (wl_display_get_error(display_) != 0 || std::chrono::steady_clock::now() > until) return false;
      // Requests left in the output buffer would give the compositor nothing to answer. The 100 ms
      // poll lets the error and the 30 s limit be checked again even when no event comes.
      wl_display_flush(display_);
      pollfd descriptor{wl_display_get_fd(display_), POLLIN, 0};
      if (::poll(&descriptor, 1, 100) > 0) wl_display_dispatch(display_);
      else wl_display_dispatch_pending(display_);
    }
    return true;
  }
  bool roundTrip() { return wl_display_roundtrip(display_) >= 0; }

  // Version 4 of wl_compositor is the first whose surfaces take damage in buffer coordinates,
  // which the painting relies on.
  static void announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    auto* self = static_cast<WaylandTestWindow*>(data);
    const std::string_view kind = interface;
    if (kind == wl_compositor_interface.name)
      self->compositor_ = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (kind == wl_shm_interface.name)
      self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (kind == xdg_wm_base_interface.name)
      self->shell_ = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  }
  static void withdrawn(void*, wl_registry*, std::uint32_t) {}
  static void pinged(void*, xdg_wm_base* shell, std::uint32_t serial) { xdg_wm_base_pong(shell, serial); }
  // Acknowledges later configure events as well as the first. The size the compositor suggests is
  // not looked at, as no toplevel listener is set.
  static void configured(void* data, xdg_surface* surface, std::uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    static_cast<WaylandTestWindow*>(data)->configured_ = true;
  }
  // libwayland keeps a pointer to a listener, not a copy, so these must outlive the objects they
  // are set on.
  static constexpr wl_registry_listener registryListener{&announced, &withdrawn};
  static constexpr xdg_wm_base_listener shellListener{&pinged};
  static constexpr xdg_surface_listener xdgSurfaceListener{&configured};

  int width_, height_;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* shell_ = nullptr;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  wl_buffer* buffer_ = nullptr;
  std::uint8_t* pixels_ = nullptr;
  std::size_t size_ = 0;
  bool configured_ = false;
  bool shown_ = false;
};

}  // namespace tarnivox::testing

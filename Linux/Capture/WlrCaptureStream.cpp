#include "Linux/Capture/WlrCaptureStream.hpp"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include <QRect>

#include "Linux/Capture/CapturePacing.hpp"
#include "Linux/Capture/X11CaptureBands.hpp"
#include "wlr-screencopy-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"

namespace tarnivox {

namespace {

using Steady = std::chrono::steady_clock;

// How long the connection's opening may take.
constexpr auto openingBound = std::chrono::seconds(5);
// Copies the compositor may fail in a row (a mode change between the buffer event and the copy)
// before the stream ends.
constexpr int kMostFailures = 3;
constexpr std::uint32_t kNewestManager = 3;
constexpr std::uint32_t kNewestOutput = 4;
constexpr std::uint32_t kNewestXdgOutput = 3;

}  // namespace

// The capture thread and what it shares with the stream. Fields under `mutex` are set by the main
// thread; the rest belong to the thread.
struct WlrCaptureStream::Worker : CaptureThread<WlrCaptureAim> {
  // One of the compositor's outputs.
  struct Output {
    std::uint32_t global = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    std::string name;
    QPoint position;
    bool placed = false;
  };

  // One frame's pixels, and the rows that changed on the output since they were last written.
  struct Segment {
    std::shared_ptr<std::uint8_t> memory;
    RowBands stale;
  };

  // The wl_shm buffer the compositor copies the output into.
  struct Staging {
    wl_buffer* buffer = nullptr;
    std::uint8_t* pixels = nullptr;
    std::size_t size = 0;
    std::uint32_t format = 0;
    int width = 0, height = 0;
    std::size_t stride = 0;
  };

  std::string socket;
  std::atomic<std::uint64_t> copies{0}, damagedRows{0}, rows{0};

  // The thread's own:
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_shm* shm = nullptr;
  zwlr_screencopy_manager_v1* manager = nullptr;
  std::uint32_t managerVersion = 0;
  zxdg_output_manager_v1* xdgOutputs = nullptr;
  std::vector<std::unique_ptr<Output>> outputs;
  Output* target = nullptr;
  std::optional<std::string> lost;  // why the stream must end, found while handing out events
  Settings now;
  Staging staging;
  std::vector<Segment> pool;
  QRect crop;  // the part of the output's buffer the frames show
  std::size_t stride = 0;
  // The copy asked for and what it told so far.
  zwlr_screencopy_frame_v1* frame = nullptr;
  bool frameWhole = true;  // `copy` rather than `copy_with_damage`
  bool frameInverted = false;
  bool copyAsked = false;
  std::optional<Staging> offered;
  std::vector<QRect> frameDamage;
  // The next copy is a whole one (the first, or after a change of what is captured).
  bool wholeNext = true;
  bool inverted = false;  // the last copy came upside down
  bool delivered = false;  // a complete frame went out
  int failures = 0;
  bool pending = false;  // changes not yet delivered
  Steady::time_point lastRequest{};

  void run() override {
    std::string why;
    if (connect(why))
      loop();
    else if (!stopping.load())
      failed(why);
    disconnect();
  }

  // --- The connection --------------------------------------------------------------------------

  static void announced(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto* self = static_cast<Worker*>(data);
    const std::string_view kind = interface != nullptr ? interface : "";
    if (kind == wl_shm_interface.name && self->shm == nullptr) {
      self->shm = static_cast<wl_shm*>(wl_registry_bind(self->registry, name, &wl_shm_interface, 1));
    } else if (kind == zwlr_screencopy_manager_v1_interface.name && self->manager == nullptr) {
      self->managerVersion = std::min(version, kNewestManager);
      self->manager = static_cast<zwlr_screencopy_manager_v1*>(
          wl_registry_bind(self->registry, name, &zwlr_screencopy_manager_v1_interface, self->managerVersion));
    } else if (kind == zxdg_output_manager_v1_interface.name && self->xdgOutputs == nullptr) {
      self->xdgOutputs = static_cast<zxdg_output_manager_v1*>(wl_registry_bind(
          self->registry, name, &zxdg_output_manager_v1_interface, std::min(version, kNewestXdgOutput)));
      for (auto& output : self->outputs) self->describe(*output);
    } else if (kind == wl_output_interface.name) {
      auto output = std::make_unique<Output>();
      output->global = name;
      output->output = static_cast<wl_output*>(
          wl_registry_bind(self->registry, name, &wl_output_interface, std::min(version, kNewestOutput)));
      wl_output_add_listener(output->output, &outputListener, output.get());
      self->describe(*output);
      self->outputs.push_back(std::move(output));
    }
  }

  static void withdrawn(void* data, wl_registry*, std::uint32_t name) {
    auto* self = static_cast<Worker*>(data);
    auto found = std::find_if(self->outputs.begin(), self->outputs.end(),
                              [&](const auto& output) { return output->global == name; });
    if (found == self->outputs.end()) return;
    if (self->target == found->get()) {
      self->target = nullptr;
      self->lost = "The display went away";
    }
    destroy(**found);
    self->outputs.erase(found);
  }

  static void destroy(Output& output) {
    if (output.xdg != nullptr) zxdg_output_v1_destroy(output.xdg);
    if (output.output != nullptr) {
      if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(output.output)) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output.output);
      else
        wl_output_destroy(output.output);
    }
    output.xdg = nullptr;
    output.output = nullptr;
  }

  void describe(Output& output) {
    if (xdgOutputs == nullptr || output.xdg != nullptr) return;
    output.xdg = zxdg_output_manager_v1_get_xdg_output(xdgOutputs, output.output);
    zxdg_output_v1_add_listener(output.xdg, &xdgOutputListener, &output);
  }

  static const wl_registry_listener registryListener;
  static const wl_output_listener outputListener;
  static const zxdg_output_v1_listener xdgOutputListener;
  static const zwlr_screencopy_frame_v1_listener frameListener;

  bool connect(std::string& why) {
    display = wl_display_connect(socket.empty() ? nullptr : socket.c_str());
    if (display == nullptr) {
      why = "The Wayland compositor could not be reached for capture";
      return false;
    }
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, this);
    // The globals, then what the outputs say of themselves.
    if (!roundTrip() || !roundTrip()) {
      why = "The Wayland compositor did not answer the capture's connection";
      return false;
    }
    if (manager == nullptr || shm == nullptr) {
      why = "The Wayland compositor offers no screen copy";
      return false;
    }
    return true;
  }

  void disconnect() {
    if (frame != nullptr) zwlr_screencopy_frame_v1_destroy(frame);
    frame = nullptr;
    release(staging);
    pool.clear();
    for (auto& output : outputs) destroy(*output);
    outputs.clear();
    if (xdgOutputs != nullptr) zxdg_output_manager_v1_destroy(xdgOutputs);
    if (manager != nullptr) zwlr_screencopy_manager_v1_destroy(manager);
    if (shm != nullptr) wl_shm_destroy(shm);
    if (registry != nullptr) wl_registry_destroy(registry);
    if (display != nullptr) wl_display_disconnect(display);
    xdgOutputs = nullptr;
    manager = nullptr;
    shm = nullptr;
    registry = nullptr;
    display = nullptr;
  }

  bool broken() const { return display == nullptr || wl_display_get_error(display) != 0; }

  // Waits (bounded, and never past a stop) until the compositor answered what was asked so far.
  bool roundTrip() {
    bool answered = false;
    static constexpr wl_callback_listener doneListener{
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    auto* callback = wl_display_sync(display);
    wl_callback_add_listener(callback, &doneListener, &answered);
    const auto until = Steady::now() + openingBound;
    while (!answered && !broken() && !stopping.load() && Steady::now() < until) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Steady::now());
      readEvents(std::max<std::int64_t>(0, left.count()));
    }
    wl_callback_destroy(callback);
    return answered;
  }

  // Hands out what is queued, then reads what the socket holds within `waitMs` (or until poked)
  // and hands that out.
  void readEvents(std::int64_t waitMs) {
    wl_display_dispatch_pending(display);
    if (wl_display_prepare_read(display) != 0) {
      wl_display_dispatch_pending(display);
      return;
    }
    wl_display_flush(display);
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {wake, POLLIN, 0}};
    const timespec timeout{static_cast<time_t>(waitMs / 1000), static_cast<long>((waitMs % 1000) * 1'000'000)};
    ::ppoll(fds, 2, &timeout, nullptr);
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
      wl_display_read_events(display);
    else
      wl_display_cancel_read(display);
    takePokes(fds[1]);
    wl_display_dispatch_pending(display);
  }

  // --- What is captured ------------------------------------------------------------------------

  // The settings the main thread left, taken over; false when the stream is to end.
  bool takeSettings() {
    std::lock_guard lock(mutex);
    if (endReason) return false;
    if (!settingsChanged) return true;
    settingsChanged = false;
    const bool reaimed = !(settings.aim == now.aim) || target == nullptr;
    const bool cursor = settings.showsCursor != now.showsCursor;
    now = settings;
    // A copy asked for another output, part or cursor is dropped.
    if ((reaimed || cursor) && frame != nullptr) {
      zwlr_screencopy_frame_v1_destroy(frame);
      frame = nullptr;
    }
    if (reaimed) {
      target = find(now.aim);
      if (target == nullptr) {
        endReason = "The display is not one of the compositor's outputs";
        return false;
      }
      crop = QRect();
    }
    // A new output, part or cursor: the next copy is a whole one.
    if (reaimed || cursor) wholeNext = true;
    return true;
  }

  Output* find(const WlrCaptureAim& aim) const {
    for (const auto& output : outputs)
      if (!aim.output.empty() && output->name == aim.output) return output.get();
    Output* placed = nullptr;
    for (const auto& output : outputs)
      if (output->placed && output->position == aim.position) {
        if (placed != nullptr) return nullptr;  // two outputs in one place: a mirror, not told apart
        placed = output.get();
      }
    return placed;
  }

  // The part of a `width` × `height` buffer the frames show.
  QRect cropOf(int width, int height) const {
    const QRect whole(0, 0, width, height);
    const auto& aim = now.aim;
    if (!aim.sourceRect || aim.points.width() <= 0) return whole;
    const double k = width / static_cast<double>(aim.points.width());
    return QRect(static_cast<int>(std::floor(aim.sourceRect->minX() * k)),
                 static_cast<int>(std::floor(aim.sourceRect->minY() * k)), aim.sourcePixels.width(),
                 aim.sourcePixels.height())
        .intersected(whole);
  }

  // --- The compositor's copies -----------------------------------------------------------------

  void request() {
    frameWhole = wholeNext;
    frameInverted = false;
    copyAsked = false;
    offered.reset();
    frameDamage.clear();
    frame = zwlr_screencopy_manager_v1_capture_output(manager, now.showsCursor ? 1 : 0, target->output);
    zwlr_screencopy_frame_v1_add_listener(frame, &frameListener, this);
    lastRequest = Steady::now();
  }

  static void release(Staging& buffer) {
    if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
    if (buffer.pixels != nullptr) ::munmap(buffer.pixels, buffer.size);
    buffer = Staging{};
  }

  // A wl_shm buffer of the offered format and size; false when none could be made.
  bool makeStaging(const Staging& offer) {
    release(staging);
    const std::size_t size = offer.stride * static_cast<std::size_t>(offer.height);
    const int fd = ::memfd_create("tarnivox-capture", MFD_CLOEXEC);
    if (fd < 0) return false;
    void* mapped = MAP_FAILED;
    if (::ftruncate(fd, static_cast<off_t>(size)) == 0)
      mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
      ::close(fd);
      return false;
    }
    auto* shmPool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    staging = offer;
    staging.pixels = static_cast<std::uint8_t*>(mapped);
    staging.size = size;
    staging.buffer = wl_shm_pool_create_buffer(shmPool, 0, offer.width, offer.height,
                                               static_cast<std::int32_t>(offer.stride), offer.format);
    wl_shm_pool_destroy(shmPool);
    ::close(fd);
    return true;
  }

  // The compositor said what buffer it takes: the copy is asked for.
  void askCopy() {
    if (copyAsked || frame == nullptr) return;
    copyAsked = true;
    const bool usable = offered && (offered->format == WL_SHM_FORMAT_XRGB8888 || offered->format == WL_SHM_FORMAT_ARGB8888) &&
                        offered->width > 0 && offered->height > 0 &&
                        offered->stride >= static_cast<std::size_t>(offered->width) * FrameBuffer::bytesPerPixel;
    if (!usable) {
      lost = "The compositor offers no buffer format the capture can read";
      return;
    }
    const bool sameBuffer = staging.buffer != nullptr && staging.format == offered->format &&
                            staging.width == offered->width && staging.height == offered->height &&
                            staging.stride == offered->stride;
    if (!sameBuffer) {
      if (!makeStaging(*offered)) {
        lost = "No memory for the capture's buffer";
        return;
      }
      frameWhole = true;
    }
    if (frameWhole || managerVersion < 2)
      zwlr_screencopy_frame_v1_copy(frame, staging.buffer);
    else
      zwlr_screencopy_frame_v1_copy_with_damage(frame, staging.buffer);
  }

  void copied() {
    zwlr_screencopy_frame_v1_destroy(frame);
    frame = nullptr;
    failures = 0;
    ++copies;
    const QRect whole(0, 0, staging.width, staging.height);
    const QRect wanted = cropOf(staging.width, staging.height);
    // A whole copy, a new part, or a copy the other way up than the last: every row anew.
    if (wanted != crop || frameWhole || managerVersion < 2 || frameInverted != inverted) {
      if (wanted != crop) resize(wanted);
      for (auto& segment : pool) segment.stale.add(0, crop.height());
      damagedRows += static_cast<std::uint64_t>(staging.height);
    } else {
      for (auto area : frameDamage) {
        area = area.intersected(whole);
        if (area.isEmpty()) continue;
        damagedRows += static_cast<std::uint64_t>(area.height());
        changed(area);
        // Which way up the damage is told for an inverted copy is not said: both.
        if (frameInverted) changed(QRect(area.x(), staging.height - area.bottom() - 1, area.width(), area.height()));
      }
    }
    inverted = frameInverted;
    wholeNext = false;
    if (std::any_of(pool.begin(), pool.end(), [](const Segment& segment) { return !segment.stale.empty(); }))
      pending = true;
  }

  void copyFailed() {
    zwlr_screencopy_frame_v1_destroy(frame);
    frame = nullptr;
    wholeNext = true;
    if (++failures >= kMostFailures && !lost) lost = "The compositor could not copy the display";
  }

  // The output's rows `area` (buffer pixels) changed.
  void changed(const QRect& area) {
    const QRect inside = area.intersected(crop);
    if (inside.isEmpty()) return;
    const int top = inside.top() - crop.top();
    for (auto& segment : pool) segment.stale.add(top, top + inside.height());
  }

  void resize(const QRect& wanted) {
    pool.clear();
    crop = wanted;
    stride = static_cast<std::size_t>(crop.width()) * FrameBuffer::bytesPerPixel;
    if (crop.isEmpty()) return;
    while (pool.size() < capturePacing::poolSize) pool.push_back(makeSegment());
  }

  Segment makeSegment() const {
    const std::size_t size = std::max<std::size_t>(stride * static_cast<std::size_t>(crop.height()), 1);
    Segment segment;
    segment.memory = std::shared_ptr<std::uint8_t>(new std::uint8_t[size], std::default_delete<std::uint8_t[]>());
    segment.stale.add(0, crop.height());
    return segment;
  }

  // A segment no frame holds, made when there is none and the pool may grow.
  Segment* freeSegment() {
    for (auto& segment : pool)
      if (segment.memory.use_count() == 1) return &segment;
    if (pool.size() >= capturePacing::poolLimit) return nullptr;
    pool.push_back(makeSegment());
    return &pool.back();
  }

  // Copies the rows `segment` lacks from the compositor's copy, the right way up and opaque.
  void fill(Segment& segment) {
    for (const auto& [top, bottom] : segment.stale.merged(crop.height())) {
      for (int y = top; y < bottom; ++y) {
        const int sourceRow = inverted ? staging.height - 1 - (crop.top() + y) : crop.top() + y;
        const auto* from = reinterpret_cast<const std::uint32_t*>(
            staging.pixels + static_cast<std::size_t>(sourceRow) * staging.stride +
            static_cast<std::size_t>(crop.left()) * FrameBuffer::bytesPerPixel);
        auto* to = reinterpret_cast<std::uint32_t*>(segment.memory.get() + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < crop.width(); ++x) to[x] = from[x] | 0xFF000000u;
      }
      rows += static_cast<std::uint64_t>(bottom - top);
    }
    segment.stale.clear();
  }

  // Writes the next frame into a free segment and hands it on; false when every one is held.
  bool produce(Steady::time_point at) {
    Segment* segment = freeSegment();
    if (segment == nullptr) return false;
    fill(*segment);
    pending = false;
    delivered = true;
    handOn(std::make_shared<FrameBuffer>(crop.width(), crop.height(), stride, segment->memory), at, now.interval);
    return true;
  }

  void loop() {
    while (!stopping.load()) {
      if (!takeSettings()) {
        failed(endedBecause());
        return;
      }
      if (broken()) {
        failed("The Wayland compositor closed the capture's connection");
        return;
      }
      if (lost) {
        failed(*lost);
        return;
      }
      const auto at = Steady::now();
      const bool mayDeliver = inFlight.load() < std::max(1, now.queueDepth);
      const bool due = at >= nextComplete;
      bool blocked = false;
      if (pending && due) {
        blocked = !mayDeliver || !produce(at);
      } else if (!pending && delivered) {
        idleIfDue(at, mayDeliver);
      }
      // The next copy once this one is handed on: the compositor holds a damage copy until the
      // output changes.
      if (frame == nullptr && !pending && at >= lastRequest + now.interval) request();
      wait(blocked);
    }
  }

  // Until the compositor sends something, the main thread pokes, or the next thing is due: a
  // frame that waits for its interval, the next copy's request, the next idle frame.
  void wait(bool blocked) {
    const auto until =
        wakeBy(blocked, pending, frame == nullptr ? std::optional(lastRequest + now.interval) : std::nullopt);
    const auto left = std::max<Steady::duration>(until - Steady::now(), Steady::duration::zero());
    readEvents(std::chrono::duration_cast<std::chrono::milliseconds>(left + std::chrono::microseconds(999)).count());
  }
};

const wl_registry_listener WlrCaptureStream::Worker::registryListener{&announced, &withdrawn};
const wl_output_listener WlrCaptureStream::Worker::outputListener{
    [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
       const char*, std::int32_t) {},
    [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
    [](void*, wl_output*) {},
    [](void*, wl_output*, std::int32_t) {},
    // wl_output's own name (version 4) comes first; xdg-output's says the same.
    [](void* data, wl_output*, const char* name) { static_cast<Output*>(data)->name = name != nullptr ? name : ""; },
    [](void*, wl_output*, const char*) {}};
const zxdg_output_v1_listener WlrCaptureStream::Worker::xdgOutputListener{
    [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
      auto* output = static_cast<Output*>(data);
      output->position = QPoint(x, y);
      output->placed = true;
    },
    [](void*, zxdg_output_v1*, std::int32_t, std::int32_t) {},
    [](void*, zxdg_output_v1*) {},
    [](void* data, zxdg_output_v1*, const char* name) {
      auto* output = static_cast<Output*>(data);
      if (output->name.empty() && name != nullptr) output->name = name;
    },
    [](void*, zxdg_output_v1*, const char*) {}};

const zwlr_screencopy_frame_v1_listener WlrCaptureStream::Worker::frameListener{
    // buffer: the wl_shm buffer the compositor copies into
    [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width, std::uint32_t height,
       std::uint32_t stride) {
      auto* self = static_cast<Worker*>(data);
      Staging offer;
      offer.format = format;
      offer.width = static_cast<int>(width);
      offer.height = static_cast<int>(height);
      offer.stride = stride;
      self->offered = offer;
      // Before version 3 no buffer_done follows: the offer is complete.
      if (self->managerVersion < 3) self->askCopy();
    },
    // flags
    [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
      static_cast<Worker*>(data)->frameInverted = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
    },
    // ready
    [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
      static_cast<Worker*>(data)->copied();
    },
    // failed
    [](void* data, zwlr_screencopy_frame_v1*) { static_cast<Worker*>(data)->copyFailed(); },
    // damage
    [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t x, std::uint32_t y, std::uint32_t width,
       std::uint32_t height) {
      static_cast<Worker*>(data)->frameDamage.emplace_back(static_cast<int>(x), static_cast<int>(y),
                                                           static_cast<int>(width), static_cast<int>(height));
    },
    // linux_dmabuf: only wl_shm is used
    [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {},
    // buffer_done
    [](void* data, zwlr_screencopy_frame_v1*) { static_cast<Worker*>(data)->askCopy(); }};

WlrCaptureStream::WlrCaptureStream(std::string socket, CaptureContentFilter filter, CaptureConfiguration configuration,
                                   Aiming aiming)
    : ThreadedCaptureStream(std::move(filter), std::move(configuration), std::move(aiming)), socket_(std::move(socket)) {}

std::shared_ptr<WlrCaptureStream::Thread> WlrCaptureStream::makeThread() const {
  auto worker = std::make_shared<Worker>();
  worker->socket = socket_;
  return worker;
}

WlrCaptureStream::Counts WlrCaptureStream::counts() const {
  const auto* worker = static_cast<const Worker*>(captureThread());
  if (worker == nullptr) return {};
  return {worker->copies.load(), worker->complete.load(), worker->idle.load(), worker->damagedRows.load(),
          worker->rows.load()};
}

}  // namespace tarnivox

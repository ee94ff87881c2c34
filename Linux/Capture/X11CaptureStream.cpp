#include "Linux/Capture/X11CaptureStream.hpp"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "Linux/Capture/CapturePacing.hpp"
#include "Linux/Capture/RenderFormats.hpp"
#include "Linux/Capture/X11CaptureBands.hpp"
#include "Linux/Capture/X11WindowComposer.hpp"
#include "Linux/Capture/XcbCaptureExtensions.hpp"
#include "Linux/RandR/XcbReply.hpp"

namespace tarnivox {

namespace {

using Steady = std::chrono::steady_clock;


bool hasExtension(xcb_connection_t* connection, xcb_extension_t* id) {
  const auto* data = xcb_get_extension_data(connection, id);
  return data != nullptr && data->present != 0;
}

}  // namespace

// The capture thread and what it shares with the stream. Fields under `mutex` are set by the main
// thread; the rest belong to the thread.
struct X11CaptureStream::Worker : CaptureThread<X11CaptureAim> {
  // One frame's pixels, and the rows that changed on the screen since they were last written,
  // with the columns [left, right) those changes span.
  struct Segment {
    std::uint32_t shmseg = 0;  // 0: memory of our own, filled by plain GetImage
    std::uint32_t pixmap = 0, picture = 0;  // the segment as a Render picture, where the server has them
    std::shared_ptr<std::uint8_t> memory;
    RowBands stale;
    int left = 0, right = 0;
    void mark(int top, int bottom, int from, int to) {
      if (bottom <= top || to <= from) return;
      const bool first = stale.empty();
      stale.add(top, bottom);
      left = first ? from : std::min(left, from);
      right = first ? to : std::max(right, to);
    }
    void clear() {
      stale.clear();
      left = right = 0;
    }
  };

  std::string display;
  X11Fetch best = X11Fetch::sharedPixmaps;
  std::atomic<std::uint64_t> fetches{0}, rows{0};
  std::atomic<X11Fetch> way{X11Fetch::plainImages};

  // The thread's own:
  xcb_connection_t* connection = nullptr;
  const xcb_screen_t* screen = nullptr;
  int screenNumber = 0;
  bool toldInactive = false;
  bool shm = false, damage = false;
  bool pixmaps = false;  // segments are shared pixmaps that Render copies into
  std::uint32_t argbFormat = 0, rootPicture = 0;
  std::uint32_t rootDamage = 0, region = 0;
  Settings now;
  std::unique_ptr<X11WindowComposer> composer;
  std::vector<Segment> pool;
  std::vector<xcb_shm_get_image_cookie_t> shmCookies;  // kept from frame to frame
  // Where a change narrower than the frame is fetched, before it is copied into its segment.
  std::optional<Segment> scratch;
  int width = 0, height = 0;
  std::size_t stride = 0;
  bool pending = true;
  Steady::time_point lastCursor{};
  struct Cursor {
    int x = 0, y = 0, hotX = 0, hotY = 0, width = 0, height = 0;
    std::uint32_t serial = 0;
    std::vector<std::uint32_t> pixels;
    bool operator==(const Cursor& other) const {
      return x == other.x && y == other.y && serial == other.serial;
    }
  };
  std::optional<Cursor> cursor;

  void run() override {
    std::string why;
    if (!connect(why)) {
      disconnect();
      if (!stopping.load()) failed(why);
      return;
    }
    loop();
    disconnect();
  }

  bool connect(std::string& why) {
    int& number = screenNumber;
    connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &number);
    if (xcb_connection_has_error(connection) != 0) {
      why = "The X server could not be reached for capture";
      return false;
    }
    const auto setup = xcb_setup_roots_iterator(xcb_get_setup(connection));
    auto roots = setup;
    for (int i = 0; i < number && roots.rem > 0; ++i) xcb_screen_next(&roots);
    screen = roots.rem > 0 ? roots.data : nullptr;
    if (screen == nullptr) {
      why = "The X server has no such screen";
      return false;
    }
    shm = best != X11Fetch::plainImages && xcbShmLibrary() && hasExtension(connection, xcbShmLibrary()->id);
    if (shm) {
      const auto version = own(xcbShmLibrary()->query_version_reply(connection, xcbShmLibrary()->query_version(connection), nullptr));
      shm = version != nullptr;
      pixmaps = shm && best == X11Fetch::sharedPixmaps && version->shared_pixmaps != 0 &&
                version->pixmap_format == XCB_IMAGE_FORMAT_Z_PIXMAP;
    }
    if (pixmaps) pixmaps = preparePictures();
    damage = xcbDamageLibrary() && xcbXFixesLibrary() && hasExtension(connection, xcbDamageLibrary()->id) &&
             hasExtension(connection, xcbXFixesLibrary()->id);
    if (damage) {
      // Both must be asked for their versions before use.
      const auto fixes = own(xcbXFixesLibrary()->query_version_reply(
          connection, xcbXFixesLibrary()->query_version(connection, 5, 0), nullptr));
      const auto damaged = own(xcbDamageLibrary()->query_version_reply(
          connection, xcbDamageLibrary()->query_version(connection, 1, 1), nullptr));
      damage = fixes && damaged;
    }
    if (damage) {
      region = xcb_generate_id(connection);
      xcbXFixesLibrary()->create_region(connection, region, 0, nullptr);
    }
    xcb_flush(connection);
    return true;
  }

  // The root as a Render picture with what its windows show, and the format of the segments'
  // pictures; false where Render lacks them (the root's pixels would keep an alpha channel of
  // their own, or there is no 32-bit format with alpha).
  bool preparePictures() {
    const auto& render = xcbRenderLibrary();
    if (!render || !hasExtension(connection, render->id)) return false;
    const auto formats = RenderFormats::read(connection);
    if (!formats || formats->argb32 == 0) return false;
    const std::uint32_t rootFormat = formats->formatOf(screen->root_visual);
    if (rootFormat == 0 || formats->hasAlpha(rootFormat)) return false;
    argbFormat = formats->argb32;
    rootPicture = xcb_generate_id(connection);
    const std::uint32_t mode = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    render->create_picture(connection, rootPicture, screen->root, rootFormat, XCB_RENDER_CP_SUBWINDOW_MODE, &mode);
    return true;
  }

  void disconnect() {
    composer.reset();
    if (connection != nullptr) releasePool();
    pool.clear();
    scratch.reset();
    if (connection != nullptr) xcb_disconnect(connection);
    connection = nullptr;
  }

  // The settings the main thread left, taken over; false when the stream is to end.
  bool takeSettings() {
    std::lock_guard lock(mutex);
    if (endReason) return false;
    if (!settingsChanged) return true;
    settingsChanged = false;
    const bool reaimed = !(settings.aim == now.aim) || pool.empty();
    now = settings;
    if (reaimed) aimAt(now.aim);
    return true;
  }

  void aimAt(const X11CaptureAim& aim) {
    if (rootDamage != 0) xcbDamageLibrary()->destroy(connection, rootDamage);
    rootDamage = 0;
    composer.reset();
    const bool composed = !aim.excluded.empty() || aim.included.has_value();
    if (composed) {
      composer = std::make_unique<X11WindowComposer>(connection, *screen, screenNumber, aim.pixels, aim.excluded,
                                                     aim.included, damage);
      // Without Composite and Render the rectangle is the screen as it is.
      if (!composer->isUsable()) composer.reset();
    }
    toldInactive = false;
    if (!composer && damage) {
      // Each event names a rectangle newly damaged since the object was last emptied, so the
      // changes arrive without a request of ours; the object is emptied in the same batch of
      // requests as the fetch that covers them.
      rootDamage = xcb_generate_id(connection);
      xcbDamageLibrary()->create(connection, rootDamage, screen->root, XCB_DAMAGE_REPORT_LEVEL_DELTA_RECTANGLES);
    }
    resize(aim.pixels.width(), aim.pixels.height());
    pending = true;
    xcb_flush(connection);
  }

  void releasePool() {
    for (auto& segment : pool) {
      if (segment.picture != 0) xcbRenderLibrary()->free_picture(connection, segment.picture);
      if (segment.pixmap != 0) xcb_free_pixmap(connection, segment.pixmap);
      if (segment.shmseg != 0) xcbShmLibrary()->detach(connection, segment.shmseg);
    }
    if (scratch && scratch->shmseg != 0) xcbShmLibrary()->detach(connection, scratch->shmseg);
  }

  void resize(int w, int h) {
    releasePool();
    pool.clear();
    scratch.reset();
    width = std::max(0, w);
    height = std::max(0, h);
    stride = static_cast<std::size_t>(width) * FrameBuffer::bytesPerPixel;
    if (width == 0 || height == 0) return;
    while (pool.size() < capturePacing::poolSize)
      if (auto made = makeSegment()) pool.push_back(std::move(*made));
    way = pixmaps ? X11Fetch::sharedPixmaps : shm ? X11Fetch::sharedImages : X11Fetch::plainImages;
  }

  std::optional<Segment> makeSegment() {
    const std::size_t size = std::max<std::size_t>(stride * static_cast<std::size_t>(height), 1);
    Segment segment;
    segment.mark(0, height, 0, width);
    if (shm) {
      const int id = ::shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
      void* address = id >= 0 ? ::shmat(id, nullptr, 0) : reinterpret_cast<void*>(-1);
      if (address != reinterpret_cast<void*>(-1)) {
        segment.shmseg = xcb_generate_id(connection);
        auto* error = xcb_request_check(connection, xcbShmLibrary()->attach_checked(connection, segment.shmseg,
                                                                                    static_cast<std::uint32_t>(id), 0));
        // Marked for removal at once: it goes when the server and every frame have let it go,
        // however the process ends.
        ::shmctl(id, IPC_RMID, nullptr);
        if (error == nullptr) {
          segment.memory = std::shared_ptr<std::uint8_t>(static_cast<std::uint8_t*>(address),
                                                         [](std::uint8_t* p) { ::shmdt(p); });
          if (pixmaps) makePicture(segment);
          return segment;
        }
        std::free(error);
        ::shmdt(address);
      } else if (id >= 0) {
        ::shmctl(id, IPC_RMID, nullptr);
      }
      shm = false;  // a server on another machine, or no segments left: plain GetImage from now on
    }
    segment.shmseg = 0;
    segment.memory = std::shared_ptr<std::uint8_t>(new std::uint8_t[size], std::default_delete<std::uint8_t[]>());
    return segment;
  }

  // A segment no frame holds, made when there is none and the pool may grow.
  Segment* freeSegment() {
    for (auto& segment : pool)
      if (segment.memory.use_count() == 1) return &segment;
    if (pool.size() >= capturePacing::poolLimit) return nullptr;
    auto made = makeSegment();
    if (!made) return nullptr;
    pool.push_back(std::move(*made));
    return &pool.back();
  }

  void changed(const QRect& rootArea) {
    const QRect inside = rootArea.intersected(now.aim.pixels);
    if (inside.isEmpty()) return;
    const int top = inside.top() - now.aim.pixels.top(), left = inside.left() - now.aim.pixels.left();
    for (auto& segment : pool) segment.mark(top, top + inside.height(), left, left + inside.width());
    pending = true;
  }
  void changedInFrame(const QRect& frameArea) {
    changed(frameArea.translated(now.aim.pixels.topLeft()));
  }

  // The rectangles of a DAMAGE object's region, taken away from it.
  std::vector<QRect> takeDamage(std::uint32_t object) {
    xcbDamageLibrary()->subtract(connection, object, XCB_NONE, region);
    const auto reply = own(xcbXFixesLibrary()->fetch_region_reply(
        connection, xcbXFixesLibrary()->fetch_region(connection, region), nullptr));
    std::vector<QRect> rectangles;
    if (!reply) return rectangles;
    const auto* r = xcbXFixesLibrary()->fetch_region_rectangles(reply.get());
    const int count = xcbXFixesLibrary()->fetch_region_rectangles_length(reply.get());
    for (int i = 0; i < count; ++i) rectangles.emplace_back(r[i].x, r[i].y, r[i].width, r[i].height);
    return rectangles;
  }

  void takeEvents() {
    const auto* damageData = damage ? xcb_get_extension_data(connection, xcbDamageLibrary()->id) : nullptr;
    while (auto* raw = xcb_poll_for_event(connection)) {
      const auto event = own(raw);
      const std::uint8_t type = event->response_type & 0x7f;
      if (damageData != nullptr && type == damageData->first_event + XCB_DAMAGE_NOTIFY) {
        const auto& notify = *reinterpret_cast<const xcb_damage_notify_event_t*>(event.get());
        if (notify.damage == rootDamage) {
          changed(QRect(notify.area.x, notify.area.y, notify.area.width, notify.area.height));
          continue;
        }
      }
      if (composer) {
        std::vector<QRect> areas;
        if (composer->handle(*event, areas, [this](std::uint32_t object) { return takeDamage(object); }))
          for (const auto& area : areas) changedInFrame(area);
      }
    }
  }

  void readCursor() {
    const auto reply = own(xcbXFixesLibrary()->get_cursor_image_reply(
        connection, xcbXFixesLibrary()->get_cursor_image(connection), nullptr));
    if (!reply) return;
    Cursor read;
    read.x = reply->x;
    read.y = reply->y;
    read.hotX = reply->xhot;
    read.hotY = reply->yhot;
    read.width = reply->width;
    read.height = reply->height;
    read.serial = reply->cursor_serial;
    if (cursor && *cursor == read) return;
    const auto* pixels = xcbXFixesLibrary()->get_cursor_image_cursor_image(reply.get());
    read.pixels.assign(pixels, pixels + static_cast<std::size_t>(read.width) * static_cast<std::size_t>(read.height));
    if (cursor) changed(cursorArea(*cursor));
    changed(cursorArea(read));
    cursor = std::move(read);
  }

  static QRect cursorArea(const Cursor& c) { return QRect(c.x - c.hotX, c.y - c.hotY, c.width, c.height); }

  // X leaves the fourth byte of a 24-bit pixel undefined: the frames are opaque. Copies `count`
  // pixels with that byte set, in place when `from` is `to`.
  static void copyOpaque(std::uint32_t* to, const std::uint32_t* from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) to[i] = from[i] | 0xFF000000u;
  }

  // The segment as a 32-bit pixmap and its picture; without them, the stream fetches images
  // from now on.
  void makePicture(Segment& segment) {
    segment.pixmap = xcb_generate_id(connection);
    auto* error = xcb_request_check(
        connection, xcbShmLibrary()->create_pixmap_checked(connection, segment.pixmap, screen->root,
                                                           static_cast<std::uint16_t>(width),
                                                           static_cast<std::uint16_t>(height), 32, segment.shmseg, 0));
    if (error != nullptr) {
      std::free(error);
      segment.pixmap = 0;
      pixmaps = false;
      return;
    }
    segment.picture = xcb_generate_id(connection);
    xcbRenderLibrary()->create_picture(connection, segment.picture, segment.pixmap, argbFormat, 0, nullptr);
  }

  Segment* scratchSegment() {
    if (!scratch && shm)
      if (auto made = makeSegment(); made && made->shmseg != 0) scratch = std::move(*made);
    return scratch ? &*scratch : nullptr;
  }

  // Fetches what `segment` lacks; false when the server refused. Into a segment that is a picture
  // the server copies the changed rectangles itself (copyOnServer). Otherwise a change at most
  // half the frame's width is fetched alone into the scratch segment and copied into place, made
  // opaque on the way, so that neither the server nor we touch the rest of its rows; a wider one
  // goes straight into the segment and is made opaque there.
  bool fetch(Segment& segment) {
    if (segment.stale.empty()) return true;
    const auto bands = segment.stale.merged(height);
    const std::uint32_t drawable = composer ? composer->pixmap() : screen->root;
    const int ox = composer ? 0 : now.aim.pixels.x();
    const int oy = composer ? 0 : now.aim.pixels.y();
    if (composer) composer->compose(bands);
    // Ahead of the images in the same batch: what changes after them is told anew.
    if (rootDamage != 0) xcbDamageLibrary()->subtract(connection, rootDamage, XCB_NONE, XCB_NONE);
    const int left = std::clamp(segment.left, 0, width), right = std::clamp(segment.right, left, width);
    if (segment.picture != 0) {
      if (!copyOnServer(segment, bands, composer ? composer->picture() : rootPicture, ox, oy, left, right)) return false;
      return fetched(segment, bands);
    }
    const bool narrow = segment.shmseg != 0 && right > left && (right - left) * 2 <= width && scratchSegment() != nullptr;
    const int from = narrow ? left : 0, columns = narrow ? right - left : width;
    const std::size_t narrowStride = static_cast<std::size_t>(columns) * FrameBuffer::bytesPerPixel;
    bool fine = true;
    if (segment.shmseg != 0) {
      auto& cookies = shmCookies;
      cookies.clear();
      std::size_t offset = 0;
      for (const auto& [top, bottom] : bands) {
        cookies.push_back(xcbShmLibrary()->get_image(
            connection, drawable, static_cast<std::int16_t>(ox + from), static_cast<std::int16_t>(oy + top),
            static_cast<std::uint16_t>(columns), static_cast<std::uint16_t>(bottom - top), ~0u,
            XCB_IMAGE_FORMAT_Z_PIXMAP, narrow ? scratch->shmseg : segment.shmseg,
            static_cast<std::uint32_t>(narrow ? offset : static_cast<std::size_t>(top) * stride)));
        offset += narrowStride * static_cast<std::size_t>(bottom - top);
      }
      for (const auto& cookie : cookies) {
        xcb_generic_error_t* error = nullptr;
        const auto reply = own(xcbShmLibrary()->get_image_reply(connection, cookie, &error));
        if (!reply) fine = false;
        std::free(error);
      }
    } else {
      std::vector<xcb_get_image_cookie_t> cookies;
      for (const auto& [top, bottom] : bands)
        cookies.push_back(xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<std::int16_t>(ox),
                                        static_cast<std::int16_t>(oy + top), static_cast<std::uint16_t>(width),
                                        static_cast<std::uint16_t>(bottom - top), ~0u));
      for (std::size_t i = 0; i < cookies.size(); ++i) {
        xcb_generic_error_t* error = nullptr;
        const auto reply = own(xcb_get_image_reply(connection, cookies[i], &error));
        std::free(error);
        const auto [top, bottom] = bands[i];
        const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(bottom - top);
        if (!reply || static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) < count * FrameBuffer::bytesPerPixel) {
          fine = false;
          continue;
        }
        copyOpaque(reinterpret_cast<std::uint32_t*>(segment.memory.get() + static_cast<std::size_t>(top) * stride),
                   reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply.get())), count);
      }
    }
    if (!fine) return false;
    std::size_t offset = 0;
    for (const auto& [top, bottom] : bands) {
      auto* rowStart = segment.memory.get() + static_cast<std::size_t>(top) * stride;
      if (narrow) {
        for (int y = top; y < bottom; ++y, offset += narrowStride)
          copyOpaque(reinterpret_cast<std::uint32_t*>(rowStart + static_cast<std::size_t>(y - top) * stride) + from,
                     reinterpret_cast<const std::uint32_t*>(scratch->memory.get() + offset),
                     static_cast<std::size_t>(columns));
      } else if (segment.shmseg != 0) {
        auto* pixels = reinterpret_cast<std::uint32_t*>(rowStart);
        copyOpaque(pixels, pixels, static_cast<std::size_t>(bottom - top) * static_cast<std::size_t>(width));
      }
    }
    return fetched(segment, bands);
  }

  // Counts what a fetch brought: the segment lacks nothing now.
  bool fetched(Segment& segment, const std::vector<RowBands::Band>& bands) {
    for (const auto& [top, bottom] : bands) rows += static_cast<std::uint64_t>(bottom - top);
    segment.clear();
    ++fetches;
    return true;
  }

  // Has the server copy the changed rectangles of `source` (at ox, oy) into the segment's picture,
  // opaque: a picture without alpha has an opaque one in Render. The checks wait for the server,
  // so the pixels are in place when this returns true; false when it refused.
  bool copyOnServer(const Segment& segment, const std::vector<RowBands::Band>& bands, std::uint32_t source, int ox, int oy,
                    int left, int right) {
    const auto& render = xcbRenderLibrary();
    std::vector<xcb_void_cookie_t> cookies;
    cookies.reserve(bands.size());
    for (const auto& [top, bottom] : bands)
      cookies.push_back(render->composite_checked(
          connection, XCB_RENDER_PICT_OP_SRC, source, XCB_NONE, segment.picture, static_cast<std::int16_t>(ox + left),
          static_cast<std::int16_t>(oy + top), 0, 0, static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
          static_cast<std::uint16_t>(right - left), static_cast<std::uint16_t>(bottom - top)));
    bool fine = true;
    for (const auto& cookie : cookies)
      if (auto* error = xcb_request_check(connection, cookie)) {
        std::free(error);
        fine = false;
      }
    return fine;
  }

  // Blends the cursor (premultiplied ARGB) over the segment's pixels; those rows are fetched again
  // before the segment is next used.
  void drawCursor(Segment& segment) {
    if (!cursor) return;
    const QRect area = cursorArea(*cursor).translated(-now.aim.pixels.topLeft());
    const QRect clipped = area.intersected(QRect(0, 0, width, height));
    if (clipped.isEmpty()) return;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(segment.memory.get() + static_cast<std::size_t>(y) * stride);
      const auto* source = cursor->pixels.data() + static_cast<std::size_t>(y - area.top()) * cursor->width;
      for (int x = clipped.left(); x <= clipped.right(); ++x) {
        const std::uint32_t s = source[x - area.left()];
        const std::uint32_t alpha = s >> 24;
        if (alpha == 0) continue;
        const std::uint32_t d = row[x];
        std::uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
          const std::uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
          out |= std::min<std::uint32_t>(255, sc + dc * (255 - alpha) / 255) << shift;
        }
        row[x] = out;
      }
    }
    segment.mark(clipped.top(), clipped.bottom() + 1, clipped.left(), clipped.right() + 1);
  }

  // Writes the next frame into a free segment and hands it on; false when every segment is held
  // or the server refused (the frame is tried again shortly).
  bool produce() {
    // The interval counts from the frame's start, not from when the server answered.
    const auto started = Steady::now();
    Segment* segment = freeSegment();
    if (segment == nullptr) return false;
    if (!damage) segment->mark(0, height, 0, width);
    if (!fetch(*segment)) {
      segment->mark(0, height, 0, width);
      return false;
    }
    if (now.showsCursor) drawCursor(*segment);
    if (composer && composer->keptWindowsGone() && !toldInactive) {
      toldInactive = true;
      inactive();
    }
    pending = !damage;
    handOn(std::make_shared<FrameBuffer>(width, height, stride, segment->memory), started, now.interval);
    return true;
  }

  void loop() {
    while (!stopping.load()) {
      if (!takeSettings()) {
        failed(endedBecause());
        return;
      }
      if (xcb_connection_has_error(connection) != 0) {
        failed("The X server closed the capture's connection");
        return;
      }
      takeEvents();
      const auto at = Steady::now();
      const bool mayDeliver = inFlight.load() < std::max(1, now.queueDepth);
      bool blocked = false;
      if (at >= nextComplete) {
        // The pointer moves without DAMAGE: while the cursor is shown it is read once a frame.
        if (now.showsCursor && damage && at >= lastCursor + now.interval) {
          lastCursor = at;
          readCursor();
        }
        if (pending && width > 0 && height > 0) {
          blocked = !mayDeliver || !produce();
        } else {
          idleIfDue(at, mayDeliver);
        }
      }
      xcb_flush(connection);
      wait(blocked);
    }
  }

  // Until the server sends something, the main thread pokes, or the next thing is due: a frame
  // that waits for its interval, the cursor's next reading, the next idle frame.
  void wait(bool blocked) {
    const auto until = wakeBy(blocked, pending,
                              now.showsCursor ? std::optional(std::max(lastComplete, lastCursor) + now.interval)
                                              : std::nullopt);
    const auto left = std::max<Steady::duration>(until - Steady::now(), Steady::duration::zero());
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<time_t>(nanoseconds / 1'000'000'000), static_cast<long>(nanoseconds % 1'000'000'000)};
    pollfd fds[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {wake, POLLIN, 0}};
    ::ppoll(fds, 2, &timeout, nullptr);
    takePokes(fds[1]);
  }
};

X11CaptureStream::X11CaptureStream(std::string display, CaptureContentFilter filter, CaptureConfiguration configuration,
                                   Aiming aiming, X11Fetch best)
    : ThreadedCaptureStream(std::move(filter), std::move(configuration), std::move(aiming)),
      display_(std::move(display)),
      best_(best) {}

std::shared_ptr<X11CaptureStream::Thread> X11CaptureStream::makeThread() const {
  auto worker = std::make_shared<Worker>();
  worker->display = display_;
  worker->best = best_;
  return worker;
}

X11CaptureStream::Counts X11CaptureStream::counts() const {
  const auto* worker = static_cast<const Worker*>(captureThread());
  if (worker == nullptr) return {};
  return {worker->fetches.load(), worker->complete.load(), worker->idle.load(), worker->rows.load(), worker->way.load()};
}

}  // namespace tarnivox

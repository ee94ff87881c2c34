// The X server's screen capture (X11CaptureStream) as benchmarks/x11_capture.sh drives it, one
// role per run, so that the script can read each process's processor time on its own:
//
//   bench_X11Capture paint   <display> <x> <y> <w> <h> <seconds>
//       a test client: one window over the rectangle, filled with a new colour 60 times a second;
//   bench_X11Capture capture <display> <x> <y> <w> <h> <seconds> [exclude]
//       a stream of the rectangle at 60 frames a second without the cursor, for that long; with
//       "exclude" a window of its own (a quarter of the rectangle) over it is left out, as our
//       filter windows are; prints "frames N cpu S" (complete frames, user + system seconds),
//       counted from one second after the start (connecting and the first whole frame left out),
//       and "server T": the X server's time meanwhile (BENCH_SERVER_PID names it);
//   bench_X11Capture latency <display> <x> <y> <w> <h> <samples>
//       a stream of the rectangle and a test client's window in it: each sample fills the window
//       with a new colour and times the fill until the first frame that shows it; prints the
//       samples in milliseconds, one a line.
//
// Not part of the tests; asserts nothing.

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "Linux/Capture/X11CaptureStream.hpp"
#include "ProcessTimes.hpp"

namespace {

using namespace tarnivox;
using Steady = std::chrono::steady_clock;
using bench::cpuSeconds;
using bench::serverSeconds;

// A window of the benchmark's own on a connection of its own.
struct Client {
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = 0;

  Client(const std::string& display, int x, int y, int w, int h, std::uint32_t rgb) {
    connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
      std::fprintf(stderr, "cannot reach %s\n", display.c_str());
      std::exit(1);
    }
    const auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    window = xcb_generate_id(connection);
    const std::uint32_t values[] = {rgb, 1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(connection, window);
    sync();
  }
  ~Client() { xcb_disconnect(connection); }
  void fill(std::uint32_t rgb) {
    xcb_change_window_attributes(connection, window, XCB_CW_BACK_PIXEL, &rgb);
    xcb_clear_area(connection, 0, window, 0, 0, 0, 0);
    sync();
  }
  void sync() { std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }
};

std::unique_ptr<X11CaptureStream> stream(const std::string& display, int x, int y, int w, int h,
                                         std::vector<std::uint32_t> excluded = {}) {
  CaptureConfiguration configuration;
  configuration.width = w;
  configuration.height = h;
  configuration.showsCursor = false;
  configuration.minimumFrameInterval = std::chrono::microseconds(16'667);
  const X11CaptureStream::Aim aim{QRect(x, y, w, h), std::move(excluded), std::nullopt};
  return std::make_unique<X11CaptureStream>(
      display, CaptureContentFilter{1, {}, std::nullopt, 1}, configuration,
      [aim](const CaptureContentFilter&, const CaptureConfiguration&, std::string&) { return aim; });
}

int paint(const std::string& display, int x, int y, int w, int h, double seconds) {
  Client client(display, x, y, w, h, 0x102030);
  const auto end = Steady::now() + std::chrono::duration<double>(seconds);
  std::uint32_t colour = 0;
  for (auto next = Steady::now(); next < end; next += std::chrono::microseconds(16'667)) {
    colour = (colour + 0x010203) & 0xffffff;
    client.fill(colour);
    std::this_thread::sleep_until(next);
  }
  return 0;
}

int capture(const std::string& display, int x, int y, int w, int h, double seconds, bool exclude) {
  std::unique_ptr<Client> own;
  std::vector<std::uint32_t> excluded;
  if (exclude) {
    own = std::make_unique<Client>(display, x + w / 4, y + h / 4, w / 2, h / 2, 0xff00ff);
    excluded.push_back(own->window);
  }
  auto captured = stream(display, x, y, w, h, excluded);
  std::atomic<long> frames{0};
  captured->addOutput([&](const CaptureSample& sample) {
    if (sample.status == FrameStatus::complete) ++frames;
  });
  captured->start();
  // Connecting, the pool and the first whole frame are left out: the steady state is measured.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long framesBefore = frames.load();
  const double before = cpuSeconds(), serverBefore = serverSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double cpu = cpuSeconds() - before, server = serverSeconds() - serverBefore;
  const long counted = frames.load() - framesBefore;
  captured->stop();
  std::printf("frames %ld cpu %.4f server %.4f\n", counted, cpu, server);
  return 0;
}

int latency(const std::string& display, int x, int y, int w, int h, int samples) {
  Client client(display, x + 10, y + 10, 64, 64, 0x000000);
  auto captured = stream(display, x, y, w, h);
  std::mutex mutex;
  std::condition_variable shown;
  std::uint32_t wanted = 0;
  Steady::time_point seen{};
  captured->addOutput([&](const CaptureSample& sample) {
    if (sample.status != FrameStatus::complete || !sample.image) return;
    const auto* p = sample.image->pixel(40, 40);
    const std::uint32_t rgb = (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    std::lock_guard lock(mutex);
    if (rgb == wanted && seen == Steady::time_point{}) {
      seen = Steady::now();
      shown.notify_all();
    }
  });
  captured->start();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int i = 0; i < samples; ++i) {
    const std::uint32_t colour = 0x200000u + static_cast<std::uint32_t>(i) * 0x000101u;
    {
      std::lock_guard lock(mutex);
      wanted = colour;
      seen = {};
    }
    const auto start = Steady::now();
    client.fill(colour);
    std::unique_lock lock(mutex);
    if (!shown.wait_for(lock, std::chrono::seconds(2), [&] { return seen != Steady::time_point{}; })) {
      std::printf("-1\n");
      continue;
    }
    std::printf("%.3f\n", std::chrono::duration<double, std::milli>(seen - start).count());
    lock.unlock();
    // Changes at odd moments of the frame interval, as a user's come.
    std::this_thread::sleep_for(std::chrono::milliseconds(37 + (i * 13) % 29));
  }
  captured->stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 8) {
    std::fprintf(stderr, "usage: %s paint|capture|latency <display> <x> <y> <w> <h> <seconds|samples> [exclude]\n",
                 argv[0]);
    return 2;
  }
  const std::string role = argv[1], display = argv[2];
  const int x = std::atoi(argv[3]), y = std::atoi(argv[4]), w = std::atoi(argv[5]), h = std::atoi(argv[6]);
  if (role == "paint") return paint(display, x, y, w, h, std::atof(argv[7]));
  if (role == "capture") return capture(display, x, y, w, h, std::atof(argv[7]), argc > 8 && std::string(argv[8]) == "exclude");
  if (role == "latency") return latency(display, x, y, w, h, std::atoi(argv[7]));
  return 2;
}

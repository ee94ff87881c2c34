#pragma once
// One Xorg with the dummy driver for a whole suite, two 640×480 outputs side by side (DUMMY0 at
// the origin, DUMMY1 right of it), the X11 display list and screen capture over it; test
// clients' windows of a known colour on connections of their own.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Linux/Capture/X11ScreenCapture.hpp"
#include "Linux/RandR/RandRConnection.hpp"
#include "Linux/RandR/RandRDisplayRepository.hpp"
#include "Linux/RandR/RandRDisplays.hpp"
#include "CaptureSamples.hpp"
#include "Support/X11ColourWindow.hpp"
#include "Support/XorgDummyServer.hpp"
#include "System/Capture/CaptureStream.hpp"

namespace tarnivox::testing {

class X11CaptureFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<XorgDummyServer>();
    if (!server_->isRunning()) return;
    if (!server_->enableOutput("DUMMY0", 640, 480, 0, 0) || !server_->enableOutput("DUMMY1", 640, 480, 640, 0) ||
        !server_->xrandr({})) {
      why_ = "the dummy outputs could not be set up";
      return;
    }
    std::string why;
    auto world = RandRDisplays::open(server_->display(), false, &why);
    if (!world) {
      why_ = why;
      return;
    }
    world_ = std::make_unique<RandRDisplays>(std::move(*world));
    capture_ = std::make_unique<X11ScreenCapture>(world_->connection->server(), *world_->repository);
  }
  static void TearDownTestSuite() {
    capture_.reset();
    world_.reset();
    server_.reset();
  }
  void SetUp() override {
    if (!server_->isRunning()) GTEST_SKIP() << server_->whyNotRunning();
    ASSERT_TRUE(capture_) << why_;
  }

  static const XorgDummyServer& server() { return *server_; }
  static X11ScreenCapture& capture() { return *capture_; }
  static const std::string& display() { return server_->display(); }
  // The display whose CRTC starts at this x.
  static std::optional<X11ScreenCapture::Display> displayAt(int x) {
    for (const auto& d : capture_->displays())
      if (d.pixels.x() == x) return d;
    return std::nullopt;
  }
  // A stream of a whole display (or a rectangle of it), started, with a recorder.
  struct Started {
    std::unique_ptr<SampleRecorder> samples = std::make_unique<SampleRecorder>();
    std::unique_ptr<CaptureStream> stream;  // goes first, with the frames on their way
    X11CaptureStream& x11() { return static_cast<X11CaptureStream&>(*stream); }
  };
  static Started startStream(const X11ScreenCapture::Display& on, CaptureContentFilter filter, bool cursor = false,
                             std::optional<Rect> source = std::nullopt) {
    filter.display = on.id;
    CaptureConfiguration configuration;
    configuration.width = source ? static_cast<std::int64_t>(source->width()) : on.pixels.width();
    configuration.height = source ? static_cast<std::int64_t>(source->height()) : on.pixels.height();
    configuration.sourceRect = source;
    configuration.showsCursor = cursor;
    Started started;
    started.stream = capture_->makeStream(filter, configuration);
    started.samples->attach(*started.stream);
    started.stream->start();
    return started;
  }

  static inline std::unique_ptr<XorgDummyServer> server_;
  static inline std::unique_ptr<RandRDisplays> world_;
  static inline std::unique_ptr<X11ScreenCapture> capture_;
  static inline std::string why_;
};

}  // namespace tarnivox::testing

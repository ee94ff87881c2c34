// A display's video filter shown over the display, as benchmarks/filter_chain.sh drives it: the
// application's own chain on an X server, built as the Linux world builds it there (the RandR
// display list, the window server on the X outputs' screens, the X server's screen capture with
// our windows left out, and a filter window covering the display, shown by Qt's xcb platform),
// with a pass that looks every pixel up in its 33³ colour cube, or the identity pass (the
// captured frame shown as it is) beside it:
//
//   bench_FilterChain <display> cube|identity <warm-up seconds> <seconds>
//
// Covers the display whose CRTC starts at the root's origin, waits the warm-up, then counts for
// the given seconds and prints one line:
//   "shown N captured C paints P seconds S cpu T server X helpers H size WxH"
// N: the window's drawings of a picture it had not drawn before; C: the complete frames the
// capture delivered (its own count); P: all the window's drawings; S: the time counted; T: this
// process's user + system time meanwhile; X: the X server's (BENCH_SERVER_PID names it); H: the
// frame filter's worker threads beside the frames thread; the size of the picture last shown.
//
// Not part of the tests; asserts nothing.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Entities/Services/Time/SystemClock.hpp"
#include "Entities/VideoFilter/VideoFilterPass.hpp"
#include "Linux/Capture/X11ScreenCapture.hpp"
#include "Linux/Common/XcbConnection.hpp"
#include "Linux/RandR/RandRDisplays.hpp"
#include "Linux/Windowing/CompositingManager.hpp"
#include "Linux/Windowing/X11Screens.hpp"
#include "Platform/Capture/RowWorkers.hpp"
#include "Platform/Log/TerminalLogSink.hpp"
#include "Platform/VideoFilter/FilterWindow.hpp"
#include "ProcessTimes.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"
#include "System/WindowServer/WindowServer.hpp"

namespace {

using namespace tarnivox;

// Counts a window's drawings, and those that draw a picture of its layer not drawn before. The
// last drawn picture is held weakly, so that it goes back to its pool as the window lets it go,
// and is told from the next one by its owner, not by an address the next may take again.
class ShownFrames : public QObject {
 public:
  explicit ShownFrames(const FrameLayer& layer) : layer_(layer) {}

  long shown = 0;
  long paints = 0;
  int width = 0;
  int height = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      const FrameRef picture = layer_.contents();
      if (picture && (last_.owner_before(picture) || picture.owner_before(last_))) {
        ++shown;
        width = picture->width;
        height = picture->height;
      }
      last_ = picture;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  const FrameLayer& layer_;
  std::weak_ptr<const FrameBuffer> last_;
};

// A look that moves several of the colour controls the cube carries: contrast, saturation, a
// warmer white, gamma.
VideoFilterPass graded() {
  return VideoFilterPass(VideoFilter{.contrast = 1.15, .saturation = 1.2, .kelvin = 5200, .gamma = 1.1}, nullptr, 1.0f);
}

// Fronts the window and starts its stream, as the filter windows' service does; a failure ends
// the run.
QCoro::Task<void> start(FilterWindow& window, std::function<void(DisplayStream&)> attach) {
  try {
    co_await window.start(std::move(attach));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "the filter window did not start: %s\n", error.what());
    QCoreApplication::exit(1);
  }
}

int fail(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || (std::string(argv[2]) != "cube" && std::string(argv[2]) != "identity")) {
    std::fprintf(stderr, "usage: %s <display> cube|identity <warm-up seconds> <seconds>\n", argv[0]);
    return 2;
  }
  const std::string display = argv[1];
  const bool cube = std::string(argv[2]) == "cube";
  const double warmUp = std::atof(argv[3]), seconds = std::atof(argv[4]);
  // Qt's windows on that server, as in an X session.
  qputenv("DISPLAY", display.c_str());
  qputenv("QT_QPA_PLATFORM", "xcb");
  qunsetenv("WAYLAND_DISPLAY");
  QApplication application(argc, argv);
  // The log's errors (or what TARNIVOX_LOG_LEVEL asks for) on standard error, as in the application.
  LogRouter::shared().addSink(
      std::make_shared<TerminalLogSink>(TerminalLogSink::minimumNamed(std::getenv(TerminalLogSink::levelVariable))));

  // The Linux world on an X server: the desk behind what is not real, the window server on the X
  // outputs' screens, the display list and the screen capture over the application's connection.
  SystemClock clock;
  DeskState desk{DeskFile::builtIn(QDir::tempPath().toStdString())};
  WindowServer windows{desk};
  std::string why;
  auto x11 = RandRDisplays::open(XcbConnection::open(display), false, clock, &why);
  if (!x11) return fail("no X display list: " + why);
  if (x11->isXWayland) return fail("the server is XWayland, whose root holds only the X clients' windows");
  windows.setScreenSource(std::make_shared<X11Screens>(*x11->repository));
  windows.setComposites(CompositingManager::isRunning());
  X11ScreenCapture capture(x11->connection->server(), *x11->repository, &windows);

  std::optional<DisplayID> covered;
  for (const auto& d : capture.displays())
    if (d.pixels.topLeft() == QPoint(0, 0)) covered = d.id;
  if (!covered) return fail("no display at the root's origin");
  const VideoFilterPass pass = cube ? graded() : VideoFilterPass(VideoFilter{}, nullptr, 1.0f);
  if (cube && (!pass.cube || pass.cubeSize != VideoFilterPass::baseCubeSize)) return fail("the pass has no 33³ cube");

  RowWorkers& workers = RowWorkers::shared();
  auto window = FilterWindow::make(windows, capture, *covered, false, {}, nullptr, &workers);
  if (!window) return fail("no screen shows the display");
  window->onFailure = [](const std::string& reason) {
    std::fprintf(stderr, "the capture ended: %s\n", reason.c_str());
    QCoreApplication::exit(1);
  };
  ShownFrames frames(*window->layer());
  window->installEventFilter(&frames);
  auto started = start(*window, [&pass](DisplayStream& stream) { stream.setPass(pass); });

  // The capture's own count of complete frames.
  const auto captured = [&capture] {
    std::uint64_t complete = 0;
    for (const auto* stream : capture.streams()) complete += stream->counts().complete;
    return complete;
  };

  // Counted from the end of the warm-up.
  QElapsedTimer counting;
  long shownBefore = 0, paintsBefore = 0;
  std::uint64_t capturedBefore = 0;
  double cpuBefore = 0, serverBefore = 0;
  QTimer::singleShot(static_cast<int>(warmUp * 1000), &application, [&] {
    shownBefore = frames.shown;
    paintsBefore = frames.paints;
    capturedBefore = captured();
    cpuBefore = bench::cpuSeconds();
    serverBefore = bench::serverSeconds();
    counting.start();
    QTimer::singleShot(static_cast<int>(seconds * 1000), &application, [&] {
      const double cpu = bench::cpuSeconds() - cpuBefore, server = bench::serverSeconds() - serverBefore;
      const double counted = static_cast<double>(counting.nsecsElapsed()) / 1e9;
      std::printf("shown %ld captured %llu paints %ld seconds %.3f cpu %.4f server %.4f helpers %u size %dx%d\n",
                  frames.shown - shownBefore, static_cast<unsigned long long>(captured() - capturedBefore),
                  frames.paints - paintsBefore, counted, cpu, server, workers.helpers(), frames.width, frames.height);
      std::fflush(stdout);
      QCoreApplication::quit();
    });
  });
  const int status = QApplication::exec();
  window->removeEventFilter(&frames);
  window->close();
  return status;
}

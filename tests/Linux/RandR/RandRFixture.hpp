#pragma once
// An Xorg of the test's own with the dummy driver, the X11 display services over it, and what
// RandR itself reports about each output, read with `xrandr` (never through our own code).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Linux/RandR/RandRDisplays.hpp"
#include "Support/XorgDummyServer.hpp"

namespace tarnivox::testing {

// One output as `xrandr` lists it.
struct ListedOutput {
  bool connected = false;
  bool primary = false;
  std::optional<Rect> geometry;  // absent when no CRTC shows it
  std::string rotation = "normal";
  std::optional<std::string> currentMode;  // the mode line marked "*": "1280x720"
};

struct ListedScreen {
  int width = 0;
  int height = 0;
  std::map<std::string, ListedOutput> outputs;
};

inline std::optional<ListedScreen> listScreen(const XorgDummyServer& server) {
  const auto text = server.xrandr({});
  if (!text) return std::nullopt;
  ListedScreen screen;
  static const QRegularExpression screenLine(R"(current (\d+) x (\d+))");
  static const QRegularExpression outputLine(
      R"(^(\S+) (connected|disconnected)( primary)?(?: (\d+)x(\d+)\+(\d+)\+(\d+))?(?: (left|right|inverted))?)");
  static const QRegularExpression modeLine(R"(^\s+(\d+x\d+)\S*\s.*\*)");
  ListedOutput* last = nullptr;
  for (const auto& line : text->split('\n')) {
    if (const auto match = screenLine.match(line); match.hasMatch() && line.startsWith("Screen")) {
      screen.width = match.captured(1).toInt();
      screen.height = match.captured(2).toInt();
    } else if (const auto output = outputLine.match(line); output.hasMatch()) {
      auto& listed = screen.outputs[output.captured(1).toStdString()];
      listed.connected = output.captured(2) == "connected";
      listed.primary = !output.captured(3).isEmpty();
      if (!output.captured(4).isEmpty())
        listed.geometry = Rect(output.captured(6).toDouble(), output.captured(7).toDouble(),
                               output.captured(4).toDouble(), output.captured(5).toDouble());
      if (!output.captured(8).isEmpty()) listed.rotation = output.captured(8).toStdString();
      last = &listed;
    } else if (const auto mode = modeLine.match(line); mode.hasMatch() && last) {
      last->currentMode = mode.captured(1).toStdString();
    }
  }
  return screen;
}

// Runs the event loop until `done` holds, at most 60 s.
inline bool waitUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(60000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class RandRFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.isRunning()) GTEST_SKIP() << server.whyNotRunning();
  }
  // The services over the server; `waylandSession` as if WAYLAND_DISPLAY were set.
  RandRDisplays open(bool waylandSession = false) {
    std::string why;
    auto world = RandRDisplays::open(server.display(), waylandSession, &why);
    if (!world) ADD_FAILURE() << why;
    return world ? std::move(*world) : RandRDisplays{};
  }
  // Connects and shows an output. The server reads its outputs' state afresh only when a
  // client asks it to (xrandr does; we read what it found last, as a desktop does): the
  // final query has it see the output connected.
  bool enable(const QString& output, int width, int height, int x, int y) {
    return server.enableOutput(output, width, height, x, y) && server.xrandr({});
  }
  // What xrandr lists for one output.
  ListedOutput listed(const std::string& output) const {
    const auto screen = listScreen(server);
    if (!screen || !screen->outputs.contains(output)) return {};
    return screen->outputs.at(output);
  }
  // The display id of an output (by its name in the list); 0 when it is not listed.
  static DisplayID idOf(const RandRDisplays& world, const std::string& output) {
    const auto screen = world.repository->read();
    if (!screen) return 0;
    for (const auto& [id, displayID] : screen->ids)
      if (screen->state.output(id)->name == output) return displayID;
    return 0;
  }

  XorgDummyServer server;
};

}  // namespace tarnivox::testing

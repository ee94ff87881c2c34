#pragma once
// What the XWayland session tests of each Wayland world share: where XWayland puts an output on its
// root (xrandr), showing the HUD of a brightness change on a display the application lists (the
// level stepped until the HUD is mapped), and what the HUD must be there: inside its monitor,
// centred at its top, an unmanaged window whose input shape is empty (it takes no clicks, so
// they pass through to what is under it: XWayland takes no synthetic clicks from a test to show it
// otherwise). Read back from the X server itself.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>

#include <cstdlib>
#include <optional>

#include "Support/OnScreenApp.hpp"
#include "Support/X11WindowProbe.hpp"

namespace tarnivox::testing {

// An XWayland output's place on the root window, as xrandr reports it to a client of `x11`.
inline std::optional<QRect> xwaylandOutputFrame(const QProcessEnvironment& x11, const QString& output) {
  QProcess xrandr;
  xrandr.setProcessEnvironment(x11);
  xrandr.start("xrandr", {"--query"});
  if (!xrandr.waitForFinished(60'000)) return std::nullopt;
  const QRegularExpression line(QRegularExpression::escape(output) +
                                R"( connected(?: primary)? (\d+)x(\d+)\+(\d+)\+(\d+))");
  const auto match = line.match(QString::fromUtf8(xrandr.readAllStandardOutput()));
  if (!match.hasMatch()) return std::nullopt;
  return QRect(match.captured(3).toInt(), match.captured(4).toInt(), match.captured(1).toInt(),
               match.captured(2).toInt());
}

// Whether one of XWayland's outputs stands exactly at `monitor`.
inline bool xwaylandOutputAt(const QProcessEnvironment& x11, const QRect& monitor, int outputs) {
  for (int index = 0; index < outputs; ++index)
    if (xwaylandOutputFrame(x11, QString("XWAYLAND%1").arg(index)) == monitor) return true;
  return false;
}

// Steps the brightness of `display` (as `tvx list` names it) until the HUD is mapped; the HUD.
inline std::optional<X11WindowProbe::Window> showHUD(OnScreenApp& app, const X11WindowProbe& probe,
                                                     const QString& display) {
  int level = 40;
  std::optional<X11WindowProbe::Window> hud;
  app.waitUntil(
      [&] {
        for (const auto& window : probe.named("Tarnivox HUD"))
          if (window.mapped && window.frame.width() > 1) hud = window;
        if (!hud) {
          level = level == 40 ? 41 : 40;
          app.tvx({"brightness", display, QString::number(level)});
        }
        return hud.has_value();
      },
      "the HUD shown");
  return hud;
}

// The HUD inside `monitor`, centred at its top, unmanaged, taking no clicks.
inline void expectHUDOn(const X11WindowProbe& probe, const X11WindowProbe::Window& hud, const QRect& monitor) {
  EXPECT_TRUE(monitor.contains(hud.frame)) << hud.frame.x() << "," << hud.frame.y() << " " << hud.frame.width() << "x"
                                           << hud.frame.height();
  EXPECT_EQ(hud.frame.top(), monitor.top());
  EXPECT_LE(std::abs(hud.frame.center().x() - monitor.center().x()), 1);
  EXPECT_TRUE(hud.overrideRedirect) << "a notification the window manager leaves alone";
  const auto input = probe.shape(hud.id, XCB_SHAPE_SK_INPUT);
  ASSERT_TRUE(input);
  EXPECT_TRUE(input->empty()) << "the HUD takes no clicks";
}

// The HUD of a brightness change of `display` (as `tvx list` names it) on the X server `x11`, inside
// `monitor`, centred at its top, unmanaged, taking no clicks.
inline void expectBrightnessHUDOn(OnScreenApp& app, const QString& x11, const QString& display, const QRect& monitor) {
  X11WindowProbe probe(x11.toStdString());
  ASSERT_TRUE(probe.isConnected());
  const auto hud = showHUD(app, probe, display);
  ASSERT_TRUE(hud);
  expectHUDOn(probe, *hud, monitor);
}

// The application started as a Wayland session starts it: the compositor's socket by its full
// path (the application's runtime folder is its own), XWayland's display and authority, the
// session's bus (where the compositor's services are), and no Qt platform named, so that it
// chooses XWayland's itself.
inline void asInWaylandSession(OnScreenApp& app, const QString& waylandSocket, const QString& x11,
                               const QString& xauthority, const QString& bus) {
  app.xServer = x11;
  if (!xauthority.isEmpty()) app.setEnvironment("XAUTHORITY", xauthority);
  app.setEnvironment("WAYLAND_DISPLAY", waylandSocket);
  app.setEnvironment("XDG_SESSION_TYPE", "wayland");
  app.sessionBus = bus;
  app.setEnvironment("QT_QPA_PLATFORM", "");
}

}  // namespace tarnivox::testing

#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tarnivox needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  cmake ninja-build ccache clang lld libclang-rt-14-dev g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 libqt6network6 qcoro-qt6-dev
  nlohmann-json3-dev libicu-dev libplist-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libgl-dev
  dbus-daemon dbus-bin socat curl
  hyperfine edid-decode
  libxcb1-dev libxcb-keysyms1-dev xvfb xdotool
  # The on-screen tests: window shots, the accessibility bus, X window tools, a window manager.
  imagemagick at-spi2-core x11-utils openbox
  # The real platform: RandR, DPMS and shapes over XCB, hot-plug through libudev, the sound server,
  # and for its tests an Xorg with the dummy video driver (many outputs, no GPU), the session
  # services mocked on a private bus, and a sound server of the test's own.
  libxcb-randr0-dev libxcb-dpms0-dev libxcb-shape0-dev libudev-dev libpulse-dev
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils python3-dbusmock pulseaudio
  # GNOME's compositor, headless with virtual monitors on a session bus of its own (and its
  # XWayland), for the tests of the GNOME Wayland world; gdbus reads its state back.
  mutter xwayland libglib2.0-bin
  # GNOME's Night Light: its settings' schema, read and written through GIO (opened at run time,
  # its headers at build time) in dconf, whose service the tests activate on their own bus.
  gnome-settings-daemon-common libglib2.0-dev dconf-service dconf-gsettings-backend
  # Qt's Wayland platform, as a GNOME desktop has it: the tests show that the application still
  # runs its windows on XWayland there.
  qt6-wayland
  # KDE Plasma's Wayland session: KWin's output protocols (libwayland-client, wayland-scanner and
  # their XML files), and for the tests a headless KWin read back with kscreen-doctor on Qt's
  # Wayland platform, and its night colour read with gdbus.
  libwayland-dev plasma-wayland-protocols kwin-wayland libkf5screen-bin qtwayland5
  # GNOME's virtual monitors and screen casts come over a PipeWire consumer; its tests run a
  # daemon and session manager of their own, and read its format objects with spa's headers.
  libpipewire-0.3-dev libspa-0.2-dev pipewire wireplumber
  # Screen capture on X: shared memory, damage, cursor and regions, window pictures, composing;
  # ffmpeg's x11grab beside it in the capture benchmark.
  libxcb-shm0-dev libxcb-damage0-dev libxcb-xfixes0-dev libxcb-composite0-dev libxcb-render0-dev ffmpeg
  # Screen capture on wlroots compositors: wayland-protocols' xdg-output for the outputs' names, and
  # for the tests a headless sway with a swaybg per output.
  wayland-protocols sway swaybg
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

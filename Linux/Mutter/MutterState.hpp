#pragma once
// GNOME's compositor's display configuration as org.gnome.Mutter.DisplayConfig's GetCurrentState
// reports it, in plain values: the physical monitors (connector, vendor, product, serial, their
// modes with the scales each offers) and the logical monitors (a place, a scale and a transform
// shared by the monitors they hold: several when they mirror). The reading is a pure function of
// the reply's arguments, turned into plain Qt values first (lists, maps, numbers, texts), so that
// any reply, however malformed, is read or refused with a reason and never trusted blindly.

#include <QDBusMessage>
#include <QVariantList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnivox {

struct MutterMode {
  std::string id;  // "1920x1080@60.000": what ApplyMonitorsConfig names it by
  int width = 0;   // pixels
  int height = 0;
  double refreshRate = 0;
  double preferredScale = 1;
  std::vector<double> supportedScales;
  bool isCurrent = false;
  bool isPreferred = false;
  bool isInterlaced = false;
  friend bool operator==(const MutterMode&, const MutterMode&) = default;
};

struct MutterMonitor {
  std::string connector;  // the kernel's connector name ("DP-1"), or "Meta-0" for a virtual one
  std::string vendor;
  std::string product;
  std::string serial;
  std::vector<MutterMode> modes;
  std::string displayName;
  bool isBuiltIn = false;
  std::optional<bool> isUnderscanning;  // only where the monitor can underscan
  // The mode it shows; null when it is off.
  const MutterMode* current() const;
  const MutterMode* mode(const std::string& id) const;
  const MutterMode* preferred() const;
  friend bool operator==(const MutterMonitor&, const MutterMonitor&) = default;
};

// Mutter's transforms, as wl_output names them: 0 to 3 turn by 90° steps, 4 to 7 flip first.
struct MutterLogicalMonitor {
  int x = 0;
  int y = 0;
  double scale = 1;
  std::uint32_t transform = 0;
  bool primary = false;
  std::vector<std::string> connectors;
  friend bool operator==(const MutterLogicalMonitor&, const MutterLogicalMonitor&) = default;
};

struct MutterState {
  // How ApplyMonitorsConfig's places and sizes count: in logical pixels (a monitor at scale 2
  // takes half its width) or physical ones.
  enum class LayoutMode : std::uint32_t { logical = 1, physical = 2 };

  std::uint32_t serial = 0;
  std::vector<MutterMonitor> monitors;
  std::vector<MutterLogicalMonitor> logicalMonitors;
  LayoutMode layoutMode = LayoutMode::logical;
  bool globalScaleRequired = false;

  const MutterMonitor* monitor(const std::string& connector) const;
  // The logical monitor that shows the connector; null when it is off.
  const MutterLogicalMonitor* logicalOf(const std::string& connector) const;
  friend bool operator==(const MutterState&, const MutterState&) = default;
};

// Reads GetCurrentState's reply arguments (as plainArguments() gives them): the state, or nothing
// with the reason in `why`.
std::optional<MutterState> readMutterState(const QVariantList& arguments, std::string* why = nullptr);

// A reply's arguments with every D-Bus structure and array as a QVariantList, every dictionary
// as a QVariantMap and every variant unwrapped.
QVariantList plainArguments(const QDBusMessage& reply);

}  // namespace tarnivox

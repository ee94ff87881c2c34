#pragma once
// The display server of the simulated desk: the online display list, each display's facts and
// modes, configuration transactions and reconfiguration notices.

#include <cstdint>
#include <optional>
#include <vector>

#include "Entities/Common/Geometry.hpp"
#include "System/Desk/DeskState.hpp"

namespace tarnivox {

// An open configuration transaction.
struct DisplayConfiguration {
  std::uint64_t value = 0;
};

class DisplayServer {
 public:
  // Completion options.
  static constexpr int forAppOnly = 0;
  static constexpr int forSession = 1;
  static constexpr int permanently = 2;

  explicit DisplayServer(DeskState& desk) : desk_(desk) {}

  // With `capacity` 0 (or no buffer) gives the number of online displays in `count`;
  // otherwise fills up to `capacity` ids and gives how many it wrote.
  std::int32_t onlineDisplayList(std::uint32_t capacity, DisplayID* ids, std::uint32_t* count) const;
  DisplayID mainDisplay() const;
  // The online displays whose bounds hold the point (a mirror only through the display it
  // mirrors, which is listed), at most `capacity` of them.
  std::int32_t displaysWithPoint(Point point, std::uint32_t capacity, DisplayID* ids, std::uint32_t* count) const;

  // Facts of a display; 0, false or empty for an unknown one.
  std::uint32_t vendorNumber(DisplayID display) const;
  std::uint32_t modelNumber(DisplayID display) const;
  std::uint32_t serialNumber(DisplayID display) const;
  bool isBuiltin(DisplayID display) const;
  bool isMain(DisplayID display) const;
  bool isAsleep(DisplayID display) const;
  Rect bounds(DisplayID display) const;
  // How many online displays contain the point (global points).
  std::uint32_t displayCountAt(Point point) const;
  Size screenSize(DisplayID display) const;  // millimetres; 0 × 0 when unknown
  double rotation(DisplayID display) const;
  DisplayID mirrorsDisplay(DisplayID display) const;  // 0 when it mirrors nothing
  bool isInMirrorSet(DisplayID display) const;

  // Modes: absent for an unknown display. Low-resolution twins only with `withDuplicates`.
  std::optional<std::vector<Desk::Mode>> allModes(DisplayID display, bool withDuplicates) const;
  std::optional<Desk::Mode> currentMode(DisplayID display) const;

  // Transactions: nothing changes until completion; every step answers a status.
  std::int32_t beginConfiguration(std::optional<DisplayConfiguration>& configuration);
  std::int32_t configureMode(DisplayConfiguration configuration, DisplayID display, std::int32_t modeID);
  std::int32_t configureOrigin(DisplayConfiguration configuration, DisplayID display, std::int32_t x, std::int32_t y);
  std::int32_t configureMirror(DisplayConfiguration configuration, DisplayID display, DisplayID master);
  std::int32_t completeConfiguration(DisplayConfiguration configuration, int option);
  std::int32_t cancelConfiguration(DisplayConfiguration configuration);

  // Reconfiguration notices arrive on the system thread.
  void registerReconfigurationCallback(DeskState::ReconfigurationCallback callback, void* userInfo);
  void removeReconfigurationCallback(DeskState::ReconfigurationCallback callback, void* userInfo);

 private:
  template <class T, class F>
  T fact(DisplayID display, T fallback, F&& read) const;

  DeskState& desk_;
};

}  // namespace tarnivox

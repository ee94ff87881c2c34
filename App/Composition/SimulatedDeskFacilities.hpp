#pragma once
// The platform's facilities over the simulated desk: the world's facilities over the desk's state,
// its window server and workspace, its power supplies and the DDC/CI transfers, and the services
// over them.

#include <QString>

#include "App/Composition/PlatformFacilities.hpp"

namespace tarnivox {

class Clock;
class DeskKeyboard;
class DeskState;
class PowerSupplyClass;
class SettingsStore;
class TransferExecutor;
class Workspace;
class XcbConnection;

// The simulated desk and what stands on it; all of it outlives the facilities built over it.
struct SimulatedDeskWorld {
  DeskState& desk;
  WindowServer& windows;
  Workspace& workspace;
  PowerSupplyClass& power;
  TransferExecutor& transfers;
  // The desk's keyboard: its hot keys and event taps, where the session's own keys are not had.
  DeskKeyboard& keyboard;
  // Where the login manager is reached: the system bus when empty, else the bus at this address.
  QString systemBus;
  // Whether screen capture and, over it, the studio's compositor and Dock, the filter windows and
  // the picture-in-picture windows are made with the facilities (and owned by them); else they
  // are the ones lent below, where they are.
  bool capture = false;
  // The studio's compositor and the Dock, the filter windows and the picture-in-picture windows,
  // lent where they are offered.
  StudioCompositor* studioCompositor = nullptr;
  DockService* dock = nullptr;
  VideoFilterService* videoFilters = nullptr;
  PictureInPictureService* pictureInPicture = nullptr;
};

PlatformFacilities makeSimulatedDeskFacilities(const SimulatedDeskWorld& world, Clock& clock, SettingsStore& defaults);
// The desk's facilities alone, before the services are built over them.
WorldFacilities makeSimulatedDeskWorldFacilities(const SimulatedDeskWorld& world, Clock& clock,
                                                 SettingsStore& defaults);

// The X session's connection for key grabs where Qt runs on X: the world's own connection to the
// server (`world`), else one made for Qt's display; none elsewhere (Wayland, offscreen).
std::shared_ptr<XcbConnection> keyGrabConnection(std::shared_ptr<XcbConnection> world);

// Pieces of the desk's facilities other worlds share. The keyboard and the brightness and volume
// keys (key grabs over `x11` where it reaches the server; `displaysUnderPointer` set first):
void addDeskKeys(WorldFacilities& made, const SimulatedDeskWorld& world, const std::shared_ptr<XcbConnection>& x11);
// The workspace's activations, the global hotkeys (after the keyboard; key grabs over `x11` as
// above), sleep prevention through logind and the power sources:
void addDeskSession(WorldFacilities& made, const SimulatedDeskWorld& world, Clock& clock,
                    const std::shared_ptr<XcbConnection>& x11);

}  // namespace tarnivox

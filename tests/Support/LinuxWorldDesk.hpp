#pragma once
// The simulated desk behind what a Linux world does not make real, as the composition tests of
// the Linux worlds build it: its folder, state, windows, workspace, power supply, transfers and
// keyboard, with a virtual clock and settings in memory.
#include <QString>

#include "App/Composition/SimulatedDeskFacilities.hpp"
#include "Entities/Services/Settings/SettingsStore.hpp"
#include "Entities/Services/Time/VirtualClock.hpp"
#include "Platform/DDC/TransferExecutor.hpp"
#include "Support/TempDir.hpp"
#include "System/Desk/DeskFile.hpp"
#include "System/Desk/DeskState.hpp"
#include "System/Keyboard/DeskKeyboard.hpp"
#include "System/Power/PowerSupplyClass.hpp"
#include "System/WindowServer/WindowServer.hpp"
#include "System/Workspace/Workspace.hpp"

namespace tarnivox::testing {

struct LinuxWorldDesk {
  TempDir dir;
  DeskState desk{DeskFile::builtIn(dir.path("desk").toStdString())};
  WindowServer windows{desk};
  Workspace workspace{desk};
  PowerSupplyClass power{dir.path("power").toStdString()};
  InPlaceTransferExecutor transfers;
  DeskKeyboard keyboard{desk};
  VirtualClock clock;
  MemorySettingsStore defaults;

  // The desk's part of a Linux world, its login manager at `systemBus`.
  SimulatedDeskWorld world(const QString& systemBus) {
    return {desk, windows, workspace, power, transfers, keyboard, systemBus};
  }
};

}  // namespace tarnivox::testing

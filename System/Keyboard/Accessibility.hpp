#pragma once
// Whether the process is trusted for Accessibility: the desk's one answer for every service
// that asks (the key tap, the window mover). Asked afresh on every call; the user grants or
// withdraws it in the system's settings (`setProcessTrusted`, the desk file, tests).

#include "System/Desk/DeskState.hpp"

namespace tarnivox::Accessibility {

bool isProcessTrusted(const DeskState& desk);
void setProcessTrusted(DeskState& desk, bool trusted);
// The system's prompt that leads the user to the setting; journalled "accessibility prompt".
void promptForTrust(DeskState& desk);

}  // namespace tarnivox::Accessibility

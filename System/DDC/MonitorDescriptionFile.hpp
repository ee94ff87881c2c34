#pragma once
// The desk-file members that describe a display's DDC/CI monitor ("ddc") and its I/O-registry
// facts ("registry"); format in docs/DESK.md.

#include "Entities/Common/Json.hpp"
#include "System/DDC/SimulatedMonitor.hpp"
#include "System/IORegistry/RegistryFacts.hpp"

namespace tarnivox::MonitorDescriptionFile {

// Both throw DecodingError for a member of the wrong type.
SimulatedMonitor parseMonitor(const Json& value);
RegistryFacts parseRegistry(const Json& value);

}  // namespace tarnivox::MonitorDescriptionFile

#pragma once
// The end-to-end tests' switch into the real world's DDC/CI (tests/App/RealWorld/), read here
// alone, by WorldRequest::current, and never set outside the tests:
//
//   TARNIVOX_TEST_I2C=desk         the Linux world's I2C devices are the simulated desk's monitors,
//                                  attached to the connectors by their EDID (DeskI2CDevices)
//   TARNIVOX_TEST_I2C_WIRE=<file>  with it, every frame written to a device is added to <file> as
//                                  it crosses the wire, one hex line each: "/dev/i2c-5 37 51 84 03 10 00 28 80"

#include "App/Composition/LinuxFacilities.hpp"

namespace tarnivox {

// The desk's I2C devices when the switch asks for them; unset (the kernel's) without it.
I2CDevicesFactory endToEndI2CDevices();

}  // namespace tarnivox

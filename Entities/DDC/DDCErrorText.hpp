#pragma once
// A DDC/CI failure as log lines write it, in words: what happened on the bus for ioFailed
// ("I2C bus error: Input/output error (errno 5)", "bus busy"), "no reply from the monitor",
// "bad checksum in the reply", "unsupported".

#include <exception>
#include <string>

#include "Entities/DDC/DDCError.hpp"

namespace tarnivox {

std::string ddcErrorText(const DDCError& error);
// The same for a DDCError; any other failure gives its what().
std::string ddcErrorText(const std::exception& error);

}  // namespace tarnivox

#pragma once
// A DDC/CI failure as log lines write it: its case name, with the I/O status for ioFailed
// ("noReply", "ioFailed(-536870212)").

#include <exception>
#include <string>

#include "Entities/DDC/DDCError.hpp"

namespace tarnivox {

std::string ddcErrorText(const DDCError& error);
// The same for a DDCError; any other failure gives its what().
std::string ddcErrorText(const std::exception& error);

}  // namespace tarnivox

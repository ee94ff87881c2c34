#pragma once
// A DDC/CI failure as log lines write it: its case name, with the I/O status for ioFailed
// ("noReply", "ioFailed(-536870212)").

#include <string>

#include "Entities/DDC/DDCError.hpp"

namespace tarnivox {

std::string ddcErrorText(const DDCError& error);

}  // namespace tarnivox

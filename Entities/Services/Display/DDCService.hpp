#pragma once
#include <cstdint>
#include <set>
#include <string>

#include <QCoroTask>

#include "Entities/DDC/DDCError.hpp"
#include "Entities/DDC/VCPCode.hpp"
#include "Entities/DDC/VCPValue.hpp"
#include "Entities/Display/DisplayID.hpp"

namespace tarnivox {

// DDC/CI monitor control. Everything is awaited; transfers run on the service's own chain.
class DDCService {
 public:
  virtual ~DDCService() = default;

  // Displays whose monitor answers DDC/CI.
  virtual QCoro::Task<std::set<DisplayID>> controllableDisplays() = 0;
  // The following three throw DDCError.
  virtual QCoro::Task<VCPValue> read(VCPCode code, DisplayID display) = 0;
  virtual QCoro::Task<void> write(VCPCode code, std::uint16_t value, DisplayID display) = 0;
  // The whole capabilities string, for DDCCapabilities::parse.
  virtual QCoro::Task<std::string> capabilities(DisplayID display) = 0;
  // Forgets every cached connection, so the next call finds the monitors again.
  virtual QCoro::Task<void> invalidate() = 0;
};

}  // namespace tarnivox

#pragma once
#include <map>
#include <string>

#include <QCoroTask>

#include "Entities/Preset/DisplaySettings.hpp"
#include "Entities/Preset/PresetApplyReport.hpp"

namespace tarnivox {

// Reads the current display settings as a preset holds them, and applies such settings.
class PresetExecutor {
 public:
  virtual ~PresetExecutor() = default;
  // One entry per online display, keyed by hardware key.
  virtual std::map<std::string, DisplaySettings> currentSettings() = 0;
  // Never fails as a whole: what cannot be carried out is named in the report.
  virtual QCoro::Task<PresetApplyReport> apply(std::map<std::string, DisplaySettings> settings) = 0;
};

}  // namespace tarnivox

#pragma once
// Addresses handed to the desktop, which opens each in the application it chose for it.

#include "Entities/Common/Logger.hpp"
#include "Entities/Services/Common/URLOpener.hpp"

namespace tarnivox {

class DesktopURLOpener : public URLOpener {
 public:
  void open(const std::string& url) override;

 private:
  Logger logger_{"App"};
};

}  // namespace tarnivox

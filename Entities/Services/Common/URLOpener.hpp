#pragma once
#include <string>

namespace tarnivox {

// Opens an address in the application that handles it (a settings pane, a web page).
class URLOpener {
 public:
  virtual ~URLOpener() = default;
  virtual void open(const std::string& url) = 0;
};

}  // namespace tarnivox

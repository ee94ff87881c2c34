#pragma once
#include <string>

namespace tarnivox {

// Opens an address in the application that handles it (a settings pane, a web page).
class URLOpener {
 public:
  virtual ~URLOpener() = default;
  virtual void open(const std::string& url) = 0;
  // Whether some program here would take the address, judged by its kind (its scheme), so that
  // a control can say so instead of failing without a word. An opener that cannot tell says yes.
  virtual bool canOpen(const std::string& url) const {
    (void)url;
    return true;
  }
};

}  // namespace tarnivox
